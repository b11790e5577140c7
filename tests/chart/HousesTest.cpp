// House cusps in the twelve systems, the polar rule with its question, the
// Placidus semi-arc, the Topocentric cusp and house membership.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "chart/ChartRecord.h"
#include "chart/Houses.h"
#include "chart/PolarQuestion.h"
#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"
#include "foundation/Frames.h"
#include "foundation/TextUtils.h"
#include "tests/support/AngleChecks.h"
#include "tests/support/EngineSettingsGuard.h"

namespace {

std::string CuspText(const TCuspArray& c)
{
    std::ostringstream s;
    for (double v : c) s << ' ' << v;
    return s.str();
}

// Text of a few values for failure messages.
template <typename... Args>
std::string Label(const Args&... args)
{
    std::ostringstream s;
    ((s << args << ' '), ...);
    return s.str();
}

// Puts back the settings and the polar layer that a test changes.
class HousesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetPolarChooser(nullptr);
        SetFormNotifier({});
    }

    // A chart of 2026 December 19, 9:30 local time, zone +1, at a stored
    // D.MMSS latitude and longitude 10.3000 east, with the Sun at 267.5.
    static TChartRecord Chart(double storedLatitude)
    {
        TChartRecord c{};
        c.Moment.Year = 2026;
        c.Moment.Month = 12;
        c.Moment.Day = 19;
        c.Moment.LocalTime = 9.30;
        c.Moment.Zone = 1.0;
        c.Moment.Latitude = storedLatitude;
        c.Moment.Longitude = 10.3000;
        c.T = ChartUT(c.Moment);
        c.Longitude.fill(NotComputed);
        c.Longitude[cpSun] = 267.5;
        return c;
    }

    // HouseCusps of a chart at its own moment and place, in a given system.
    static TCuspArray Cusps(const TChartRecord& c, uint8_t system)
    {
        HouseSystem = system;
        TCuspArray cusps;
        cusps.fill(-7.0);
        HouseCusps(c, cusps, c.T, DmsToDeg(c.Moment.Longitude), DmsToDeg(c.Moment.Latitude));
        return cusps;
    }

    static void ExpectSameCusps(const TCuspArray& a, const TCuspArray& b, double tol,
                                const std::string& what)
    {
        for (int k = 0; k < 12; ++k)
            EXPECT_NEAR(AngleDiff(a[k], b[k]), 0.0, tol)
                << what << ": cusp " << k + 1 << " actual " << a[k] << " expected " << b[k];
    }

private:
    TEngineSettingsGuard settings_;
};

// ---- Names ----------------------------------------------------------------------

TEST(HouseSystemNamesTest, TextsAsTheSystemWritesThem)
{
    const char* expected[12] = {"TOPOCENTR", "PLACIDUS",         "REGIMONT",        "CAMPANUS",
                                "KOCH",      "EQUAL HOUSES ASC", "EQUAL HOUSES MC", "SOLAR",
                                "30-EP",     "1 DAY - 12 EP",    "MORINUS",         "WHOLE HOUSE"};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(HouseSystemNames[i], expected[i]) << "system " << i;
}

TEST(HouseAngleTest, ThirtyKPlusSixty)
{
    EXPECT_EQ(HouseAngle(1), 90.0);
    EXPECT_EQ(HouseAngle(4), 180.0);
    EXPECT_EQ(HouseAngle(10), 360.0);
    EXPECT_EQ(HouseAngle(12), 420.0);
}

// ---- The cusp table -------------------------------------------------------------

struct TableCase {
    uint8_t system;
    double cusp10, cusp11, cusp12, cusp1, cusp2, cusp3;
};

// RAMC 35, eps 23.44, phi 52; to 0.01 degree.
const TableCase kTable[] = {
    {2, 37.35, 81.64, 117.60, 141.65, 161.63, 184.27},  // REGIMONT
    {1, 37.35, 76.98, 113.27, 141.65, 160.17, 184.60},  // PLACIDUS
    {0, 37.35, 76.47, 112.83, 141.65, 160.15, 184.60},  // TOPOCENTR
    {4, 37.35, 86.56, 116.12, 141.65, 166.82, 192.17},  // KOCH
    {3, 37.35, 66.08, 103.69, 141.65, 170.82, 194.16},  // CAMPANUS
    {10, 32.72, 63.06, 95.45, 127.35, 156.84, 184.59},  // MORINUS
};

void ExpectTable(const TableCase& c, const TCuspArray& cusps, const char* how)
{
    const int index[6] = {10, 11, 12, 1, 2, 3};
    const double expected[6] = {c.cusp10, c.cusp11, c.cusp12, c.cusp1, c.cusp2, c.cusp3};
    for (int i = 0; i < 6; ++i) {
        const double actual = cusps[index[i] - 1];
        EXPECT_NEAR(AngleDiff(actual, expected[i]), 0.0, 0.005)
            << how << " " << HouseSystemNames[c.system] << " cusp " << index[i] << ": actual "
            << actual << " expected " << expected[i];
    }
}

TEST(CuspTableTest, SystemFormulasAtRamc35Eps2344Phi52)
{
    const TChartRecord chart{};
    for (const TableCase& c : kTable) {
        TCuspArray cusps;
        CuspsOfSystem(c.system, chart, cusps, 0.0, 0.0, 35.0, 23.44, 52.0);
        ExpectTable(c, cusps, "formulas");
    }
}

