// Tests of the price-level search: the calculator's chart record, the lines
// and the order of the report over charts filled by hand, the counts of analysed
// levels, and the click over the real chart engine.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chart/CalculatorChart.h"
#include "chart/ChartDriver.h"
#include "chart/ChartRecord.h"
#include "foundation/EngineSettings.h"
#include "foundation/TextUtils.h"
#include "tests/support/EngineSettingsGuard.h"
#include "tests/web/framework/PageText.h"
#include "web/FormMain.h"
#include "web/PriceLevels.h"
#include "web/ResultList.h"

namespace {

// ---- Helpers ------------------------------------------------------------------

// A chart as the engine leaves points it did not compute: every position
// NotComputed. The moment is 2026 December 19 at 9:30.
TChartRecord BlankChart()
{
    TChartRecord r;
    r.Longitude.fill(NotComputed);
    r.HelioLongitude.fill(NotComputed);
    r.Declination.fill(NotComputed);
    r.Moment.Year = 2026;
    r.Moment.Month = 12;
    r.Moment.Day = 19;
    r.Moment.LocalTime = 9.30;
    return r;
}

// A chart whose positions of every pass are all different.
TChartRecord DistinctChart()
{
    TChartRecord r = BlankChart();
    int i = 0;
    for (uint8_t p : GeoLevelPoints) r.Longitude[p] = 3.7 + 23.9 * i++;
    i = 0;
    for (uint8_t p : HelioLevelPoints) r.HelioLongitude[p] = 11.3 + 41.7 * i++;
    i = 0;
    for (uint8_t p : DeclinationLevelPoints) r.Declination[p] = -23.1 + 4.9 * i++;
    return r;
}

TLevelQuery Query(double price, double range, int32_t mode, int32_t sortKey, bool helio = false,
                  bool declination = false)
{
    TLevelQuery q;
    q.Price = price;
    q.Range = range;
    q.CombinationMode = mode;
    q.SortKey = sortKey;
    q.Helio = helio;
    q.Declination = declination;
    return q;
}

std::vector<std::string> Report(const TChartRecord& chart, const TLevelQuery& q,
                                int32_t* analysed = nullptr)
{
    TIWLines lines{"left from before"};
    int32_t n = -1;
    SearchPriceLevels(chart, q, lines, n);
    if (analysed) *analysed = n;
    return LinesOf(lines);
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines) s += "[" + l + "]\n";
    return s;
}

// The worked example's chart: Sun 250.5, Jupiter 199.75, Mars 130.0 and
// Venus 5.0 degrees geocentric longitude, nothing else computed.
TChartRecord WorkedExampleChart()
{
    TChartRecord r = BlankChart();
    r.Longitude[cpSun] = 250.5;
    r.Longitude[cpJupiter] = 199.75;
    r.Longitude[cpMars] = 130.0;
    r.Longitude[cpVenus] = 5.0;
    return r;
}

const double NaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// ---- The calculator's chart record ------------------------------------------------

TEST(PriceLevelsChart, ChartRecordSwitchesAndMoment)
{
    TChartRecord r = BlankChart();
    r.PointOn.fill(1);
    TMomentPlace m;
    m.Year = 2006;
    m.Month = 10;
    m.Day = 1;
    m.LocalTime = 9.0;
    m.Zone = -5.0;
    PrepareChartRecord(m, r);
    for (int p = 0; p < ChartPointCount; ++p) {
        const bool on = (p <= 9) || p == 15 || (p >= 17 && p <= 30) || p == 32;
        EXPECT_EQ(r.PointOn[p], on ? 1 : 0) << "point " << p << " " << PointNames[p];
    }
    EXPECT_EQ(r.Moment.Year, 2006);
    EXPECT_EQ(r.Moment.Month, 10);
    EXPECT_EQ(r.Moment.Day, 1);
    EXPECT_EQ(r.Moment.LocalTime, 9.0);
    EXPECT_EQ(r.Moment.Zone, -5.0);
    EXPECT_EQ(r.Moment.Latitude, 0.0);
    EXPECT_EQ(r.Moment.Longitude, 0.0);
}

// ---- The report over charts filled by hand --------------------------------------

TEST(PriceLevelsReport, WorkedExampleSortedByAccuracy)
{
    int32_t analysed;
    const auto lines = Report(WorkedExampleChart(), Query(1000, 2, 1, 0), &analysed);
    // Besides the three lines of the example, Venus doubled on the scale
    // "100 x " gives 10 / 0.01 = 1000. Its level, formed in extended
    // precision, lies about 2e-14 below 1000 (0.01 is not exact), so its
    // distance from the price is not 0 and it follows the pair Mars - Venus.
    // The ten points that were not computed all hold the same value, so both
    // orders of each of their 45 pairs are analysed: 14 single points, 6 pairs
    // of computed points, 40 pairs of a computed and a missing point and 90
    // ordered pairs of missing points make 150 combinations x 66.
    const std::vector<std::string> expected{
        "Planetary levels in the range: 998.00  1002.00",
        "calculated for Dec 19 2026 9:3000",
        "9900 levels analysed. 4 levels are important:",
        "8 x (Mars - Venus) = 1000.00$",
        "100 x   2 x (Venus) = 1000.00$",
        "5 x (Jupiter) = 998.75$",
        "4 x (Sun) = 1002.00$",
    };
    EXPECT_EQ(lines, expected) << Joined(lines);
    EXPECT_EQ(analysed, 9900);
}

