// Timing of the calculator's chart: the points 0..9, 15, 17, the twelve cusps,
// 30 and 32, house system 0 (Topocentric), the chart time from the local
// moment, both passes of the daily speeds with the New Moon and eclipse
// searches. A few fixed moments are cycled so that each iteration computes
// a chart from scratch.

#include <benchmark/benchmark.h>

#include <array>

#include "chart/CalculatorChart.h"
#include "chart/ChartDriver.h"
#include "foundation/EngineSettings.h"

namespace {

struct Moment { int32_t year, month, day; double time, zone; };

constexpr std::array<Moment, 4> Moments{{
    {2026, 12, 19, 9.30, -5.0},
    {2006, 10, 1, 12.0, 0.0},
    {1987, 3, 15, 23.45, 3.0},
    {2041, 7, 4, 6.15, -8.0},
}};

TChartRecord CalculatorRecord(const Moment& m) {
    TChartRecord r;
    r.Moment = {m.year, m.month, m.day, m.time, m.zone, 0.0, 0.0};
    PrepareChartRecord(r.Moment, r);
    return r;
}

// Computes the calculator's chart of the moments in turn, as a click does;
// without the searches, points 15 and 17 are switched off.
void CalculatorCharts(benchmark::State& state, bool searches) {
    size_t i = 0;
    for (auto _ : state) {
        TChartRecord r = CalculatorRecord(Moments[i++ % Moments.size()]);
        if (!searches) r.PointOn[15] = r.PointOn[17] = 0;
        ComputeCalculatorChart(r);
        benchmark::DoNotOptimize(r.Longitude.data());
    }
}

void BM_ComputeChartCalculator(benchmark::State& state) { CalculatorCharts(state, true); }
BENCHMARK(BM_ComputeChartCalculator)->Unit(benchmark::kMicrosecond);

// The same chart without the New Moon and the eclipses, to show their share.
void BM_ComputeChartWithoutSearches(benchmark::State& state) { CalculatorCharts(state, false); }
BENCHMARK(BM_ComputeChartWithoutSearches)->Unit(benchmark::kMicrosecond);

}  // namespace