// The same table through HouseCusps: a chart time whose true obliquity is
// 23.44 and a longitude that puts RAMC at 35.
TEST_F(HousesTest, CuspTableThroughHouseCusps)
{
    double lo = 0.9, hi = 1.0;  // TrueObliquity falls through 23.44 here
    ASSERT_GT(TrueObliquity(lo), 23.44);
    ASSERT_LT(TrueObliquity(hi), 23.44);
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (TrueObliquity(mid) > 23.44 ? lo : hi) = mid;
    }
    const double T = lo;
    ASSERT_NEAR(TrueObliquity(T), 23.44, 1e-9);
    const double longitude = 35.0 - 15.0 * LocalSiderealTime(T, 0.0);
    TChartRecord chart = Chart(52.0);
    for (const TableCase& c : kTable) {
        HouseSystem = c.system;
        TCuspArray cusps;
        HouseCusps(chart, cusps, T, longitude, 52.0);
        ExpectTable(c, cusps, "HouseCusps");
    }
}

// Which cusps each system reduces: TOPOCENTR 1..6 in 0..360 and 7..12 their
// opposites plus 180; PLACIDUS 7..12 in 0..360 and 1..6 plus 180.
TEST(CuspTableTest, OppositeCuspsOfTopocentricAndPlacidusAreNotReduced)
{
    const TChartRecord chart{};
    TCuspArray topo, plac;
    CuspsOfSystem(0, chart, topo, 0.0, 0.0, 35.0, 23.44, 52.0);
    CuspsOfSystem(1, chart, plac, 0.0, 0.0, 35.0, 23.44, 52.0);
    for (int k = 1; k <= 6; ++k) {
        EXPECT_GE(topo[k - 1], 0.0) << "TOPOCENTR cusp " << k;
        EXPECT_LT(topo[k - 1], 360.0) << "TOPOCENTR cusp " << k;
        EXPECT_EQ(topo[k + 5], topo[k - 1] + 180.0) << "TOPOCENTR cusp " << k + 6;
        EXPECT_GE(plac[k + 5], 0.0) << "PLACIDUS cusp " << k + 6;
        EXPECT_LT(plac[k + 5], 360.0) << "PLACIDUS cusp " << k + 6;
        EXPECT_EQ(plac[k - 1], plac[k + 5] + 180.0) << "PLACIDUS cusp " << k;
    }
    EXPECT_NEAR(topo[9], 37.35 + 360.0, 0.005) << "TOPOCENTR cusp 10 = IC + 180";
}

// ---- Agreement of the quadrant systems ----------------------------------------------

struct ChartAngles {
    double RAMC, eps, phi;
};

const ChartAngles kCharts[] = {
    {35.0, 23.44, 52.0},  {0.0, 23.44, 45.0},    {100.0, 23.45, -33.9},
    {200.0, 23.43, 10.0}, {271.3, 23.44, 60.5},  {359.0, 23.44, -60.0},
    {90.0, 23.44, 65.9},  {-120.0, 23.44, 40.0}, {500.0, 23.44, 20.0},
};

// Midheaven and IC: atan2d(sin RAMC, cos RAMC cos eps) and its opposite.
double Midheaven(double RAMC, double eps)
{
    return ArcTanXYDeg(SinDeg(RAMC), CosDeg(RAMC) * CosDeg(eps));
}

// Ascendant from the horizon: the ecliptic point east of the meridian where
// the ecliptic meets the horizon, by the classic formula.
double Ascendant(double RAMC, double eps, double phi)
{
    return ArcTanXYDeg(CosDeg(RAMC),
                       -(SinDeg(RAMC) * CosDeg(eps) + std::tan(phi * DegToRad) * SinDeg(eps)));
}

// Systems 0..4 agree on cusp 10 and cusp 1 (PLACIDUS within its bracket
// width); TOPOCENTR cusp 4 is the IC. In exact arithmetic cusp 10 agrees
// exactly; computed, the systems differ by rounding only.
TEST(QuadrantSystemsTest, AgreeOnMidheavenAndAscendant)
{
    const TChartRecord chart{};
    for (const ChartAngles& a : kCharts) {
        const double mc = Midheaven(a.RAMC, a.eps);
        const double asc = Ascendant(a.RAMC, a.eps, a.phi);
        for (uint8_t s = 0; s <= 4; ++s) {
            TCuspArray c;
            CuspsOfSystem(s, chart, c, 0.0, 0.0, a.RAMC, a.eps, a.phi);
            const double ascTol = s == 1 ? 0.0007 : 1e-9;
            EXPECT_NEAR(AngleDiff(c[9], mc), 0.0, 1e-9)
                << HouseSystemNames[s] << " cusp 10, RAMC " << a.RAMC << " phi " << a.phi
                << ": actual " << c[9] << " expected " << mc;
            EXPECT_NEAR(AngleDiff(c[3], mc + 180.0), 0.0, 1e-9)
                << HouseSystemNames[s] << " cusp 4, RAMC " << a.RAMC << " phi " << a.phi
                << ": actual " << c[3] << " expected " << mc + 180.0;
            EXPECT_NEAR(AngleDiff(c[0], asc), 0.0, ascTol)
                << HouseSystemNames[s] << " cusp 1, RAMC " << a.RAMC << " phi " << a.phi
                << ": actual " << c[0] << " expected " << asc;
            EXPECT_NEAR(AngleDiff(c[6], asc + 180.0), 0.0, ascTol)
                << HouseSystemNames[s] << " cusp 7, RAMC " << a.RAMC << " phi " << a.phi
                << ": actual " << c[6] << " expected " << asc + 180.0;
        }
    }
}

