#include "chart/ChartPoints.h"

#include <cmath>
#include <utility>

#include "chart/Eclipses.h"
#include "chart/HousePositions.h"
#include "chart/Houses.h"
#include "chart/NewMoons.h"
#include "chart/PointFormulas.h"
#include "ephemeris/BodyDrivers.h"
#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"
#include "foundation/Frames.h"

namespace {

bool Known(double v)
{
    return v != NotComputed;
}

bool On(const std::array<int16_t, ChartPointCount>& switches, int i)
{
    return switches[i] != 0;
}

void PresetOutputs(TChartRecord& r)
{
    for (TBodyArray* a : {&r.Latitude, &r.RightAscension, &r.Distance, &r.HelioLatitude,
                          &r.HelioDistance, &r.HousePosition, &r.Speed, &r.Altitude, &r.Phase})
        a->fill(NotComputed);
    for (TPointArray* a : {&r.Longitude, &r.HelioLongitude, &r.SiderealLongitude, &r.NodeLongitude,
                           &r.DeclLongitude, &r.Declination})
        a->fill(NotComputed);
}

// Switches on, for this pass, the points that switched-on derived points need.
void SwitchOnNeededPoints(TChartRecord& r)
{
    auto& on = r.PointOn;
    if (On(on, cpParsFortune)) on[cpAsc] = on[cpMoon] = 1;
    if (On(on, cpParsSaturn)) on[cpMars] = on[cpSaturn] = on[cpAsc] = 1;
    if (On(on, cpPicture)) {
        TPointSet needed;
        FormulaPointSet(PictureFormula, needed);
        // The formula may name numbers up to 207; only 0..39 are chart points.
        for (int i = 0; i < ChartPointCount; ++i)
            if (needed.test(i)) on[i] = 1;
    }
    if (On(on, cpNorthNode))
        for (int i = cpSun; i <= cpPluto; ++i) on[i] = 1;
}

// The Moon's ascending node (step of the pass): the mean node at
// t = T - 1.0000000127, less the main term of the true node unless
// MeanNodeMode is set.
double NodeLongitude(double T)
{
    const double t = T - 1.0000000127;
    double node = 125.044555 - 1934.1361849 * t + 0.0020762 * t * t + t * t * t / 467410.0 -
                  t * t * t * t / 60616000.0;
    if (MeanNodeMode == 0) {
        const double Tp = ApplyDeltaT(T);
        const double D =
            350.737486 + 445267.1142 * Tp - 0.001436 * Tp * Tp + 0.0000019 * Tp * Tp * Tp;
        const double F =
            11.250889 + 483202.0251 * Tp - 0.003211 * Tp * Tp - 0.0000003 * Tp * Tp * Tp;
        node = node - 1.6 * SinDeg(2.0 * D - 2.0 * F);
    }
    return node;
}

bool AnyCuspPointOn(const std::array<int16_t, ChartPointCount>& on)
{
    for (int i = cpAsc; i <= cpHouse12; ++i)
        if (On(on, i)) return true;
    return On(on, cpParsFortune) || On(on, cpParsSaturn);
}

// A Pars point: day formula Asc + a - b, night formula Asc - a + b.
double ParsPoint(const TChartRecord& r, double a, double b)
{
    const double asc = r.Longitude[cpAsc];
    switch (ParsMode) {
    case 0:
        return asc + a - b;
    case 1:
        return IsDayChart(r) ? asc + a - b : asc - a + b;
    default:
        return NotComputed;
    }
}

// Direction of the solar system's barycentre seen from the Sun, degrees, or
// NotComputed when a planet's heliocentric position is missing.
double BarycentreLongitude(const TChartRecord& r)
{
    for (int k = cpMercury; k <= cpPluto; ++k)
        if (!Known(r.HelioLongitude[k])) return NotComputed;
    long double M = 1.0L;
    for (long double m : PlanetMasses) M += m;
    const double LE = r.Longitude[cpSun] + 180.0;
    long double X = PlanetMasses[0] * r.HelioDistance[cpSun] * CosDeg(LE);
    long double Y = PlanetMasses[0] * r.HelioDistance[cpSun] * SinDeg(LE);
    for (const TPlanetEntry& planet : PlanetTable) {
        const int k = planet.Body;
        X += planet.Mass * r.HelioDistance[k] * CosDeg(r.HelioLongitude[k]);
        Y += planet.Mass * r.HelioDistance[k] * SinDeg(r.HelioLongitude[k]);
    }
    return ArcTanXYDeg(static_cast<double>(Y / M), static_cast<double>(X / M));
}

// The place and sky of one pass: T, the latitude and longitude of the place
// (degrees), RAMC = 15 LocalSiderealTime(T, longitude) and TrueObliquity(T).
struct TPassSky {
    double T, Phi, Lon, RAMC, Eps;
};

TPassSky SkyOfPass(const TChartRecord& r)
{
    const double T = r.T;
    const double phi = ChartLatitude(r.Moment);
    const double lon = ChartLongitude(r.Moment);
    return {T, phi, lon, 15.0 * LocalSiderealTime(T, lon), TrueObliquity(T)};
}

// Steps 1-4: no eclipse times yet, the caller's switches limited to the
// points the chart knows, every output preset. Returns those switches.
std::array<int16_t, ChartPointCount> StartPass(TChartRecord& r)
{
    r.PrevEclipseT = NotComputed;
    r.NextEclipseT = NotComputed;
    TPointSet allowed;
    DefaultPointSet(allowed);
    for (int i = 0; i < ChartPointCount; ++i)
        if (!allowed.test(i)) r.PointOn[i] = 0;
    PresetOutputs(r);
    return r.PointOn;
}

// Steps 6-9: the Sun, always and first (its driver keeps the Sun for the
// planets); the Moon and the Black Moon, the White Moon opposite; the lunar
// nodes (not reduced here); the White Moon from its own formula.
void SunMoonAndNodes(TChartRecord& r, double T)
{
    SunEphemeris(T, r.HelioLatitude[cpSun], r.Longitude[cpSun], r.Latitude[cpSun],
                 r.HelioDistance[cpSun], r.RightAscension[cpSun], r.Declination[cpSun]);
    r.Distance[cpSun] = r.HelioDistance[cpSun];
    r.HelioLongitude[cpSun] = ModReal(360, r.Longitude[cpSun] + 180.0);

    MoonEphemeris(T, r.Longitude[cpMoon], r.Latitude[cpMoon], r.Distance[cpMoon],
                  r.Longitude[cpBlackMoon], r.RightAscension[cpMoon], r.Declination[cpMoon]);
    r.Longitude[cpWhiteMoon] = r.Longitude[cpBlackMoon] + 180.0;

    r.Longitude[cpNorthNode] = NodeLongitude(T);
    r.Longitude[cpSouthNode] = r.Longitude[cpNorthNode] + 180.0;

    if (WhiteMoonMode == 1 && On(r.PointOn, cpWhiteMoon))
        r.Longitude[cpWhiteMoon] =
            (T - CalendarToT(1800, 1, 1, 0.0)) / OneDayInCenturies * 0.1408138 + 36.13333333333;
}

// Step 10: the switched-on planets.
void Planets(TChartRecord& r, double T)
{
    for (int i = cpMercury; i <= cpPluto; ++i)
        if (On(r.PointOn, i))
            PlanetEphemeris(i, T, r.HelioLongitude[i], r.HelioLatitude[i], r.HelioDistance[i],
                            r.Longitude[i], r.Latitude[i], r.Distance[i], r.RightAscension[i],
                            r.Declination[i]);
}

// Steps 11-12: the bodies seen from the place (TopocentricMode), and the
// Moon's topocentric values.
void SeenFromThePlace(TChartRecord& r, const TPassSky& sky)
{
    const auto& on = r.PointOn;
    if (TopocentricMode != 0)
        for (int i = cpSun; i <= cpPluto; ++i)
            if (On(on, i) && Known(r.Longitude[i]) && Known(r.Latitude[i]) && Known(r.Distance[i]))
                TopocentricEcliptic(r.Longitude[i], r.Latitude[i], sky.Phi, sky.Lon, sky.T,
                                    r.Distance[i], r.Longitude[i], r.Latitude[i]);

    r.MoonTopoLongitude = NotComputed;
    r.MoonTopoLatitude = NotComputed;
    if (TopocentricMode != 0) {
        r.MoonTopoLongitude = r.Longitude[cpMoon];
        r.MoonTopoLatitude = r.Latitude[cpMoon];
    } else if (On(on, cpMoon)) {
        TopocentricEcliptic(r.Longitude[cpMoon], r.Latitude[cpMoon], sky.Phi, sky.Lon, sky.T,
                            r.Distance[cpMoon], r.MoonTopoLongitude, r.MoonTopoLatitude);
    }
}

// Steps 13-17: Proserpine; all twelve house cusps when any cusp or Pars point
// is wanted; the Pars points (reduced in step 19); the East Point; the Vertex.
void HousesAndPointsOfThePlace(TChartRecord& r, const TPassSky& sky)
{
    const auto& on = r.PointOn;
    if (On(on, cpProserpine)) r.Longitude[cpProserpine] = ProserpinePosition(sky.T);

    if (AnyCuspPointOn(on)) {
        TCuspArray cusps;
        cusps.fill(NotComputed);
        HouseCusps(r, cusps, sky.T, sky.Lon, sky.Phi);
        for (int k = 1; k <= 12; ++k)
            r.Longitude[CuspPoints[k]] =
                Known(cusps[k - 1]) ? ModReal(360, cusps[k - 1]) : NotComputed;
    }

    if (On(on, cpParsFortune))
        r.Longitude[cpParsFortune] = ParsPoint(r, r.Longitude[cpMoon], r.Longitude[cpSun]);
    if (On(on, cpParsSaturn))
        r.Longitude[cpParsSaturn] = ParsPoint(r, r.Longitude[cpMars], r.Longitude[cpSaturn]);

    if (On(on, cpEastPoint))
        r.Longitude[cpEastPoint] =
            ArcTanXYDeg(CosDeg(sky.RAMC), -SinDeg(sky.RAMC) * CosDeg(sky.Eps));

    if (On(on, cpVertex)) {
        double x = SinDeg(sky.RAMC) * CosDeg(sky.Eps);
        if (std::fabs(sky.Phi) >= 0.1) x = x - SinDeg(sky.Eps) * CosDeg(sky.Phi) / SinDeg(sky.Phi);
        r.Longitude[cpVertex] = ArcTanXYDeg(-CosDeg(sky.RAMC), x);
    }
}

// Step 18: New Moon and eclipses; these call the drivers at other moments, so
// no planet is computed after this step.
void Lunations(TChartRecord& r, const TPassSky& sky)
{
    const auto& on = r.PointOn;
    if (On(on, cpNewMoon)) {
        double newMoonT;
        r.Longitude[cpNewMoon] = PrenatalNewMoon(newMoonT, sky.T);
    }
    if (On(on, cpEclipse) || On(on, cpEclipseNext))
        FindSolarEclipses(r.Longitude[cpEclipse], r.Longitude[cpEclipseNext], r.PrevEclipseT, sky.T,
                          sky.Phi, sky.Lon, r.NextEclipseT);
}

// Steps 19-20: the switched-on points reduced (Picture excepted); the
// heliocentric cusp entries.
void ReduceAndHelioCusps(TChartRecord& r)
{
    for (int i = 0; i < ChartPointCount; ++i)
        if (i != cpPicture && On(r.PointOn, i) && Known(r.Longitude[i]))
            r.Longitude[i] = ModReal(360, r.Longitude[i]);

    switch (HelioHouseMode) {
    case 0:
        for (int i = cpAsc; i <= cpHouse12; ++i) r.HelioLongitude[i] = NotComputed;
        break;
    case 1:
        for (int i = cpAsc; i <= cpHouse12; ++i) r.HelioLongitude[i] = 30.0 * (i - cpAsc);
        break;
    case 2:
        for (int i = cpAsc; i <= cpHouse12; ++i) r.HelioLongitude[i] = r.Longitude[i];
        break;
    default:
        break;
    }
}

// Steps 22-23 (under the caller's switches): the barycentre seen from the
// Sun; the Picture formula over both frames.
void BarycentreAndPicture(TChartRecord& r, double T)
{
    r.HelioLongitude[cpNorthNode] = BarycentreLongitude(r);
    if (On(r.PointOn, cpPicture)) {
        r.Longitude[cpPicture] = EvaluateFormula(PictureFormula, r.Longitude, T);
        r.HelioLongitude[cpPicture] = EvaluateFormula(PictureFormula, r.HelioLongitude, T);
    }
}

// Steps 24-25: sidereal longitudes (not reduced); longitudes counted from the
// North Node.
void SiderealAndNodeLongitudes(TChartRecord& r, double T)
{
    r.SiderealCorrection = -SiderealOffset(T);
    r.SiderealLongitude = r.Longitude;
    for (double& v : r.SiderealLongitude)
        if (Known(v)) v += r.SiderealCorrection;

    r.NodeLongitude = r.Longitude;
    for (int i = 0; i < ChartPointCount; ++i)
        if (Known(r.NodeLongitude[i]))
            r.NodeLongitude[i] = ModReal(360, r.Longitude[i] - r.Longitude[cpNorthNode]);
}

// Step 26: altitudes above the horizon.
void Altitudes(TChartRecord& r, const TPassSky& sky)
{
    double sinPhi, cosPhi;
    SinCosDeg(sky.Phi, sinPhi, cosPhi);
    for (int i = cpSun; i <= cpPluto; ++i) {
        if (!(On(r.PointOn, i) && Known(r.Longitude[i]) && Known(r.Declination[i]) &&
              Known(r.RightAscension[i])))
            continue;
        const double alpha = r.RightAscension[i];
        double sinDelta, cosDelta;
        SinCosDeg(r.Declination[i], sinDelta, cosDelta);
        const double alt =
            90.0 -
            ArcCosSafe(sinDelta * sinPhi + cosDelta * cosPhi * CosDeg(sky.RAMC - alpha)) * RadToDeg;
        r.Altitude[i] = std::isfinite(alt) ? alt : NotComputed;
    }
}

// Steps 28-29: longitudes of equal declination; declinations of the
// ecliptic points.
void Declinations(TChartRecord& r, const TPassSky& sky)
{
    const auto& on = r.PointOn;
    r.DeclLongitude = r.Longitude;
    for (int i = cpSun; i <= cpPluto; ++i)
        if (On(on, i) && Known(r.Longitude[i]) && Known(r.Declination[i]))
            r.DeclLongitude[i] =
                DeclinationToLongitude(r.Declination[i], r.RightAscension[i], sky.T);

    const double sinEps = SinDeg(sky.Eps);
    for (int i : {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 35, 36, 38, 39}) {
        if (!(On(on, i) && Known(r.Longitude[i]))) continue;
        const double d = ArcSinSafe(sinEps * SinDeg(r.Longitude[i])) * RadToDeg;
        r.Declination[i] = std::isfinite(d) ? d : NotComputed;
    }
}

}  // namespace