TEST(PriceLevelsReport, WorkedExampleSortedByValue)
{
    const auto lines = Report(WorkedExampleChart(), Query(1000, 2, 1, 1));
    // Venus's level rounds to the double 1000 as the pair's does: equal keys
    // keep their order of creation (Venus, point 3, before Mars, point 4).
    const std::vector<std::string> expected{
        "Planetary levels in the range: 998.00  1002.00",
        "calculated for Dec 19 2026 9:3000",
        "9900 levels analysed. 4 levels are important:",
        "5 x (Jupiter) = 998.75$",
        "100 x   2 x (Venus) = 1000.00$",
        "8 x (Mars - Venus) = 1000.00$",
        "4 x (Sun) = 1002.00$",
    };
    EXPECT_EQ(lines, expected) << Joined(lines);
}

TEST(PriceLevelsReport, WorkedExampleKeys)
{
    TCorvDoubleAndStringList list;
    int32_t analysed;
    CollectPriceLevels(WorkedExampleChart(), Query(1000, 2, 1, 0), list, analysed);
    ASSERT_EQ(list.Count(), 4);
    // In order of creation: Sun, Venus, Mars - Venus, Jupiter.
    struct Case {
        const char* text;
        double key;
        double tolerance;
    };
    const Case cases[] = {
        {"4 x (Sun) = 1002.00$", 2.0, 0.0},
        {"100 x   2 x (Venus) = 1000.00$", 2.08e-14, 0.005e-14},
        {"8 x (Mars - Venus) = 1000.00$", 0.0, 0.0},
        {"5 x (Jupiter) = 998.75$", 1.25, 0.0},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.Items(i).Text, cases[i].text) << "item " << i;
        EXPECT_NEAR(list.Items(i).Key, cases[i].key, cases[i].tolerance) << cases[i].text;
        EXPECT_EQ(list.Items(i).Tag1, 0);
        EXPECT_EQ(list.Items(i).Tag2, 0);
        EXPECT_EQ(list.Items(i).Data, nullptr);
    }
    TCorvDoubleAndStringList byValue;
    CollectPriceLevels(WorkedExampleChart(), Query(1000, 2, 1, 1), byValue, analysed);
    ASSERT_EQ(byValue.Count(), 4);
    EXPECT_EQ(byValue.Items(0).Key, 1002.0);
    EXPECT_EQ(byValue.Items(1).Key, 1000.0);
    EXPECT_EQ(byValue.Items(2).Key, 1000.0);
    EXPECT_EQ(byValue.Items(3).Key, 998.75);
}

TEST(PriceLevelsReport, LineShapesOfTheScalesAndMultipliers)
{
    // Only the Sun at 250.5 is computed; each window holds one level.
    struct Case {
        double price;
        const char* line;
    };
    const Case cases[] = {
        {250.5, "(Sun) = 250.50$"},
        {25050.0, "100 x (Sun) = 25050.00$"},
        {2505.0, "10 x(Sun) = 2505.00$"},
        {25.05, "0.1 x (Sun) = 25.05$"},
        {2.505, "0.01 x (Sun) = 2.5050$"},
        {0.2505, "0.001 x(Sun) = 0.2505$"},
        {1002.0, "4 x (Sun) = 1002.00$"},
        {100200.0, "100 x   4 x (Sun) = 100200.00$"},
        {10020.0, "10 x  4 x (Sun) = 10020.00$"},
        {100.2, "0.1 x   4 x (Sun) = 100.20$"},
        {10.02, "0.01 x   4 x (Sun) = 10.02$"},
        {1.002, "0.001 x  4 x (Sun) = 1.0020$"},
        {3006.0, "12 x (Sun) = 3006.00$"},
        {6.012, "0.001 x  24 x (Sun) = 6.0120$"},
    };
    TChartRecord chart = BlankChart();
    chart.Longitude[cpSun] = 250.5;
    for (const Case& c : cases) {
        const auto lines = Report(chart, Query(c.price, c.price * 1e-6, 1, 0));
        ASSERT_EQ(lines.size(), 4u) << "price " << c.price << "\n" << Joined(lines);
        EXPECT_EQ(lines[3], c.line) << "price " << c.price;
    }
}