// At latitude 0 the five quadrant systems give the same twelve cusps,
// atan2d(sin(RAMC + 30k + 60), cos(RAMC + 30k + 60) cos eps); MORINUS differs.
TEST(QuadrantSystemsTest, AtTheEquatorAllGiveTheEquatorialDivision)
{
    const TChartRecord chart{};
    const double ramcs[] = {0.0, 35.0, 123.4, 250.0, 359.9};
    for (double ramc : ramcs) {
        TCuspArray expected;
        for (int k = 1; k <= 12; ++k) {
            const double A = ramc + 30.0 * k + 60.0;
            expected[k - 1] = ArcTanXYDeg(SinDeg(A), CosDeg(A) * CosDeg(23.44));
        }
        for (uint8_t s = 0; s <= 4; ++s) {
            TCuspArray c;
            CuspsOfSystem(s, chart, c, 0.0, 0.0, ramc, 23.44, 0.0);
            const double tol = s == 1 ? 0.0007 : 1e-9;
            for (int k = 0; k < 12; ++k)
                EXPECT_NEAR(AngleDiff(c[k], expected[k]), 0.0, tol)
                    << HouseSystemNames[s] << " RAMC " << ramc << " cusp " << k + 1 << ": actual "
                    << c[k] << " expected " << expected[k];
        }
        TCuspArray morinus;
        CuspsOfSystem(10, chart, morinus, 0.0, 0.0, ramc, 23.44, 0.0);
        double largest = 0.0;
        for (int k = 0; k < 12; ++k)
            largest = std::max(largest, std::fabs(AngleDiff(morinus[k], expected[k])));
        EXPECT_GT(largest, 1.0) << "MORINUS at RAMC " << ramc << CuspText(morinus);
    }
}

// ---- The equal systems --------------------------------------------------------------

TEST(EqualSystemsTest, AscendantMidheavenSunAndWholeSign)
{
    TChartRecord chart{};
    chart.Longitude.fill(NotComputed);
    chart.Longitude[cpSun] = 359.5;
    TCuspArray regimont, equalAsc, solar, whole;
    CuspsOfSystem(2, chart, regimont, 0.0, 0.0, 35.0, 23.44, 52.0);
    CuspsOfSystem(5, chart, equalAsc, 0.0, 0.0, 35.0, 23.44, 52.0);
    CuspsOfSystem(7, chart, solar, 0.0, 0.0, 35.0, 23.44, 52.0);
    CuspsOfSystem(11, chart, whole, 0.0, 0.0, 35.0, 23.44, 52.0);
    EXPECT_EQ(equalAsc[0], regimont[0]);
    EXPECT_EQ(whole[0], 120.0) << "Ascendant 141.65 lies in the sign from 120";
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(equalAsc[k - 1], regimont[0] + 30.0 * (k - 1)) << "cusp " << k;
        EXPECT_EQ(solar[k - 1], 359.5 + 30.0 * (k - 1)) << "cusp " << k;
        EXPECT_EQ(whole[k - 1], 120.0 + 30.0 * (k - 1)) << "cusp " << k;
    }
}

// WHOLE HOUSE with an Ascendant of 359.99: cusp 1 is 330, cusp 12 is 660
// (300 after the caller's reduction).
TEST(EqualSystemsTest, WholeHouseJustBeforeAries)
{
    const double eps = 23.44;
    // At the equator tan(Asc) = tan(RAMC + 90) / cos eps.
    const double A = std::atan(std::tan(-0.01 * DegToRad) * CosDeg(eps)) * RadToDeg;
    const double ramc = A - 90.0;
    const TChartRecord chart{};
    TCuspArray regimont, whole;
    CuspsOfSystem(2, chart, regimont, 0.0, 0.0, ramc, eps, 0.0);
    ASSERT_NEAR(regimont[0], 359.99, 1e-9);
    CuspsOfSystem(11, chart, whole, 0.0, 0.0, ramc, eps, 0.0);
    EXPECT_EQ(whole[0], 330.0);
    EXPECT_EQ(whole[11], 660.0);
    EXPECT_EQ(ModReal(360, whole[11]), 300.0);
}

// EQUAL HOUSES MC: the REGIMONT cusp 10 reduced, then steps of 30, all
// reduced. Its sidereal time takes the longitude argument.
TEST_F(HousesTest, EqualHousesMcStartsFromTheMidheaven)
{
    const TChartRecord chart = Chart(48.5);
    const TCuspArray regimont = Cusps(chart, 2);
    const TCuspArray equalMc = Cusps(chart, 6);
    const double mc = ModReal(360, regimont[9]);
    for (int k = 1; k <= 12; ++k) {
        const double expected = ModReal(360, mc + 30.0 * (k - 10));
        EXPECT_NEAR(AngleDiff(equalMc[k - 1], expected), 0.0, 1e-9)
            << "cusp " << k << ": actual " << equalMc[k - 1] << " expected " << expected;
        EXPECT_GE(equalMc[k - 1], 0.0);
        EXPECT_LT(equalMc[k - 1], 360.0);
    }
}