void CalcChartPoints(TChartRecord& r)
{
    const std::array<int16_t, ChartPointCount> callerSwitches = StartPass(r);
    SwitchOnNeededPoints(r);  // 5: for this pass, the points others need
    const TPassSky sky = SkyOfPass(r);

    SunMoonAndNodes(r, sky.T);
    Planets(r, sky.T);
    SeenFromThePlace(r, sky);
    HousesAndPointsOfThePlace(r, sky);
    Lunations(r, sky);
    ReduceAndHelioCusps(r);

    r.PointOn = callerSwitches;  // 21: from here on the caller's switches apply
    BarycentreAndPicture(r, sky.T);
    SiderealAndNodeLongitudes(r, sky.T);
    Altitudes(r, sky);
    TopocentricHousePositions(r.Moment, r.RightAscension, r.Declination, r.HousePosition);  // 27
    Declinations(r, sky);
    ChartPhases(r);  // 30
}

bool IsDayChart(const TChartRecord& record)
{
    const uint8_t h = HouseOfLongitude(record, record.Longitude[cpSun]);
    return h >= 7 && h <= 12;
}

void ChartPhases(TChartRecord& r)
{
    r.Phase[cpSun] = 0.0;
    for (int i = cpMoon; i <= cpPluto; ++i) {
        r.Phase[i] = NotComputed;
        if (!Known(r.HelioLongitude[i]) && i != cpMoon) continue;
        r.Phase[i] = PlanetPhase(static_cast<uint8_t>(i), r.Longitude[i], r.HelioLongitude[i],
                                 r.HelioLatitude[i], r.HelioDistance[i], r.Longitude[cpSun],
                                 r.HelioLongitude[cpSun], r.HelioDistance[cpSun]);
    }
}

