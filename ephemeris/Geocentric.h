#pragma once
// Geocentric reduction: a planet's heliocentric ecliptic position and the
// Sun's geocentric ecliptic position (both ecliptic and equinox of date) to
// the planet's geocentric ecliptic vector, optionally corrected for light
// time alone or for light time and aberration, by one linear step along the
// bodies' velocities from short series of their rates.
//
// Rates of longitude and latitude are in 1e-4 radian per day, rates of
// radius in 1e-4 AU per day; light time is 0.00578 days per AU.
// The routines keep one value: the Sun's vector of the last T and Sun position,
// per thread (foundation/LastValueMemo.h), which every planet of one moment
// reduces with; they may run on any thread.

#include <cstdint>

// Planet codes of GeocentricPosition (the order of the planets from the Sun;
// 3, the Earth, is never passed). Any other code gives zero planet rates.
inline constexpr int32_t GeoCodeNone = 0;
inline constexpr int32_t GeoCodeMercury = 1;
inline constexpr int32_t GeoCodeVenus = 2;
inline constexpr int32_t GeoCodeMars = 4;
inline constexpr int32_t GeoCodeJupiter = 5;
inline constexpr int32_t GeoCodeSaturn = 6;
inline constexpr int32_t GeoCodeUranus = 7;
inline constexpr int32_t GeoCodeNeptune = 8;
inline constexpr int32_t GeoCodePluto = 9;

// Reduction modes of GeocentricPosition; any other value corrects nothing.
inline constexpr int32_t GeoModeGeometric = 0;
inline constexpr int32_t GeoModeLightTime = 1;
inline constexpr int32_t GeoModeApparent = 2;  // light time and aberration

// Spherical position and rates to a Cartesian position and velocity.
// Given:    L, B        longitude, latitude, degrees
//           R           distance, any length unit
//           dL, dB      rates of L and B, radians per unit of time
//           dR          rate of R, length unit per unit of time
// Returned: X, Y, Z     position, length unit
//           VX, VY, VZ  velocity, length unit per unit of time
void PolarToCartesianVel(double L, double B, double R, double dL, double dB, double dR, double& X,
                         double& Y, double& Z, double& VX, double& VY, double& VZ);

// Geocentric ecliptic vector of a planet, ecliptic and equinox of date.
// Given:    T           Julian centuries from J2000.0
//           PL, PB, PR  the planet's heliocentric longitude, latitude
//                       (degrees) and radius (AU)
//           SL, SB, SR  the Sun's geocentric longitude, latitude (degrees)
//                       and distance (AU)
//           code        planet code (GeoCode...; 0 for the Sun's own reduction)
//           mode        0 none, 1 light time, 2 light time and aberration
// Returned: PX, PY, PZ  the planet's heliocentric vector, AU
//           SX, SY, SZ  the Sun's geocentric vector, AU
//           GX, GY, GZ  the planet's geocentric vector after the correction, AU
//           distance    geocentric distance before the correction, AU
//           VX, VY, VZ  the planet's velocity relative to the Earth, AU per
//                       day (in every mode)
void GeocentricPosition(double T, double PL, double PB, double PR, double SL, double SB, double SR,
                        int32_t code, int32_t mode, double& PX, double& PY, double& PZ, double& SX,
                        double& SY, double& SZ, double& GX, double& GY, double& GZ,
                        double& distance, double& VX, double& VY, double& VZ);
