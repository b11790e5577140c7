// Timing of the body drivers: the Sun, the Moon, each planet, and one full
// set (the Sun, the Moon and the eight planets) as one pass of the chart
// computation calls them. Chart times step through a range of dates so that
// no result can be carried over from the last iteration.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "ephemeris/BodyDrivers.h"
#include "ephemeris/Geocentric.h"
#include "ephemeris/Jupiter.h"
#include "ephemeris/Mars.h"
#include "ephemeris/Mercury.h"
#include "ephemeris/Moon.h"
#include "ephemeris/Sun.h"
#include "ephemeris/Venus.h"
#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/Frames.h"

namespace {

// Chart time of the i-th iteration: 1912 to 2098 in steps of about 11 days.
double ChartTimeAt(int64_t i)
{
    return 0.1234 + static_cast<double>(i % 6000) * 3.1e-4;
}

void BM_SunEphemeris(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state) {
        double helioLat, lon, lat, dist, ra, dec;
        SunEphemeris(ChartTimeAt(i++), helioLat, lon, lat, dist, ra, dec);
        benchmark::DoNotOptimize(lon);
        benchmark::DoNotOptimize(dec);
    }
}
BENCHMARK(BM_SunEphemeris);

void BM_MoonEphemeris(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state) {
        double lon, lat, dist, apogee, ra, dec;
        MoonEphemeris(ChartTimeAt(i++), lon, lat, dist, apogee, ra, dec);
        benchmark::DoNotOptimize(lon);
        benchmark::DoNotOptimize(dec);
    }
}
BENCHMARK(BM_MoonEphemeris);

// One planet; the Sun is computed once beforehand for the kept values (the
// planet's own time differs from it, which changes nothing in the cost).
void BM_PlanetEphemeris(benchmark::State& state)
{
    const auto body = static_cast<int32_t>(state.range(0));
    double helioLat0, lon0, lat0, dist0, ra0, dec0;
    SunEphemeris(ChartTimeAt(0), helioLat0, lon0, lat0, dist0, ra0, dec0);
    int64_t i = 0;
    for (auto _ : state) {
        double hl, hb, hr, lon, lat, dist, ra, dec;
        PlanetEphemeris(body, ChartTimeAt(i++), hl, hb, hr, lon, lat, dist, ra, dec);
        benchmark::DoNotOptimize(lon);
        benchmark::DoNotOptimize(dec);
    }
}
BENCHMARK(BM_PlanetEphemeris)
    ->ArgName("body")
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->Arg(7)
    ->Arg(8)
    ->Arg(9);

// The early theory of Uranus and Neptune before 1600 (T' < -3.0) on top of
// the series.
void BM_PlanetEphemerisEarly(benchmark::State& state)
{
    const auto body = static_cast<int32_t>(state.range(0));
    double helioLat0, lon0, lat0, dist0, ra0, dec0;
    SunEphemeris(-4.0, helioLat0, lon0, lat0, dist0, ra0, dec0);
    int64_t i = 0;
    for (auto _ : state) {
        double hl, hb, hr, lon, lat, dist, ra, dec;
        PlanetEphemeris(body, -4.0 - ChartTimeAt(i++), hl, hb, hr, lon, lat, dist, ra, dec);
        benchmark::DoNotOptimize(lon);
    }
}
BENCHMARK(BM_PlanetEphemerisEarly)->ArgName("body")->Arg(7)->Arg(8);

// One full set: the Sun, the Moon and the eight planets of one chart time.
void BM_FullSet(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state) {
        const double T = ChartTimeAt(i++);
        double helioLat, lon, lat, dist, ra, dec, apogee;
        SunEphemeris(T, helioLat, lon, lat, dist, ra, dec);
        benchmark::DoNotOptimize(lon);
        MoonEphemeris(T, lon, lat, dist, apogee, ra, dec);
        benchmark::DoNotOptimize(lon);
        for (int32_t body = 2; body <= 9; ++body) {
            double hl, hb, hr;
            PlanetEphemeris(body, T, hl, hb, hr, lon, lat, dist, ra, dec);
            benchmark::DoNotOptimize(lon);
        }
    }
}
BENCHMARK(BM_FullSet);

