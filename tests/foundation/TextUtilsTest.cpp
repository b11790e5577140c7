/*
 * Checks the routines that read and write numbers as text, edit short texts of at most 255 bytes,
 * and convert degrees-minutes-seconds and clock times. Most tests walk a table of cases and print
 * the input that failed. HostileTexts feeds one set of awkward inputs to several routines, for
 * which just the general promises are checked, such as a finite result or a bounded length. The
 * clock routines depend on the global TwelveHourClock; the test that sets it to 0 does so under a
 * settings guard, and the others need the value 1.
 */
#include "foundation/TextUtils.h"

#include <gtest/gtest.h>

#include <random>

#include <charconv>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/EngineSettings.h"
#include "tests/support/EngineSettingsGuard.h"

namespace {

// Texts no routine may fail on: empty, 255 blanks, control characters,
// non-ASCII bytes, overlong texts.
std::vector<std::string> HostileTexts()
{
    // Built byte by byte because the first character is NUL, which would end a C string literal.
    std::string controls;
    for (int c = 0; c < 32; ++c) controls.push_back(static_cast<char>(c));
    controls.push_back(static_cast<char>(127));
    std::string high;
    for (int c = 128; c < 256; ++c) high.push_back(static_cast<char>(c));
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // written together, the digits after \xa9 or \xa0 would become part of the escape.
    return {
        "",
        std::string(255, ' '),
        controls,
        high,
        "\xc3\xa9"
        "12",
        "1\xa0"
        "5",
        std::string(300, '9'),
        "1" + std::string(254, '0') + "x",
        "1e999999999",
        "1e-999999999",
        "-0e99999999999999999999999999999999",
        "9" + std::string(253, '9') + "e",
        std::string(1000, '\t'),
    };
}

struct ReadCase {
    const char* text;
    bool ok;
    double value;  // number, or the failure position
};

TEST(ShortStrToReal, ReadsNumbersAndReportsTheFailurePosition)
{
    // Positions count from 1 and name the first byte that cannot continue the number: in "1.2.3"
    // that is the second point, at 4. When the text ends too early the position is one past its
    // end, so "1e" gives 3. A value too large fails, while one too small reads as 0.
    const ReadCase cases[] = {
        {"12,5  ", true, 12.5},
        {"1.2.3", false, 4},
        {"", false, 1},
        {"   ", false, 1},  // trailing blanks are removed first
        {"  7", true, 7},
        {"-", false, 2},
        {"+", false, 2},
        {".", true, 0},
        {"-.", true, 0},
        {"E5", true, 0},
        {"1e", false, 3},
        {"1e+", false, 4},
        {"1ex", false, 3},
        {"2.5e-3", true, 0.0025},
        {"-12.345", true, -12.345},
        {"+3", true, 3},
        {"1,5,0", false, 4},  // only the first "," is replaced
        {"\t1", false, 1},
        {"1 x", false, 2},
        {"0x10", false, 2},
        {"inf", false, 1},
        {"nan", false, 1},
        {"1e999999999", false, 2},  // beyond the range of doubles
        {"1e-999999999", true, 0},
        {"0e999999999", true, 0},
        {"1.7976931348623157e308", true, 1.7976931348623157e308},
    };
    for (const ReadCase& c : cases) {
        // No case expects -1, so a call that left v unwritten would be noticed.
        double v = -1;
        const bool ok = ShortStrToReal(c.text, v);
        EXPECT_EQ(ok, c.ok) << "text='" << c.text << "'";
        EXPECT_EQ(v, c.value) << "text='" << c.text << "'";
    }
}

TEST(ShortStrToReal, HostileTextsGiveAResult)
{
    for (const std::string& s : HostileTexts()) {
        // Starting from NaN proves that v is written on success and on failure alike.
        double v = std::numeric_limits<double>::quiet_NaN();
        const bool ok = ShortStrToReal(s, v);
        EXPECT_FALSE(std::isnan(v)) << "text of length " << s.size();
        if (!ok) {
            EXPECT_GE(v, 1.0);
            // 256 is one past the longest text. The hostile text of 254 nines and an "e" fills all
            // 255 bytes and lacks its exponent just there.
            EXPECT_LE(v, 256.0);
        }
    }
}

TEST(ShortStrToReal, ReadsTheFirst255Bytes)
{
    double v = 0;
    // A digit string longer than a short text: the part beyond 255 is cut.
    EXPECT_TRUE(ShortStrToReal(std::string(300, '9'), v));
    EXPECT_DOUBLE_EQ(v, 1e255);
    // The "x" is byte 256 and is cut off before reading, so the text is a valid 1 with 254 zeros.
    EXPECT_TRUE(ShortStrToReal("1" + std::string(254, '0') + "x", v));
    EXPECT_DOUBLE_EQ(v, 1e254);
}

struct ParseCase {
    const char* text;
    bool ok;
    double value;
};

TEST(ParseReal, AcceptsEitherSeparatorAndFallsBackToTheDefault)
{
    const double def = -99.0;
    // Unlike ShortStrToReal, a failure stores the default and not a position, and a trailing blank
    // is an error while a leading one is accepted. Just one separator may occur: "1.5,0" and
    // "1,2,3" both fail.
    const ParseCase cases[] = {
        {"1,5", true, 1.5},
        {"1.5", true, 1.5},
        {"1.5,0", false, def},
        {" 7", true, 7},
        {"7 ", false, def},
        {"-", false, def},
        {".", true, 0},
        {"", false, def},
        {"abc", false, def},
        {"1,2,3", false, def},
        {",5", true, 0.5},
        {"-1,25e2", true, -125},
        {"1e999999999", false, def},
        {"1,e999999", false, def},
        {"0.1", true, 0.1},
    };
    for (const ParseCase& c : cases) {
        double v = 12345;
        EXPECT_EQ(ParseReal(c.text, v, def), c.ok) << "text='" << c.text << "'";
        EXPECT_EQ(v, c.value) << "text='" << c.text << "'";
    }
}

TEST(ParseReal, HostileTextsGiveANumberOrTheDefault)
{
    for (const std::string& s : HostileTexts()) {
        double v = std::numeric_limits<double>::quiet_NaN();
        const bool ok = ParseReal(s, v, -7.0);
        // Overflow must end in the default, never in an infinity passed on to the caller.
        EXPECT_TRUE(std::isfinite(v)) << "text of length " << s.size();
        if (!ok) {
            EXPECT_EQ(v, -7.0) << "text of length " << s.size();
        }
    }
}

TEST(IntToShortStr, WritesPlainDigits)
{
    EXPECT_EQ(IntToShortStr(0), "0");
    EXPECT_EQ(IntToShortStr(2026), "2026");
    EXPECT_EQ(IntToShortStr(-1), "-1");
    // The magnitude of INT32_MIN does not fit in an int32_t, so negating the number before writing
    // its digits would overflow.
    EXPECT_EQ(IntToShortStr(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntToShortStr(INT32_MAX), "2147483647");
}

TEST(AppendDecimal, AppendsPlainDigitsToWhatIsThere)
{
    std::string text = "n=";
    AppendDecimal(text, 0);
    AppendDecimal(text, -7);
    // Above the range of int32_t: treated as a signed 32-bit number it would be written as -1.
    AppendDecimal(text, 4294967295u);
    EXPECT_EQ(text, "n=0-74294967295");
    text.clear();
    AppendDecimal(text, INT64_MIN);
    EXPECT_EQ(text, "-9223372036854775808");
    text.clear();
    AppendDecimal(text, INT64_MAX);
    EXPECT_EQ(text, "9223372036854775807");
}

struct RealTextCase {
    uint8_t width, decimals;
    double x;
    const char* text;
};

TEST(RealToShortStr, RoundsHalvesAwayFromZeroAndPads)
{
    // The width is a minimum filled with blanks on the left, never a limit: 12.3045 takes seven
    // characters at width 6. Rounding has two steps, first to 18 significant digits and then to
    // the decimals, halves away from zero. From 1e36 on the text changes to exponent form.
    const RealTextCase cases[] = {
        {6, 4, 9.30, "9.3000"},
        {6, 4, 12.3045, "12.3045"},
        {6, 4, 0.5, "0.5000"},
        {8, 2, 1.5, "    1.50"},
        {0, 2, 0.125, "0.13"},  // exact half, away from zero
        {0, 2, -0.125, "-0.13"},
        {0, 0, 2.5, "3"},
        {0, 0, -2.5, "-3"},
        {0, 2, 1.005, "1.00"},  // the double lies below 1.005
        {0, 2, 2.675, "2.67"},
        {0, 1, 0.05, "0.1"},  // 0.05000000000000000277
        {0, 4, 9.99996, "10.0000"},
        {0, 2, 99.999, "100.00"},
        {0, 3, 0.0004, "0.000"},
        {0, 3, 0.0005, "0.001"},
        {0, 2, 0.0, "0.00"},
        {0, 2, 123456789012.345, "123456789012.35"},
        // The 18 significant digits are the correctly rounded ones, an exact
        // tie going to even: 123456789012345.6875 has 19.
        {0, 4, 123456789012345.6875, "123456789012345.6880"},
        {0, 4, 123456789012345.5625, "123456789012345.5620"},
        {0, 4, 0.00015, "0.0001"},  // 0.000149999999999999993
        {0, 5, 0.0001, "0.00010"},
        {0, 8, 0.00009999999999999999, "0.00010000"},
        {0, 2, 99999999999999984.0, "99999999999999984.00"},  // below 1e17
        {0, 2, 1e17, "100000000000000000.00"},
        {0, 4, 1e36, "1.0000E+36"},
        {0, 2, -2.5e40, "-2.50E+40"},
        {4, 2, std::numeric_limits<double>::quiet_NaN(), " NAN"},
        {0, 0, -std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const RealTextCase& c : cases) {
        // The casts make the message show numbers; a uint8_t would be printed as a character.
        EXPECT_EQ(RealToShortStr(c.width, c.decimals, c.x), c.text)
            << "width=" << int(c.width) << " decimals=" << int(c.decimals) << " x=" << c.x;
    }
}

TEST(RealToShortStr, SignificantDigitsAreThoseOfTheCorrectlyRoundedScientificText)
{
    // With as many decimals as leave 18 significant digits, the fixed text
    // holds exactly the digits of std::to_chars in scientific form with 17
    // decimals. Values over the integer path's range and beyond it, exact
    // binary fractions with 19 digits (ties) among them.
    std::mt19937_64 random(20261229);
    for (int i = 0; i < 200000; ++i) {
        double x = 0;
        switch (i % 3) {
        case 0:
            // A random 53-bit integer scaled by a power of two from -73 to 6, so x runs from tiny
            // values up to below 2^59, about 5.8e17.
            x = std::ldexp(static_cast<double>(random() >> 11),
                           -53 + static_cast<int>(random() % 80) - 20);
            break;
        case 1:
            // Fifteen digits before the point and a binary fraction after it. A fraction such as
            // .6875 makes 19 digits ending in 5, an exact tie for the 18th.
            x = static_cast<double>(100000000000000ULL + random() % 900000000000000ULL) +
                (random() % 64) / 64.0;
            break;
        default:
            x = std::ldexp(static_cast<double>(random() % 1000000),
                           -static_cast<int>(random() % 24));
            break;
        }
        // Zero has no first significant digit: stripping leading zeros below would leave nothing
        // to compare.
        if (x == 0) continue;
        char sci[64];
        const char* end =
            std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific, 17).ptr;
        const std::string_view text(sci, static_cast<std::size_t>(end - sci));
        const std::size_t e = text.find('e');
        const int exp10 = std::stoi(std::string(text.substr(e + 1)));
        // The decimals asked for are 17 - exp10 and must fit a uint8_t. The limit of 17 keeps them
        // from going negative; the limit of -200 gives at most 217, so the text also stays under
        // the cut at 255.
        if (exp10 > 17 || exp10 < -200) continue;
        std::string expected;
        for (char c : text.substr(0, e))
            if (c != '.') expected += c;
        std::string digits;
        for (char c : RealToShortStr(0, static_cast<uint8_t>(17 - exp10), x))
            if (c != '.') digits += c;
        // Below 1 the fixed text starts with zeros that the scientific one lacks: 0.05 is written
        // with 19 decimals, and three zeros go before its 18 digits remain.
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        ASSERT_EQ(digits, expected) << "x=" << text;
    }
}

TEST(RealToShortStr, LargeValuesInFixedNotationBelow1e36)
{
    // 18 significant digits of the double, then zeros.
    EXPECT_EQ(RealToShortStr(0, 2, 1e35), "999999999999999969" + std::string(17, '0') + ".00");
    // Eighteen digits and eighteen zeros fill the 36 places before the point, the longest whole
    // part that fixed notation writes.
    EXPECT_EQ(RealToShortStr(0, 0, -9.5e35), "-950000000000000062" + std::string(18, '0'));
}

TEST(RealToShortStr, ResultsAreCutAt255)
{
    EXPECT_EQ(RealToShortStr(255, 2, 1.0).size(), 255u);
    // 251 blanks come before the four characters of "1.00".
    EXPECT_EQ(RealToShortStr(255, 2, 1.0).substr(251), "1.00");
    // "0." and 255 decimals would make 257 characters, so the last two are cut. The digits end in
    // 315 because the double lies a little below one third.
    const std::string many = RealToShortStr(0, 255, 1.0 / 3.0);
    EXPECT_EQ(many.size(), 255u);
    EXPECT_EQ(many.substr(0, 20), "0.333333333333333315");
}

TEST(TrimShortStr, DropsControlsAndBlanksAtBothEnds)
{
    EXPECT_EQ(TrimShortStr(""), "");
    EXPECT_EQ(TrimShortStr(std::string(255, ' ')), "");
    // The length is given because the text starts with NUL; without it the string would be empty
    // and the case would test nothing.
    EXPECT_EQ(TrimShortStr(std::string("\0\t \x1f", 4)), "");
    EXPECT_EQ(TrimShortStr("\t a b \r\n"), "a b");
    EXPECT_EQ(TrimShortStr("\xa0x\xa0"), "\xa0x\xa0");  // bytes above 127 stay
    EXPECT_EQ(TrimShortStr(std::string(300, 'x')).size(), 255u);
    for (const std::string& s : HostileTexts()) EXPECT_LE(TrimShortStr(s).size(), 255u);
}

TEST(IncludeBackslash, AppendsUnlessThePathEndsInASeparator)
{
    // A colon at the end counts as a separator as the backslash does, and an empty path stays
    // empty. A text of 255 bytes has no room for another character, while one of 254 takes exactly
    // one.
    EXPECT_EQ(IncludeBackslash("C:"), "C:");
    EXPECT_EQ(IncludeBackslash("C:\\x"), "C:\\x\\");
    EXPECT_EQ(IncludeBackslash("C:\\x\\"), "C:\\x\\");
    EXPECT_EQ(IncludeBackslash(""), "");
    EXPECT_EQ(IncludeBackslash(std::string("a\0", 2)), std::string("a\0", 2));
    EXPECT_EQ(IncludeBackslash(std::string(255, ' ')), std::string(255, ' '));
    EXPECT_EQ(IncludeBackslash(std::string(254, 'a')), std::string(254, 'a') + "\\");
    EXPECT_EQ(IncludeBackslash("\xe9"), "\xe9\\");
}

struct DmsCase {
    double in, out, tol;
};

TEST(DmsToDeg, ReadsDigitsByPosition)
{
    // The digits are read as degrees, two for minutes and two for seconds: 12.3045 is 12 + 30/60 +
    // 45/3600 = 12.5125. Minutes above 59 are accepted, so 0.75 is 75 minutes or 1.25 degrees.
    // Anything finer than the fourth decimal is dropped.
    const DmsCase cases[] = {
        {12.3045, 12.5125, 5e-5},   {-0.3, -0.5, 5e-2},
        {0.7500, 1.25, 5e-3},       {5.00004, 5.0, 0},
        {-0.00004, 0.0, 0},         {0.5960, 1.0, 0},  // 59 minutes 60 seconds
        {-12.3045, -12.5125, 5e-5}, {359.5959, 359.0 + 59.0 / 60 + 59.0 / 3600, 1e-12},
    };
    for (const DmsCase& c : cases) {
        EXPECT_NEAR(DmsToDeg(c.in), c.out, c.tol) << "x=" << c.in;
    }
    // EXPECT_NEAR cannot tell -0.0 from 0.0, so the sign of the zero is checked on its own.
    EXPECT_EQ(std::signbit(DmsToDeg(-0.00004)), false);
    EXPECT_EQ(DmsToDeg(12.3045), 12.5125);
}

TEST(DegToDms, RoundsToATenThousandthAndCarriesNoSeconds)
{
    // 0.9999 degrees are 59 minutes and 59.64 seconds; the seconds round to 60 and are written so,
    // as 0.5960, without a carry to 1.0. DmsToDeg reads that form back as 1.0.
    const DmsCase cases[] = {
        {12.5125, 12.3045, 5e-5}, {-1.5, -1.30, 5e-3}, {0.9999, 0.5960, 5e-5}, {0.0, 0.0, 0},
        {23.99999, 24.0, 5e-5},  // taken to 0.0001 degree first
        {-0.25, -0.15, 5e-3},
    };
    for (const DmsCase& c : cases) {
        EXPECT_NEAR(static_cast<double>(DegToDms(c.in)), c.out, c.tol) << "x=" << c.in;
    }
}

TEST(DmsConversions, HugeAndNonFiniteValuesGiveAResult)
{
    // So large a number has no minutes or seconds and fits no integer type, so it must come back
    // as it is.
    EXPECT_EQ(DmsToDeg(1e300L), 1e300);
    EXPECT_TRUE(std::isnan(DmsToDeg(std::numeric_limits<long double>::quiet_NaN())));
    EXPECT_EQ(static_cast<double>(DegToDms(-1e300)), -1e300);
    EXPECT_TRUE(std::isinf(static_cast<double>(DegToDms(std::numeric_limits<double>::infinity()))));
}

TEST(SwapMem, ExchangesTheFirstNBytes)
{
    char a[] = "abcdef";
    char b[] = "uvwxyz";
    // The count is in bytes, not elements: here the last three letters of each text stay, and the
    // doubles below need sizeof(double).
    SwapMem(a, b, 3);
    EXPECT_STREQ(a, "uvwdef");
    EXPECT_STREQ(b, "abcxyz");
    SwapMem(a, b, 0);
    EXPECT_STREQ(a, "uvwdef");
    double x = 1.5, y = -2.0;
    SwapMem(&x, &y, sizeof(double));
    EXPECT_EQ(x, -2.0);
    EXPECT_EQ(y, 1.5);
}

TEST(RemoveChar, RemovesEveryOccurrence)
{
    EXPECT_EQ(RemoveChar("1 234 567", ' '), "1234567");
    EXPECT_EQ(RemoveChar("", ' '), "");
    EXPECT_EQ(RemoveChar(std::string(255, ' '), ' '), "");
    // The explicit length keeps the NUL and the "b" after it in the text; NUL is removed like any
    // other character.
    EXPECT_EQ(RemoveChar(std::string("a\0b", 3), '\0'), "ab");
    EXPECT_EQ(RemoveChar("\xe9x\xe9", '\xe9'), "x");
    for (const std::string& s : HostileTexts()) EXPECT_LE(RemoveChar(s, '9').size(), s.size());
}

TEST(ReplaceFirst, ReplacesOnlyTheFirstOccurrence)
{
    // The order is what to find, what to put there, then the text. An empty search text matches
    // nothing and leaves the text as it is.
    EXPECT_EQ(ReplaceFirst(",", ".", "1,5,0"), "1.5,0");
    EXPECT_EQ(ReplaceFirst(":", ".", "9:30"), "9.30");
    EXPECT_EQ(ReplaceFirst("x", "y", "abc"), "abc");
    EXPECT_EQ(ReplaceFirst("", "y", "abc"), "abc");
    EXPECT_EQ(ReplaceFirst("a", "", ""), "");
    // The first "a" starts a match that fails at the second, so the search must go on from the
    // second "a" to find "ab".
    EXPECT_EQ(ReplaceFirst("ab", "X", "aab"), "aX");
    EXPECT_EQ(ReplaceFirst("A", "b", "a"), "a");  // case-sensitive
    EXPECT_EQ(ReplaceFirst("\xe9", "e", "caf\xe9"), "cafe");
    EXPECT_EQ(ReplaceFirst(" ", "_", std::string(255, ' ')), "_" + std::string(254, ' '));
}

struct AmPmCase {
    double h;
    uint8_t pm;
    double h12;
};

TEST(ToAmPm, TwelveHourClock)
{
    ASSERT_EQ(TwelveHourClock, 1);
    // Hours are written with the minutes as decimals, 23.59 for 23:59, so the routine may shift by
    // whole twelves but not scale: 0.30 becomes 12.30 AM, and 12.15 stays as it is with pm set.
    const AmPmCase cases[] = {
        {0.0, 0, 12.0}, {12.0, 1, 12.0},   {0.30, 0, 12.30},  {12.15, 1, 12.15},
        {13.5, 1, 1.5}, {11.59, 0, 11.59}, {23.59, 1, 11.59}, {1.0, 0, 1.0},
    };
    for (const AmPmCase& c : cases) {
        uint8_t pm = 9;
        double h12 = -1;
        ToAmPm(c.h, pm, h12);
        EXPECT_EQ(pm, c.pm) << "h=" << c.h;
        EXPECT_NEAR(h12, c.h12, 1e-12) << "h=" << c.h;
    }
}

TEST(ToAmPm, TwentyFourHourClock)
{
    const TEngineSettingsGuard settings;
    TwelveHourClock = 0;
    uint8_t pm = 9;
    double h12 = -1;
    ToAmPm(0.30, pm, h12);
    EXPECT_EQ(pm, 0);
    EXPECT_NEAR(h12, 0.30, 1e-12);
    // With the setting at 0 the pm flag is still set from 12 on, but the hour runs from 0: 12.15
    // gives 0.15. To24h follows the same setting, so 12.30 with pm 0 is left alone and 0.30 with
    // pm 1 becomes 12.30.
    ToAmPm(12.15, pm, h12);
    EXPECT_EQ(pm, 1);
    EXPECT_NEAR(h12, 0.15, 1e-12);
    EXPECT_EQ(To24h(0, 12.30), 12.30);
    EXPECT_EQ(To24h(1, 0.30), 12.30);
}

TEST(To24h, TwelveHourClock)
{
    struct Case {
        uint8_t pm;
        double h, h24;
    };
    // Twelve stands for zero in each half of the day: 12.30 AM becomes 0.30, while 12.30 PM stays
    // 12.30 and is not raised to 24.30.
    const Case cases[] = {
        {0, 12.0, 0.0}, {1, 12.0, 12.0}, {0, 12.30, 0.30}, {1, 12.30, 12.30},
        {1, 1.5, 13.5}, {0, 11.0, 11.0}, {2, 5.0, 5.0},  // any pm other than 1 is AM
    };
    for (const Case& c : cases)
        EXPECT_NEAR(To24h(c.pm, c.h), c.h24, 1e-12) << "pm=" << int(c.pm) << " h=" << c.h;
}

TEST(FormatLevel, PicksDecimalsByMagnitude)
{
    struct Case {
        double x;
        const char* text;
    };
    // The magnitude without its sign decides: five decimals below 0.1, four below 10, two from
    // there on. The choice comes before the rounding, so 9.99996 keeps four and gives "10.0000",
    // while 10.0 gives "10.00".
    const Case cases[] = {
        {0.05, "0.05000"},    {1.5, "1.5000"},     {-12.345, "-12.35"},
        {1234.5, "1234.50"},  {0.1, "0.1000"},  // the double 0.1 is not below 0.1
        {0.09999, "0.09999"}, {-0.05, "-0.05000"}, {9.99996, "10.0000"},
        {10.0, "10.00"},      {0.0, "0.00000"},    {123456789.125, "123456789.13"},
        {1e40, "1.00E+40"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatLevel(c.x), c.text) << "x=" << c.x;
}

}  // namespace