TEST(PriceLevelsReport, HelioAndDeclinationPasses)
{
    TChartRecord chart = BlankChart();
    chart.HelioLongitude[cpMars] = 130.0;
    chart.HelioLongitude[cpVenus] = 5.0;
    chart.Declination[cpMars] = 130.0;  // not a true declination; the shape counts
    chart.Declination[cpVenus] = 5.0;
    chart.Declination[cpMoon] = 41.75;

    // The geocentric pass (nothing computed) yields nothing here; each box
    // adds its pass with its suffix right after the closing bracket.
    const auto none = Report(chart, Query(1000, 0.5, 1, 1));
    EXPECT_EQ(none, std::vector<std::string>{std::string(NoFitsText)}) << Joined(none);

    const auto helio = Report(chart, Query(1000, 0.5, 1, 1, true, false));
    ASSERT_EQ(helio.size(), 5u) << Joined(helio);
    EXPECT_EQ(helio[3], "100 x   2 x (Venus) helio = 1000.00$");
    EXPECT_EQ(helio[4], "8 x (Mars - Venus) helio = 1000.00$");

    // Declination of the Moon 41.75 x 24 = 1002 lies outside this window.
    const auto both = Report(chart, Query(1000, 0.5, 1, 1, true, true));
    ASSERT_EQ(both.size(), 7u) << Joined(both);
    EXPECT_EQ(both[3], "100 x   2 x (Venus) helio = 1000.00$");
    EXPECT_EQ(both[4], "8 x (Mars - Venus) helio = 1000.00$");
    EXPECT_EQ(both[5], "100 x   2 x (Venus) declination = 1000.00$");
    EXPECT_EQ(both[6], "8 x (Mars - Venus) declination = 1000.00$");

    // Declination of the Moon 41.75 x 24 = 1002: inside a wider window.
    const auto wide = Report(chart, Query(1000, 2, 0, 1, false, true));
    ASSERT_EQ(wide.size(), 5u) << Joined(wide);
    EXPECT_EQ(wide[3], "100 x   2 x (Venus) declination = 1000.00$");
    EXPECT_EQ(wide[4], "24 x (Moon) declination = 1002.00$");
}

TEST(PriceLevelsReport, CountsOfAnalysedLevels)
{
    // All values of each pass differ: n single points and, with pairs,
    // n(n-1)/2 pairs per pass, each 66 times (11 multipliers x 6 scales).
    // With the range 1e10 every analysed level is listed.
    struct Case {
        bool helio, declination;
        int32_t mode;
        int32_t expected;
    };
    const Case cases[] = {
        {true, false, 1, 9306},  {true, true, 1, 12936},  {true, false, 0, 1452},
        {true, true, 0, 2112},   {false, false, 1, 6930}, {false, false, 0, 924},
        {false, true, 1, 10560}, {false, true, 0, 1584},
    };
    const TChartRecord chart = DistinctChart();
    for (const Case& c : cases) {
        for (int32_t sortKey : {0, 1}) {
            int32_t analysed;
            const auto lines = Report(
                chart, Query(1000, 1e10, c.mode, sortKey, c.helio, c.declination), &analysed);
            const std::string counts = std::to_string(c.expected) + " levels analysed. " +
                                       std::to_string(c.expected) + " levels are important:";
            EXPECT_EQ(analysed, c.expected)
                << "helio " << c.helio << " declination " << c.declination << " mode " << c.mode;
            ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.expected) + 3);
            EXPECT_EQ(lines[0], "Planetary levels in the range: -9999999000.00  10000001000.00");
            EXPECT_EQ(lines[2], counts);
        }
    }
}

TEST(PriceLevelsReport, CountIncludesLevelsOutsideTheWindowAndUnsorted)
{
    const TChartRecord chart = DistinctChart();
    int32_t analysed;
    // A window that keeps only a few levels: the count is still 9306, and the
    // item count equals the number of level lines.
    const auto lines = Report(chart, Query(1000, 2, 1, 1, true, false), &analysed);
    EXPECT_EQ(analysed, 9306);
    ASSERT_GE(lines.size(), 4u) << Joined(lines);
    const int32_t items = static_cast<int32_t>(lines.size()) - 3;
    EXPECT_EQ(lines[2],
              "9306 levels analysed. " + std::to_string(items) + " levels are important:");

    // No level in the window: only the line that says so.
    const auto none = Report(chart, Query(-5e6, 2, 1, 1, true, false), &analysed);
    EXPECT_EQ(analysed, 9306);
    EXPECT_EQ(none, std::vector<std::string>{"No fits, try to increase the Range"});
}

TEST(PriceLevelsReport, NoSelectionOfModeOrSortKey)
{
    const TChartRecord chart = DistinctChart();
    const std::vector<std::string> noFits{"No fits, try to increase the Range"};
    struct Case {
        int32_t mode, sortKey;
        int32_t analysed;
    };
    const Case cases[] = {
        {-1, 1, 0},    {2, 0, 0},    {-1, -1, 0},    // no combination allowed
        {1, -1, 9306}, {1, 2, 9306}, {0, -1, 1452},  // counted, not listed
    };
    for (const Case& c : cases) {
        int32_t analysed;
        const auto lines = Report(chart, Query(1000, 1e10, c.mode, c.sortKey, true), &analysed);
        EXPECT_EQ(lines, noFits) << "mode " << c.mode << " sort key " << c.sortKey;
        EXPECT_EQ(analysed, c.analysed) << "mode " << c.mode << " sort key " << c.sortKey;
    }
}

