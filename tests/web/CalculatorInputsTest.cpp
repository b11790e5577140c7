// Tests of the readers of the calculator form's field texts: integers, the
// local time and the time-zone offset, price and range.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/TextUtils.h"
#include "web/CalculatorInputs.h"
#include "web/framework/IWControls.h"

namespace {

// The offset ReadTimeZone reads from the form's zone edit holding text and
// its E/W combo box at item.
double ZoneOf(const std::string& text, int32_t item)
{
    TIWEdit edit("IWEdit7", 0, 0, 0, 0);
    TIWComboBox combo("IWComboBox14", 0, 0, 0, 0);
    combo.Items = {"E", "W"};
    edit.Text = text;
    combo.ItemIndex = item;
    return ReadTimeZone(edit, combo);
}

}  // namespace

TEST(CalculatorInputs, IntegerTexts)
{
    struct Case {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {
        {"2010", 2010},
        {"  2010", 2010},
        {"+2010", 2010},
        {"-44", -44},
        {"007", 7},
        {"0", 0},
        {"2010 ", 2006},
        {"20x10", 2006},
        {"2010a", 2006},
        {"year", 2006},
        {"", 2006},
        {"   ", 2006},
        {"-", 2006},
        {"+", 2006},
        {"1e3", 2006},
        {"2010.0", 2006},
        {"\t2010", 2006},
        {"- 5", 2006},
        // Hexadecimal after "$", "x" or "0x".
        {"$7DA", 2010},
        {"0x7da", 2010},
        {"0X7DA", 2010},
        {"x10", 16},
        {"X1f", 31},
        {"-$10", -16},
        {"$", 2006},
        {"0x", 2006},
        {"$G", 2006},
        {"12ab", 2006},
        // The signed 32-bit range.
        {"2147483647", 2147483647},
        {"2147483648", 2006},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", 2006},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", 2006},
        {"-$80000000", -2147483647 - 1},
        {"99999999999999999999", 2006},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadIntegerText(c.text, 2006), c.expected) << "text '" << c.text << "'";
    EXPECT_EQ(ReadIntegerText("31", 1), 31);
    EXPECT_EQ(ReadIntegerText("3l", 1), 1);
}

TEST(CalculatorInputs, LocalTimeTexts)
{
    // (text, AM/PM item, 24-hour H.MMSS value). Item 1 is PM; 0 and no
    // selection (-1) are AM.
    struct Case {
        const char* text;
        int32_t amPm;
        double expected;
    };
    const Case cases[] = {
        {"9:5", 0, 9.5},     {"9:30", 0, 9.30},   {"9:3015", 0, 9.3015},
        {"9,30", 0, 9.30},   {"9.30", 0, 9.30},   {" 9 : 30 ", 0, 9.30},
        {"9:30", 1, 21.30},  {"9:30:15", 0, 0.0}, {"9:30:15", 1, 12.0},  // unreadable: 12.0
        {"", 0, 0.0},        {"", 1, 12.0},       {"noon", -1, 0.0},
        {"noon", 1, 12.0},   {"12:30", 0, 0.30},  {"12:30", 1, 12.30},
        {"12:30", -1, 0.30}, {"21:00", 0, 9.0},   {"21:00", 1, 21.0},
        {"0:15", 0, 0.15},   {"0:15", 1, 12.15},  {"25:00", 1, 25.0},  // not range-checked
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ReadLocalTime(c.text, c.amPm), c.expected, 5e-9)
            << "text '" << c.text << "' AM/PM item " << c.amPm;

    // The chart reads the value as hours and minutes: 9:5 is 9 h 50 min,
    // 9:3015 is 9 h 30 min 15 s.
    EXPECT_NEAR(DmsToDeg(ReadLocalTime("9:5", 0)), 9.0 + 50.0 / 60.0, 5e-12);
    EXPECT_NEAR(DmsToDeg(ReadLocalTime("9:30", 0)), 9.5, 5e-12);
    EXPECT_NEAR(DmsToDeg(ReadLocalTime("9:3015", 0)), 9.5 + 15.0 / 3600.0, 5e-12);
}

TEST(CalculatorInputs, TimeZoneTexts)
{
    struct TCase {
        const char* Text;
        int32_t Item;
        double Zone;
    };
    const TCase cases[] = {
        {"5", 1, -5.0},   {" 5 : 30 ", 0, 5.30}, {"5:30", 1, -5.30}, {"5,5", 0, 5.5},
        {"5.5", 1, -5.5}, {"", 0, 0.0},          {"", 1, 0.0},       {"abc", 0, 0.0},
        {"abc", 1, 0.0},  {"5:30:15", 0, 0.0},  // the second ":" stays: unreadable
        {"-3", 1, 3.0},   {"12", -1, 12.0},     // no selection keeps the sign
        {"2", 7, 2.0},    {"5.3015", 0, 5.3015},
    };
    for (const TCase& c : cases)
        EXPECT_NEAR(ZoneOf(c.Text, c.Item), c.Zone, 5e-13)
            << "text '" << c.Text << "' item " << c.Item;
}

TEST(CalculatorInputs, TimeZoneKeepsTheFirst255Characters)
{
    // 255 characters of a number, then a letter that is cut away.
    EXPECT_EQ(ZoneOf("1." + std::string(253, '0') + "x", 0), 1.0);
    EXPECT_EQ(ZoneOf("1." + std::string(252, '0') + "x", 0), 0.0);
}

TEST(CalculatorInputs, PriceAndRangeTexts)
{
    struct Case {
        std::string text;
        double expected;
    };
    const Case cases[] = {
        {"1000", 1000.0},
        {"2", 2.0},
        {" 1000", 1000.0},
        {"1000,5", 1000.5},
        {"1000.5", 1000.5},
        {"-2", -2.0},
        {"0", 0.0},
        {"1e3", 1000.0},
        {"1000 ", 1e10},
        {"1,000.5", 1e10},
        {"1 000", 1e10},
        {"", 1e10},
        {"$1000", 1e10},
        {"ten", 1e10},
        // Only the first 255 characters are read.
        {std::string(255, '1') + "x", std::stod(std::string(255, '1'))},
        {"1" + std::string(254, '0') + "0 trailing text", 1e254},
    };
    for (const Case& c : cases) {
        const double v = ReadAmountText(c.text);
        EXPECT_NEAR(v, c.expected, std::fabs(c.expected) * 1e-15) << "text '" << c.text << "'";
    }
}
