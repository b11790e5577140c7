#pragma once
// Solar eclipses around a chart time.
//
// Times are chart times T (Julian centuries from JD 2415020.0, UT); angles in
// degrees; the New Moons they are tested at come from chart/NewMoons.h.
// SolarEclipseTest and FindSolarEclipses call SunEphemeris and MoonEphemeris
// at times other than the chart time, replacing the Sun's values that
// SunEphemeris keeps; FindSolarEclipses writes EclipseSearchWindow. They run
// only under the chart engine lock and take no lock themselves.

#include <cstdint>

// Longitude of the Ascendant (0..360) at chart time t for a place at latitude,
// longitude (degrees, north and east positive).
double EclipseAscendant(double t, double latitude, double longitude);

// Covered part of the Sun's disc, percent, for two discs of the Sun's radius
// sunRadius at centre distance separation (both degrees): 100 at distance 0,
// 0 at 2 sunRadius, negative beyond.
double EclipseCoverage(double sunRadius, double separation);

// True when the New Moon near t is a solar eclipse that covers at least
// EclipseMinCoverage percent of the Sun's disc: with EclipseSearchMode 0 seen
// from the place at latitude, longitude (degrees) with the Sun above its
// horizon at one of 2n + 1 instants within t +- 1.45 hours; with mode 1 seen
// at t from some point of a latitude-longitude grid over the east longitudes
// 0 up to below 180; any other mode false. EclipseMinCoverage of 95 or more
// selects the finer grids (n = 18 instants each side, 120 x 140 grid steps;
// below it 9 and 60 x 70).
// Mode 1 passes over grid points that bounds of the parallax prove unable to
// change the outcome, and for a New Moon of the years -1500 to 3500 whose
// Moon stands too far from the ecliptic for any grid point to see an overlap
// it answers without the Sun; the result is always that of visiting every
// point in order (SolarEclipseTestInFull).
bool SolarEclipseTest(double t, double latitude, double longitude);

// Bounds of the Sun at the estimated New Moons of the years -1500 to 3500
// that the test without the Sun relies on: its latitude (degrees, at most
// 0.00093 there) and its distance (AU, at least 0.982 there).
inline constexpr double EclipseSunLatitudeBound = 0.01;
inline constexpr double EclipseSunDistanceFloor = 0.95;

// ---- The searches without their shortcuts ---------------------------------
// The switch EclipseShortcuts (foundation/EngineSettings.h) turns the bounds
// of SolarEclipseTest and the early return of FindSolarEclipses off, for
// tests and tools that show the results equal.

// SolarEclipseTest without its bounds, whatever EclipseShortcuts says.
bool SolarEclipseTestInFull(double t, double latitude, double longitude);

// The solar eclipses around chart time T: searches EclipseSearchWindow
// lunations backward and forward (set first to 5000 for EclipseSearchMode 0,
// 200 for mode 1; other modes leave it and find nothing).
// Given:    T                     chart time
//           latitude, longitude   the chart's place, degrees
// Returned: prevMoonLon, prevT    the Moon's longitude at, and the refined
//                                 time of, the last eclipse at or before T
//           nextMoonLon, nextT    the same for the first eclipse at or after T
// A direction that finds no eclipse leaves its two outputs unwritten. A chart
// time that is no number, infinite, or so far off that LunationAfter holds
// its count at 2^53 finds no eclipse; the search then returns at once.
// The outcomes of SolarEclipseTest, the refined times and the Moon's
// longitudes come from the search memory (chart/LunationMemory.h) where they
// are there.
void FindSolarEclipses(double& prevMoonLon, double& nextMoonLon, double& prevT, double T,
                       double latitude, double longitude, double& nextT);