double PlanetPhase(uint8_t body, double lon, double helioLon, double helioLat, double helioDist,
                   double sunLon, double earthHelioLon, double earthHelioDist)
{
    if (body < 1 || body > 9) return NotComputed;
    if (body == cpMoon) {
        if (!Known(lon) || !Known(sunLon)) return NotComputed;
        return ModReal(360, lon - sunLon);
    }
    if (!Known(helioLon) || !Known(helioDist) || !Known(earthHelioLon) || !Known(earthHelioDist))
        return NotComputed;
    double Lp = helioLon;
    double LE = earthHelioLon;
    double rp = helioDist * CosDeg(helioLat);
    double RE = earthHelioDist;
    if (body >= cpMars) {
        std::swap(Lp, LE);
        std::swap(rp, RE);
    }
    const double g = ModReal(360, Lp - LE);
    const double d = std::sqrt(rp * rp + RE * RE - 2.0 * rp * RE * CosDeg(g));
    const double phase = g + ArcSinSafe(rp * SinDeg(g) / d) * RadToDeg;
    // Coincident bodies (d = 0) have no phase angle.
    return std::isfinite(phase) ? ModReal(360, phase) : NotComputed;
}

double DeclinationToLongitude(double delta, double alpha, double T)
{
    const double eps = TrueObliquity(T);
    alpha = ModReal(360, alpha);
    if (delta > eps) delta = eps - (delta - eps);
    if (delta < -eps) delta = std::fabs(delta + eps) - eps;
    double sinDelta, cosDelta, sinEps, cosEps;
    SinCosDeg(delta, sinDelta, cosDelta);
    SinCosDeg(eps, sinEps, cosEps);
    const double s = sinDelta / (sinEps / cosEps);
    double cosL = std::sqrt(cosDelta * cosDelta - s * s);
    const double sinL = s / cosEps;
    if (alpha > 90.0 && alpha < 270.0) cosL = -cosL;
    double L = ArcTanXYDeg(sinL, cosL);
    if (!std::isfinite(L) || !std::isfinite(cosL)) L = 0.0;
    return ModReal(360, L);
}
