// Timing of the series of the outer planets and of the early theory of
// Uranus and Neptune, one call per iteration over a spread of times.

#include <benchmark/benchmark.h>

#include "ephemeris/EarlyOuterPlanets.h"
#include "ephemeris/Neptune.h"
#include "ephemeris/Pluto.h"
#include "ephemeris/Saturn.h"
#include "ephemeris/Uranus.h"

namespace {

// Julian centuries from J2000.0, stepping through four centuries.
double NextT(double& t)
{
    t += 0.0137;
    if (t > 2.0) t -= 4.0;
    return t;
}

template <void (*Position)(double, double&, double&, double&)>
void BM_Series(benchmark::State& state)
{
    double t = -2.0;
    for (auto _ : state) {
        double L, B, R;
        Position(NextT(t), L, B, R);
        benchmark::DoNotOptimize(L);
        benchmark::DoNotOptimize(B);
        benchmark::DoNotOptimize(R);
    }
}
BENCHMARK(BM_Series<SaturnPosition>)->Name("SaturnPosition");
BENCHMARK(BM_Series<UranusPosition>)->Name("UranusPosition");
BENCHMARK(BM_Series<NeptunePosition>)->Name("NeptunePosition");
BENCHMARK(BM_Series<PlutoPosition>)->Name("PlutoPosition");

void BM_OuterPlanetKeplerPosition(benchmark::State& state)
{
    double t = -2.0;
    for (auto _ : state) {
        const double Tp = NextT(t) - 3.0;
        benchmark::DoNotOptimize(OuterPlanetKeplerPosition(TOuterPlanet::Uranus, Tp, 280.0, 0.983));
        benchmark::DoNotOptimize(
            OuterPlanetKeplerPosition(TOuterPlanet::Neptune, Tp, 280.0, 0.983));
    }
}
BENCHMARK(BM_OuterPlanetKeplerPosition)->Name("OuterPlanetKeplerPosition/Uranus+Neptune");

}  // namespace