// 30-EP: the East Point (the Ascendant at the equator) plus steps of 30.
// 1 DAY - 12 EP: the East Points at twelve instants a twelfth of
// (1 - 1/365.24219879) day apart, each the Ascendant at the equator of its
// instant (the obliquity stays that of the chart's T).
TEST_F(HousesTest, EastPointSystems)
{
    const TChartRecord chart = Chart(48.5);
    const TChartRecord equator = Chart(0.0);
    const double lon = DmsToDeg(chart.Moment.Longitude);
    const TCuspArray regimontAtEquator = Cusps(equator, 2);
    const double ep = regimontAtEquator[0];
    const TCuspArray ep30 = Cusps(chart, 8);
    const TCuspArray ep12 = Cusps(chart, 9);
    for (int k = 1; k <= 12; ++k) {
        const double expected = ModReal(360, ep + 30.0 * (k - 1));
        EXPECT_NEAR(AngleDiff(ep30[k - 1], expected), 0.0, 1e-9)
            << "30-EP cusp " << k << ": actual " << ep30[k - 1] << " expected " << expected;
        EXPECT_GE(ep30[k - 1], 0.0);
        EXPECT_LT(ep30[k - 1], 360.0);

        const double Tk = chart.T + (1.0 - 1.0 / 365.24219879) * 2.737850787e-5 * (k - 1) / 12.0;
        HouseSystem = 2;
        TCuspArray atInstant;
        HouseCusps(equator, atInstant, Tk, lon, 0.0);
        EXPECT_NEAR(AngleDiff(ep12[k - 1], atInstant[0]), 0.0, 1e-5)
            << "1 DAY - 12 EP cusp " << k << ": actual " << ep12[k - 1] << " expected "
            << atInstant[0];
        EXPECT_GE(ep12[k - 1], 0.0);
        EXPECT_LT(ep12[k - 1], 360.0);
    }
    EXPECT_EQ(ep12[0], ep30[0]);
}

// Systems 8 and 9 take the moment from the record: the speed pass at
// T + SpeedStep gives the cusps of the moment (only the obliquity follows T),
// while REGIMONT follows the T argument.
TEST_F(HousesTest, EastPointSystemsIgnoreTheTimeArgument)
{
    const TChartRecord chart = Chart(48.5);
    const double lon = DmsToDeg(chart.Moment.Longitude);
    const double lat = DmsToDeg(chart.Moment.Latitude);
    for (uint8_t s : {uint8_t{8}, uint8_t{9}}) {
        HouseSystem = s;
        TCuspArray now, later;
        HouseCusps(chart, now, chart.T, lon, lat);
        HouseCusps(chart, later, chart.T + SpeedStep, lon, lat);
        ExpectSameCusps(later, now, 1e-9, Label(HouseSystemNames[s]));
    }
    HouseSystem = 2;
    TCuspArray now, later;
    HouseCusps(chart, now, chart.T, lon, lat);
    HouseCusps(chart, later, chart.T + SpeedStep, lon, lat);
    EXPECT_GT(std::fabs(AngleDiff(later[9], now[9])), 0.1)
        << "REGIMONT cusp 10 moves with T: " << now[9] << " " << later[9];
}

// A system number above 11 writes no cusp.
TEST_F(HousesTest, UnknownSystemLeavesTheArray)
{
    const TChartRecord chart = Chart(40.0);
    for (uint8_t s : {uint8_t{12}, uint8_t{200}, uint8_t{255}}) {
        const TCuspArray c = Cusps(chart, s);
        for (int k = 0; k < 12; ++k) EXPECT_EQ(c[k], -7.0) << "system " << int(s);
    }
}

// The latitude argument is brought into -90..90 through arctan(sin / cos).
TEST_F(HousesTest, LatitudeArgumentIsBroughtIntoRange)
{
    TChartRecord chart = Chart(0.0);
    const double lon = DmsToDeg(chart.Moment.Longitude);
    const struct {
        double latitude, same;
    } cases[] = {{412.0, 52.0}, {-308.0, 52.0}, {128.0, -52.0}, {-200.0, -20.0}};
    for (uint8_t s : {uint8_t{0}, uint8_t{2}, uint8_t{4}}) {
        HouseSystem = s;
        for (const auto& c : cases) {
            TCuspArray a, b;
            HouseCusps(chart, a, chart.T, lon, c.latitude);
            HouseCusps(chart, b, chart.T, lon, c.same);
            ExpectSameCusps(a, b, 1e-9, Label(HouseSystemNames[s], "latitude", c.latitude));
        }
    }
}

// ---- The polar rule ---------------------------------------------------------------

struct PolarCase {
    double storedLatitude;
    uint8_t mode;
    uint8_t system;
    uint8_t computed;  // the system whose cusps come out
};