TEST(PriceLevelsReport, SinglePointsOnlyAndTheOrderOfPairs)
{
    const TChartRecord chart = DistinctChart();
    const auto singles = Report(chart, Query(1000, 1e10, 0, 1, true, true));
    const auto pairs = Report(chart, Query(1000, 1e10, 1, 1, true, true));
    ASSERT_EQ(singles.size(), 2112u + 3);
    for (std::size_t i = 3; i < singles.size(); ++i)
        EXPECT_EQ(singles[i].find(" - "), std::string::npos) << singles[i];

    // With pairs, the point with the larger value comes first. The values of
    // DistinctChart grow with the point number in every pass.
    std::size_t pairLines = 0;
    for (std::size_t i = 3; i < pairs.size(); ++i) {
        const std::string& l = pairs[i];
        const auto dash = l.find(" - ");
        if (dash == std::string::npos) continue;
        ++pairLines;
        const auto open = l.find('(');
        const auto close = l.find(')');
        const std::string first = l.substr(open + 1, dash - open - 1);
        const std::string second = l.substr(dash + 3, close - dash - 3);
        int a = -1, b = -1;
        for (int p = 0; p < ChartPointCount; ++p) {
            if (PointNames[p] == first) a = p;
            if (PointNames[p] == second) b = p;
        }
        EXPECT_GT(a, b) << l;
    }
    EXPECT_EQ(pairLines, (91u + 28u + 45u) * 66u);
}

TEST(PriceLevelsReport, EqualValuesAnalyseBothOrders)
{
    TChartRecord chart = DistinctChart();
    chart.Longitude[cpVenus] = 100.0;
    chart.Longitude[cpMars] = 100.0;
    int32_t analysed;
    // Only a difference of 0 meets price 0 with range 0.
    const auto lines = Report(chart, Query(0, 0, 1, 1), &analysed);
    EXPECT_EQ(analysed, 6930 + 66);
    ASSERT_EQ(lines.size(), 3u + 2 * 66) << Joined(lines);
    EXPECT_EQ(lines[3], "(Venus - Mars) = 0.00000$");
    EXPECT_EQ(lines[4], "100 x (Venus - Mars) = 0.00000$");
    EXPECT_EQ(lines[3 + 66], "(Mars - Venus) = 0.00000$");
    EXPECT_EQ(lines.back(), "0.001 x  24 x (Mars - Venus) = 0.00000$");
}

TEST(PriceLevelsReport, DifferencesAreNotReducedToHalfACircle)
{
    TChartRecord chart = BlankChart();
    chart.Longitude[cpSun] = 350.0;
    chart.Longitude[cpMoon] = 10.0;
    const auto lines = Report(chart, Query(340, 0.001, 1, 0));
    ASSERT_EQ(lines.size(), 4u) << Joined(lines);
    EXPECT_EQ(lines[3], "(Sun - Moon) = 340.00$");
}

TEST(PriceLevelsReport, NegativeDeclinationLevels)
{
    TChartRecord chart = BlankChart();
    chart.Declination[cpSun] = -20.5;
    chart.Declination[cpMoon] = 18.25;
    // price - range >= 0: no negative level.
    const auto positive = Report(chart, Query(30, 25, 0, 1, false, true));
    ASSERT_GE(positive.size(), 4u) << Joined(positive);
    for (std::size_t i = 3; i < positive.size(); ++i)
        EXPECT_EQ(positive[i].find("= -"), std::string::npos) << positive[i];
    // price - range < 0: the southern declination gives negative levels,
    // listed ascending by value.
    const auto negative = Report(chart, Query(0, 21, 0, 1, false, true));
    ASSERT_GE(negative.size(), 4u);
    EXPECT_EQ(negative[3], "(Sun) declination = -20.50$");
    EXPECT_EQ(negative[0], "Planetary levels in the range: -21.00  21.00");
}

TEST(PriceLevelsReport, AccuracyOrderAndTiesAboveAndBelow)
{
    // Two levels at the same distance above and below the price keep their
    // order of creation, whichever is above; sorted by value they ascend.
    struct Case {
        double sun, moon;
        const char* sunLine;
        const char* moonLine;
        bool sunBelow;
    };
    const Case cases[] = {
        {250.5, 249.5, "4 x (Sun) = 1002.00$", "4 x (Moon) = 998.00$", false},
        {249.5, 250.5, "4 x (Sun) = 998.00$", "4 x (Moon) = 1002.00$", true},
    };
    for (const Case& c : cases) {
        TChartRecord chart = BlankChart();
        chart.Longitude[cpSun] = c.sun;
        chart.Longitude[cpMoon] = c.moon;
        chart.Longitude[cpMercury] = 200.125;  // 5 x = 1000.625, the nearest
        const auto lines = Report(chart, Query(1000, 2, 1, 0));
        ASSERT_EQ(lines.size(), 6u) << Joined(lines);
        EXPECT_EQ(lines[3], "5 x (Mercury) = 1000.63$");
        EXPECT_EQ(lines[4], c.sunLine);
        EXPECT_EQ(lines[5], c.moonLine);

        const auto byValue = Report(chart, Query(1000, 2, 1, 1));
        ASSERT_EQ(byValue.size(), 6u) << Joined(byValue);
        EXPECT_EQ(byValue[3], c.sunBelow ? c.sunLine : c.moonLine);
        EXPECT_EQ(byValue[4], "5 x (Mercury) = 1000.63$");
        EXPECT_EQ(byValue[5], c.sunBelow ? c.moonLine : c.sunLine);
    }
}

