/*
 * Converts between civil dates and chart time T, and derives Delta T, sidereal time and date text.
 * ChartUT sends a chart's local date and time through CalendarToT and then takes off the zone;
 * LocalSiderealTime goes the other way, through TToCalendar, for the time of day. DeltaT picks a
 * table or a parabola and keeps its last result per thread, and ApplyDeltaT adds it when the
 * setting asks. DateTimeText works straight from the moment's fields, without T.
 */
#include "foundation/Calendar.h"

#include <array>
#include <cmath>
#include <string_view>

#include "foundation/Angles.h"
#include "foundation/EngineSettings.h"
#include "foundation/LastValueMemo.h"
#include "foundation/TextUtils.h"

namespace {

// Delta T in seconds at the start of the listed years.
struct TDeltaTRow {
    uint16_t Year;
    float DeltaT;
};

// Rows must ascend by year, but the steps may differ: the last two are 2 and 4 years.
// ComputeDeltaT writes the end years 1900 and 1981 out itself, so a change to either end row must
// be made there too.
constexpr std::array<TDeltaTRow, 18> DeltaTTable{{
    {1900, -4.22f},
    {1905, 3.036f},
    {1910, 10.174f},
    {1915, 15.799f},
    {1920, 19.756f},
    {1925, 22.0f},
    {1930, 23.0f},
    {1935, 23.0f},
    {1940, 24.0f},
    {1945, 26.0f},
    {1950, 29.0f},
    {1955, 31.0f},
    {1960, 33.0f},
    {1965, 36.0f},
    {1970, 40.0f},
    {1975, 46.0f},
    {1977, 49.0f},
    {1981, 52.0f},
}};

constexpr std::array<std::string_view, 12> MonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr std::size_t DateTextMax = 90;

int64_t TruncInt(long double x)
{
    return static_cast<int64_t>(std::trunc(x));
}

void Cut(std::string& s, std::size_t n)
{
    if (s.size() > n) s.resize(n);
}

}  // namespace

double CalendarToT(int32_t year, int32_t month, int32_t day, double hours)
{
    int64_t y = year;
    // Year -1 becomes 0 and -2 becomes -1, so the count has no gap and Julian leap years fall on
    // multiples of 4.
    if (y < 0) y += 1;
    int64_t Y, M;
    if (month > 2) {
        Y = y;
        M = month;
    } else {
        // January and February count as months 13 and 14 of the year before, which puts the leap
        // day at the end of the counted year.
        Y = y - 1;
        M = static_cast<int64_t>(month) + 12;
    }
    // TruncInt cuts toward zero; the 0.75 makes it a floor for negative Y: -1 gives -366, -4 gives
    // -1461.
    const int64_t J = Y >= 0 ? TruncInt(365.25L * Y) : TruncInt(365.25L * Y - 0.75L);
    // 30.6 times 5, 10 or 15 is whole, and rounding could drop it just below; the extra 0.0001
    // keeps the truncated day count right.
    long double jd = static_cast<long double>(J) +
                     static_cast<long double>(TruncInt(30.6001L * (M + 1))) + day +
                     static_cast<long double>(hours) / 24.0L + 1720994.5L;
    // The test uses the unshifted year and month, the century count the shifted Y. 15 October 1582
    // gets 2 - 15 + 3 = -10 days and so directly follows 4 October.
    if (y > 1582 || (y == 1582 && month > 10) || (y == 1582 && month == 10 && day >= 15)) {
        const int64_t A = Y / 100;
        jd += static_cast<long double>(2 - A + A / 4);
    }
    return static_cast<double>((jd - 2415020.0L) / 36525.0L);
}

void TToCalendar(double T, int32_t& year, int32_t& month, int32_t& day, double& hours, double& hms)
{
    // Double precision: the Julian Date lands on the half day exactly for the
    // T of an instant at 0 h, so such dates come back as themselves.
    const double jd5 = 36525.0 * T + 2415020.0 + 0.5;
    // No time (NotComputed), and times no calendar date can express.
    if (T == NotComputed || !(std::fabs(jd5) < 1e15)) {
        year = 1;
        month = 1;
        day = 1;
        hours = 0.0;
        hms = 0.0;
        return;
    }
    // The added half day makes jd5 change its whole part at midnight, so Z numbers the civil day
    // and F is the time of day.
    const int64_t Z = static_cast<int64_t>(std::trunc(jd5));
    const double F = jd5 - static_cast<double>(Z);
    int64_t A = Z;
    // Puts the dropped Gregorian days back so that the Julian steps below serve both calendars. Z
    // = 2299161 gives alpha = 11 and A = Z + 10, then C = 6298 and E = 11: 15 October 1582.
    if (Z >= 2299161) {
        const int64_t alpha =
            static_cast<int64_t>(std::trunc((static_cast<double>(Z) - 1867216.25) / 36524.25));
        A = Z + 1 + alpha - alpha / 4;
    }
    const int64_t B = A + 1524;
    const int64_t C = static_cast<int64_t>(std::trunc((static_cast<double>(B) - 122.1) / 365.25));
    const int64_t D = static_cast<int64_t>(std::trunc(365.25 * static_cast<double>(C)));
    const int64_t E = static_cast<int64_t>(std::trunc(static_cast<double>(B - D) / 30.6001));
    const double dayDecimal =
        static_cast<double>(B - D -
                            static_cast<int64_t>(std::trunc(30.6001 * static_cast<double>(E)))) +
        F;
    // E counts months from March = 4, so 14 and 15 are January and February, which belong to the
    // next calendar year.
    const int64_t m = E < 13.5 ? E - 1 : E - 13;
    int64_t y = m > 2.5 ? C - 4716 : C - 4715;
    if (y <= 0) y -= 1;
    const double d = std::trunc(dayDecimal);
    year = static_cast<int32_t>(y);
    month = static_cast<int32_t>(m);
    day = static_cast<int32_t>(d);
    hours = (dayDecimal - d) * 24.0;
    hms = static_cast<double>(DegToDms(hours));
}

