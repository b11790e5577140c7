#include "chart/Eclipses.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <string>

#include "chart/ChartRecord.h"
#include "chart/LunationMemory.h"
#include "chart/NewMoons.h"
#include "ephemeris/BodyDrivers.h"
#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"
#include "foundation/Frames.h"
#include "tests/support/EngineSettingsGuard.h"
#include "tests/support/OnePieceTopocentric.h"

namespace {

constexpr double Hour = OneDayInCenturies / 24.0;
constexpr double Minute = Hour / 60.0;

// Starts without remembered searches and puts every setting back afterwards.
class EclipseSettings : public ::testing::Test {
protected:
    void SetUp() override { ForgetEclipseSearches(); }

private:
    TEngineSettingsGuard settings_;
};

double JulianDay(double T)
{
    return 36525.0 * T + 2415020.0;
}

// Chart time of a Universal Time given as hours and minutes.
double AtUT(int32_t year, int32_t month, int32_t day, int32_t hours, int32_t minutes)
{
    return CalendarToT(year, month, day, hours + minutes / 60.0);
}

std::string DateText(double T)
{
    int32_t y, m, d;
    double hours, hms;
    TToCalendar(T, y, m, d, hours, hms);
    return std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d) + " " +
           std::to_string(hours) + " h UT (T = " + std::to_string(T) + ")";
}

double SunLongitude(double t)
{
    double earthHelioLat, lon, lat, dist, ra, dec;
    SunEphemeris(t, earthHelioLat, lon, lat, dist, ra, dec);
    return lon;
}

double MoonLongitude(double t)
{
    double lon, lat, dist, apogee, ra, dec;
    MoonEphemeris(t, lon, lat, dist, apogee, ra, dec);
    return lon;
}

// The estimated New Moon of the lunation of a New Moon on a calendar date:
// the first after the mean lunation count five days before (the estimate lies
// within a day of the true New Moon).
double EstimateOf(int32_t year, int32_t month, int32_t day)
{
    return NewMoonTime(0, CalendarToT(year, month, day, 0.0) - 5.0 * OneDayInCenturies);
}

struct TPlace {
    const char* Name;
    double Latitude, Longitude;
};
constexpr TPlace Anywhere{"-", 0.0, 0.0};
constexpr TPlace Bucharest{"Bucharest", 44.43, 26.10};
constexpr TPlace Madrid{"Madrid", 40.40, -3.70};
constexpr TPlace NewYork{"New York", 40.70, -74.00};
constexpr TPlace Sydney{"Sydney", -33.87, 151.20};
constexpr TPlace Lagos{"Lagos", 6.50, 3.40};

}  // namespace

// ---- NewMoonTime -----------------------------------------------------------