// PolarHouseMode 1 (system 9 for this call), 2 and 255 (keep the system);
// the limit is compared with the stored D.MMSS number, strictly.
TEST_F(HousesTest, PolarRuleByModeAndLatitude)
{
    const PolarCase cases[] = {
        {66.0, 1, 1, 1},   {66.0001, 1, 1, 9}, {-66.0001, 1, 1, 9}, {-66.0, 1, 0, 0},
        {66.30, 1, 4, 9},  {70.0, 1, 1, 9},    {70.0, 1, 0, 9},     {70.0, 1, 2, 9},
        {70.0, 1, 3, 9},   {70.0, 2, 1, 1},    {70.0, 255, 3, 3},   {-70.0, 2, 2, 2},
        {70.0, 1, 6, 6},   {70.0, 1, 5, 5},    {70.0, 1, 7, 7},     {70.0, 1, 8, 8},
        {70.0, 1, 10, 10}, {70.0, 1, 11, 11},  {89.5959, 1, 4, 9},  {65.5959, 1, 1, 1},
    };
    for (const PolarCase& c : cases) {
        const TChartRecord chart = Chart(c.storedLatitude);
        PolarHouseMode = 2;  // the reference: the system itself, no rule
        const TCuspArray expected = Cusps(chart, c.computed);
        PolarHouseMode = c.mode;
        const TCuspArray actual = Cusps(chart, c.system);
        ExpectSameCusps(
            actual, expected, 0.0,
            Label("latitude", c.storedLatitude, "mode", int(c.mode), "system", int(c.system)));
        EXPECT_EQ(HouseSystem, c.system) << "HouseSystem is not changed";
    }
}

// A system above 11 counts as a quadrant system for the rule.
TEST_F(HousesTest, PolarRuleAlsoReplacesAnUnknownSystem)
{
    const TChartRecord chart = Chart(70.0);
    PolarHouseMode = 2;
    const TCuspArray ep12 = Cusps(chart, 9);
    PolarHouseMode = 1;
    ExpectSameCusps(Cusps(chart, 12), ep12, 0.0, "system 12 at 70");
}

// Mode 0 asks; the default chooser answers at once as a cancel, so the
// requested system is computed.
TEST_F(HousesTest, PolarRuleAsksAndTheDefaultCancels)
{
    const TChartRecord chart = Chart(-70.0);
    PolarHouseMode = 2;
    const TCuspArray topo = Cusps(chart, 0);
    PolarHouseMode = 0;
    ExpectSameCusps(Cusps(chart, 0), topo, 0.0, "cancelled question");
    EXPECT_EQ(HouseSystem, 0);
}

// Latitude -70, TOPOCENTR, mode 0: the question offers the systems 5..10
// with "1 DAY - 12 EP" selected; OK sets HouseSystem to 9 and this call
// computes system 9; the open forms get message 2193.
TEST_F(HousesTest, PolarQuestionOkSelectsTheSystemForThisAndLaterCharts)
{
    const TChartRecord chart = Chart(-70.0);
    PolarHouseMode = 2;
    const TCuspArray ep12 = Cusps(chart, 9);

    std::vector<TPolarQuestion> asked;
    SetPolarChooser([&](const TPolarQuestion& q) {
        asked.push_back(q);
        return TPolarAnswer{true, q.Selected};
    });
    std::vector<int32_t> delivered;
    SetFormNotifier({[] { return int32_t{1}; }, [](int32_t) { return true; },
                     [&](int32_t, int32_t m, uint16_t p1, int32_t p2) {
                         delivered.push_back(m);
                         EXPECT_EQ(p1, 0);
                         EXPECT_EQ(p2, 0);
                     }});
    PolarHouseMode = 0;
    const TCuspArray c = Cusps(chart, 0);
    ExpectSameCusps(c, ep12, 0.0, "chosen 1 DAY - 12 EP");
    EXPECT_EQ(HouseSystem, 9);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Caption, "House System");
    EXPECT_EQ(asked[0].Prompt,
              "For high latitudes (near the Polar circle) we recommend to use one "
              "of these house system :");
    const std::vector<std::string_view> items = {
        "EQUAL HOUSES ASC", "EQUAL HOUSES MC", "SOLAR", "30-EP", "1 DAY - 12 EP", "MORINUS"};
    EXPECT_EQ(asked[0].Items, items);
    EXPECT_EQ(asked[0].Selected, 4);
    EXPECT_EQ(delivered, std::vector<int32_t>{2193});

    // System 9 is not a quadrant system: the next chart asks no more.
    Cusps(chart, HouseSystem);
    EXPECT_EQ(asked.size(), 1u);
}

// The three answers, and answers a list box could not give.
TEST_F(HousesTest, PolarAnswers)
{
    const struct {
        TPolarAnswer answer;
        uint8_t system;     // HouseSystem afterwards, from 1
        size_t broadcasts;  // message 2193 delivered to the one open form
    } cases[] = {
        {{true, 0}, 5, 1},  {{true, 1}, 6, 1},  {{true, 2}, 7, 1},  {{true, 3}, 8, 1},
        {{true, 4}, 9, 1},  {{true, 5}, 10, 1}, {{true, -1}, 1, 1}, {{false, -1}, 1, 0},
        {{false, 2}, 1, 0}, {{true, 6}, 1, 1},  {{true, -2}, 1, 1},
    };
    for (const auto& c : cases) {
        HouseSystem = 1;
        SetPolarChooser([&](const TPolarQuestion&) { return c.answer; });
        size_t delivered = 0;
        SetFormNotifier({[] { return int32_t{1}; }, [](int32_t) { return true; },
                         [&](int32_t, int32_t m, uint16_t, int32_t) {
                             if (m == 2193) ++delivered;
                         }});
        AskPolarHouseSystem();
        EXPECT_EQ(HouseSystem, c.system) << "Ok " << c.answer.Ok << " item " << c.answer.Selected;
        EXPECT_EQ(delivered, c.broadcasts) << "Ok " << c.answer.Ok << " item " << c.answer.Selected;
    }
}