// ---- Parts of a driver call, to see where its time goes ------------------

void BM_Part_SunPosition(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state) {
        double L, B, R;
        SunPosition(ChartTimeAt(i++) - 1.0, L, B, R);
        benchmark::DoNotOptimize(L);
    }
}
BENCHMARK(BM_Part_SunPosition);

void BM_Part_MoonPosition(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state) {
        double L, B, R;
        MoonPosition(ChartTimeAt(i++) - 1.0, L, B, R);
        benchmark::DoNotOptimize(L);
    }
}
BENCHMARK(BM_Part_MoonPosition);

void BM_Part_InnerPlanetSeries(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state) {
        const double t = ChartTimeAt(i++) - 1.0;
        double L, B, R;
        MercuryPosition(t, L, B, R);
        benchmark::DoNotOptimize(L);
        VenusPosition(t, L, B, R);
        benchmark::DoNotOptimize(L);
        MarsPosition(L, B, R, t);
        benchmark::DoNotOptimize(L);
        JupiterPosition(L, B, R, t);
        benchmark::DoNotOptimize(L);
    }
}
BENCHMARK(BM_Part_InnerPlanetSeries);

void BM_Part_GeocentricPosition(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state) {
        double PX, PY, PZ, SX, SY, SZ, GX, GY, GZ, d, VX, VY, VZ;
        GeocentricPosition(ChartTimeAt(i++) - 1.0, 123.4, 1.2, 1.5, 280.3, 0.0002, 0.98,
                           GeoCodeMars, GeoModeApparent, PX, PY, PZ, SX, SY, SZ, GX, GY, GZ, d, VX,
                           VY, VZ);
        benchmark::DoNotOptimize(GX);
    }
}
BENCHMARK(BM_Part_GeocentricPosition);

// The frame steps every driver runs after its series.
void BM_Part_FrameSteps(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state) {
        const double T = ChartTimeAt(i++);
        const double Tp = ApplyDeltaT(T);
        double X = 0.3, Y = -0.9, Z = 0.01, R, dec, ra, lon, lat;
        EclipticToEquatorialVector(Tp - 1.0, X, Y, Z);
        ApplyNutation(Tp - 1.0, X, Y, Z);
        CartesianToPolar(X, Y, Z, R, dec, ra);
        RaDecToEcliptic(Tp, ra, dec, lon, lat);
        benchmark::DoNotOptimize(lon);
    }
}
BENCHMARK(BM_Part_FrameSteps);

void BM_Part_ApplyDeltaT(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(ApplyDeltaT(ChartTimeAt(i++)));
}
BENCHMARK(BM_Part_ApplyDeltaT);

void BM_Part_TrueObliquity(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(TrueObliquity(ChartTimeAt(i++)));
}
BENCHMARK(BM_Part_TrueObliquity);

void BM_Part_SinDeg(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(SinDeg(static_cast<double>(i++ % 3600) * 0.1 + 0.05));
}
BENCHMARK(BM_Part_SinDeg);

void BM_Part_ArcTan2Deg(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state) {
        const double a = static_cast<double>(i++ % 3600) * 0.1;
        benchmark::DoNotOptimize(ArcTan2Deg(a - 180.0, 90.0 - a));
    }
}
BENCHMARK(BM_Part_ArcTan2Deg);

void BM_Part_StdSin(benchmark::State& state)
{
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            std::sin((static_cast<double>(i++ % 3600) * 0.1 + 0.05) * DegToRad));
}
BENCHMARK(BM_Part_StdSin);

}  // namespace

BENCHMARK_MAIN();
