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
void RaDecToEcliptic(double T, double RA, double Dec, double& longitude, double& latitude);

// Spherical (distance, latitude, longitude) to Cartesian (X, Y, Z).
void PolarToCartesian(double R, double latitude, double longitude, double& X, double& Y, double& Z);

// Cartesian to spherical: R, latitude -90..90, longitude 0 <= lon < 360.
// The zero vector gives R = 0, latitude 0, longitude 0.
void CartesianToPolar(double X, double Y, double Z, double& R, double& latitude, double& longitude);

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
// It is TopocentricFromParts of the three parts below.
void TopocentricEcliptic(double longitude, double latitude, double geoLatitude, double geoLongitude,
                         double T, double distance, double& topoLongitude, double& topoLatitude);

// ---- The parallax in parts -------------------------------------------------
// TopocentricEcliptic split by what its values depend on: the body and the
// instant (parallax, obliquity, the body's sines and cosines), the place's
// latitude, and the place's longitude at the instant (the local sidereal
// time). A caller that sees one body from many places (the global eclipse
// test: up to 121 x 141 places per New Moon) forms each part once and gets
// TopocentricEcliptic's results bit for bit.

// The body and the instant.
struct TParallaxInstant {
    double Sp;          // sine of the horizontal parallax
    double Sb;          // sine of the body's latitude
    double Se, Ce;      // sine and cosine of the true obliquity
    double ClCb, SlCb;  // cos longitude cos latitude, sin longitude cos latitude
    double T;           // chart time
};

// The place's latitude, with the instant's values.
struct TParallaxLatitude {
    double SpCf;        // Sp cos latitude
    double SfSe, CfCe;  // sin latitude sin obliquity, cos latitude cos obliquity
    double SfCe, CfSe;  // sin latitude cos obliquity, cos latitude sin obliquity
};

// The place's longitude at the instant.
struct TParallaxLongitude {
    double St, Ct;  // sine and cosine of the local sidereal time (degrees)
};

// Given: body longitude, latitude (degrees), chart time T, distance (AU).
TParallaxInstant ParallaxInstant(double longitude, double latitude, double T, double distance);

// Given: the instant's values, the place's geographic latitude (degrees).
TParallaxLatitude ParallaxLatitude(const TParallaxInstant& instant, double geoLatitude);

// Given: the instant's values, the place's geographic longitude (degrees east).
TParallaxLongitude ParallaxLongitude(const TParallaxInstant& instant, double geoLongitude);

// Returned: the body's topocentric longitude 0..360 and latitude -90..90,
// degrees.
void TopocentricFromParts(const TParallaxInstant& instant, const TParallaxLatitude& place,
                          const TParallaxLongitude& sky, double& topoLongitude,
                          double& topoLatitude);

// Sidereal offset (degrees) of the zodiac of column SiderealColumn at chart
// time T, interpolated in the table; held constant beyond its ends.
double SiderealOffset(double T);
