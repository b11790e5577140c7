// The shortcuts of the eclipse search against the search without them: the
// same outcome for every lunation tested, the same chart records bit for bit.
//
// CTest runs a sample: every PL_ECLIPSE_COMPARE_STRIDE-th lunation (default
// 151) of the years -1500 to 3500 and a few chart moments and far-off times.
// tools/compare-eclipse-shortcuts.sh runs the same tests over every lunation
// (stride 1) and more moments.

#include "chart/Eclipses.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "chart/ChartRecord.h"
#include "chart/LunationMemory.h"
#include "chart/NewMoons.h"
#include "ephemeris/BodyDrivers.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"
#include "tests/chart/ChartTestSupport.h"

namespace {

int64_t EnvCount(const char* name, int64_t fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    const long long n = std::strtoll(text, nullptr, 10);
    return n > 0 ? n : fallback;
}

// Engine lock, settings and switches as EngineTest keeps them, and the
// search's memory emptied around each test.
class EclipseShortcutsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ForgetEclipseSearches();
    }
    void TearDown() override
    {
        ForgetEclipseSearches();
        EngineTest::TearDown();
    }
};

struct TSearchSettings {
    const char* Name;
    uint8_t Mode, MinCoverage, DeltaT, Apparent;
    double Latitude, Longitude;
    bool Charts;  // also compared as whole charts
};

void Apply(const TSearchSettings& s)
{
    EclipseSearchMode = s.Mode;
    EclipseMinCoverage = s.MinCoverage;
    DeltaTMode = s.DeltaT;
    ApparentPositionMode = s.Apparent;
}

// The calculator's settings first, then the others the test reads.
constexpr TSearchSettings SearchSettings[] = {
    {"anywhere, 50 %", 1, 50, 1, 1, 0.0, 0.0, true},
    {"anywhere, 95 % (finer grid)", 1, 95, 1, 1, 0.0, 0.0, true},
    {"anywhere, 0 %", 1, 0, 1, 1, 0.0, 0.0, true},
    {"anywhere, 94 %", 1, 94, 1, 1, 0.0, 0.0, true},
    {"anywhere, 100 %", 1, 100, 1, 1, 0.0, 0.0, true},
    {"anywhere, 50 %, no Delta T", 1, 50, 0, 1, 0.0, 0.0, true},
    {"anywhere, 50 %, geometric", 1, 50, 1, 0, 0.0, 0.0, true},
    {"at Bucharest, 50 %", 0, 50, 1, 1, 44.43, 26.10, true},
    // (rarely an eclipse: a chart's search there runs over 10001 lunations)
    {"at Sydney, 95 %", 0, 95, 1, 1, -33.87, 151.20, false},
    {"mode 2", 2, 50, 1, 1, 0.0, 0.0, true},
};

// Lunations of the years -1500 to 3500.
int64_t FirstLunation()
{
    return LunationAfter(CalendarToT(-1500, 1, 1, 0.0));
}
int64_t LastLunation()
{
    return LunationAfter(CalendarToT(3500, 1, 1, 0.0));
}

}  // namespace

