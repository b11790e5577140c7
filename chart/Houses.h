#pragma once
// House systems: the twelve house cusps of a chart in one of twelve systems
// (chart/HouseSystems.h names them), the polar-latitude rule, which may put
// its question to the user (chart/PolarQuestion.h), and the house that holds
// an ecliptic longitude.
//
// Angles are degrees unless a routine says radians. The settings read here
// (HouseSystem, PolarHouseMode, PolarLatitudeLimit, HouseMembershipMode) are
// module-wide: every routine of this unit runs under the engine lock held by
// the caller of the chart computation and takes no lock itself.

#include <array>
#include <cstdint>

#include "chart/ChartRecord.h"
#include "chart/HouseSystems.h"

// Twelve house cusps in degrees, index 0..11 for cusps 1..12.
using TCuspArray = std::array<double, 12>;

// House cusps of a chart in the current HouseSystem, after the polar rule:
// when |chart.Moment.Latitude| as stored (D.MMSS) exceeds PolarLatitudeLimit
// and the system is not usable at polar latitudes (5..11, see
// HouseSystemTable), PolarHouseMode 0 asks the user (AskPolarHouseSystem) and
// reads HouseSystem again, 1 uses system 9 for this call only, any other
// value keeps the system.
// Given: chart (read: Moment, Longitude[0] for SOLAR); T chart time (Julian
// centuries from 1900 January 0.5, UT); longitude (degrees, east positive);
// latitude (degrees, north positive).
// Returned: cusps 1..12. Entries may lie at 360 or beyond (the caller reduces
// them). A system number above 11 leaves the array as passed in.
void HouseCusps(const TChartRecord& chart, TCuspArray& cusps, double T, double longitude,
                double latitude);

// The cusps of one house system from the prepared angles (the last step of
// HouseCusps, which passes RAMC = 15 LocalSiderealTime(T, 0) + longitude,
// eps = TrueObliquity(T) and the latitude brought into -90..90).
// Given: system 0..11; chart (Moment for systems 8 and 9, Longitude[0] for
// system 7); T; longitude (degrees east, system 6); RAMC, eps, phi (degrees).
// Returned: cusps as HouseCusps; a system above 11 writes nothing.
void CuspsOfSystem(uint8_t system, const TChartRecord& chart, TCuspArray& cusps, double T,
                   double longitude, double RAMC, double eps, double phi);

// Root of g(x) = q sin(f x + RAMC) + cos x (degrees), stepping upward from
// start by 10 degrees and halving the step at each sign change until it is
// below 0.0005: the lower end of a bracket of width 10 / 2^14 degrees.
// A product of exactly 0 moves on without halving. The search gives up when
// x passes start + 1080 (three turns, the period of g for every fraction f
// that HouseCusps passes). With |q| < 1 a root lies below 180; beyond that a
// root may lie anywhere in the three turns, and only with f = 0 (the cusp
// 10, whose longitude does not depend on x) can g keep one sign. Then the
// result is the semi-arc of the clamped equation
// x = arccos(max(-1, min(1, -q sin(f x + RAMC)))) in 0..180 (a point that
// never sets counts a semi-arc of 180, one that never rises 0), found by
// bisection of 0..180 to full precision.
// Given: start, RAMC (degrees); f fraction of the semi-arc; q.
// Returned: x, degrees.
double PlacidusSemiArc(double start, double RAMC, double f, double q);

// Cusp k of the Topocentric system, from the house circle whose pole lies
// 30 (k - 1) degrees from the zenith towards the east point and whose pole
// tangent is tan phi (1 - (k - 1) / 3).
// Given: k 1..6; phi latitude, eps obliquity, RAMC (radians).
// Returned: cusp, ecliptic longitude in radians 0..2 pi (cusp 1 is the
// Ascendant, cusp 4 the IC).
void TopocentricCusp(uint8_t k, double& cusp, double phi, double eps, double RAMC);

// House angle of house k: 30 k + 60 degrees (k = 1 gives 90, k = 10 gives 360).
double HouseAngle(uint8_t k);

// True when none of the chart's cusp longitudes (points 18..29) equals
// NotComputed.
bool CuspsKnown(const TChartRecord& chart);

// House 1..12 that holds the longitude x (degrees), by HouseMembershipMode:
// 0: the first house i whose shorter arc from cusp i to cusp i + 1 holds
// x mod 360, ends included; 1: the first house whose cusp lies in the zodiac
// sign of x (x not reduced). Returned 0 when a cusp is NotComputed, for any
// other mode, or when no house matches.
uint8_t HouseOfLongitude(const TChartRecord& chart, double x);
