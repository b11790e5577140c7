/*
 * Checks the evaluation of point formulas, which are short token lists where a byte names a point,
 * sets a sign or delimits a literal, along with the related point sets, number parsing and
 * ProserpinePosition. Formula builds a case from raw tokens, while Literal wraps a number's text
 * in its sign and delimiters. The evaluation tests start from AllNotComputed, fill in the points a
 * case needs and compare the sum reduced to 360 degrees. TokensText and MembersText serve the
 * failure messages.
 */
#include "chart/PointFormulas.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "chart/ChartRecord.h"
#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"

namespace {

TPointFormula Formula(std::initializer_list<uint8_t> tokens)
{
    TPointFormula f{};
    // Length alone says where the formula ends: the unused tokens stay 0, which is also the token
    // of the Sun. More tokens than the array holds make at() throw instead of writing past it.
    f.Length = static_cast<uint8_t>(tokens.size());
    std::size_t k = 0;
    for (uint8_t c : tokens) f.Tokens.at(k++) = c;
    return f;
}

std::string TokensText(const TPointFormula& f)
{
    std::string s;
    // The second bound is needed because Length may exceed the stored tokens, as in the test that
    // sets it to 255.
    for (std::size_t k = 0; k < f.Length && k < f.Tokens.size(); ++k) {
        if (k) s += ' ';
        s += std::to_string(f.Tokens[k]);
    }
    return '{' + s + '}';
}

std::string MembersText(const TPointSet& set)
{
    std::string s;
    for (std::size_t i = 0; i < set.size(); ++i)
        if (set.test(i)) {
            if (!s.empty()) s += ' ';
            s += std::to_string(i);
        }
    return '{' + s + '}';
}

TPointSet SetOf(std::initializer_list<std::size_t> members)
{
    TPointSet set;
    for (std::size_t i : members) set.set(i);
    return set;
}

// Starting with every point missing means that a formula reading a point the case did not set
// gives NotComputed, not a believable wrong angle.
TPointArray AllNotComputed()
{
    TPointArray values;
    values.fill(NotComputed);
    return values;
}

// Chart time of 2000 January 1, 0 h plus a number of tropical years.
double TropicalYearsAfter2000(double years)
{
    // Years become days and then centuries: 10 years are 3652.42 days, or about 0.099998
    // centuries.
    return CalendarToT(2000, 1, 1, 0.0) + years * TropicalYearDays * OneDayInCenturies;
}

// The tokens of a literal's text, e.g. "30.30" -> 51 48 46 51 48.
std::vector<uint8_t> TextTokens(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The sign goes before the opening delimiter, because between the delimiters it would be read as
// text. Literal(254, "10", 251, true) gives 0 251 254 49 48 254, that is, the Sun minus 10
// degrees.
TPointFormula Literal(uint8_t delimiter, const std::string& text, uint8_t sign = 250,
                      bool leadingSun = false)
{
    TPointFormula f{};
    std::vector<uint8_t> tokens;
    if (leadingSun) tokens.push_back(0);
    tokens.push_back(sign);
    tokens.push_back(delimiter);
    for (uint8_t c : TextTokens(text)) tokens.push_back(c);
    tokens.push_back(delimiter);
    f.Length = static_cast<uint8_t>(tokens.size());
    for (std::size_t k = 0; k < tokens.size(); ++k) f.Tokens.at(k) = tokens[k];
    return f;
}

}  // namespace

TEST(EvaluateFormula, SignedSumsOfPointsReducedTo360)
{
    struct Case {
        TPointFormula formula;
        double sun, moon, mercury;
        double expected;
    };
    // Tokens 0, 1 and 2 are Sun, Moon and Mercury; 250 adds and 251 subtracts until the next sign,
    // with plus in force at the start. So {251, 0, 1} is -10 - 20 = -30, which reduces to 330.
    const Case cases[] = {
        {PictureFormula, 100, 300, 50, 350},     // the default Sun + Moon - Mercury
        {PictureFormula, 10, 20, 50, 340},       // sum -20
        {Formula({251, 0, 1}), 10, 20, 0, 330},  // the minus persists
        {Formula({0, 251, 1, 250, 2}), 10, 20, 30, 20},
        {Formula({2, 2, 2}), 0, 0, 200, 240},  // 600
        {Formula({1, 251, 1}), 0, 123.25, 0, 0},
        {Formula({}), 10, 20, 30, 0},  // the empty formula
    };
    for (const Case& c : cases) {
        TPointArray values = AllNotComputed();
        values[cpSun] = c.sun;
        values[cpMoon] = c.moon;
        values[cpMercury] = c.mercury;
        EXPECT_NEAR(EvaluateFormula(c.formula, values, 1.0), c.expected, 1e-12)
            << "tokens " << TokensText(c.formula) << " Sun " << c.sun << " Moon " << c.moon
            << " Mercury " << c.mercury;
    }
}

TEST(EvaluateFormula, MissingPointMakesTheFormulaNotComputed)
{
    // Reducing the missing value would hide it: 1e10 modulo 360 is 280, which looks like a real
    // position.
    TPointArray values = AllNotComputed();
    values[cpSun] = 100;
    values[cpMoon] = 300;
    // Mercury not computed: 1e10 itself, not reduced.
    EXPECT_EQ(EvaluateFormula(PictureFormula, values, 1.0), NotComputed);
    // A missing point that the formula does not name plays no part.
    values[cpMercury] = 50;
    EXPECT_NEAR(EvaluateFormula(PictureFormula, values, 1.0), 350.0, 1e-12);
}

TEST(EvaluateFormula, DegreeLiterals)
{
    struct Case {
        std::string text;
        uint8_t sign;
        double expected;  // Sun at 100 plus or minus the literal, mod 360
    };
    // Digits after the point are minutes and then seconds, not decimals: 12.3045 is 12 + 30/60 +
    // 45/3600 = 12.5125, so the sum is 112.5125. A sum past the circle wraps, as 100 + 300 = 400
    // gives 40.
    const Case cases[] = {
        {"30.30", 250, 130.5},  // 30 degrees 30 minutes
        {"12.3045", 250, 112.5125},
        {"12,30", 250, 112.5},  // "," reads as "."
        {"10", 251, 90},
        {"300", 250, 40},
        {"1.2.3", 250, 100},  // no number: adds nothing
        {"", 250, 100},       // empty literal
        {"abc", 250, 100},
    };
    TPointArray values = AllNotComputed();
    values[cpSun] = 100;
    for (const Case& c : cases) {
        const TPointFormula f = Literal(254, c.text, c.sign, true);
        EXPECT_NEAR(EvaluateFormula(f, values, 1.0), c.expected, 1e-9)
            << "literal '" << c.text << "' tokens " << TokensText(f);
    }
}

TEST(EvaluateFormula, RateLiteralsGrowWithTropicalYearsFrom2000)
{
    struct Case {
        std::string text;
        uint8_t sign;
        double years;
        double expected;
    };
    // The literal is a rate in degrees and minutes per tropical year: 0.30 is half a degree, times
    // 100 years is 50. With a minus, 2 * 10 gives -20 and so 340.
    const Case cases[] = {
        {"1", 250, 10.0, 10.0},     {"1", 250, 0.0, 0.0},
        {"1", 250, -5.0, 355.0},     // before 2000 the term is negative
        {"0.30", 250, 100.0, 50.0},  // half a degree a year
        {"2", 251, 10.0, 340.0},
    };
    // No formula here names a point, so the missing values do not spoil the result.
    const TPointArray values = AllNotComputed();
    for (const Case& c : cases) {
        const TPointFormula f = Literal(253, c.text, c.sign);
        const double T = TropicalYearsAfter2000(c.years);
        EXPECT_NEAR(EvaluateFormula(f, values, T), c.expected, 1e-6)
            << "rate '" << c.text << "' sign " << int(c.sign) << " years " << c.years;
    }
}

TEST(EvaluateFormula, OpenLiteralsUnknownTokensAndOverlongFormulas)
{
    TPointArray values = AllNotComputed();
    values[cpSun] = 10;
    values[cpMoon] = 20;
    struct Case {
        TPointFormula formula;
        double expected;
        const char* what;
    };
    // In the third case the 1 between the delimiters would add the Moon's 20 and give 30 if it
    // were taken as a point.
    const Case cases[] = {
        {Formula({0, 250, 254, '5'}), 10, "degree literal still open at the end"},
        {Formula({0, 250, 253, '5'}), 10, "rate literal still open at the end"},
        {Formula({0, 254, 1, 254}), 10, "a point byte inside a literal is text"},
        {Formula({0, 40, 249, 252, 255}), 10, "tokens naming no point add nothing"},
        {Formula({0, 250, 1}), 30, "plain sum"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EvaluateFormula(c.formula, values, 1.0), c.expected, 1e-12)
            << c.what << ": tokens " << TokensText(c.formula);

    // A length byte beyond the 51 stored tokens reads the 51 tokens only.
    TPointFormula f{};
    f.Tokens.fill(0);
    f.Length = 255;
    // Each token adds the Sun's 10, so 51 tokens give 510 and reduce to 150. Reading 255 of them
    // would give 2550 and reduce to 30.
    EXPECT_NEAR(EvaluateFormula(f, values, 1.0), ModReal(360, 51 * 10.0), 1e-9);
}

TEST(FormulaPointSet, PointsOutsideLiterals)
{
    struct Case {
        TPointFormula formula;
        TPointSet expected;
    };
    // Either delimiter closes what the other opened, so in {253, 5, 254, 6} the 5 is text and the
    // 6 a point. The set takes tokens up to 207, including 40, for which the evaluation adds
    // nothing.
    const Case cases[] = {
        {PictureFormula, SetOf({0, 1, 2})},
        {Formula({0, 250, 254, 49, 50, 254}), SetOf({0})},  // 49, 50 are text
        {Formula({253, 5, 254, 6}), SetOf({6})},            // 253 and 254 share the flag
        {Formula({39, 40, 207, 208, 249, 250, 251, 252, 255}), SetOf({39, 40, 207})},
        {Formula({}), SetOf({})},
        {Formula({254, 3}), SetOf({})},  // literal left open
    };
    for (const Case& c : cases) {
        TPointSet set = SetOf({100, 200});  // replaced, not added to
        FormulaPointSet(c.formula, set);
        EXPECT_EQ(set, c.expected) << "tokens " << TokensText(c.formula) << " gave "
                                   << MembersText(set) << ", expected " << MembersText(c.expected);
    }
}

TEST(DefaultPointSet, EveryChartPointButChironToVesta)
{
    TPointSet set = SetOf({100});
    DefaultPointSet(set);
    TPointSet expected;
    // Indices 0 to 39 are 40 points, and leaving out 10 to 14 makes the 35 counted below.
    for (std::size_t i = 0; i <= 39; ++i)
        if (i < 10 || i > 14) expected.set(i);
    EXPECT_EQ(set, expected) << MembersText(set);
    EXPECT_EQ(set.count(), 35u);
}

TEST(ParseShortReal, ReadsLiteralTexts)
{
    struct Case {
        std::string text;
        bool ok;
        double value;
    };
    // On failure the value is the 1-based place where reading stopped: 4 for the second point of
    // 1.2.3, and 1 for "x" or an empty text.
    const Case cases[] = {
        {"12,5  ", true, 12.5}, {"30.30", true, 30.30}, {"-1", true, -1.0},
        {"1.2.3", false, 4.0},  {"", false, 1.0},       {"x", false, 1.0},
    };
    for (const Case& c : cases) {
        // A value that no case expects, so a call that leaves its output unset is noticed.
        double value = -99;
        EXPECT_EQ(ParseShortReal(c.text, value), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(value, c.value) << "'" << c.text << "'";
    }
}

TEST(ProserpinePosition, DependsOnTheDateAlone)
{
    struct Case {
        int32_t year, month, day;
        double expected;
    };
    const Case cases[] = {
        {2000, 1, 1, 217.78371098},  // u = 1200.0328, w = 3.40125
        {2026, 12, 19, 230.20848004},
        {1900, 1, 1, 171.54661765},
        {1850, 6, 15, 148.38106467},  // not reduced, before 1900
    };
    for (const Case& c : cases) {
        // Not 0 h itself: a chart time of midnight, rounded to double, may
        // read back as the very end of the previous day.
        for (double hour : {0.5, 12.0, 23.5}) {
            const double T = CalendarToT(c.year, c.month, c.day, hour);
            // The expected values have eight decimals, so the tolerance is half a unit of the last
            // one. The three hours share one value, which would expose any dependence on the time
            // of day.
            EXPECT_NEAR(ProserpinePosition(T), c.expected, 5e-9)
                << c.year << "-" << c.month << "-" << c.day << " " << hour << " h";
        }
    }
}
