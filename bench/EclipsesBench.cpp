// Timing of the New Moon and the eclipse search as the calculator's chart runs
// them: the default settings (eclipses anywhere on the Earth, 50 %), the
// place at latitude 0 and longitude 0, and for a chart both passes (the
// moment plus 40 seconds, then the moment itself).
//
// The moments are spread over 1950..2050 and cycled, so that an iteration
// never meets the lunations of the one before; the second pass of a chart
// takes the lunations of its first pass from the search's memory, as in a
// chart computation.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "chart/ChartRecord.h"
#include "chart/Eclipses.h"
#include "chart/LunationMemory.h"
#include "chart/NewMoons.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"

namespace {

struct TBenchMoment {
    int32_t year, month, day;
    double hours;
};

// 32 moments, a little over three years and a few months apart.
constexpr std::array<TBenchMoment, 32> BenchMoments{{
    {1950, 3, 14, 7.5},  {1953, 7, 2, 18.2},   {1956, 11, 21, 3.9}, {1960, 2, 9, 12.0},
    {1963, 6, 28, 22.7}, {1966, 10, 17, 5.3},  {1970, 1, 5, 15.8},  {1973, 5, 25, 1.1},
    {1976, 9, 12, 10.4}, {1979, 12, 31, 20.9}, {1983, 4, 20, 6.6},  {1986, 8, 8, 16.0},
    {1989, 11, 27, 2.5}, {1993, 3, 17, 11.9},  {1996, 7, 5, 21.3},  {1999, 10, 24, 8.8},
    {2003, 2, 11, 17.1}, {2006, 6, 1, 4.4},    {2009, 9, 19, 13.7}, {2013, 1, 7, 23.2},
    {2016, 4, 27, 9.6},  {2019, 8, 15, 19.0},  {2022, 12, 4, 0.3},  {2026, 3, 24, 14.5},
    {2029, 7, 12, 6.0},  {2032, 10, 31, 15.4}, {2036, 2, 18, 1.8},  {2039, 6, 8, 11.2},
    {2042, 9, 26, 20.6}, {2046, 1, 14, 7.0},   {2049, 5, 4, 16.4},  {2050, 8, 23, 2.9},
}};

double MomentT(std::size_t i)
{
    const TBenchMoment& m = BenchMoments[i % BenchMoments.size()];
    return CalendarToT(m.year, m.month, m.day, m.hours);
}

void DefaultEclipseSettings()
{
    EclipseSearchMode = 1;
    EclipseMinCoverage = 50;
    DeltaTMode = 1;
    ApparentPositionMode = 1;
}

// One pass's searches: the chart's New Moon and its eclipses.
void PassSearches(double T)
{
    double newMoonT;
    double newMoonLon = PrenatalNewMoon(newMoonT, T);
    double prevLon = NotComputed, nextLon = NotComputed;
    double prevT = NotComputed, nextT = NotComputed;
    FindSolarEclipses(prevLon, nextLon, prevT, T, 0.0, 0.0, nextT);
    benchmark::DoNotOptimize(newMoonLon);
    benchmark::DoNotOptimize(prevT);
    benchmark::DoNotOptimize(nextT);
}

void BM_PrenatalNewMoon(benchmark::State& state)
{
    DefaultEclipseSettings();
    std::size_t i = 0;
    for (auto _ : state) {
        double time;
        double lon = PrenatalNewMoon(time, MomentT(i++));
        benchmark::DoNotOptimize(lon);
    }
}
BENCHMARK(BM_PrenatalNewMoon)->Unit(benchmark::kMicrosecond);

void BM_FindSolarEclipses(benchmark::State& state)
{
    DefaultEclipseSettings();
    std::size_t i = 0;
    for (auto _ : state) {
        double prevLon = NotComputed, nextLon = NotComputed;
        double prevT = NotComputed, nextT = NotComputed;
        FindSolarEclipses(prevLon, nextLon, prevT, MomentT(i++), 0.0, 0.0, nextT);
        benchmark::DoNotOptimize(prevT);
        benchmark::DoNotOptimize(nextT);
    }
}
BENCHMARK(BM_FindSolarEclipses)->Unit(benchmark::kMicrosecond);

// The searches of a chart with daily speeds: both passes, cycling the moments.
void BM_ChartSearches(benchmark::State& state)
{
    DefaultEclipseSettings();
    std::size_t i = 0;
    for (auto _ : state) {
        const double T = MomentT(i++);
        PassSearches(T + SpeedStep);
        PassSearches(T);
    }
}
BENCHMARK(BM_ChartSearches)->Unit(benchmark::kMicrosecond);

// The same for each moment on its own (the memory is emptied before every
// chart, so each iteration is a first chart of that moment): the spread of
// the cost, whose median is the figure of a typical chart.
void BM_ChartSearchesAt(benchmark::State& state)
{
    DefaultEclipseSettings();
    const double T = MomentT(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        ForgetEclipseSearches();
        state.ResumeTiming();
        PassSearches(T + SpeedStep);
        PassSearches(T);
    }
}
BENCHMARK(BM_ChartSearchesAt)
    ->DenseRange(0, BenchMoments.size() - 1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
