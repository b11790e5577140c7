// New Moons around a chart time.

#include "chart/NewMoons.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "chart/LunationMemory.h"
#include "ephemeris/BodyDrivers.h"
#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"
#include "foundation/LastValueMemo.h"

namespace {

// Two hours in Julian centuries: a New Moon this close counts as the chart's.
constexpr double NewMoonNearness = 2.2815423225e-6;

double MoonLongitudeAt(double t)
{
    double lon, lat, dist, apogee, ra, dec;
    MoonEphemeris(t, lon, lat, dist, apogee, ra, dec);
    return lon;
}

// Elongation of the Moon from the Sun at t: positive when the Moon is ahead.
double Elongation(double t)
{
    double earthHelioLat, sunLon, sunLat, sunDist, ra, dec;
    SunEphemeris(t, earthHelioLat, sunLon, sunLat, sunDist, ra, dec);
    return SignedArc(sunLon, MoonLongitudeAt(t));
}

// One interpolation of the elongation to zero over t - h .. t + h.
double InterpolateConjunction(double t, double h)
{
    const double t0 = t - h;
    const double t1 = t + h;
    const double a1 = Elongation(t0);
    const double a2 = Elongation(t1);
    return static_cast<double>(Interpolate(t0, t1, a1, a2, 0.0L));
}

// Beyond 2^53 lunations (some 10^14 years; a chart time no calendar date
// reaches, but a typed time of day can) a lunation count is no longer formed:
// LunationAfter holds it at that bound.
constexpr double LunationBound = 9007199254740992.0;  // 2^53

double MeanLunationCount(double T)
{
    return 12.3685 * T / (365.2558 * OneDayInCenturies);
}

}  // namespace

// False for a time that is no number, infinite, or beyond LunationBound
// lunations. The search over such a time finds nothing: its estimated New
// Moons are no numbers (the secular terms overflow or meet inf - inf), so that
// no separation overlaps or stops the grid, or they lie beyond 10^27
// centuries, where the Sun's series distance is above 10^80 AU and the Moon
// stands some 90 degrees from the Sun (the tests compare the full search over
// such times).
bool HasLunationCount(double T)
{
    return std::fabs(MeanLunationCount(T)) <= LunationBound;
}

int64_t LunationAfter(double T)
{
    // Beyond the bound the count is held at it, and a time that is no number
    // counts as lunation 0, so that the count and the searches' k0 +- window
    // stay well inside 64-bit integers.
    double kMean = MeanLunationCount(T);
    if (std::isnan(kMean)) kMean = 0.0;
    kMean = std::clamp(kMean, -LunationBound, LunationBound);
    if (kMean < 0.0) kMean = kMean - 1.0;
    return static_cast<int64_t>(kMean) + 1;
}

namespace {

// The periodic terms C (days) of lunation k: they depend on k alone.
double PeriodicTerms(int64_t lunation)
{
    const double k = static_cast<double>(lunation);
    const double Tk = k / 1236.85;
    const double Tk2 = Tk * Tk;
    const double Tk3 = Tk2 * Tk;

    const double M = 359.2242 + 29.10535608 * k - 3.33e-5 * Tk2 - 3.47e-6 * Tk3;
    const double Mm = 306.0253 + 385.81691806 * k + 0.0107306 * Tk2 + 1.236e-5 * Tk3;
    const double F = 21.2964 + 390.67050646 * k - 0.0016528 * Tk2 - 2.39e-6 * Tk3;

    double C = (0.1734 - 0.000393 * Tk) * SinDeg(M);
    C = C + 0.0021 * SinDeg(2.0 * M);
    C = C - 0.4068 * SinDeg(Mm);
    C = C + 0.0161 * SinDeg(2.0 * Mm);
    C = C - 0.0004 * SinDeg(3.0 * Mm);
    C = C + 0.0104 * SinDeg(2.0 * F);
    C = C - 0.0051 * SinDeg(M + Mm);
    C = C - 0.0074 * SinDeg(M - Mm);
    C = C + 0.0004 * SinDeg(2.0 * F + M);
    C = C - 0.0004 * SinDeg(2.0 * F - M);
    C = C - 0.0006 * SinDeg(2.0 * F + Mm);
    C = C + 0.0010 * SinDeg(2.0 * F - Mm);
    C = C + 0.0005 * SinDeg(2.0 * Mm + M);
    return C;
}

// The terms of the chart time T: 0.0001178 T^2, 1.55e-7 T^3 and the long
// period term, each as JD's sum takes it.
struct TSecularTerms {
    double Square, Cube, LongPeriod;
};

TSecularTerms SecularTerms(double T)
{
    const double T2 = T * T;
    const double T3 = T2 * T;
    return {0.0001178 * T2, 1.55e-7 * T3, 0.00033 * SinDeg(166.56 + 132.87 * T - 0.009173 * T3)};
}

// The searches of one chart form the times of the same few lunations for the
// same chart time, and the next pass of the chart those of the same lunations
// again: the periodic terms of the last lunations met (one memo per lunation
// number modulo PeriodicSlots) and the secular terms of the last chart time
// are kept (foundation/LastValueMemo.h).
constexpr std::size_t PeriodicSlots = 64;
thread_local TLastValueMemo<double> PeriodicMemory[PeriodicSlots];
thread_local TLastValueMemo<TSecularTerms> SecularMemory;

}  // namespace