TEST_F(EclipseShortcutsTest, SolarEclipseTestEqualsTheFullTestOverTheLunations)
{
    const int64_t stride = EnvCount("PL_ECLIPSE_COMPARE_STRIDE", 151);
    const auto start = std::chrono::steady_clock::now();
    for (const TSearchSettings& s : SearchSettings) {
        Apply(s);
        int64_t tested = 0, passed = 0, differ = 0;
        for (int64_t k = FirstLunation(); k <= LastLunation(); k += stride) {
            // The estimate as a search from a chart time in that lunation forms it.
            const double t = LunationTime(k, static_cast<double>(k) / 1236.85);
            const bool full = SolarEclipseTestInFull(t, s.Latitude, s.Longitude);
            const bool shortened = SolarEclipseTest(t, s.Latitude, s.Longitude);
            ++tested;
            passed += full;
            if (full != shortened && differ++ < 5)
                ADD_FAILURE() << s.Name << ": lunation " << k << " (t = " << t << ") full " << full
                              << ", with shortcuts " << shortened;
        }
        EXPECT_EQ(differ, 0) << s.Name;
        std::printf("[ compare  ] %-30s %7lld lunations, %6lld eclipses, %lld differ\n", s.Name,
                    static_cast<long long>(tested), static_cast<long long>(passed),
                    static_cast<long long>(differ));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("[ compare  ] stride %lld, %.1f s\n", static_cast<long long>(stride), seconds);
}

TEST_F(EclipseShortcutsTest, BoundsAtTheNewMoonsHoldWithHalfTheirMargins)
{
    // The bounds the shortcuts rely on, over the lunations of the years -1500
    // to 3500 and the few next to them that a chart time there reaches, at
    // every setting of the drivers: PrenatalNewMoon's, that a refined New Moon
    // lies within RefinementReach of its estimate; the global eclipse test's,
    // when it answers without the Sun, of the Sun's latitude and distance.
    const int64_t stride = EnvCount("PL_ECLIPSE_COMPARE_STRIDE", 151);
    for (uint8_t deltaT : {0, 1}) {
        for (uint8_t apparent : {0, 1}) {
            DeltaTMode = deltaT;
            ApparentPositionMode = apparent;
            double farthest = 0.0, highest = 0.0, nearest = INFINITY;
            int64_t at = 0;
            for (int64_t k = FirstLunation() - 3; k <= LastLunation() + 2; k += stride) {
                const double t = LunationTime(k, static_cast<double>(k) / 1236.85);
                const double distance = std::fabs(RefineConjunction(t) - t);
                if (!(distance <= farthest)) {
                    farthest = distance;
                    at = k;
                }
                double earthHelioLat, lon, lat, dist, ra, dec;
                SunEphemeris(t, earthHelioLat, lon, lat, dist, ra, dec);
                highest = std::fmax(highest, std::fabs(lat));
                nearest = std::fmin(nearest, dist);
            }
            const std::string settings =
                "Delta T " + std::to_string(deltaT) + ", apparent " + std::to_string(apparent);
            EXPECT_LT(farthest, RefinementReach / 2.0) << settings << ": lunation " << at;
            EXPECT_LT(highest, EclipseSunLatitudeBound / 2.0) << settings;
            EXPECT_GT(nearest, EclipseSunDistanceFloor + (1.0 - EclipseSunDistanceFloor) / 2.0)
                << settings;
            std::printf(
                "[ compare  ] %s: farthest refinement %.4f days (lunation %lld), the "
                "Sun's latitude within %.6f degrees, its distance from %.5f AU\n",
                settings.c_str(), farthest / OneDayInCenturies, static_cast<long long>(at), highest,
                nearest);
        }
    }
}

TEST_F(EclipseShortcutsTest, PrenatalNewMoonEqualsTheFullChoiceBitForBit)
{
    // Chart times at and around each lunation's New Moon (within and just
    // beyond two hours of it, on both edges of the reach around its estimate,
    // between two New Moons) and at the ends of the range, at every setting
    // of the drivers: the New Moon chosen with and without the shortcuts.
    const int64_t stride = EnvCount("PL_ECLIPSE_COMPARE_STRIDE", 151);
    constexpr double minute = OneDayInCenturies / 1440.0;
    constexpr double nearness = 120.0 * minute;
    int64_t compared = 0, differ = 0;
    for (uint8_t deltaT : {0, 1}) {
        for (uint8_t apparent : {0, 1}) {
            DeltaTMode = deltaT;
            ApparentPositionMode = apparent;
            auto compare = [&](double T) {
                auto choose = [&](bool shortcuts) {
                    Settings().UseShortcuts(shortcuts);
                    ForgetEclipseSearches();
                    double time = NotComputed;
                    const double lon = PrenatalNewMoon(time, T);
                    return std::array<uint64_t, 2>{std::bit_cast<uint64_t>(time),
                                                   std::bit_cast<uint64_t>(lon)};
                };
                ++compared;
                if (choose(false) != choose(true) && differ++ < 5)
                    ADD_FAILURE() << "Delta T " << int(deltaT) << ", apparent " << int(apparent)
                                  << ": T = " << T;
            };
            compare(CalendarToT(-1500, 1, 1, 0.0));
            compare(CalendarToT(3500, 1, 1, 0.0));
            for (int64_t k = FirstLunation(); k <= LastLunation(); k += stride) {
                const double e = LunationTime(k, static_cast<double>(k) / 1236.85);
                const double r = RefineConjunction(e);
                for (double T :
                     {r, r - minute, r + minute, r - nearness + minute, r - nearness - minute,
                      r + nearness + minute, e - RefinementReach - nearness,
                      e + RefinementReach + nearness, e - RefinementReach, e + RefinementReach,
                      e + 14.0 * OneDayInCenturies})
                    compare(T);
            }
        }
    }
    EXPECT_EQ(differ, 0);
    std::printf("[ compare  ] %lld New Moon choices, %lld differ\n",
                static_cast<long long>(compared), static_cast<long long>(differ));
}

TEST_F(EclipseShortcutsTest, ChartsEqualTheFullSearchBitForBit)
{
    // The calculator's chart (both passes, the New Moon and both eclipses)
    // at moments spread over the years, with each search setting and with
    // topocentric positions on and off.
    const int64_t count = EnvCount("PL_ECLIPSE_COMPARE_MOMENTS", 6);
    struct TTopocentric {
        uint8_t Mode;
        double Latitude, Longitude;  // D.MMSS
    };
    const TTopocentric places[] = {{0, 0.0, 0.0}, {1, 44.2548, 26.0600}};
    const bool whole = EnvCount("PL_ECLIPSE_COMPARE_STRIDE", 151) == 1;
    for (const TSearchSettings& s : SearchSettings) {
        // A search at the chart's place that finds nothing runs over 10001
        // lunations of 37 instants each: only in the whole comparison.
        if (!s.Charts || (s.Mode == 0 && !whole)) continue;
        for (const TTopocentric& place : places) {
            for (int64_t n = 0; n < count; ++n) {
                // Years -1500 .. 3500, at a time of day that moves with n.
                const int32_t year = static_cast<int32_t>(-1500 + 5000 * n / count);
                const int32_t month = static_cast<int32_t>(1 + (n * 7) % 12);
                const int32_t day = static_cast<int32_t>(1 + (n * 11) % 28);
                const double time = static_cast<double>((n * 5) % 24) + 0.3;
                auto chart = [&](bool shortcuts) {
                    Apply(s);
                    HouseSystem = 0;
                    TopocentricMode = place.Mode;
                    Settings().UseShortcuts(shortcuts);
                    TChartRecord r = MakeRecord(year, month, day, time, 2.0, CalculatorPoints(),
                                                place.Latitude, place.Longitude);
                    r.PointOn[16] = 1;
                    ComputeChart(r, 0, 1);
                    return r;
                };
                const TChartRecord full = chart(false);
                const TChartRecord shortened = chart(true);
                EXPECT_TRUE(SameBits(full, shortened))
                    << s.Name << ", topocentric " << int(place.Mode) << ", " << year << "-" << month
                    << "-" << day << " " << time << ": eclipses " << full.PrevEclipseT << " "
                    << full.NextEclipseT << " vs " << shortened.PrevEclipseT << " "
                    << shortened.NextEclipseT;
            }
        }
    }
}

TEST_F(EclipseShortcutsTest, TimesWithoutALunationCountFindWhatTheFullSearchFinds)
{
    // Times that are no number, infinite, or beyond 2^53 lunations (from
    // 7.3e12 centuries on): the search returns at once with what the search
    // over all its lunations finds, nothing, and sets its window as always.
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<double> times = {std::nan(""), inf, -inf, 7.3e12, -1e18, 1e300};
    const bool whole = EnvCount("PL_ECLIPSE_COMPARE_STRIDE", 151) == 1;
    if (whole) {
        // 7.3e12 to 1e308 centuries, both signs, two steps a decade.
        for (double e = std::log10(7.3e12); e < 308.0; e += 0.5) {
            times.push_back(std::pow(10.0, e));
            times.push_back(-std::pow(10.0, e));
        }
        times.push_back(std::numeric_limits<double>::max());
    }
    struct TCase {
        const char* Name;
        uint8_t Mode;
        double Latitude, Longitude;
        bool Sample;  // also in the sample of CTest
    };
    const TCase cases[] = {{"anywhere", 1, 0.0, 0.0, true},
                           {"at Bucharest", 0, 44.43, 26.10, false}};
    for (const TCase& c : cases) {
        EclipseSearchMode = c.Mode;
        EclipseMinCoverage = 50;
        for (std::size_t n = 0; n < times.size(); ++n) {
            if (!c.Sample && !whole && n > 1)
                continue;  // the full mode 0 search costs half a second a time
            if (c.Mode == 0 && n > 5 && n % 8 != 0)
                continue;  // every 8th of the sweep at the place
            const double T = times[n];
            auto search = [&](bool shortcuts) {
                Settings().UseShortcuts(shortcuts);
                EclipseSearchWindow = 35;
                double r[4] = {NotComputed, NotComputed, NotComputed, NotComputed};
                FindSolarEclipses(r[0], r[1], r[2], T, c.Latitude, c.Longitude, r[3]);
                return std::array<uint64_t, 5>{
                    std::bit_cast<uint64_t>(r[0]), std::bit_cast<uint64_t>(r[1]),
                    std::bit_cast<uint64_t>(r[2]), std::bit_cast<uint64_t>(r[3]),
                    static_cast<uint64_t>(EclipseSearchWindow)};
            };
            const auto full = search(false);
            const auto shortened = search(true);
            EXPECT_EQ(full, shortened) << c.Name << ", T = " << T;
            EXPECT_EQ(std::bit_cast<double>(shortened[2]), NotComputed) << c.Name << ", T = " << T;
            EXPECT_EQ(std::bit_cast<double>(shortened[3]), NotComputed) << c.Name << ", T = " << T;
        }
    }
    // The bound itself: just inside it the count is formed and the search runs.
    EXPECT_LT(LunationAfter(7.2e12), int64_t{1} << 53);
    EXPECT_EQ(LunationAfter(7.3e12), (int64_t{1} << 53) + 1);
}

TEST_F(EclipseShortcutsTest, ChartsOfAbsurdTimesEqualTheFullSearch)
{
    // The calculator's chart of a typed time of day that no clock shows.
    for (double time : {1e22, 1e300, std::nan("")}) {
        auto chart = [&](bool shortcuts) {
            HouseSystem = 0;
            TopocentricMode = 0;
            Settings().UseShortcuts(shortcuts);
            TChartRecord r = MakeRecord(2006, 1, 1, time, 0.0, CalculatorPoints());
            ComputeChart(r, 0, 1);
            return r;
        };
        const TChartRecord full = chart(false);
        const TChartRecord shortened = chart(true);
        EXPECT_TRUE(SameBits(full, shortened)) << "time " << time;
        EXPECT_EQ(shortened.PrevEclipseT, NotComputed) << "time " << time;
        EXPECT_EQ(shortened.NextEclipseT, NotComputed) << "time " << time;
    }
}
