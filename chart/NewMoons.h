#pragma once
// New Moons around a chart time.
//
// Times are chart times T (Julian centuries from JD 2415020.0, UT); angles in
// degrees. RefineConjunction, PrenatalNewMoon and the remembered values call
// SunEphemeris and MoonEphemeris at times other than the chart time,
// replacing the Sun's values that SunEphemeris keeps. They run only under
// the chart engine lock and take no lock themselves.

#include <cstdint>

#include "foundation/EngineSettings.h"

// Estimated chart time of a New Moon from the mean lunation with its periodic
// corrections.
// Given:    offset  lunations after the first New Moon that follows the mean
//                   lunation count of T
//           T       chart time
// Returned: chart time of the New Moon (about half a day accurate).
double NewMoonTime(int32_t offset, double T);

// Number k of the first lunation after the mean lunation count of T
// (lunations since 1900 at 12.3685 a year): NewMoonTime(offset, T) is
// LunationTime(LunationAfter(T) + offset, T).
int64_t LunationAfter(double T);

// False for a chart time that is no number, infinite, or so far off that
// LunationAfter holds its count at 2^53.
bool HasLunationCount(double T);

// Estimated chart time of the New Moon of lunation k; T is the chart time,
// which enters the secular terms.
double LunationTime(int64_t k, double T);

// Chart time near t at which the Moon's and the Sun's longitudes are equal:
// two linear interpolations of the elongation to zero, over t +- 1 hour and
// then over the new t +- 12 minutes.
double RefineConjunction(double t);

// The chart's New Moon: of the refined New Moons of the lunations -2..+1
// around T, the first that lies within two hours of T, else the last at or
// before T, else T itself.
// Given:    T     chart time
// Returned: time  chart time of the chosen New Moon
//           the Moon's longitude at that time, degrees 0..360.
// The refined times and the Moon's longitude come from the search memory
// (chart/LunationMemory.h) where they are there. For a chart time of the
// years -1500 to 3500 a lunation is refined only when the choice depends on
// it: there every refined New Moon lies well within RefinementReach of its
// estimate, so an estimate farther than that from T (and from T +- two hours)
// shows on which side of T its refined time lies. The result is always that
// of refining all four (NewMoonShortcuts false).
double PrenatalNewMoon(double& time, double T);

// Bound of |RefineConjunction(t) - t| for the estimated New Moons t of the
// years -1500 to 3500 at every setting of the drivers (one day; the largest
// distance there is 0.39 days, and the tests check that every one stays
// below half the bound), in centuries.
inline constexpr double RefinementReach = OneDayInCenturies;

// The switch NewMoonShortcuts (foundation/EngineSettings.h) off makes
// PrenatalNewMoon refine all four, for tests and tools that show the results
// equal.

// The chart times from which PrenatalNewMoon uses RefinementReach: the
// years -1500 to 3500.
bool WithinRefinementReach(double T);

// RefineConjunction(t) for the estimated New Moon t of a lunation, and the
// Moon's longitude at that refined time, by way of the search memory.
double RememberedRefinement(int64_t lunation, double t);
double RememberedMoonLongitude(int64_t lunation, double t);