TEST(PriceLevelsReport, WindowEndsAndRanges)
{
    TChartRecord chart = BlankChart();
    chart.Longitude[cpSun] = 250.5;  // 4 x = 1002
    struct Case {
        double price, range;
        std::size_t lines;
    };
    const Case cases[] = {
        {1000, 2, 4},     // the upper end is included
        {1004, 2, 4},     // the lower end is included
        {1002, 0, 4},     // range 0: only the exact level
        {1001.99, 0, 1},  // range 0, not exact: nothing
        {1002, -1, 1},    // a negative range keeps nothing
    };
    for (const Case& c : cases) {
        const auto lines = Report(chart, Query(c.price, c.range, 1, 0));
        EXPECT_EQ(lines.size(), c.lines) << "price " << c.price << " range " << c.range << "\n"
                                         << Joined(lines);
        if (c.lines == 1)
            EXPECT_EQ(lines[0], NoFitsText);
        else
            EXPECT_EQ(lines[3], "4 x (Sun) = 1002.00$");
    }

    // A price text with a blank after the number reads as 1e10: with every
    // position computed, nothing lies near it.
    const auto unreadable =
        Report(DistinctChart(), Query(ReadAmountText("1000 "), 2, 1, 1, true, false));
    EXPECT_EQ(unreadable, std::vector<std::string>{"No fits, try to increase the Range"});
}

TEST(PriceLevelsReport, WindowEndsWithinRoundingOfALevelAreDecidedInExtendedPrecision)
{
    // Windows whose ends lie a few units of the last place of a double away
    // from a level of every scale: the search keeps exactly the candidates
    // for which s range >= |s price - e| holds in extended precision, taken
    // here literally over every candidate of the three passes.
    const TChartRecord chart = DistinctChart();
    const TPointArray* arrays[] = {&chart.Longitude, &chart.HelioLongitude, &chart.Declination};
    const std::vector<uint8_t> points[] = {
        {GeoLevelPoints.begin(), GeoLevelPoints.end()},
        {HelioLevelPoints.begin(), HelioLevelPoints.end()},
        {DeclinationLevelPoints.begin(), DeclinationLevelPoints.end()}};
    auto keptLiterally = [&](double price, double range) {
        std::vector<std::string> kept;
        for (int p = 0; p < 3; ++p) {
            const TPointArray& v = *arrays[p];
            for (uint8_t j : points[p])
                for (uint8_t k : points[p]) {
                    if (!(v[j] - v[k] >= 0.0)) continue;
                    for (int32_t h : HarmonicMultipliers) {
                        const double e =
                            j == k ? static_cast<double>(static_cast<long double>(v[j]) * h)
                                   : static_cast<double>(
                                         std::fabs(static_cast<long double>(v[j]) - v[k]) * h);
                        for (std::size_t sc = 0; sc < PriceScales.size(); ++sc) {
                            const long double d = PriceScales[sc].Divisor;
                            if (d * range >= std::fabs(d * price - e))
                                kept.push_back(std::to_string(p) + " " + std::to_string(j) + " " +
                                               std::to_string(k) + " " + std::to_string(h) + " " +
                                               std::to_string(sc));
                        }
                    }
                }
        }
        return kept;
    };

    const double sun = chart.Longitude[cpSun];
    int windowsWithLevels = 0;
    for (const TPriceScale& scale : PriceScales) {
        const double level = static_cast<double>(sun * 7.0L / scale.Divisor);
        for (int ulps = -3; ulps <= 3; ++ulps) {
            const double price = level * (1 + ulps * 0x1p-52);
            for (double range :
                 {0.0, level * 0x1p-52, 2 * level * 0x1p-52, 3 * level * 0x1p-52, 0.25 * level}) {
                std::vector<TPriceLevel> found;
                int32_t analysed;
                FindPriceLevels(chart, Query(price, range, 1, 0, true, true), found, analysed);
                std::vector<std::string> kept;
                for (const TPriceLevel& l : found)
                    kept.push_back(std::to_string(l.Pass) + " " + std::to_string(l.First) + " " +
                                   std::to_string(l.Second) + " " + std::to_string(l.Harmonic) +
                                   " " + std::to_string(l.Scale));
                EXPECT_EQ(kept, keptLiterally(price, range))
                    << "divisor " << scale.Divisor << " price " << price << " range " << range;
                windowsWithLevels += !kept.empty();
            }
        }
    }
    EXPECT_GT(windowsWithLevels, 0);
}