namespace {

double ComputeDeltaT(double T)
{
    const double years = 100.0 * T;  // years since 1900
    if (std::fabs(years) < 1e6) {
        const int64_t yearKey = 1900 + static_cast<int64_t>(std::nearbyint(years));
        // The rounded year picks the rows but the unrounded one is interpolated, so Y may lie just
        // before r0: 1949.6 takes the rows 1950 and 1955 and gives 29 - 0.4 * 2 / 5 = 28.84 s.
        if (yearKey > 1900 && yearKey < 1981) {
            std::size_t i = 0;
            while (i + 2 < DeltaTTable.size() && DeltaTTable[i + 1].Year <= yearKey) ++i;
            const TDeltaTRow& r0 = DeltaTTable[i];
            const TDeltaTRow& r1 = DeltaTTable[i + 1];
            const double Y = years + 1900.0;
            const double seconds =
                (Y - r0.Year) * (static_cast<double>(r1.DeltaT) - r0.DeltaT) / (r1.Year - r0.Year) +
                r0.DeltaT;
            return seconds * OneSecondInCenturies;
        }
    }
    // At T = 0 this is 24.6 - 29 = -4.4 s, close to the table's -4.22.
    const double minutes = 0.41 + 1.2053 * T + 0.4992 * T * T;
    return minutes * OneDayInCenturies / 1440.0 - 29.0 * OneSecondInCenturies;
}

// Delta T of the last T (foundation/LastValueMemo.h): the body drivers of
// one moment all ask for the same T.
thread_local TLastValueMemo<double> DeltaTMemo;

}  // namespace

double DeltaT(double T)
{
    // T can be the whole key because ComputeDeltaT reads no setting; one that changed its result
    // would have to join the key.
    return DeltaTMemo.Of([T](double& value) { value = ComputeDeltaT(T); }, T);
}

double ApplyDeltaT(double T)
{
    return DeltaTMode == 1 ? T + DeltaT(T) : T;
}

double ChartUT(const TMomentPlace& moment)
{
    const long double t =
        CalendarToT(moment.Year, moment.Month, moment.Day, DmsToDeg(moment.LocalTime));
    // Subtracting in T lets the date roll over by itself: 1 h local in zone 3 is 22 h UT of the
    // day before.
    return static_cast<double>(t - static_cast<long double>(DmsToDeg(moment.Zone)) *
                                       static_cast<long double>(OneDayInCenturies) / 24.0L);
}

double ChartLatitude(const TMomentPlace& moment)
{
    return DmsToDeg(moment.Latitude);
}

double ChartLongitude(const TMomentPlace& moment)
{
    return DmsToDeg(moment.Longitude);
}

double LocalSiderealTime(double T, double longitude)
{
    int32_t year, month, day;
    double hours, hms;
    TToCalendar(T, year, month, day, hours, hms);
    const long double t = T;
    // T = 0 is noon, so hours is 12 and longitude 0 gives about 18.646 h.
    const long double st = 6.6460659L + 2400.051262L * t + 0.00002581L * t * t +
                           static_cast<long double>(longitude) / 15.0L + hours;
    return ModReal(24, static_cast<double>(st));
}

std::string DateTimeText(const TMomentPlace& moment, uint8_t kind)
{
    if (kind != 0 && kind != 1 && kind != 10 && kind != 11) return std::string();
    const std::string day = IntToShortStr(moment.Day);
    const std::string year = IntToShortStr(moment.Year);
    std::string date;
    if (kind == 0 || kind == 10) {
        const std::string month = IntToShortStr(moment.Month);
        date = DateOrder == 0 ? day + "." + month + "." + year : month + "." + day + "." + year;
    } else {
        const std::string month =
            (moment.Month >= 1 && moment.Month <= 12)
                ? std::string(MonthNames[static_cast<std::size_t>(moment.Month - 1)])
                : IntToShortStr(moment.Month);
        date = DateOrder == 0 ? day + " " + month + " " + year : month + " " + day + " " + year;
    }
    Cut(date, DateTextMax);
    if (kind == 10 || kind == 11) return date;
    // LocalTime is already H.MMSS, so swapping the point is enough: 14.3005 reads 14:3005.
    std::string time = RealToShortStr(6, 4, moment.LocalTime);
    const auto point = time.find('.');
    if (point != std::string::npos) time[point] = ':';
    std::string text = date + (kind == 0 ? "." : " ") + time;
    Cut(text, DateTextMax);
    return text;
}
