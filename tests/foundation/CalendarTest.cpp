/*
 * Checks the way from a calendar date to the engine's time T and back, and what is built on T: the
 * Delta T correction, universal time of a chart, sidereal time and the date text. T counts Julian
 * centuries from JD 2415020.0, noon of 1899 December 31. Times, zones and coordinates in
 * TMomentPlace are packed as whole units, then two digits of minutes and two of seconds, while
 * CalendarToT takes decimal hours. Some functions also read the global settings DeltaTMode and
 * DateOrder, so the tests that change these first create a guard and check the starting value.
 */
#include "foundation/Calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/EngineSettings.h"
#include "tests/support/EngineSettingsGuard.h"

namespace {

constexpr double Sec = 3.16880878125e-10;  // one second in centuries

// T = 1 gives 2451545.0, which is J2000.0. The position tests of the planets count T from there
// instead, so values of T cannot be carried over from them.
double JdOf(double T)
{
    return 36525.0 * T + 2415020.0;
}

// The year can come back changed: year 0 returns as -1, and day 0 of January 1900 returns as a day
// of 1899. The round trip table leaves jd at 0 and does not read it.
struct DateCase {
    int32_t year, month, day;
    double hours;
    double jd;         // expected Julian Date
    int32_t backYear;  // the date TToCalendar gives back
};

TEST(CalendarToT, JulianAndGregorianCalendars)
{
    // The two 1582 rows are one day apart, 2299159.5 and 2299160.5, although the day number jumps
    // from 4 to 15. Years before Christ are negative with no year 0, so -1 and 0 name the same
    // year.
    const DateCase cases[] = {
        {2000, 1, 1, 12, 2451545.0, 2000},
        {1900, 1, 0, 12, 2415020.0, 1899},   // 1899 December 31
        {1582, 10, 15, 0, 2299160.5, 1582},  // first Gregorian day
        {1582, 10, 4, 0, 2299159.5, 1582},   // last Julian day
        {-1, 1, 1, 0, 1721057.5, -1},
        {0, 1, 1, 0, 1721057.5, -1},    // year 0 means 1 BC
        {-4713, 1, 1, 12, 0.0, -4713},  // JD 0
        {1957, 10, 4, 19.5, 2436116.3125, 1957},
        {2026, 12, 19, 9.5, 2461393.8958333333, 2026},
        {-1500, 1, 1, 0, 1173548.5, -1500},
    };
    for (const DateCase& c : cases) {
        const double T = CalendarToT(c.year, c.month, c.day, c.hours);
        EXPECT_NEAR(JdOf(T), c.jd, 1e-6)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hours;
    }
    // These two must be exact: the difference from the origin is 36525 days, one whole century,
    // and 0 days.
    EXPECT_EQ(CalendarToT(2000, 1, 1, 12), 1.0);
    EXPECT_EQ(CalendarToT(1900, 1, 0, 12), 0.0);
    EXPECT_NEAR(CalendarToT(1582, 10, 15, 0), -3.17206023272, 5e-12);
}

TEST(TToCalendar, GivesTheDatesBack)
{
    const DateCase cases[] = {
        {2000, 1, 1, 12, 0, 2000},     {1582, 10, 15, 0, 0, 1582}, {1582, 10, 4, 0, 0, 1582},
        {-1, 1, 1, 0, 0, -1},          {0, 1, 1, 0, 0, -1},        {1957, 10, 4, 19.5, 0, 1957},
        {2026, 12, 19, 9.5, 0, 2026},  {-1500, 3, 1, 6, 0, -1500}, {1600, 2, 29, 23.75, 0, 1600},
        {3500, 12, 31, 0.25, 0, 3500},
    };
    // Converting there and back crosses both calendars, a Gregorian leap day in 1600 and times
    // close to midnight, where a small rounding error could move the date by a day.
    for (const DateCase& c : cases) {
        int32_t y, m, d;
        double h, hms;
        TToCalendar(CalendarToT(c.year, c.month, c.day, c.hours), y, m, d, h, hms);
        EXPECT_EQ(y, c.backYear) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(m, c.month) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(d, c.day) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_NEAR(h, c.hours, 1e-6) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(TToCalendar, ChartOriginAndNoTime)
{
    int32_t y, m, d;
    double h, hms;
    TToCalendar(0, y, m, d, h, hms);
    EXPECT_EQ(y, 1899);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(d, 31);
    EXPECT_EQ(h, 12.0);
    EXPECT_EQ(hms, 12.0);

    TToCalendar(CalendarToT(2026, 12, 19, 9.5), y, m, d, h, hms);
    // The last output is the packed form of the hour: 9.5 hours is 9 h 30 m and so 9.30.
    EXPECT_NEAR(hms, 9.30, 5e-5);

    // A T that is not finite or too far away for a date must still set all five outputs, here to
    // January 1 of year 1 at 0 hours, so a caller never reads old values.
    const double noTimes[] = {1e10, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), -1e300};
    for (double t : noTimes) {
        TToCalendar(t, y, m, d, h, hms);
        EXPECT_EQ(y, 1) << "T=" << t;
        EXPECT_EQ(m, 1) << "T=" << t;
        EXPECT_EQ(d, 1) << "T=" << t;
        EXPECT_EQ(h, 0.0) << "T=" << t;
        EXPECT_EQ(hms, 0.0) << "T=" << t;
    }
}

// The table serves T when 100 T, rounded with halves to even, lies in 1..80; outside that the
// parabola takes over. The curve jumps at the border, from about 51.6 to 73.2 seconds just past T
// = 0.805, so the rounding rule decides which value a moment gets.
TEST(DeltaT, TableAndParabola)
{
    struct Case {
        double T, seconds, tol;
    };
    const Case cases[] = {
        {0.5, 29, 5e-7},        {0.8049, 51.6175, 5e-5},  // row 1977..1981
        {0.805, 51.625, 5e-4},   // 100 T = 80.5 rounds to 80: still the table
        {0.8051, 73.24, 5e-3},   // parabola
        {0.0, -4.4, 5e-2},       // 0.41 minutes less 29 seconds
        {0.005, -4.04, 5e-3},    // 100 T = 0.5 rounds to 0: parabola
        {0.00501, -3.49, 5e-3},  // first table row
        {0.253, 22.06, 5e-3},    // 1925.3
        {1.0, 97.9, 5e-2},      {1.26, 134.3, 5e-2},
    };
    for (const Case& c : cases) {
        // DeltaT returns centuries, to be added to T directly; dividing by Sec gives seconds for
        // the comparison.
        EXPECT_NEAR(DeltaT(c.T) / Sec, c.seconds, c.tol) << "T=" << c.T;
    }
}

TEST(ApplyDeltaT, FollowsTheSetting)
{
    const TEngineSettingsGuard settings;
    ASSERT_EQ(DeltaTMode, 1);
    // Mode 1 adds the correction taken at the uncorrected T; mode 0 returns T unchanged.
    EXPECT_EQ(ApplyDeltaT(0.5), 0.5 + DeltaT(0.5));
    DeltaTMode = 0;
    EXPECT_EQ(ApplyDeltaT(0.5), 0.5);
    EXPECT_EQ(ApplyDeltaT(-3.25), -3.25);
}

TEST(ChartUT, LocalTimeLessTheZone)
{
    TMomentPlace m;
    m.Year = 2026;
    m.Month = 12;
    m.Day = 19;
    m.LocalTime = 9.30;
    m.Zone = 5.30;
    // The day in centuries is the ten-digit constant, not 1/36525: the two
    // sides agree to about 1e-16 centuries, not bit for bit.
    EXPECT_NEAR(ChartUT(m), CalendarToT(2026, 12, 19, 4.0), 1e-14);
    // The zone is subtracted, so a place with negative zone has a later universal time: 9.5 + 5 =
    // 14.5 hours.
    m.Zone = -5;
    EXPECT_NEAR(ChartUT(m), CalendarToT(2026, 12, 19, 14.5), 1e-14);
    m.Zone = 0;
    EXPECT_EQ(ChartUT(m), CalendarToT(2026, 12, 19, 9.5));
}

TEST(ChartPlace, DegreesOfThePackedValues)
{
    TMomentPlace m;
    m.Latitude = 51.3030;
    m.Longitude = -0.0745;
    // 51.3030 reads as 51 degrees 30 minutes 30 seconds, or 51 + 30/60 + 30/3600. In -0.0745 the
    // sign covers minutes and seconds too, even with 0 whole degrees.
    EXPECT_NEAR(ChartLatitude(m), 51.508333333333, 5e-12);
    EXPECT_NEAR(ChartLongitude(m), -(7.0 / 60 + 45.0 / 3600), 1e-12);
}

TEST(LocalSiderealTime, OriginLongitudeAndWrap)
{
    struct Case {
        double T, lon, hours, tol;
    };
    // Longitude adds one hour per 15 degrees and the sum is wrapped into a day: 18.646 + 180/15 =
    // 30.646 becomes 6.646, and 18.646 - 285/15 = -0.354 becomes 23.646.
    const Case cases[] = {
        {0, 0, 18.6460659, 5e-8},
        {0, 15, 19.6460659, 5e-8},
        {0, 180, 6.6460659, 5e-8},
        {0, -285, 23.6460659, 5e-8},
        {1.0, 0, std::fmod(6.6460659 + 2400.051262 + 0.00002581 + 12, 24), 1e-9},
        {CalendarToT(2000, 1, 1, 0), 0, 6.6645, 5e-3},  // about 6 h 40 m at 0 h UT
    };
    for (const Case& c : cases) {
        const double st = LocalSiderealTime(c.T, c.lon);
        EXPECT_NEAR(st, c.hours, c.tol) << "T=" << c.T << " lon=" << c.lon;
        EXPECT_GE(st, 0.0);
        EXPECT_LE(st, 24.0);
    }
}

// Kinds 0 and 1 write date and time, 10 and 11 the date alone; the odd ones use the month name.
// The other kinds tried give an empty text. DateOrder 1 puts the month first, 0 the day.
TEST(DateTimeText, KindsAndOrders)
{
    TMomentPlace m;
    m.Year = 2026;
    m.Month = 12;
    m.Day = 19;
    m.LocalTime = 9.30;
    const TEngineSettingsGuard settings;
    ASSERT_EQ(DateOrder, 1);
    EXPECT_EQ(DateTimeText(m, 1), "Dec 19 2026 9:3000");
    EXPECT_EQ(DateTimeText(m, 0), "12.19.2026.9:3000");
    EXPECT_EQ(DateTimeText(m, 10), "12.19.2026");
    EXPECT_EQ(DateTimeText(m, 11), "Dec 19 2026");
    DateOrder = 0;
    EXPECT_EQ(DateTimeText(m, 0), "19.12.2026.9:3000");
    EXPECT_EQ(DateTimeText(m, 1), "19 Dec 2026 9:3000");
    EXPECT_EQ(DateTimeText(m, 10), "19.12.2026");
    EXPECT_EQ(DateTimeText(m, 11), "19 Dec 2026");
    EXPECT_EQ(DateTimeText(m, 5), "");
    EXPECT_EQ(DateTimeText(m, 2), "");
    EXPECT_EQ(DateTimeText(m, 255), "");
    DateOrder = 1;

    m.LocalTime = 12.3045;
    // The four digits after the colon are minutes and seconds together, taken from the packed
    // time: 12.3045 becomes 12:3045.
    EXPECT_EQ(DateTimeText(m, 1), "Dec 19 2026 12:3045");
    m.Month = 1;
    m.Year = -44;
    m.LocalTime = 0.0;
    EXPECT_EQ(DateTimeText(m, 1), "Jan 19 -44 0:0000");
}

TEST(DateTimeText, MonthOutsideTheYearIsWrittenAsANumber)
{
    TMomentPlace m;
    m.Year = 2026;
    m.Month = 0;  // a post without a month selection
    m.Day = 19;
    m.LocalTime = 9.30;
    EXPECT_EQ(DateTimeText(m, 1), "0 19 2026 9:3000");
    m.Month = 13;
    EXPECT_EQ(DateTimeText(m, 11), "13 19 2026");
    m.Month = INT32_MIN;
    m.Day = INT32_MIN;
    m.Year = INT32_MIN;
    // Written out in full, this time would need some 300 digits. The length limit below shows that
    // extreme fields cannot make the text grow without bound.
    m.LocalTime = -1e300;
    const std::string text = DateTimeText(m, 1);
    EXPECT_LE(text.size(), 90u);
    EXPECT_EQ(text.substr(0, 12), "-2147483648 ");
}

}  // namespace