TEST(PriceLevelsReport, HeaderWindowTexts)
{
    TChartRecord chart = BlankChart();
    chart.Longitude[cpSun] = 1000.5;
    chart.Longitude[cpMoon] = 0.05;
    struct Case {
        double price, range;
        const char* header;
    };
    const Case cases[] = {
        {1000, 2, "Planetary levels in the range: 998.00  1002.00"},
        {1000.5, 2, "Planetary levels in the range: 998.50  1002.50"},
        {5, 5, "Planetary levels in the range: 0.00000  10.00"},
        {0.05, 0.01, "Planetary levels in the range: 0.04000  0.06000"},
        {0.05, 1, "Planetary levels in the range: -0.9500  1.0500"},
    };
    for (const Case& c : cases) {
        const auto lines = Report(chart, Query(c.price, c.range, 0, 1));
        ASSERT_GE(lines.size(), 4u) << "price " << c.price << "\n" << Joined(lines);
        EXPECT_EQ(lines[0], c.header) << "price " << c.price << " range " << c.range;
    }
}

TEST(PriceLevelsReport, DateLineOfTheChartMoment)
{
    TChartRecord chart = WorkedExampleChart();
    struct Case {
        int32_t year, month, day;
        double time;
        const char* line;
    };
    const Case cases[] = {
        {2026, 12, 19, 9.30, "calculated for Dec 19 2026 9:3000"},
        {2006, 10, 1, 21.0, "calculated for Oct 1 2006 21:0000"},
        {2006, 2, 31, 0.3015, "calculated for Feb 31 2006 0:3015"},  // as entered
        // A post without a month selection: month 0 is written as its number.
        {2006, 0, 1, 12.0, "calculated for 0 1 2006 12:0000"},
        {-44, 3, 15, 12.0, "calculated for Mar 15 -44 12:0000"},
    };
    for (const Case& c : cases) {
        chart.Moment.Year = c.year;
        chart.Moment.Month = c.month;
        chart.Moment.Day = c.day;
        chart.Moment.LocalTime = c.time;
        const auto lines = Report(chart, Query(1000, 2, 1, 0));
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.line);
    }
}

TEST(PriceLevelsReport, ValuesThatAreNoNumbersAreNotAnalysed)
{
    TChartRecord chart = DistinctChart();
    chart.Longitude[cpSun] = NaN;
    int32_t analysed;
    const auto lines = Report(chart, Query(1000, 1e10, 1, 1), &analysed);
    // The Sun's single point and its 13 pairs drop out.
    EXPECT_EQ(analysed, 6930 - 14 * 66);
    for (std::size_t i = 3; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].find("Sun"), std::string::npos) << lines[i];
}

// ---- The click over the chart engine ----------------------------------------------

namespace {

TLocalDateTime FixedClock()
{
    TLocalDateTime t;
    t.Year = 2006;
    t.Month = 10;
    t.Day = 1;
    t.Hour = 9;
    t.Minute = 0;
    return t;
}

// A created form (with its chart record) whose fields hold the page's
// defaults for 2006 October 1 at 9:00 AM.
std::unique_ptr<TformMain> NewForm()
{
    LocalClock = &FixedClock;
    auto form = std::make_unique<TformMain>(nullptr);
    form->DoCreate();
    return form;
}

double EclipseLongitude(const std::unique_ptr<TformMain>& form)
{
    return form->ChartRecord->Longitude[cpEclipse];
}

double NewMoonLongitude(const std::unique_ptr<TformMain>& form)
{
    return form->ChartRecord->Longitude[cpNewMoon];
}

bool EngineLockIsFree()
{
    if (!ChartBusy.try_lock()) return false;
    ChartBusy.unlock();
    return true;
}

// A click writes HouseSystem and TopocentricMode and its eclipse search the
// search window; every setting is put back after each test.
class PriceLevelsClick : public ::testing::Test {
private:
    TEngineSettingsGuard settings_;
};

}  // namespace

