#pragma once

// Geocentric longitude of Uranus and Neptune from mean orbital elements,
// their periodic perturbations and Kepler's equation: the theory the planet
// driver uses for these two planets before the year 1600.
//
// Time argument T' (here Tp): chart time with Delta T added, in Julian
// centuries of 36525 days from JD 2415020.0 (not from J2000.0).
// All angles are degrees. The routines keep no state.

#include <cstdint>

// The two planets of this theory; the values are their body numbers.
enum class TOuterPlanet : uint8_t { Uranus = 7, Neptune = 8 };

// Mean elements of one planet at T'.
struct TOrbitalElements {
    double L;      // mean longitude, degrees
    double e;      // eccentricity
    double i;      // inclination, degrees
    double Omega;  // longitude of the ascending node, degrees
    double M;      // mean anomaly, degrees
    double a;      // semi-major axis, AU
};

// Periodic perturbations of one planet at T'.
struct TOuterPerturbations {
    double dL;  // mean longitude, degrees
    double dM;  // mean anomaly, degrees
    double de;  // eccentricity
    double da;  // semi-major axis, AU
    double dr;  // radius vector, AU
    double dl;  // heliocentric longitude, degrees
    double db;  // heliocentric latitude, degrees
};

// Eccentric anomaly of Kepler's equation E = M + e sin E, by fixed-point
// iteration from E = M until two iterates differ by at most 0.00001 degrees.
// Given: M  mean anomaly, degrees
//        e  eccentricity (0 <= e < 1)
// Returns: the eccentric anomaly in degrees (the last iterate). For an input
// that never settles (a non-finite M or e) the iteration stops after
// KeplerMaxIterations steps and returns the last iterate.
inline constexpr int KeplerMaxIterations = 100;
double KeplerSolve(double M, double e);

// Mean elements of Uranus or Neptune at T' (cubic polynomials in T'; the
// semi-major axis is constant).
TOrbitalElements OuterPlanetElements(TOuterPlanet planet, double Tp);

// Perturbations of Uranus or Neptune by Jupiter, Saturn, Uranus and Neptune
// at T'.
// Given: e0  the planet's unperturbed eccentricity at T' (from
//            OuterPlanetElements); the correction of the mean anomaly is
//            divided by it.
TOuterPerturbations OuterPlanetPerturbations(TOuterPlanet planet, double Tp, double e0);

// Heliocentric position of Uranus or Neptune at T' from the perturbed
// elements and Kepler's equation (the first part of
// OuterPlanetKeplerPosition).
// Returned: l  heliocentric ecliptic longitude, degrees, not reduced
//              (it may exceed 360)
//           b  heliocentric ecliptic latitude, degrees
//           r  radius vector, AU
void OuterPlanetHeliocentric(TOuterPlanet planet, double Tp, double& l, double& b, double& r);

// Geocentric ecliptic longitude of Uranus or Neptune at T'.
// Given: SunApparentLon  the Sun's apparent geocentric longitude of date,
//                        degrees, for the same T'
//        SunDistance     the Earth-Sun distance of the Sun's series, AU
// Returns: degrees, 0 <= result < 360.
double OuterPlanetKeplerPosition(TOuterPlanet planet, double Tp, double SunApparentLon,
                                 double SunDistance);