// OK with no item selected keeps the system for this call.
TEST_F(HousesTest, PolarOkWithoutSelectionComputesTheRequestedSystem)
{
    const TChartRecord chart = Chart(75.0);
    PolarHouseMode = 2;
    const TCuspArray regimont = Cusps(chart, 2);
    SetPolarChooser([](const TPolarQuestion&) { return TPolarAnswer{true, -1}; });
    PolarHouseMode = 0;
    ExpectSameCusps(Cusps(chart, 2), regimont, 0.0, "OK without selection");
    EXPECT_EQ(HouseSystem, 2);
}

// Within the limit, or with a system 5..11, nobody is asked.
TEST_F(HousesTest, PolarQuestionOnlyBeyondTheLimitForQuadrantSystems)
{
    int asked = 0;
    SetPolarChooser([&](const TPolarQuestion&) {
        ++asked;
        return TPolarAnswer{};
    });
    PolarHouseMode = 0;
    Cusps(Chart(66.0), 1);
    Cusps(Chart(-66.0), 4);
    for (uint8_t s = 5; s <= 11; ++s) Cusps(Chart(80.0), s);
    EXPECT_EQ(asked, 0);
    Cusps(Chart(66.0001), 1);
    EXPECT_EQ(asked, 1);
}

// ---- Notifying the open forms ------------------------------------------------------

// A host of components, some of them forms, that records deliveries.
struct FakeHost {
    std::vector<bool> isForm;
    std::vector<int32_t> deliveries;
    std::function<void(FakeHost&, int32_t)> onDeliver;
    std::function<void(FakeHost&, int32_t)> onIsForm;

    TFormNotifier Notifier()
    {
        return {[this] { return static_cast<int32_t>(isForm.size()); },
                [this](int32_t i) {
                    if (onIsForm) onIsForm(*this, i);
                    return static_cast<bool>(isForm[i]);
                },
                [this](int32_t i, int32_t, uint16_t, int32_t) {
                    deliveries.push_back(i);
                    if (onDeliver) onDeliver(*this, i);
                }};
    }
};

TEST(BroadcastToFormsTest, DeliversToTheFormsInOrder)
{
    FakeHost host;
    host.isForm = {true, false, true, true, false};
    SetFormNotifier(host.Notifier());
    BroadcastToForms(2193, 0, 0);
    EXPECT_EQ(host.deliveries, (std::vector<int32_t>{0, 2, 3}));
    SetFormNotifier({});
}

// A delivery that closes a component starts the walk again with the new count.
TEST(BroadcastToFormsTest, RestartsWhenADeliveryChangesTheComponents)
{
    FakeHost host;
    host.isForm = {true, false, true, true};
    bool closed = false;
    host.onDeliver = [&](FakeHost& h, int32_t i) {
        if (i == 2 && !closed) {
            closed = true;
            h.isForm.erase(h.isForm.begin() + 1);
        }
    };
    SetFormNotifier(host.Notifier());
    BroadcastToForms(2193, 0, 0);
    EXPECT_EQ(host.deliveries, (std::vector<int32_t>{0, 2, 0, 1, 2}));
    SetFormNotifier({});
}

// A change noticed before a component also starts again.
TEST(BroadcastToFormsTest, RestartsWhenTheCountChangesBetweenComponents)
{
    FakeHost host;
    host.isForm = {true, false, true};
    bool opened = false;
    host.onIsForm = [&](FakeHost& h, int32_t i) {
        if (i == 1 && !opened) {
            opened = true;
            h.isForm.push_back(true);
        }
    };
    SetFormNotifier(host.Notifier());
    BroadcastToForms(2193, 0, 0);
    EXPECT_EQ(host.deliveries, (std::vector<int32_t>{0, 0, 2, 3}));
    SetFormNotifier({});
}

// The default notifier has no components; a notifier without IsForm has no
// forms, one without Deliver delivers nothing.
TEST(BroadcastToFormsTest, UnsetMembersAskAndDeliverNothing)
{
    FakeHost host;
    host.isForm = {true, true};
    int asked = 0;
    host.onIsForm = [&](FakeHost&, int32_t) { ++asked; };
    SetFormNotifier(host.Notifier());
    SetFormNotifier({});
    BroadcastToForms(2193, 0, 0);
    EXPECT_EQ(asked, 0);

    TFormNotifier countOnly = host.Notifier();
    countOnly.IsForm = nullptr;
    countOnly.Deliver = nullptr;
    SetFormNotifier(countOnly);
    BroadcastToForms(2193, 0, 0);
    EXPECT_EQ(asked, 0);

    TFormNotifier noDelivery = host.Notifier();
    noDelivery.Deliver = nullptr;
    SetFormNotifier(noDelivery);
    BroadcastToForms(2193, 0, 0);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(host.deliveries.empty());
    SetFormNotifier({});
}

// ---- Placidus semi-arc ---------------------------------------------------------------