TEST_F(PriceLevelsClick, DefaultFields)
{
    auto form = NewForm();
    ASSERT_NE(form->ChartRecord, nullptr);
    form->IWMemo1.Lines = {"a line of the last report"};
    HouseSystem = 4;
    TopocentricMode = 1;
    form->IWButton1Click(&form->IWButton1);

    const std::vector<std::string> lines = LinesOf(form->IWMemo1.Lines);
    ASSERT_GE(lines.size(), 4u) << Joined(lines);
    EXPECT_EQ(lines[0], "Planetary levels in the range: 998.00  1002.00");
    EXPECT_EQ(lines[1], "calculated for Oct 1 2006 9:0000");
    // The New Moon before 2006 October 1 (September 22) was a solar eclipse:
    // the points Eclipse and New Moon hold the same longitude, so both orders
    // of that pair are analysed, 66 levels more than the 9306 of distinct
    // values.
    EXPECT_EQ(EclipseLongitude(form), NewMoonLongitude(form));
    EXPECT_EQ(lines[2], "9372 levels analysed. " + std::to_string(lines.size() - 3) +
                            " levels are important:");

    // The engine settings of the calculator, and the lock released.
    EXPECT_EQ(HouseSystem, 0);
    EXPECT_EQ(TopocentricMode, 0);
    EXPECT_TRUE(EngineLockIsFree());

    // The record holds the entered moment at latitude 0, longitude 0, the
    // calculator's switches, and the chart of that moment.
    const TChartRecord& r = *form->ChartRecord;
    EXPECT_EQ(r.Moment.Year, 2006);
    EXPECT_EQ(r.Moment.Month, 10);
    EXPECT_EQ(r.Moment.Day, 1);
    EXPECT_EQ(r.Moment.LocalTime, 9.0);
    EXPECT_EQ(r.Moment.Zone, -5.0);
    EXPECT_EQ(r.Moment.Latitude, 0.0);
    EXPECT_EQ(r.Moment.Longitude, 0.0);
    for (int p = 0; p < ChartPointCount; ++p) {
        const bool on = (p <= 9) || p == 15 || (p >= 17 && p <= 30) || p == 32;
        EXPECT_EQ(r.PointOn[p], on ? 1 : 0) << "point " << p;
    }
    for (uint8_t p : GeoLevelPoints) {
        EXPECT_NE(r.Longitude[p], NotComputed) << PointNames[p];
        EXPECT_GE(r.Longitude[p], 0.0) << PointNames[p];
        EXPECT_LE(r.Longitude[p], 360.0) << PointNames[p];
    }
    for (uint8_t p : HelioLevelPoints) EXPECT_NE(r.HelioLongitude[p], NotComputed) << PointNames[p];
    for (uint8_t p : DeclinationLevelPoints)
        EXPECT_NE(r.Declination[p], NotComputed) << PointNames[p];

    // The report is the search over the record with the form's query, sorted
    // by value.
    TMomentPlace m;
    TLevelQuery q;
    ReadCalculatorInputs(*form, m, q);
    EXPECT_EQ(Report(r, q), lines);
    double last = -1e300;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const auto eq = lines[i].rfind("= ");
        ASSERT_NE(eq, std::string::npos) << lines[i];
        const double level = std::stod(lines[i].substr(eq + 2));
        EXPECT_GE(level, 998.0) << lines[i];
        EXPECT_LE(level, 1002.0) << lines[i];
        EXPECT_GE(level, last - 0.005) << lines[i];
        last = level;
    }
    form->DoDestroy();
}

TEST_F(PriceLevelsClick, UnreadableRangeListsEveryLevel)
{
    // 2026 December 19: every position of each pass differs.
    auto form = NewForm();
    form->IWEdit4.Text = "2026";
    form->IWComboBox1.ItemIndex = 11;
    form->IWEdit2.Text = "19";
    form->IWEdit5.Text = "2 ";
    form->IWButton1Click(&form->IWButton1);
    const std::vector<std::string> lines = LinesOf(form->IWMemo1.Lines);
    ASSERT_EQ(lines.size(), 9306u + 3);
    EXPECT_EQ(lines[0], "Planetary levels in the range: -9999999000.00  10000001000.00");
    EXPECT_EQ(lines[2], "9306 levels analysed. 9306 levels are important:");

    form->IWCheckBox2.Checked = true;
    form->IWComboBox3.ItemIndex = 0;
    form->IWButton1Click(&form->IWButton1);
    EXPECT_EQ(form->IWMemo1.Lines.Count(), 12936u + 3);
    EXPECT_EQ(form->IWMemo1.Lines[2], "12936 levels analysed. 12936 levels are important:");
    form->DoDestroy();
}

TEST_F(PriceLevelsClick, UnreadablePriceAndMissingChoices)
{
    const std::vector<std::string> noFits{"No fits, try to increase the Range"};
    auto form = NewForm();
    form->IWEdit1.Text = "1000 ";
    form->IWButton1Click(&form->IWButton1);
    EXPECT_EQ(LinesOf(form->IWMemo1.Lines), noFits);

    form->IWEdit1.Text = "1000";
    form->IWComboBox2.ItemIndex = -1;
    form->IWButton1Click(&form->IWButton1);
    EXPECT_EQ(LinesOf(form->IWMemo1.Lines), noFits);

    form->IWComboBox2.ItemIndex = 1;
    form->IWComboBox3.ItemIndex = -1;
    form->IWButton1Click(&form->IWButton1);
    EXPECT_EQ(LinesOf(form->IWMemo1.Lines), noFits);
    EXPECT_TRUE(EngineLockIsFree());
    form->DoDestroy();
}

TEST_F(PriceLevelsClick, MonthWithoutSelection)
{
    // Month 0 goes to the chart as it stands (the calendar takes it as the
    // December before) and the date line writes its number.
    auto form = NewForm();
    form->IWComboBox1.ItemIndex = -1;
    form->IWEdit5.Text = "50";
    form->IWButton1Click(&form->IWButton1);
    const std::vector<std::string> lines = LinesOf(form->IWMemo1.Lines);
    EXPECT_EQ(form->ChartRecord->Moment.Month, 0);
    ASSERT_GE(lines.size(), 4u) << Joined(lines);
    EXPECT_EQ(lines[1], "calculated for 0 1 2006 9:0000");
    EXPECT_EQ(lines[2].substr(0, 22), "9306 levels analysed. ");

    // The chart is that of 2005 December 1.
    auto december = NewForm();
    december->IWEdit4.Text = "2005";
    december->IWComboBox1.ItemIndex = 11;
    december->IWEdit5.Text = "50";
    december->IWButton1Click(&december->IWButton1);
    EXPECT_EQ(december->ChartRecord->T, form->ChartRecord->T);
    EXPECT_EQ(december->ChartRecord->Longitude, form->ChartRecord->Longitude);
    form->DoDestroy();
    december->DoDestroy();
}

