#pragma once
// Body ephemeris drivers: the position of the Sun, the Moon or one planet for
// one chart time, as the chart engine needs it.
//
// Each driver takes chart time T (Julian centuries of 36525 days from
// JD 2415020.0, Universal Time), adds Delta T (T' = ApplyDeltaT(T)), evaluates
// the body's series at t = T' - 1, reduces the result to the Earth, rotates
// it to the true equator and equinox of date and turns it back into ecliptic
// coordinates of date (RaDecToEcliptic with TrueObliquity(T')). The Sun and
// the planets are apparent (light time and aberration) when
// ApparentPositionMode is 1 and geometric when it is 0; the Moon is always
// geometric.
//
// The drivers are not re-entrant: SunEphemeris keeps the Sun's values below
// for PlanetEphemeris. They run only while the chart engine lock is held and
// take no lock themselves. A pass of the chart computation calls SunEphemeris
// for its T before any PlanetEphemeris call of that T.

#include <array>
#include <cstdint>
#include <optional>

#include "ephemeris/EarlyOuterPlanets.h"

// ---- Module-level state: the Sun's values of the last SunEphemeris call ----
// Written only by SunEphemeris, read by PlanetEphemeris; all 0 until the
// first call. Guarded by the chart engine lock.
extern double SunSeriesL;      // geometric geocentric longitude of date (series), degrees
extern double SunSeriesB;      // geocentric latitude (series), degrees
extern double SunSeriesR;      // Earth-Sun distance (series), AU
extern double SunApparentLon;  // the Sun's Lon output (apparent longitude), degrees
extern double SunDistance;     // the same distance as SunSeriesR, AU (for the early theory
                               // of Uranus and Neptune)

// Time (T') below which Uranus and Neptune take their longitude from the
// element theory of EarlyOuterPlanets: 1599 December 29, 12 h.
inline constexpr double EarlyOuterPlanetsLimit = -3.0;

// What the drivers and the chart know of a planet (the bodies 2..9, Mercury
// to Pluto), read by PlanetEphemeris and the chart's barycentre.
struct TPlanetEntry {
    int32_t Body;  // body and chart point number 2..9
    // The heliocentric series at t = T' - 1: L, B degrees, R AU.
    void (*Position)(double t, double& L, double& B, double& R);
    int32_t GeoCode;   // planet code of GeocentricPosition
    long double Mass;  // solar masses (PlanetMasses[Body - 1])
    // Uranus and Neptune: the planet of the early theory, whose longitude
    // stands before EarlyOuterPlanetsLimit; nothing for the others.
    std::optional<TOuterPlanet> Early;
};

// Mercury..Pluto: PlanetTable[Body - 2].
extern const std::array<TPlanetEntry, 8> PlanetTable;

// Earth radii to astronomical units.
inline constexpr double EarthRadiusAu = 4.26346e-5;

// The Sun.
// Given:    T              chart time, Julian centuries from JD 2415020.0 (UT)
// Returned: EarthHelioLat  the Earth's heliocentric latitude (minus the Sun's
//                          series latitude), degrees
//           Lon, Lat       apparent geocentric ecliptic longitude 0..360 and
//                          latitude of date, degrees
//           Dist           Earth-Sun distance of the series, AU
//           RA, Dec        right ascension 0..360 and declination, true
//                          equator and equinox of date, degrees
// Side effect: SunSeriesL, SunSeriesB, SunSeriesR, SunApparentLon, SunDistance.
void SunEphemeris(double T, double& EarthHelioLat, double& Lon, double& Lat, double& Dist,
                  double& RA, double& Dec);

// The Moon (geometric: no light time, no aberration).
// Given:    T         chart time, Julian centuries from JD 2415020.0 (UT)
// Returned: Lon, Lat  geocentric ecliptic longitude 0..360 and latitude of
//                     date with nutation, degrees
//           Dist      geocentric distance, AU
//           Apogee    longitude of the Moon's mean apogee, 0..360 degrees
//           RA, Dec   right ascension 0..360 and declination, true equator
//                     and equinox of date, degrees
// No side effect.
void MoonEphemeris(double T, double& Lon, double& Lat, double& Dist, double& Apogee, double& RA,
                   double& Dec);

// One planet, reduced with the Sun's values of the last SunEphemeris call.
// Given:    Body        chart-point number: 2 Mercury, 3 Venus, 4 Mars,
//                       5 Jupiter, 6 Saturn, 7 Uranus, 8 Neptune, 9 Pluto
//           T           chart time, Julian centuries from JD 2415020.0 (UT)
// Returned: HelioLon, HelioLat  heliocentric ecliptic longitude 0..360 and
//                       latitude of date, degrees
//           HelioDist   distance from the Sun, AU
//           Lon, Lat    apparent geocentric ecliptic longitude 0..360 and
//                       latitude of date, degrees (Uranus and Neptune before
//                       T' = -3.0: the longitude of the early theory)
//           GeoDist     length of the corrected geocentric vector, AU
//           RA, Dec     right ascension 0..360 and declination, true equator
//                       and equinox of date, degrees
// A Body outside 2..9 gives NotComputed (1e10) in every output.
// No side effect.
void PlanetEphemeris(int32_t Body, double T, double& HelioLon, double& HelioLat, double& HelioDist,
                     double& Lon, double& Lat, double& GeoDist, double& RA, double& Dec);