// With |q| < 1 the result is the lower end of a bracket of width 10 / 2^14
// that holds the root; with f = 0 the root is arccos(-q sin RAMC).
TEST(PlacidusSemiArcTest, BracketsTheRoot)
{
    const struct {
        double RAMC, q;
    } cases[] = {{35.0, 0.0},   {35.0, 0.5}, {200.0, 0.9}, {90.0, -0.99},
                 {270.0, 0.99}, {0.0, 0.3},  {-45.0, 0.7}};
    const double width = 10.0 / 16384.0;
    for (const auto& c : cases) {
        const double root = std::acos(-c.q * SinDeg(c.RAMC)) * RadToDeg;
        const double x = PlacidusSemiArc(0.0, c.RAMC, 0.0, c.q);
        EXPECT_LE(x, root + 1e-9) << "RAMC " << c.RAMC << " q " << c.q;
        EXPECT_GE(x, root - width) << "RAMC " << c.RAMC << " q " << c.q;
        EXPECT_EQ(std::fmod(x, 10.0 / 32768.0), 0.0) << "x " << x;
        for (double f : {-1.0, -2.0 / 3.0, -1.0 / 3.0, 1.0 / 3.0, 2.0 / 3.0}) {
            auto g = [&](double y) { return c.q * SinDeg(f * y + c.RAMC) + CosDeg(y); };
            const double y = PlacidusSemiArc(0.0, c.RAMC, f, c.q);
            EXPECT_LT(y, 180.0) << "RAMC " << c.RAMC << " q " << c.q << " f " << f;
            EXPECT_LE(g(y) * g(y + width), 0.0)
                << "RAMC " << c.RAMC << " q " << c.q << " f " << f << " x " << y;
        }
    }
}

// At latitude 0 (q = 0) the root is 90 and the bracket starts there.
TEST(PlacidusSemiArcTest, EquatorGivesNinety)
{
    const double x = PlacidusSemiArc(0.0, 35.0, 1.0 / 3.0, 0.0);
    EXPECT_NEAR(x, 90.0, 10.0 / 16384.0);
    EXPECT_LE(x, 90.0);
}

// Where g keeps one sign (f = 0, |q sin RAMC| > 1) the search ends with the
// clamped semi-arc: 180 for a point that never sets, 0 for one that never
// rises.
TEST(PlacidusSemiArcTest, NoSignChangeGivesTheClampedSemiArc)
{
    const struct {
        double RAMC, q, expected;
    } cases[] = {{90.0, 2.0, 180.0},
                 {270.0, 2.0, 0.0},
                 {90.0, -1.5, 0.0},
                 {300.0, -3.0, 180.0},
                 {10.0, 50.0, 180.0}};
    for (const auto& c : cases) {
        const double x = PlacidusSemiArc(0.0, c.RAMC, 0.0, c.q);
        EXPECT_NEAR(x, c.expected, 1e-9) << "RAMC " << c.RAMC << " q " << c.q;
    }
}

// Beyond 90 - eps the quadrant systems stay finite; PLACIDUS cusp 10 stays
// the Midheaven and KOCH's cusp 1 is the REGIMONT one. (There the ascendant
// formula may give the western intersection, so the other systems' cusps 1
// and 10 no longer need to be the Ascendant and the Midheaven.)
TEST_F(HousesTest, PlacidusAndKochBeyondThePolarCircle)
{
    PolarHouseMode = 2;  // keep the system
    const double latitudes[] = {66.6, 70.0, 75.0, 80.0, 85.0, 89.99, 90.0, -70.0, -80.0, -90.0};
    for (double lat : latitudes) {
        for (int hour = 0; hour < 24; hour += 3) {
            TChartRecord chart = Chart(lat);
            chart.Moment.LocalTime = hour + 0.17;
            chart.T = ChartUT(chart.Moment);
            const double ramc =
                15.0 * LocalSiderealTime(chart.T, 0.0) + DmsToDeg(chart.Moment.Longitude);
            const double mc = Midheaven(ramc, TrueObliquity(chart.T));
            const TCuspArray regimont = Cusps(chart, 2);
            for (uint8_t s : {uint8_t{1}, uint8_t{4}, uint8_t{0}, uint8_t{3}}) {
                const TCuspArray c = Cusps(chart, s);
                for (int k = 0; k < 12; ++k)
                    EXPECT_TRUE(std::isfinite(c[k])) << HouseSystemNames[s] << " latitude " << lat
                                                     << " hour " << hour << " cusp " << k + 1;
            }
            const TCuspArray placidus = Cusps(chart, 1);
            EXPECT_NEAR(AngleDiff(placidus[9], mc), 0.0, 1e-9)
                << "PLACIDUS cusp 10, latitude " << lat << " hour " << hour;
            const TCuspArray koch = Cusps(chart, 4);
            EXPECT_NEAR(AngleDiff(koch[0], regimont[0]), 0.0, 1e-9)
                << "KOCH cusp 1, latitude " << lat << " hour " << hour;
        }
    }
}

// ---- Topocentric cusp -----------------------------------------------------------------

