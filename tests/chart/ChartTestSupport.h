#pragma once
// Shared helpers of the chart tests: a fixture that holds the engine lock and
// puts every engine setting back afterwards, and record builders.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <optional>

#include "chart/ChartDriver.h"
#include "chart/ChartRecord.h"
#include "foundation/EngineSettings.h"
#include "tests/support/EngineSettingsGuard.h"

// Holds the engine lock for the test and puts every engine setting back.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lock_.emplace();
        settings_.emplace();
    }
    void TearDown() override
    {
        settings_.reset();
        lock_.reset();
    }
    // The test's guard of the settings, which also sets the switches.
    const TEngineSettingsGuard& Settings() const { return *settings_; }

private:
    std::optional<TChartBusyLock> lock_;
    std::optional<TEngineSettingsGuard> settings_;
};

// A record for a local moment at a place, with the given points switched on.
inline TChartRecord MakeRecord(int32_t year, int32_t month, int32_t day, double localTime,
                               double zone, std::initializer_list<int> points,
                               double latitude = 0.0, double longitude = 0.0)
{
    TChartRecord r;
    r.Moment = {year, month, day, localTime, zone, latitude, longitude};
    r.PointOn.fill(0);
    for (int p : points) r.PointOn[p] = 1;
    return r;
}

// The points the calculator asks for: 0..9, 15, 17, the cusps, 30 and 32.
inline std::initializer_list<int> CalculatorPoints()
{
    static const std::initializer_list<int> points{0,  1,  2,  3,  4,  5,  6,  7,  8,
                                                   9,  15, 17, 18, 19, 20, 21, 22, 23,
                                                   24, 25, 26, 27, 28, 29, 30, 32};
    return points;
}

// True when two records hold the same bits in every field (padding aside).
inline bool SameBits(const TChartRecord& a, const TChartRecord& b)
{
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
    return same(a.T, b.T) && same(a.Moment.Year, b.Moment.Year) &&
           same(a.Moment.Month, b.Moment.Month) && same(a.Moment.Day, b.Moment.Day) &&
           same(a.Moment.LocalTime, b.Moment.LocalTime) && same(a.Moment.Zone, b.Moment.Zone) &&
           same(a.Moment.Latitude, b.Moment.Latitude) &&
           same(a.Moment.Longitude, b.Moment.Longitude) && same(a.PointOn, b.PointOn) &&
           same(a.Longitude, b.Longitude) && same(a.LongitudeNext, b.LongitudeNext) &&
           same(a.HelioLongitude, b.HelioLongitude) &&
           same(a.SiderealLongitude, b.SiderealLongitude) &&
           same(a.SiderealLongitudeNext, b.SiderealLongitudeNext) &&
           same(a.NodeLongitude, b.NodeLongitude) &&
           same(a.NodeLongitudeNext, b.NodeLongitudeNext) &&
           same(a.DeclLongitude, b.DeclLongitude) &&
           same(a.DeclLongitudeNext, b.DeclLongitudeNext) && same(a.Declination, b.Declination) &&
           same(a.DeclinationNext, b.DeclinationNext) && same(a.Latitude, b.Latitude) &&
           same(a.RightAscension, b.RightAscension) && same(a.Distance, b.Distance) &&
           same(a.HelioLatitude, b.HelioLatitude) && same(a.HelioDistance, b.HelioDistance) &&
           same(a.HousePosition, b.HousePosition) && same(a.Speed, b.Speed) &&
           same(a.Altitude, b.Altitude) && same(a.Phase, b.Phase) &&
           same(a.PhaseNext, b.PhaseNext) && same(a.MoonTopoLongitude, b.MoonTopoLongitude) &&
           same(a.MoonTopoLatitude, b.MoonTopoLatitude) &&
           same(a.SiderealCorrection, b.SiderealCorrection) &&
           same(a.PrevEclipseT, b.PrevEclipseT) && same(a.NextEclipseT, b.NextEclipseT);
}
