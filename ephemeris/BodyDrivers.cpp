/*
 * Computes places of the Sun, Moon and planets by passing each body's series through a shared
 * chain: Delta T, reduction to the Earth, rotation to the equator, nutation, polar angles and back
 * to the ecliptic. The Moon's routine supplies right ascension and declination directly and joins
 * only at the last step. SunEphemeris leaves its results in module variables, and PlanetEphemeris
 * reads them as the Earth's place, so the Sun must be computed first for the same T. Planets
 * differ only by their row in PlanetTable.
 */
#include "ephemeris/BodyDrivers.h"

#include "ephemeris/EarlyOuterPlanets.h"
#include "ephemeris/Geocentric.h"
#include "ephemeris/Jupiter.h"
#include "ephemeris/Mars.h"
#include "ephemeris/Mercury.h"
#include "ephemeris/Moon.h"
#include "ephemeris/Neptune.h"
#include "ephemeris/Pluto.h"
#include "ephemeris/Saturn.h"
#include "ephemeris/Sun.h"
#include "ephemeris/Uranus.h"
#include "ephemeris/Venus.h"
#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"
#include "foundation/Frames.h"
#include "foundation/MomentPlace.h"

// The Sun's values kept between SunEphemeris and PlanetEphemeris (engine lock).
double SunSeriesL = 0.0;
double SunSeriesB = 0.0;
double SunSeriesR = 0.0;
double SunApparentLon = 0.0;
double SunDistance = 0.0;

namespace {

// Reduction mode of GeocentricPosition for the setting ApparentPositionMode:
// 1 apparent (light time and aberration), otherwise geometric.
int32_t ReductionMode()
{
    // Any setting other than 1, not just 0, gives the geometric mode.
    return ApparentPositionMode == 1 ? GeoModeApparent : GeoModeGeometric;
}

// Mars and Jupiter take their results first and the time last.
void MarsAt(double T, double& L, double& B, double& R)
{
    MarsPosition(L, B, R, T);
}
void JupiterAt(double T, double& L, double& B, double& R)
{
    JupiterPosition(L, B, R, T);
}

}  // namespace

// PlanetEphemeris indexes this by Body - 2 without looking at the Body field, so rows must stay in
// body order with no gaps.
constinit const std::array<TPlanetEntry, 8> PlanetTable{{
    {2, MercuryPosition, GeoCodeMercury, PlanetMasses[1], std::nullopt},
    {3, VenusPosition, GeoCodeVenus, PlanetMasses[2], std::nullopt},
    {4, MarsAt, GeoCodeMars, PlanetMasses[3], std::nullopt},
    {5, JupiterAt, GeoCodeJupiter, PlanetMasses[4], std::nullopt},
    {6, SaturnPosition, GeoCodeSaturn, PlanetMasses[5], std::nullopt},
    {7, UranusPosition, GeoCodeUranus, PlanetMasses[6], TOuterPlanet::Uranus},
    {8, NeptunePosition, GeoCodeNeptune, PlanetMasses[7], TOuterPlanet::Neptune},
    {9, PlutoPosition, GeoCodePluto, PlanetMasses[8], std::nullopt},
}};

void SunEphemeris(double T, double& EarthHelioLat, double& Lon, double& Lat, double& Dist,
                  double& RA, double& Dec)
{
    const double Tp = ApplyDeltaT(T);
    // Tp counts centuries from JD 2415020.0, the series from JD 2451545.0, exactly one century of
    // 36525 days later.
    const double t = Tp - 1.0;

    double L, B, R;
    SunPosition(t, L, B, R);
    SunSeriesL = L;
    SunSeriesB = B;
    SunSeriesR = R;

    EarthHelioLat = -B;

    double PX, PY, PZ, SX, SY, SZ, GX, GY, GZ, distance, VX, VY, VZ;
    // A zero radius with no planet code makes the heliocentric vector and its rates zero, so G is
    // the Sun's own vector and the aberration shift comes from the Sun's velocity alone.
    GeocentricPosition(t, 0.0, 0.0, 0.0, L, B, R, GeoCodeNone, ReductionMode(), PX, PY, PZ, SX, SY,
                       SZ, GX, GY, GZ, distance, VX, VY, VZ);
    EclipticToEquatorialVector(t, GX, GY, GZ);
    ApplyNutation(t, GX, GY, GZ);

    double length;
    // The angles come back latitude first, hence Dec before RA.
    CartesianToPolar(GX, GY, GZ, length, Dec, RA);
    RaDecToEcliptic(Tp, RA, Dec, Lon, Lat);
    // The series distance is reported, not the length of the corrected vector.
    Dist = R;

    SunApparentLon = Lon;
    SunDistance = R;
}

void MoonEphemeris(double T, double& Lon, double& Lat, double& Dist, double& Apogee, double& RA,
                   double& Dec)
{
    const double Tp = ApplyDeltaT(T);
    // Adding 180 degrees turns the mean perigee into the apogee. This formula takes Tp itself, not
    // Tp - 1 as the lunar series does.
    Apogee = ModReal(360, 334.329555 + 4069.03503 * Tp + 180.0);

    double r;
    MoonEquatorial(Tp - 1.0, RA, Dec, r);
    Dist = r * EarthRadiusAu;
    RaDecToEcliptic(Tp, RA, Dec, Lon, Lat);
}

void PlanetEphemeris(int32_t Body, double T, double& HelioLon, double& HelioLat, double& HelioDist,
                     double& Lon, double& Lat, double& GeoDist, double& RA, double& Dec)
{
    if (Body < 2 || Body > 9) {
        HelioLon = HelioLat = HelioDist = NotComputed;
        Lon = Lat = GeoDist = RA = Dec = NotComputed;
        return;
    }
    const TPlanetEntry& planet = PlanetTable[static_cast<std::size_t>(Body - 2)];

    const double Tp = ApplyDeltaT(T);
    const double t = Tp - 1.0;

    double L, B, R;
    planet.Position(t, L, B, R);

    // The comparison is strict: at Tp = -3.0 exactly the series longitude stands.
    const bool early = planet.Early.has_value() && Tp < EarlyOuterPlanetsLimit;
    double lambdaE = 0.0;
    if (early) lambdaE = OuterPlanetKeplerPosition(*planet.Early, Tp, SunApparentLon, SunDistance);

    double PX, PY, PZ, SX, SY, SZ, GX, GY, GZ, distance, VX, VY, VZ;
    GeocentricPosition(t, L, B, R, SunSeriesL, SunSeriesB, SunSeriesR, planet.GeoCode,
                       ReductionMode(), PX, PY, PZ, SX, SY, SZ, GX, GY, GZ, distance, VX, VY, VZ);
    EclipticToEquatorialVector(t, GX, GY, GZ);
    ApplyNutation(t, GX, GY, GZ);

    // P carries no light-time shift, so the heliocentric results are the same in both modes; G
    // holds the corrected vector.
    CartesianToPolar(PX, PY, PZ, HelioDist, HelioLat, HelioLon);
    CartesianToPolar(GX, GY, GZ, GeoDist, Dec, RA);
    RaDecToEcliptic(Tp, RA, Dec, Lon, Lat);

    // Only the longitude is replaced. Lat, RA, Dec and both distances remain those of the series.
    if (early) Lon = lambdaE;
}
