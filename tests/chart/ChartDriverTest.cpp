// The chart driver: time modes, the two passes of the daily speeds and the
// engine lock.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "chart/ChartDriver.h"
#include "ephemeris/BodyDrivers.h"
#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/TextUtils.h"
#include "tests/chart/ChartTestSupport.h"
#include "tests/support/AngleChecks.h"

namespace {

using ChartDriverTest = EngineTest;

bool Known(double v)
{
    return v != NotComputed;
}

// Chart time of 2026 December 19, 9:30 local time in the zone 5 hours east.
double LocalMomentT()
{
    return CalendarToT(2026, 12, 19, DmsToDeg(9.30)) - DmsToDeg(5.0) * OneDayInCenturies / 24.0;
}

TEST_F(ChartDriverTest, SpeedModeZeroLeavesTheLaterMomentEmpty)
{
    TChartRecord r = MakeRecord(2026, 12, 19, 9.30, 5.0, CalculatorPoints());
    ComputeChart(r, 0, 0);
    EXPECT_EQ(r.T, LocalMomentT());
    EXPECT_NEAR(r.T, CalendarToT(2026, 12, 19, 4.5), 1e-15);
    for (const TPointArray* a : {&r.LongitudeNext, &r.SiderealLongitudeNext, &r.NodeLongitudeNext,
                                 &r.DeclLongitudeNext, &r.DeclinationNext})
        for (double v : *a) EXPECT_EQ(v, NotComputed);
    for (double v : r.PhaseNext) EXPECT_EQ(v, NotComputed);
    for (double v : r.Speed) EXPECT_EQ(v, NotComputed);
    for (int i = 0; i <= 9; ++i) EXPECT_TRUE(Known(r.Phase[i])) << i;
}

TEST_F(ChartDriverTest, TimeStepSubtractsTheZoneInDoublePrecision)
{
    // Moments at which the driver's step and ChartUT, which subtracts the
    // zone in extended precision, differ in the last bit of T, and two at
    // which they agree: the chart's T is the driver's.
    struct TCase {
        int32_t Year, Month, Day;
        double LocalTime, Zone;  // H.MMSS
        double DriverT, ChartUT;
    };
    const TCase cases[] = {
        {1907, 10, 2, 6.33, 4.27, 0x1.3d6dc4e75dd5dp-4, 0x1.3d6dc4e75dd5ep-4},
        {2021, 6, 3, 8.20, -10.19, 0x1.36d6ed697495bp+0, 0x1.36d6ed697495cp+0},
        {2040, 9, 18, 2.35, 10.19, 0x1.68393b323124dp+0, 0x1.68393b323124cp+0},
        {2025, 12, 20, 5.58, 10.19, 0x1.427980e242297p+0, 0x1.427980e242296p+0},
        {2045, 11, 15, 16.43, -10.19, 0x1.75703fff975f7p+0, 0x1.75703fff975f8p+0},
        {2026, 12, 19, 9.30, 1.00, 0x1.450794cf82966p+0, 0x1.450794cf82966p+0},
        {2006, 10, 1, 9.00, -5.00, 0x1.11470b66180cbp+0, 0x1.11470b66180cbp+0},
    };
    for (const TCase& c : cases) {
        TChartRecord r = MakeRecord(c.Year, c.Month, c.Day, c.LocalTime, c.Zone, {});
        ComputeChart(r, 0, 0);
        EXPECT_EQ(std::bit_cast<uint64_t>(r.T), std::bit_cast<uint64_t>(c.DriverT))
            << c.Year << "-" << c.Month << "-" << c.Day << " " << c.LocalTime << " zone " << c.Zone
            << ": " << r.T;
        EXPECT_EQ(std::bit_cast<uint64_t>(ChartUT(r.Moment)), std::bit_cast<uint64_t>(c.ChartUT))
            << c.Year << "-" << c.Month << "-" << c.Day << " " << c.LocalTime << " zone " << c.Zone;
    }
}

TEST_F(ChartDriverTest, SpeedModeOneKeepsTheFirstPassAndDerivesSpeeds)
{
    TChartRecord r = MakeRecord(2026, 12, 19, 9.30, 5.0, CalculatorPoints());
    ComputeChart(r, 0, 1);
    const double T = LocalMomentT();
    EXPECT_EQ(r.T, T);
    // The kept pass equals a single pass 40 seconds later.
    TChartRecord later = r;
    later.T = T + SpeedStep;
    ComputeChart(later, 2, 0);
    for (int i = 0; i < ChartPointCount; ++i) {
        EXPECT_EQ(r.LongitudeNext[i], later.Longitude[i]) << PointNames[i];
        EXPECT_EQ(r.DeclinationNext[i], later.Declination[i]) << PointNames[i];
        EXPECT_EQ(r.SiderealLongitudeNext[i], later.SiderealLongitude[i]) << PointNames[i];
        EXPECT_EQ(r.NodeLongitudeNext[i], later.NodeLongitude[i]) << PointNames[i];
        EXPECT_EQ(r.DeclLongitudeNext[i], later.DeclLongitude[i]) << PointNames[i];
    }
    for (int i = 0; i < BodyCount; ++i) EXPECT_EQ(r.PhaseNext[i], later.Phase[i]) << PointNames[i];

    // The daily speeds: each body's motion in degrees per day, as the
    // longitudes of two single passes an hour before and after the moment
    // show it (the Moon's speed changes by well under 0.001 degrees a day
    // between the 40 seconds of the driver and those two hours).
    auto longitudesAt = [&](double t) {
        TChartRecord at = MakeRecord(2026, 12, 19, 9.30, 5.0, CalculatorPoints());
        at.T = t;
        ComputeChart(at, 2, 0);
        return at.Longitude;
    };
    const double hour = OneDayInCenturies / 24.0;
    const TPointArray before = longitudesAt(T - hour), after = longitudesAt(T + hour);
    for (int i = 0; i < BodyCount; ++i)
        EXPECT_NEAR(r.Speed[i], AngleDiff(after[i], before[i]) * 12.0, 1e-3) << PointNames[i];
    EXPECT_GT(r.Speed[cpSun], 0.95);
    EXPECT_LT(r.Speed[cpSun], 1.05);
    EXPECT_GT(r.Speed[cpMoon], 11.0);
    EXPECT_LT(r.Speed[cpMoon], 16.0);
}

TEST_F(ChartDriverTest, RetrogradePlanetHasNegativeSpeed)
{
    // Mars was retrograde in January 2025; Mercury in April 2024.
    TChartRecord mars = MakeRecord(2025, 1, 15, 0.0, 0.0, {cpMars});
    ComputeChart(mars, 0, 1);
    EXPECT_LT(mars.Speed[cpMars], 0.0);
    TChartRecord mercury = MakeRecord(2024, 4, 10, 0.0, 0.0, {cpMercury});
    ComputeChart(mercury, 0, 1);
    EXPECT_LT(mercury.Speed[cpMercury], 0.0);
    // Bodies not switched on have no speed.
    EXPECT_EQ(mars.Speed[cpJupiter], NotComputed);
}

TEST_F(ChartDriverTest, SpeedAcrossZeroDegrees)
{
    // Find the Moon's passage through 0 degrees in January 2026 by bisection
    // and start the chart 20 seconds before it.
    auto moonLon = [](double T) {
        double lon, lat, dist, apogee, ra, dec;
        MoonEphemeris(T, lon, lat, dist, apogee, ra, dec);
        return lon;
    };
    double a = CalendarToT(2026, 1, 1, 0.0), b = a + 30 * OneDayInCenturies;
    // Step by hours to a bracket where the longitude drops from near 360 to near 0.
    double t = a;
    while (t < b && !(moonLon(t) > 350.0 && moonLon(t + OneDayInCenturies / 24) < 10.0))
        t += OneDayInCenturies / 24;
    ASSERT_LT(t, b);
    double lo = t, hi = t + OneDayInCenturies / 24;
    for (int k = 0; k < 60; ++k) {
        const double mid = 0.5 * (lo + hi);
        (moonLon(mid) > 180.0 ? lo : hi) = mid;
    }
    TChartRecord r = MakeRecord(2026, 1, 1, 0.0, 0.0, {cpMoon});
    r.T = lo - SpeedStep / 2;
    ComputeChart(r, 1, 1);
    EXPECT_GT(r.Longitude[cpMoon], 359.99);
    EXPECT_LT(r.LongitudeNext[cpMoon], 0.01);
    EXPECT_GT(r.Speed[cpMoon], 11.0);
    EXPECT_LT(r.Speed[cpMoon], 16.0);
}

TEST_F(ChartDriverTest, TimeModeOneEndsAtTheMomentOfT)
{
    TChartRecord r = MakeRecord(0, 0, 0, 0.0, 5.30, {cpSun});
    const double T0 = CalendarToT(2026, 12, 19, 4.0);
    r.T = T0;
    ComputeChart(r, 1, 1);
    EXPECT_EQ(r.T, T0);
    EXPECT_EQ(r.Moment.Year, 2026);
    EXPECT_EQ(r.Moment.Month, 12);
    EXPECT_EQ(r.Moment.Day, 19);
    EXPECT_NEAR(r.Moment.LocalTime, 9.30, 1e-9);
    EXPECT_TRUE(Known(r.LongitudeNext[cpSun]));
}

TEST_F(ChartDriverTest, OtherModesTouchNothing)
{
    TChartRecord r = MakeRecord(2026, 12, 19, 9.30, 5.0, CalculatorPoints());
    r.T = 0.25;
    const TChartRecord before = r;
    ComputeChart(r, 0, 2);
    EXPECT_TRUE(SameBits(r, before));
    ComputeChart(r, 1, 255);
    EXPECT_TRUE(SameBits(r, before));
    // Time mode 2 takes T and the moment as they stand.
    ComputeChart(r, 2, 0);
    EXPECT_EQ(r.T, 0.25);
    EXPECT_EQ(r.Moment.LocalTime, 9.30);
}

TEST_F(ChartDriverTest, DaySystemsTakeTheirMomentFromTheRecord)
{
    for (uint8_t system : {uint8_t{8}, uint8_t{9}}) {
        HouseSystem = system;
        TChartRecord r = MakeRecord(2026, 12, 19, 9.30, 0.0, {cpAsc});
        ComputeChart(r, 0, 1);
        // Equal up to the obliquity, which these systems take from the pass's T.
        for (int i = cpAsc; i <= cpHouse12; ++i)
            EXPECT_NEAR(r.LongitudeNext[i], r.Longitude[i], 1e-9)
                << int(system) << " " << PointNames[i];
    }
    // Any other system moves its cusps in 40 seconds.
    HouseSystem = 0;
    TChartRecord r = MakeRecord(2026, 12, 19, 9.30, 0.0, {cpAsc});
    ComputeChart(r, 0, 1);
    EXPECT_GT(std::fabs(r.LongitudeNext[cpAsc] - r.Longitude[cpAsc]), 1e-3);
}

TEST_F(ChartDriverTest, ResultDoesNotDependOnEarlierContents)
{
    TChartRecord a = MakeRecord(2026, 12, 19, 9.30, 5.0, CalculatorPoints());
    TChartRecord b = a;
    ComputeChart(a, 0, 1);
    // b first computes another chart, then the same one.
    TChartRecord other = MakeRecord(1950, 3, 1, 22.15, -3.0, {0, 1, 2, 30, 34, 35, 36, 37, 38});
    ComputeChart(other, 0, 1);
    b.Longitude = other.Longitude;
    b.Speed = other.Speed;
    ComputeChart(b, 0, 1);
    EXPECT_TRUE(SameBits(a, b));
}

// Computes the calculator's chart of one moment under the engine lock, as a
// request does.
TChartRecord LockedChart(int day)
{
    TChartRecord r = MakeRecord(2026, 12, day, 9.30, 5.0, CalculatorPoints());
    TChartBusyLock lock;
    HouseSystem = 0;
    TopocentricMode = 0;
    ComputeChart(r, 0, 1);
    return r;
}

TEST(ChartDriverThreads, ConcurrentChartsEqualTheirSoloResults)
{
    const TEngineSettingsGuard settings;
    const TChartRecord soloA = LockedChart(3);
    const TChartRecord soloB = LockedChart(24);
    std::vector<TChartRecord> a(6), b(6);
    std::thread ta([&] {
        for (auto& r : a) r = LockedChart(3);
    });
    std::thread tb([&] {
        for (auto& r : b) r = LockedChart(24);
    });
    ta.join();
    tb.join();
    for (const auto& r : a) EXPECT_TRUE(SameBits(r, soloA));
    for (const auto& r : b) EXPECT_TRUE(SameBits(r, soloB));
}

TEST(ChartDriverLock, IsFreeAfterStartUpAndAfterAFailure)
{
    InitChartModule();
    ASSERT_TRUE(ChartBusy.try_lock());
    ChartBusy.unlock();
    try {
        TChartBusyLock lock;
        throw 1;
    } catch (int) {
    }
    ASSERT_TRUE(ChartBusy.try_lock());
    ChartBusy.unlock();
}

}  // namespace