// Cusp 1 is the Ascendant and cusp 4 the IC; results lie in 0..2 pi.
TEST(TopocentricCuspTest, AscendantAndIc)
{
    for (const ChartAngles& a : kCharts) {
        const double phi = a.phi * DegToRad, eps = a.eps * DegToRad, ramc = a.RAMC * DegToRad;
        double c1, c4;
        TopocentricCusp(1, c1, phi, eps, ramc);
        TopocentricCusp(4, c4, phi, eps, ramc);
        EXPECT_NEAR(AngleDiff(c1 * RadToDeg, Ascendant(a.RAMC, a.eps, a.phi)), 0.0, 1e-9)
            << "RAMC " << a.RAMC << " phi " << a.phi;
        EXPECT_NEAR(AngleDiff(c4 * RadToDeg, Midheaven(a.RAMC, a.eps) + 180.0), 0.0, 1e-9)
            << "RAMC " << a.RAMC << " phi " << a.phi;
        for (uint8_t k = 1; k <= 6; ++k) {
            double c;
            TopocentricCusp(k, c, phi, eps, ramc);
            EXPECT_GE(c, 0.0);
            EXPECT_LT(c, 2.0 * 3.141592653589793 + 1e-12);
        }
    }
}

// ---- House membership -------------------------------------------------------------------

TEST_F(HousesTest, CuspsKnown)
{
    TChartRecord chart{};
    chart.Longitude.fill(NotComputed);
    EXPECT_FALSE(CuspsKnown(chart));
    for (int k = 1; k <= 12; ++k) chart.Longitude[CuspPoints[k]] = 30.0 * k;
    EXPECT_TRUE(CuspsKnown(chart));
    for (int k = 1; k <= 12; ++k) {
        TChartRecord one = chart;
        one.Longitude[CuspPoints[k]] = NotComputed;
        EXPECT_FALSE(CuspsKnown(one)) << "cusp " << k;
    }
}

TChartRecord WithCusps(std::initializer_list<double> cusps)
{
    TChartRecord chart{};
    chart.Longitude.fill(NotComputed);
    int k = 1;
    for (double c : cusps) chart.Longitude[CuspPoints[k++]] = c;
    return chart;
}

// Mode 0: the shorter arc from cusp i to cusp i + 1, ends included; a cusp
// itself belongs to the previous house, except cusp 1.
TEST_F(HousesTest, HouseByArcs)
{
    HouseMembershipMode = 0;
    const TChartRecord chart = WithCusps({141.65, 160.17, 184.60, 217.35, 253.27, 286.98, 321.65,
                                          340.17, 4.60, 37.35, 73.27, 106.98});
    const struct {
        double x;
        uint8_t house;
    } cases[] = {
        {141.65, 1},         {160.17, 1}, {184.60, 2}, {217.35, 3}, {253.27, 4}, {286.98, 5},
        {321.65, 6},         {340.17, 7}, {4.60, 8},   {37.35, 9},  {73.27, 10}, {106.98, 11},
        {150.0, 1},          {200.0, 3},  {0.0, 8},    {359.9, 8},  {365.0, 9},  {-355.0, 9},
        {720.0 + 120.0, 12}, {-1.0, 8},   {130.0, 12}, {300.0, 6},
    };
    for (const auto& c : cases) EXPECT_EQ(HouseOfLongitude(chart, c.x), c.house) << "x " << c.x;
}

// x = 365 is treated as 5 in mode 0.
TEST_F(HousesTest, HouseByArcsReducesX)
{
    HouseMembershipMode = 0;
    TChartRecord chart = WithCusps({0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330});
    EXPECT_EQ(HouseOfLongitude(chart, 365.0), 1);
    EXPECT_EQ(HouseOfLongitude(chart, 5.0), 1);
    EXPECT_EQ(HouseOfLongitude(chart, 395.0), 2);
    EXPECT_EQ(HouseOfLongitude(chart, 330.0), 11);
    EXPECT_EQ(HouseOfLongitude(chart, 345.0), 12);
}

// Mode 1: the first house whose cusp lies in the sign of x (x not reduced);
// several cusps in the sign give the lowest house, none gives 0.
TEST_F(HousesTest, HouseBySigns)
{
    HouseMembershipMode = 1;
    const TChartRecord chart = WithCusps(
        {100.0, 105.0, 118.0, 200.0, 250.0, 280.0, 280.5, 285.0, 298.0, 20.0, 22.0, 50.0});
    const struct {
        double x;
        uint8_t house;
    } cases[] = {
        {110.0, 1}, {90.0, 1}, {119.99, 1}, {275.0, 6},  {290.0, 6},  {10.0, 10}, {29.0, 10},
        {45.0, 12}, {60.0, 0}, {150.0, 0},  {360.0, 10}, {365.0, 10}, {400.0, 0}, {200.0, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(HouseOfLongitude(chart, c.x), c.house) << "x " << c.x;
}

TEST_F(HousesTest, NoHouseWithoutCuspsOrForOtherModes)
{
    TChartRecord chart = WithCusps({0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330});
    HouseMembershipMode = 2;
    EXPECT_EQ(HouseOfLongitude(chart, 15.0), 0);
    HouseMembershipMode = 255;
    EXPECT_EQ(HouseOfLongitude(chart, 15.0), 0);
    chart.Longitude[CuspPoints[7]] = NotComputed;
    for (uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
        HouseMembershipMode = mode;
        EXPECT_EQ(HouseOfLongitude(chart, 15.0), 0) << "mode " << int(mode);
    }
}

}  // namespace
