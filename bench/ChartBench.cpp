// Timing of the calculator's chart: the points 0..9, 15, 17, the twelve cusps,
// 30 and 32, house system 0 (Topocentric), the chart time from the local
// moment, both passes of the daily speeds with the New Moon and eclipse
// searches. A few fixed moments are cycled so that each iteration computes
// a chart from scratch.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "foundation/Calendar.h"

#include "chart/CalculatorChart.h"
#include "chart/ChartDriver.h"
#include "chart/LunationMemory.h"
#include "foundation/EngineSettings.h"

namespace {

struct Moment {
    int32_t year, month, day;
    double time, zone;
};

constexpr std::array<Moment, 4> Moments{{
    {2026, 12, 19, 9.30, -5.0},
    {2006, 10, 1, 12.0, 0.0},
    {1987, 3, 15, 23.45, 3.0},
    {2041, 7, 4, 6.15, -8.0},
}};

TChartRecord CalculatorRecord(const Moment& m)
{
    TChartRecord r;
    PrepareChartRecord({m.year, m.month, m.day, m.time, m.zone, 0.0, 0.0}, r);
    return r;
}

// Computes the calculator's chart of the moments in turn, as a click does;
// without the searches, points 15 and 17 are switched off.
void CalculatorCharts(benchmark::State& state, bool searches)
{
    size_t i = 0;
    for (auto _ : state) {
        TChartRecord r = CalculatorRecord(Moments[i++ % Moments.size()]);
        if (!searches) r.PointOn[15] = r.PointOn[17] = 0;
        ComputeCalculatorChart(r);
        benchmark::DoNotOptimize(r.Longitude.data());
    }
}

void BM_ComputeChartCalculator(benchmark::State& state)
{
    CalculatorCharts(state, true);
}
BENCHMARK(BM_ComputeChartCalculator)->Unit(benchmark::kMicrosecond);

// The same chart without the New Moon and the eclipses, to show their share.
void BM_ComputeChartWithoutSearches(benchmark::State& state)
{
    CalculatorCharts(state, false);
}
BENCHMARK(BM_ComputeChartWithoutSearches)->Unit(benchmark::kMicrosecond);

// Computes the calculator's chart of one moment, each as a first chart of
// that moment (the search's memory is emptied before each); without the
// searches, points 15 and 17 are switched off.
void FirstCharts(benchmark::State& state, const Moment& moment, bool searches)
{
    for (auto _ : state) {
        TChartRecord r = CalculatorRecord(moment);
        if (!searches) r.PointOn[15] = r.PointOn[17] = 0;
        state.PauseTiming();
        {
            TChartBusyLock lock;  // the memory is engine state
            ForgetEclipseSearches();
        }
        state.ResumeTiming();
        ComputeCalculatorChart(r);
        benchmark::DoNotOptimize(r.Longitude.data());
    }
}

// The calculator's chart of a typed time of day that no clock shows (the
// chart time is then beyond any lunation count).
void BM_ComputeChartAbsurdTime(benchmark::State& state)
{
    FirstCharts(state, {2006, 1, 1, 1e300, 0.0}, true);
}
BENCHMARK(BM_ComputeChartAbsurdTime)->Unit(benchmark::kMicrosecond);

// The calculator's chart of the year 999999999 (the largest year the page
// takes), with and without the New Moon and eclipse searches: what one
// far-year click holds the engine lock for.
constexpr Moment FarYear{999999999, 1, 1, 9.0, -5.0};

void BM_ComputeChartFarYear(benchmark::State& state)
{
    FirstCharts(state, FarYear, true);
}
BENCHMARK(BM_ComputeChartFarYear)->Unit(benchmark::kMicrosecond);

void BM_ComputeChartFarYearWithoutSearches(benchmark::State& state)
{
    FirstCharts(state, FarYear, false);
}
BENCHMARK(BM_ComputeChartFarYearWithoutSearches)->Unit(benchmark::kMicrosecond);

// The spread of the calculator's chart over 1900..2100: one chart every
// 5 days and 7 hours (13,874 moments, the time of day moving through the
// day), each timed on its own as a first chart of its moment (the search's
// memory emptied before it); then the 20 slowest moments again, five times
// each, and their median times. Counters: the percentiles of the
// single timings (microseconds) and the slowest moment's median.
void BM_ComputeChartOver1900To2100(benchmark::State& state)
{
    struct TTimed {
        double us;
        double t;
    };
    auto chartAt = [](double T) {
        int32_t y, mo, d;
        double hours, hms;
        TToCalendar(T, y, mo, d, hours, hms);
        TChartRecord r = CalculatorRecord({y, mo, d, hms, 0.0});
        {
            TChartBusyLock lock;  // the memory is engine state
            ForgetEclipseSearches();
        }
        const auto start = std::chrono::steady_clock::now();
        ComputeCalculatorChart(r);
        benchmark::DoNotOptimize(r.Longitude.data());
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count();
    };
    std::vector<TTimed> timed;
    for (auto _ : state) {
        timed.clear();
        const double first = CalendarToT(1900, 1, 1, 0.0), last = CalendarToT(2101, 1, 1, 0.0);
        const double step = (5.0 + 7.0 / 24.0) * OneDayInCenturies;
        for (double T = first; T < last; T += step) timed.push_back({chartAt(T), T});
    }
    std::vector<TTimed> sorted = timed;
    std::sort(sorted.begin(), sorted.end(),
              [](const TTimed& a, const TTimed& b) { return a.us < b.us; });
    const size_t n = sorted.size();
    auto at = [&](double q) { return sorted[std::min(n - 1, static_cast<size_t>(q * n))].us; };
    double slowest = 0.0;
    for (size_t k = n - std::min<size_t>(20, n); k < n; ++k) {
        std::array<double, 5> again;
        for (double& us : again) us = chartAt(sorted[k].t);
        std::sort(again.begin(), again.end());
        slowest = std::max(slowest, again[2]);
    }
    state.counters["moments"] = static_cast<double>(n);
    state.counters["p50_us"] = at(0.50);
    state.counters["p90_us"] = at(0.90);
    state.counters["p99_us"] = at(0.99);
    state.counters["p999_us"] = at(0.999);
    state.counters["slowest_median_us"] = slowest;
}
BENCHMARK(BM_ComputeChartOver1900To2100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
