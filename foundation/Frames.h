#pragma once
// Coordinate frames, obliquity, nutation, parallax and the sidereal offset.
// Angles in degrees. Times: T on the chart time scale (centuries from
// JD 2415020.0) unless named T2000 (centuries from J2000.0).
// TrueObliquity, RaDecToEcliptic, EclipticToEquatorialVector and ApplyNutation
// keep the values of their last time per thread (foundation/LastValueMemo.h).

#include <array>

// One row of the sidereal offset table: key chart time T and the offsets of
// 18 sidereal zodiacs (degrees their origin lies east of the equinox).
struct TSiderealOffsetRow {
    double Key;
    std::array<float, 18> Offsets;
};

// The sidereal offset table: 201 rows, January 1, 0 h of the years
// -1500, -1475, .., 3500.
extern const std::array<TSiderealOffsetRow, 201> SiderealOffsetTable;

// True obliquity of the ecliptic (mean obliquity + main nutation term) at
// chart time T, degrees.
double TrueObliquity(double T);

// Right ascension and declination of the true equator of date to ecliptic
// longitude 0..360 and latitude -90..90 of date, at chart time T.
void RaDecToEcliptic(double T, double RA, double Dec, double& longitude,
                     double& latitude);

// Spherical (distance, latitude, longitude) to Cartesian (X, Y, Z).
void PolarToCartesian(double R, double latitude, double longitude, double& X,
                      double& Y, double& Z);

// Cartesian to spherical: R, latitude -90..90, longitude 0 <= lon < 360.
// The zero vector gives R = 0, latitude 0, longitude 0.
void CartesianToPolar(double X, double Y, double Z, double& R,
                      double& latitude, double& longitude);

// Rotates an ecliptic-of-date vector to the mean equator of date, in place
// (mean obliquity of 1976 IAU; T2000 in centuries from J2000.0).
void EclipticToEquatorialVector(double T2000, double& X, double& Y, double& Z);

// Turns a mean-equator vector into a true-equator vector, in place
// (main nutation terms; T2000 in centuries from J2000.0).
void ApplyNutation(double T2000, double& X, double& Y, double& Z);

// Ecliptic longitude and latitude of date seen from a place (spherical
// Earth): body at (longitude, latitude), distance in AU; place at
// geoLatitude, geoLongitude (east positive); chart time T.
// Returned: topoLongitude 0..360, topoLatitude -90..90.
void TopocentricEcliptic(double longitude, double latitude, double geoLatitude,
                         double geoLongitude, double T, double distance,
                         double& topoLongitude, double& topoLatitude);

// Sidereal offset (degrees) of the zodiac of column SiderealColumn at chart
// time T, interpolated in the table; held constant beyond its ends.
double SiderealOffset(double T);