TEST_F(PriceLevelsClick, WaitsForTheEngineLock)
{
    auto form = NewForm();
    std::atomic<bool> done{false};
    ChartBusy.lock();
    HouseSystem = 7;
    std::thread click([&] {
        form->IWButton1Click(&form->IWButton1);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // While another holder keeps the lock, the click writes no setting.
    EXPECT_FALSE(done.load());
    EXPECT_EQ(HouseSystem, 7);
    ChartBusy.unlock();
    click.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(HouseSystem, 0);
    EXPECT_TRUE(EngineLockIsFree());
    form->DoDestroy();
}

TEST_F(PriceLevelsClick, TwoSessionsAtTheSameTime)
{
    // Two forms with different moments and inputs click at the same time,
    // repeatedly; each gets the report it gets alone.
    auto first = NewForm();
    auto second = NewForm();
    second->IWEdit4.Text = "1987";
    second->IWComboBox1.ItemIndex = 4;
    second->IWEdit2.Text = "17";
    second->IWEdit3.Text = "11:45";
    second->IWComboBox8.ItemIndex = 1;
    second->IWEdit7.Text = "2";
    second->IWComboBox14.ItemIndex = 0;
    second->IWEdit1.Text = "250";
    second->IWEdit5.Text = "3";
    second->IWCheckBox2.Checked = true;
    second->IWComboBox3.ItemIndex = 0;

    first->IWButton1Click(&first->IWButton1);
    second->IWButton1Click(&second->IWButton1);
    const auto firstAlone = LinesOf(first->IWMemo1.Lines);
    const auto secondAlone = LinesOf(second->IWMemo1.Lines);
    ASSERT_NE(firstAlone, secondAlone);
    ASSERT_GE(secondAlone.size(), 4u) << Joined(secondAlone);
    EXPECT_EQ(secondAlone[1], "calculated for May 17 1987 23:4500");

    std::atomic<int> mismatches{0};
    auto run = [&](TformMain& form, const std::vector<std::string>& expected) {
        for (int i = 0; i < 25; ++i) {
            form.IWButton1Click(&form.IWButton1);
            if (LinesOf(form.IWMemo1.Lines) != expected) ++mismatches;
        }
    };
    std::thread a(run, std::ref(*first), std::cref(firstAlone));
    std::thread b(run, std::ref(*second), std::cref(secondAlone));
    a.join();
    b.join();
    EXPECT_EQ(mismatches.load(), 0);
    first->DoDestroy();
    second->DoDestroy();
}

TEST_F(PriceLevelsClick, WritesNothingThatIsReadOutsideTheEngineLock)
{
    // The report's moment text and a new form's clock read DateOrder and
    // TwelveHourClock without the engine lock; the switches of the searches
    // are read under it, and only tests set them. Two forms click with every
    // choice of the form while a third thread reads all four without the
    // lock, as a new session does, and makes forms: none of them ever holds
    // anything but its value of load time.
    auto loadTime = [] {
        return DateOrder == 1 && TwelveHourClock == 1 && EclipseShortcuts && NewMoonShortcuts;
    };
    ASSERT_TRUE(loadTime());
    std::atomic<bool> clicking{true};
    std::atomic<int> changed{0};
    std::thread reader([&] {
        while (clicking) {
            if (!loadTime()) ++changed;
            auto form = NewForm();
            if (form->IWComboBox8.ItemIndex != 0 || form->IWEdit3.Text != "9:00") ++changed;
            form->DoDestroy();
        }
    });
    auto run = [](TformMain& form, int first) {
        for (int choice = first; choice < 64; choice += 2) {
            form.IWComboBox8.ItemIndex = choice & 1;        // AM, PM
            form.IWComboBox14.ItemIndex = choice >> 1 & 1;  // E, W
            form.IWCheckBox1.Checked = (choice & 4) != 0;   // helio
            form.IWCheckBox2.Checked = (choice & 8) != 0;   // declination
            form.IWComboBox2.ItemIndex = choice >> 4 & 1;   // single, pairs
            form.IWComboBox3.ItemIndex = choice >> 5 & 1;   // accuracy, value
            form.IWEdit3.Text = (choice & 1) != 0 ? "12:30" : "21:05";
            form.IWButton1Click(&form.IWButton1);
        }
    };
    auto first = NewForm();
    auto second = NewForm();
    std::thread a(run, std::ref(*first), 0);
    std::thread b(run, std::ref(*second), 1);
    a.join();
    b.join();
    clicking = false;
    reader.join();
    EXPECT_EQ(changed.load(), 0);
    EXPECT_TRUE(loadTime());
    first->DoDestroy();
    second->DoDestroy();
}