TEST(NewMoonTime, LunationCountOfTheChartTime)
{
    struct Case {
        double T;
        int64_t k;
    };
    const Case cases[] = {
        {0.0, 1},       // the first lunation after 1900 January 0.5
        {1.0, 1237},    // 2000 January 1, 12 h
        {-0.0004, 0},   // mean count -0.49: the next lunation is 0
        {-1.0, -1236},  // 1799 December 31, 12 h
        {CalendarToT(1900, 1, 1, 0.0), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(LunationAfter(c.T), c.k) << "T = " << c.T;
}

TEST(NewMoonTime, LunationCountOfFarOffTimesStaysBounded)
{
    // A typed time of day of 1e22 hours gives such chart times; the count is
    // held at 2^53 lunations, and a time that is no number counts as 0.
    constexpr int64_t bound = int64_t{1} << 53;
    EXPECT_EQ(LunationAfter(1e18), bound + 1);
    EXPECT_EQ(LunationAfter(INFINITY), bound + 1);
    EXPECT_EQ(LunationAfter(-INFINITY), -bound + 1);  // -2^53 - 1 rounds to -2^53
    EXPECT_EQ(LunationAfter(NAN), 1);
    // The New Moon search then runs without integer overflow (the sanitizer
    // build of the tests fails on any).
    double time;
    (void)PrenatalNewMoon(time, 1e18);
}

TEST(NewMoonTime, EstimatedJulianDays)
{
    struct Case {
        int32_t offset;
        double T;
        double jd;
    };
    const Case cases[] = {
        {0, 1.0, 2451550.2604},    // 2000 January 6, about 18:15
        {-1, 1.0, 2451520.4396},   // 1999 December 7
        {0, 0.0, 2415050.5567},    // k = 1: 2415050.29 before the periodic terms
        {-1, 0.0, 2415021.0767},   // 1900 January 1
        {0, -1.0, 2378520.6406},   // after T = -1 (JD 2378495.0)
        {-1, -1.0, 2378491.1228},  // before it
    };
    for (const Case& c : cases) {
        const double t = NewMoonTime(c.offset, c.T);
        EXPECT_NEAR(JulianDay(t), c.jd, 5e-5) << "offset " << c.offset << " T " << c.T;
        EXPECT_EQ(t, LunationTime(LunationAfter(c.T) + c.offset, c.T));
    }
}

// ---- RefineConjunction -------------------------------------------------------

TEST(RefineConjunction, FindsTheNewMoonsOfTheCatalogue)
{
    // New Moons of the catalogues, to the minute of UT. Tolerance 1.5 min:
    // the minute itself, and Delta T of the parabola, about 0.5 to 0.8 min
    // above the observed value in these years, which makes the UT early.
    struct Case {
        int32_t year, month, day, hours, minutes;
    };
    const Case cases[] = {
        {1999, 8, 11, 11, 8},   {2000, 2, 5, 13, 3},    {2000, 7, 1, 19, 20},
        {2000, 7, 31, 2, 25},   {2000, 12, 25, 17, 22}, {2001, 6, 21, 11, 58},
        {2001, 12, 14, 20, 47}, {2006, 3, 29, 10, 15},  {2011, 1, 4, 9, 3},
    };
    for (const Case& c : cases) {
        const double t = RefineConjunction(EstimateOf(c.year, c.month, c.day));
        const double expected = AtUT(c.year, c.month, c.day, c.hours, c.minutes);
        EXPECT_NEAR(t, expected, 1.5 * Minute)
            << "got " << DateText(t) << ", expected " << DateText(expected);
        // The elongation there is zero to a small fraction of a second of time.
        const double elongation = SignedArc(SunLongitude(t), MoonLongitude(t));
        EXPECT_NEAR(elongation, 0.0, 2e-5) << DateText(t);
    }
}

// ---- PrenatalNewMoon -------------------------------------------------------

TEST(PrenatalNewMoon, ChoosesTheNewMoonWithinTwoHoursOrTheLastBefore)
{
    // The New Moon of 2000 January 6, about 18:13 UT, and the one before it.
    const double tN = RefineConjunction(NewMoonTime(0, 1.0));
    const double tPrev = RefineConjunction(NewMoonTime(-1, 1.0));
    struct Case {
        double fromNewMoon;  // chart time minus tN
        bool chooseThisOne;  // else the previous one
        const char* what;
    };
    const Case cases[] = {
        {-90 * Minute, true, "90 minutes before a New Moon"},
        {-119 * Minute, true, "just under two hours before"},
        {-121 * Minute, false, "just over two hours before"},
        {-3 * Hour, false, "three hours before"},
        {0.0, true, "at the New Moon"},
        {90 * Minute, true, "90 minutes after"},
        {3 * Hour, true, "three hours after"},
        {20 * OneDayInCenturies, true, "20 days after"},
    };
    for (const Case& c : cases) {
        const double T = tN + c.fromNewMoon;
        double time = 0.0;
        const double lon = PrenatalNewMoon(time, T);
        const double expected = c.chooseThisOne ? tN : tPrev;
        EXPECT_NEAR(time, expected, 1e-9)
            << c.what << ": got " << DateText(time) << ", expected " << DateText(expected);
        EXPECT_EQ(lon, MoonLongitude(time)) << c.what;
        EXPECT_NEAR(SignedArc(SunLongitude(time), lon), 0.0, 2e-5) << c.what;
    }
    EXPECT_NEAR(tN, AtUT(2000, 1, 6, 18, 14), 1.5 * Minute) << DateText(tN);
    EXPECT_NEAR(tPrev, AtUT(1999, 12, 7, 22, 32), 1.5 * Minute) << DateText(tPrev);
}

// ---- EclipseAscendant ------------------------------------------------------

TEST(EclipseAscendant, RisingPointOfTheEcliptic)
{
    // The ecliptic point at the Ascendant stands on the horizon, in the east.
    struct Case {
        double T, latitude, longitude;
    };
    const Case cases[] = {
        {1.0, 0.0, 0.0},    {1.0, 44.43, 26.10}, {0.99608, 51.5, -0.12}, {1.2615, -33.87, 151.20},
        {0.5, 60.0, -74.0}, {1.1, 66.0, 10.0},   {1.3, -66.0, 179.0},    {1.05, 10.0, -120.0},
    };
    for (const Case& c : cases) {
        const double asc = EclipseAscendant(c.T, c.latitude, c.longitude);
        EXPECT_GE(asc, 0.0);
        EXPECT_LT(asc, 360.0);
        const double eps = TrueObliquity(c.T);
        const double ramc = 15.0 * LocalSiderealTime(c.T, c.longitude);
        const double rad = std::numbers::pi / 180.0;
        const double dec = std::asin(std::sin(eps * rad) * std::sin(asc * rad));
        const double ra =
            std::atan2(std::cos(eps * rad) * std::sin(asc * rad), std::cos(asc * rad));
        const double H = ramc * rad - ra;
        const double phi = c.latitude * rad;
        const double altitude =
            std::asin(std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(H));
        EXPECT_NEAR(altitude / rad, 0.0, 1e-9) << "T " << c.T << " lat " << c.latitude;
        EXPECT_LT(std::sin(H), 0.0) << "not in the east: T " << c.T << " lat " << c.latitude;
    }
}

// ---- EclipseCoverage -------------------------------------------------------

TEST(EclipseCoverage, OverlapOfTwoDiscsOfTheSunsRadius)
{
    struct Case {
        double radius, separation, expected, tolerance;
    };
    const Case cases[] =
        {
            {0.27, 0.0, 100.0, 1e-12},    {0.27, 0.135, 68.50376, 5e-6},
            {0.27, 0.27, 39.10022, 5e-6}, {0.27, 0.405, 14.42936, 5e-6},
            {0.27, 0.54, 0.0, 0.0},  // d = 2 rs: exactly 0, passes a minimum of 0
            {0.2634, 0.5268, 0.0, 0.0},
        };
    for (const Case& c : cases)
        EXPECT_NEAR(EclipseCoverage(c.radius, c.separation), c.expected, c.tolerance)
            << "rs " << c.radius << " d " << c.separation;
    // Beyond 2 rs (a Moon larger than the Sun can still overlap) it is negative.
    for (double d : {0.541, 0.56, 0.6}) EXPECT_LT(EclipseCoverage(0.27, d), 0.0) << "d " << d;
}

// ---- SolarEclipseTest ------------------------------------------------------

TEST_F(EclipseSettings, SolarEclipseTestByModeAndCoverage)
{
    struct Case {
        int32_t year, month, day;  // the New Moon
        uint8_t mode, minCoverage;
        TPlace place;
        bool expected;
        const char* what;
    };
    const Case cases[] = {
        // Anywhere on the Earth (mode 1).
        {1999, 8, 11, 1, 50, Anywhere, true, "1999-08-11 total, Europe and Asia"},
        {1999, 8, 11, 1, 95, Anywhere, true, "1999-08-11, finer grid"},
        {1999, 12, 7, 1, 0, Anywhere, false, "1999-12-07, no eclipse"},
        {2000, 2, 5, 1, 0, Anywhere, true, "2000-02-05 partial, Antarctica"},
        {2000, 2, 5, 1, 50, Anywhere, true, "2000-02-05 partial"},
        {2000, 2, 5, 1, 95, Anywhere, false, "2000-02-05 partial, finer grid"},
        {2000, 7, 1, 1, 0, Anywhere, true, "2000-07-01 small partial"},
        {2000, 7, 1, 1, 50, Anywhere, false, "2000-07-01 small partial"},
        {2001, 6, 21, 1, 95, Anywhere, true, "2001-06-21 total, Africa"},
        // Seen only from the Americas: the grid's east longitudes include the
        // night side, whose points see the Moon shifted as their mirror
        // points on the day side do (there is no horizon test in mode 1).
        {2000, 12, 25, 1, 50, Anywhere, true, "2000-12-25 partial, North America only"},
        {2001, 12, 14, 1, 95, Anywhere, true, "2001-12-14 annular, Pacific and Central America"},
        // At the chart's place (mode 0).
        {1999, 8, 11, 0, 95, Bucharest, true, "1999-08-11 at Bucharest, in the totality"},
        {1999, 8, 11, 0, 50, Madrid, true, "1999-08-11 at Madrid, about 65 %"},
        {1999, 8, 11, 0, 95, Madrid, false, "1999-08-11 at Madrid, finer window"},
        {1999, 8, 11, 0, 0, NewYork, true, "1999-08-11 at New York, small at sunrise"},
        {1999, 8, 11, 0, 50, NewYork, false, "1999-08-11 at New York"},
        {1999, 8, 11, 0, 0, Sydney, false, "1999-08-11 at Sydney, no overlap"},
        {2006, 3, 29, 0, 50, Lagos, true, "2006-03-29 at Lagos, about 94 %"},
        {2006, 3, 29, 0, 95, Lagos, false, "2006-03-29 at Lagos, below 95 %"},
        {2000, 12, 25, 0, 50, Madrid, false, "2000-12-25 at Madrid: not visible"},
        // Any other mode: never an eclipse.
        {1999, 8, 11, 2, 50, Bucharest, false, "mode 2"},
        {1999, 8, 11, 2, 0, Anywhere, false, "mode 2, minimum 0"},
        {1999, 8, 11, 255, 0, Anywhere, false, "mode 255"},
    };
    for (const Case& c : cases) {
        EclipseSearchMode = c.mode;
        EclipseMinCoverage = c.minCoverage;
        const double t = EstimateOf(c.year, c.month, c.day);
        EXPECT_EQ(SolarEclipseTest(t, c.place.Latitude, c.place.Longitude), c.expected)
            << c.what << ": mode " << int(c.mode) << ", minimum " << int(c.minCoverage)
            << " %, place " << c.place.Name << ", New Moon " << DateText(t);
    }
}

// ---- FindSolarEclipses -----------------------------------------------------

TEST_F(EclipseSettings, FindSolarEclipsesAroundTheChartTime)
{
    // Expected: the catalogue New Moons of the eclipses (to the minute, UT;
    // tolerance as for RefineConjunction).
    struct TMoment {
        int32_t year, month, day, hours, minutes;
    };
    struct Case {
        double T;
        uint8_t mode, minCoverage;
        TPlace place;
        TMoment prev, next;
        int32_t window;
    };
    const double march2000 = CalendarToT(2000, 3, 1, 0.0);
    const Case cases[] = {
        {1.0, 1, 50, Anywhere, {1999, 8, 11, 11, 8}, {2000, 2, 5, 13, 3}, 200},
        {1.0, 1, 0, Anywhere, {1999, 8, 11, 11, 8}, {2000, 2, 5, 13, 3}, 200},
        // 95 %: the partial eclipses of 2000 do not count.
        {1.0, 1, 95, Anywhere, {1999, 8, 11, 11, 8}, {2001, 6, 21, 11, 58}, 200},
        {march2000, 1, 0, Anywhere, {2000, 2, 5, 13, 3}, {2000, 7, 1, 19, 20}, 200},
        {march2000, 1, 50, Anywhere, {2000, 2, 5, 13, 3}, {2000, 12, 25, 17, 22}, 200},
        // Seen from Bucharest: the annular eclipse of 2003 at sunrise, the
        // total one of 2006 in the south.
        {1.0, 0, 50, Bucharest, {1999, 8, 11, 11, 8}, {2003, 5, 31, 4, 20}, 5000},
        {1.05, 0, 50, Bucharest, {2003, 5, 31, 4, 20}, {2006, 3, 29, 10, 15}, 5000},
    };
    for (const Case& c : cases) {
        EclipseSearchMode = c.mode;
        EclipseMinCoverage = c.minCoverage;
        EclipseSearchWindow = 35;
        double prevLon = NotComputed, nextLon = NotComputed;
        double prevT = NotComputed, nextT = NotComputed;
        FindSolarEclipses(prevLon, nextLon, prevT, c.T, c.place.Latitude, c.place.Longitude, nextT);
        const std::string what = "T " + std::to_string(c.T) + ", mode " + std::to_string(c.mode) +
                                 ", minimum " + std::to_string(c.minCoverage) + ", place " +
                                 c.place.Name;
        EXPECT_EQ(EclipseSearchWindow, c.window) << what;
        const double expectPrev =
            AtUT(c.prev.year, c.prev.month, c.prev.day, c.prev.hours, c.prev.minutes);
        const double expectNext =
            AtUT(c.next.year, c.next.month, c.next.day, c.next.hours, c.next.minutes);
        EXPECT_NEAR(prevT, expectPrev, 1.5 * Minute)
            << what << ": previous " << DateText(prevT) << ", expected " << DateText(expectPrev);
        EXPECT_NEAR(nextT, expectNext, 1.5 * Minute)
            << what << ": next " << DateText(nextT) << ", expected " << DateText(expectNext);
        EXPECT_LE(prevT, c.T) << what;
        EXPECT_GE(nextT, c.T) << what;
        // The Moon's longitudes at those times, where it meets the Sun.
        EXPECT_EQ(prevLon, MoonLongitude(prevT)) << what;
        EXPECT_EQ(nextLon, MoonLongitude(nextT)) << what;
        EXPECT_NEAR(SignedArc(SunLongitude(prevT), prevLon), 0.0, 2e-5) << what;
        EXPECT_NEAR(SignedArc(SunLongitude(nextT), nextLon), 0.0, 2e-5) << what;
    }
}

TEST_F(EclipseSettings, FindSolarEclipsesLongitudesOfTheEclipsesOf1999And2000)
{
    // The Sun's (and the Moon's) longitude at the New Moons of 1999 August 11
    // (18 degrees 21 minutes of Leo) and 2000 February 5 (16 degrees 2 minutes
    // of Aquarius).
    EclipseSearchMode = 1;
    EclipseMinCoverage = 50;
    double prevLon = NotComputed, nextLon = NotComputed;
    double prevT = NotComputed, nextT = NotComputed;
    FindSolarEclipses(prevLon, nextLon, prevT, 1.0, 0.0, 0.0, nextT);
    EXPECT_NEAR(prevLon, 138.35, 0.005);
    EXPECT_NEAR(nextLon, 316.03, 0.005);
}

TEST_F(EclipseSettings, FindSolarEclipsesOtherModesFindNothing)
{
    struct Case {
        uint8_t mode;
        int32_t windowBefore;
    };
    const Case cases[] = {{2, 35}, {2, 123}, {255, 35}, {2, -1}};
    for (const Case& c : cases) {
        EclipseSearchMode = c.mode;
        EclipseSearchWindow = c.windowBefore;
        double prevLon = NotComputed, nextLon = NotComputed;
        double prevT = NotComputed, nextT = NotComputed;
        FindSolarEclipses(prevLon, nextLon, prevT, 0.99608, 44.43, 26.10, nextT);
        EXPECT_EQ(EclipseSearchWindow, c.windowBefore) << "mode " << int(c.mode);
        EXPECT_EQ(prevLon, NotComputed);
        EXPECT_EQ(nextLon, NotComputed);
        EXPECT_EQ(prevT, NotComputed);
        EXPECT_EQ(nextT, NotComputed);
    }
}

TEST_F(EclipseSettings, FindSolarEclipsesAtTheEclipseItself)
{
    // A chart time that is exactly the refined New Moon of an eclipse (the
    // estimate depends slightly on the chart time, so iterate to the fixed
    // point): found in both directions.
    EclipseSearchMode = 1;
    EclipseMinCoverage = 50;
    double T = AtUT(1999, 8, 11, 11, 8);
    int64_t k = LunationAfter(T);
    if (std::fabs(LunationTime(k - 1, T) - T) < std::fabs(LunationTime(k, T) - T)) k = k - 1;
    for (int n = 0; n < 10; ++n) {
        const double tr = RefineConjunction(LunationTime(k, T));
        if (tr == T) break;
        T = tr;
    }
    ASSERT_EQ(RefineConjunction(LunationTime(k, T)), T) << "no fixed point";
    double prevLon = NotComputed, nextLon = NotComputed;
    double prevT = NotComputed, nextT = NotComputed;
    FindSolarEclipses(prevLon, nextLon, prevT, T, 0.0, 0.0, nextT);
    EXPECT_EQ(prevT, T) << DateText(prevT);
    EXPECT_EQ(nextT, T) << DateText(nextT);
    EXPECT_EQ(prevLon, nextLon);
    EXPECT_NEAR(T, AtUT(1999, 8, 11, 11, 8), 1.5 * Minute) << DateText(T);
}

TEST_F(EclipseSettings, RememberedSearchesEqualFreshOnes)
{
    // Settings changed between searches must not reuse what was computed
    // under others; a repeated search equals a fresh one bit for bit.
    struct TResult {
        double prevLon, nextLon, prevT, nextT, newMoonTime, newMoonLon;
        bool operator==(const TResult&) const = default;
    };
    const double T = 1.0;
    auto search = [&]() {
        TResult r{NotComputed, NotComputed, NotComputed, NotComputed, 0.0, 0.0};
        FindSolarEclipses(r.prevLon, r.nextLon, r.prevT, T, 44.43, 26.10, r.nextT);
        r.newMoonLon = PrenatalNewMoon(r.newMoonTime, T);
        return r;
    };
    struct TSettings {
        uint8_t mode, minCoverage, apparent, deltaT;
    };
    const TSettings settings[] = {{1, 50, 1, 1}, {1, 95, 1, 1}, {1, 0, 1, 1},
                                  {1, 50, 0, 1}, {1, 50, 1, 0}, {0, 50, 1, 1}};
    TResult fresh[std::size(settings)];
    for (std::size_t n = 0; n < std::size(settings); ++n) {
        EclipseSearchMode = settings[n].mode;
        EclipseMinCoverage = settings[n].minCoverage;
        ApparentPositionMode = settings[n].apparent;
        DeltaTMode = settings[n].deltaT;
        ForgetEclipseSearches();
        fresh[n] = search();
    }
    for (int round = 0; round < 2; ++round) {
        for (std::size_t n = 0; n < std::size(settings); ++n) {
            EclipseSearchMode = settings[n].mode;
            EclipseMinCoverage = settings[n].minCoverage;
            ApparentPositionMode = settings[n].apparent;
            DeltaTMode = settings[n].deltaT;
            EXPECT_TRUE(search() == fresh[n]) << "settings " << n << ", round " << round;
        }
    }
    // The settings do tell apart: 95 % finds other eclipses than 50 %, and
    // geometric positions give other times.
    EXPECT_NE(fresh[0].nextT, fresh[1].nextT);
    EXPECT_NE(fresh[0].newMoonTime, fresh[3].newMoonTime);
    EXPECT_NE(fresh[0].newMoonTime, fresh[4].newMoonTime);
    EXPECT_NE(fresh[0].nextT, fresh[5].nextT);
}

// ---- Parallax over the grid ------------------------------------------------

TEST(TopocentricFromParts, EqualsTopocentricEclipticOverTheEclipseGrids)
{
    // The Moon at three estimated New Moons, over both grids of the global
    // eclipse test (61 x 71 and 121 x 141 places), each part formed once and
    // used for every place that shares it: the bits of TopocentricEcliptic
    // and of the position formed in one piece.
    const double times[] = {EstimateOf(1999, 8, 11), EstimateOf(2000, 12, 25),
                            EstimateOf(2026, 8, 12)};
    struct TGrid {
        int32_t lonSteps, latSteps;
    };
    const TGrid grids[] = {{60, 70}, {120, 140}};
    for (double t : times) {
        double lon, lat, dist, apogee, ra, dec;
        MoonEphemeris(t, lon, lat, dist, apogee, ra, dec);
        const TParallaxInstant instant = ParallaxInstant(lon, lat, t, dist);
        for (const TGrid& g : grids) {
            int mismatches = 0;
            std::string first;
            for (int32_t i = 0; i <= g.lonSteps; ++i) {
                const double L = 180.0 * i / (g.lonSteps + 1);
                const TParallaxLongitude sky = ParallaxLongitude(instant, L);
                for (int32_t j = 0; j <= g.latSteps; ++j) {
                    const double phi = -90.0 + 180.0 * j / (g.latSteps + 1);
                    double gridLon, gridLat, topoLon, topoLat, refLon, refLat;
                    TopocentricFromParts(instant, ParallaxLatitude(instant, phi), sky, gridLon,
                                         gridLat);
                    TopocentricEcliptic(lon, lat, phi, L, t, dist, topoLon, topoLat);
                    OnePieceTopocentric(lon, lat, phi, L, t, dist, refLon, refLat);
                    if (std::bit_cast<uint64_t>(gridLon) != std::bit_cast<uint64_t>(topoLon) ||
                        std::bit_cast<uint64_t>(gridLat) != std::bit_cast<uint64_t>(topoLat) ||
                        std::bit_cast<uint64_t>(gridLon) != std::bit_cast<uint64_t>(refLon) ||
                        std::bit_cast<uint64_t>(gridLat) != std::bit_cast<uint64_t>(refLat)) {
                        if (mismatches++ == 0)
                            first = "place " + std::to_string(phi) + " " + std::to_string(L);
                    }
                }
            }
            EXPECT_EQ(mismatches, 0) << "New Moon " << DateText(t) << ", grid " << g.lonSteps
                                     << " x " << g.latSteps << ", first at " << first;
        }
    }
}
