#pragma once
// Memory of the New Moon and eclipse searches, per lunation.
//
// For the estimated New Moon of one lunation, PrenatalNewMoon and
// FindSolarEclipses keep the refined time they computed for it, the Moon's
// longitude at that time and the outcome of SolarEclipseTest, with the exact
// estimated time and the settings each was computed with (DeltaTMode,
// ApparentPositionMode; for the test also EclipseSearchMode,
// EclipseMinCoverage, EclipseShortcuts and, in mode 0, the place). The same
// lunation seen again (by the other direction of the search, by the New Moon
// choice, by the other pass of a chart, whose estimates agree to the bit in
// nearly every case) with the same time and settings takes them from here. A
// value is reused only when its time and settings are bit for bit those it
// was computed with, and only by the next few searches (the pass of the chart
// that follows): the memory serves the two passes of a chart, not charts of
// other moments computed long before. The results are bit for bit those of
// computing anew; only the Sun's values kept by SunEphemeris may then stem
// from another time, which the order of a chart pass never reads.
// Module-wide state, touched only under the chart engine lock.

#include <cstdint>

// What the searches computed for the estimated New Moon of one lunation.
struct TLunationMemory {
    bool Used = false;
    uint64_t Search = 0;    // the search that last computed or used it
    uint64_t TimeBits = 0;  // the estimated New Moon time
    bool HasRefined = false;
    uint32_t RefinedKey = 0;  // settings of the drivers
    double Refined = 0.0;     // RefineConjunction(time)
    bool HasMoonLon = false;
    uint32_t MoonLonKey = 0;  // settings of the drivers
    double MoonLon = 0.0;     // the Moon's longitude at Refined
    bool HasTest = false;
    uint64_t TestKey = 0;       // settings of the drivers and of the test
    uint64_t LatitudeBits = 0;  // the place (mode 0 only)
    uint64_t LongitudeBits = 0;
    bool Passed = false;  // SolarEclipseTest(time, place)
};

// Starts a search (a call of PrenatalNewMoon or FindSolarEclipses): what the
// last few searches did not touch is no longer taken from the memory.
void BeginLunationSearch();

// The memory of lunation k for the estimated New Moon time t: emptied first
// when it holds another time or was last touched too many searches ago.
TLunationMemory& LunationMemoryOf(int64_t lunation, double t);

// The settings of the drivers that a remembered value depends on.
uint32_t DriverSettingsKey();

// A remembered value that depends on the drivers' settings: computed anew
// unless it is there for the settings in force.
template <class TCompute>
double DriverValue(bool& has, uint32_t& key, double& value, TCompute compute)
{
    const uint32_t now = DriverSettingsKey();
    if (!has || key != now) {
        value = compute();
        key = now;
        has = true;
    }
    return value;
}

// Empties the memory of PrenatalNewMoon and FindSolarEclipses.
void ForgetEclipseSearches();