double LunationTime(int64_t lunation, double T)
{
    const auto n = static_cast<int64_t>(PeriodicSlots);
    const double C = PeriodicMemory[static_cast<std::size_t>(((lunation % n) + n) % n)].Of(
        [lunation](double& c) { c = PeriodicTerms(lunation); }, lunation);
    const TSecularTerms& s = SecularMemory.Of([T](TSecularTerms& v) { v = SecularTerms(T); }, T);
    const double k = static_cast<double>(lunation);
    const double JD = 2415020.75933 + 29.53058868 * k + s.Square - s.Cube + s.LongPeriod + C;
    return (JD - 2415020.0) / 36525.0;
}

double NewMoonTime(int32_t offset, double T)
{
    return LunationTime(LunationAfter(T) + offset, T);
}

double RefineConjunction(double t)
{
    t = InterpolateConjunction(t, OneDayInCenturies / 24.0);
    t = InterpolateConjunction(t, OneDayInCenturies / 24.0 / 5.0);
    return t;
}

bool WithinRefinementReach(double T)
{
    static const double first = CalendarToT(-1500, 1, 1, 0.0);
    static const double last = CalendarToT(3500, 1, 1, 0.0);
    return T >= first && T <= last;  // false for a time that is no number
}

double PrenatalNewMoon(double& time, double T)
{
    BeginLunationSearch();
    const int64_t k0 = LunationAfter(T);
    double estimate[4];
    for (int32_t j = -2; j <= 1; ++j) estimate[j + 2] = LunationTime(k0 + j, T);

    // The refined New Moons, each formed when first needed.
    double tj[4];
    bool refined[4] = {false, false, false, false};
    auto at = [&](int k) {
        if (!refined[k]) {
            tj[k] = RememberedRefinement(k0 + k - 2, estimate[k]);
            refined[k] = true;
        }
        return tj[k];
    };
    // Where the bound holds, an estimate more than RefinementReach before
    // (after) T has its refined time before (after) T.
    const bool bounded = NewMoonShortcuts && WithinRefinementReach(T);
    auto surelyBefore = [&](int k) { return bounded && estimate[k] < T - RefinementReach; };
    auto surelyAfter = [&](int k) { return bounded && estimate[k] > T + RefinementReach; };
    auto near = [&](int k) {
        if (bounded && std::fabs(T - estimate[k]) >= NewMoonNearness + RefinementReach)
            return false;
        return std::fabs(T - at(k)) < NewMoonNearness;
    };
    auto atOrBefore = [&](int k) { return surelyBefore(k) || (!surelyAfter(k) && at(k) <= T); };
    auto after = [&](int k) { return surelyAfter(k) || (!surelyBefore(k) && T < at(k)); };

    int chosen = -1;  // index into tj, or T itself
    for (int k = 0; k < 4 && chosen < 0; ++k)
        if (near(k)) chosen = k;
    for (int k = 0; chosen < 0 && k < 3; ++k)
        if (atOrBefore(k) && after(k + 1)) chosen = k;
    if (chosen < 0) {
        time = T;
        return MoonLongitudeAt(T);
    }
    time = at(chosen);
    return RememberedMoonLongitude(k0 + chosen - 2, estimate[chosen]);
}

double RememberedRefinement(int64_t lunation, double t)
{
    TLunationMemory& m = LunationMemoryOf(lunation, t);
    return DriverValue(m.HasRefined, m.RefinedKey, m.Refined, [t] { return RefineConjunction(t); });
}

double RememberedMoonLongitude(int64_t lunation, double t)
{
    const double refined = RememberedRefinement(lunation, t);
    TLunationMemory& m = LunationMemoryOf(lunation, t);
    return DriverValue(m.HasMoonLon, m.MoonLonKey, m.MoonLon,
                       [refined] { return MoonLongitudeAt(refined); });
}
