// House systems (the cusp routine of each), the polar-latitude rule and
// house membership.

#include "chart/Houses.h"

#include <algorithm>
#include <cmath>

#include "chart/PolarQuestion.h"
#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"
#include "foundation/Frames.h"
#include "foundation/TextUtils.h"

namespace {

// Longitude where the house circle whose pole has tangent q meets the
// ecliptic, A being the circle's right ascension offset (degrees).
double AscOf(double A, double q, double cosEps, double sinEps)
{
    return ArcTanXYDeg(SinDeg(A), CosDeg(A) * cosEps - q * sinEps);
}

// Degrees to radians and back as x pi / 180 and x 180 / pi, in extended
// precision.
double ToRadians(double x)
{
    return static_cast<double>(static_cast<long double>(x) * PiExt / 180.0L);
}
double ToDegrees(double x)
{
    return static_cast<double>(static_cast<long double>(x) * 180.0L / PiExt);
}

// Semi-arc of the clamped Placidus equation: a root of
// x - arccos(clamp(-q sin(f x + RAMC))) in 0..180 by bisection. The function
// is at most 0 at x = 0 and at least 0 at x = 180, so a root always exists.
double ClampedSemiArc(double RAMC, double f, double q)
{
    auto G = [&](double x) {
        const double c = std::clamp(-q * SinDeg(f * x + RAMC), -1.0, 1.0);
        return x - ArcCosSafe(c) * RadToDeg;
    };
    double lo = 0.0;
    double hi = 180.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi) break;
        if (G(mid) <= 0.0) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

}  // namespace

double HouseAngle(uint8_t k)
{
    return 30.0 * k + 60.0;
}

double PlacidusSemiArc(double start, double RAMC, double f, double q)
{
    auto g = [&](double x) { return q * SinDeg(f * x + RAMC) + CosDeg(x); };
    double step = 10.0;
    double x = start;
    double p = 1.0;
    while (p > 0.0 || step > 0.0005) {
        p = g(x) * g(x + step);
        x = x + step;
        if (p < 0.0) {
            x = x - step;
            step = step / 2.0;
        }
        // No sign change within three turns: none exists (g repeats).
        if (!(x - start <= 1080.0)) return ClampedSemiArc(RAMC, f, q);
    }
    return x;
}

void TopocentricCusp(uint8_t k, double& cusp, double phi, double eps, double RAMC)
{
    const double sinR = std::sin(RAMC), cosR = std::cos(RAMC);
    const double sinE = std::sin(eps), cosE = std::cos(eps);
    const double sinP = std::sin(phi), cosP = std::cos(phi);
    // Frame: first axis to the east point, second to the equator on the
    // lower meridian, third to the north celestial pole.
    const double A[3] = {cosR * cosE, -sinR * cosE, sinE};  // longitude 90
    const double D[3] = {-sinR, -cosR, 0.0};                // longitude 0
    const double C[3] = {-sinE * cosR, sinE * sinR, cosE};  // ecliptic pole
    const double B[3] = {0.0, -cosP, sinP};                 // zenith
    const double tanP = (sinP / cosP) * (1.0 - (k - 1) / 3.0);
    const double N = std::sqrt(tanP * tanP + 1.0);
    const double a = (k - 1) * 0.5235987755982989;
    const double F[3] = {std::sin(a) / N, -std::cos(a) / N, tanP / N};
    double n[3] = {C[1] * F[2] - C[2] * F[1], C[2] * F[0] - C[0] * F[2], C[0] * F[1] - C[1] * F[0]};
    bool flip;
    if (k == 1) {
        flip = n[0] < 0.0;
    } else {
        flip = n[0] * B[0] + n[1] * B[1] + n[2] * B[2] > 0.0;
    }
    if (flip) {
        n[0] = -n[0];
        n[1] = -n[1];
        n[2] = -n[2];
    }
    cusp =
        ArcTanXY(A[0] * n[0] + A[1] * n[1] + A[2] * n[2], D[0] * n[0] + D[1] * n[1] + D[2] * n[2]);
}

namespace {

// What the cusp routines start from: the chart (its moment for the systems of
// the East Point, its Sun for SOLAR), T, the place's longitude, RAMC, the
// obliquity and the latitude (degrees), with their sines and cosines.
struct TCuspAngles {
    const TChartRecord& Chart;
    double T, Longitude, RAMC, Eps, Phi;
    double SinPhi, CosPhi, SinEps, CosEps;
};

void TopocentricCusps(const TCuspAngles& a, TCuspArray& cusps)
{
    const double phiR = ToRadians(a.Phi), epsR = ToRadians(a.Eps), ramcR = ToRadians(a.RAMC);
    for (uint8_t k = 1; k <= 6; ++k) {
        double c;
        TopocentricCusp(k, c, phiR, epsR, ramcR);
        cusps[k - 1] = ToDegrees(c);
        cusps[k + 5] = cusps[k - 1] + 180.0;
    }
}

void PlacidusCusps(const TCuspAngles& a, TCuspArray& cusps)
{
    const double q = a.SinPhi * a.SinEps / (a.CosPhi * a.CosEps);
    for (int i = 7; i <= 12; ++i) {
        const double f = (i - 10) / 3.0;
        const double x = PlacidusSemiArc(0.0, a.RAMC, f, q);
        const double A = a.RAMC + f * x;
        cusps[i - 1] = ArcTanXYDeg(SinDeg(A), CosDeg(A) * a.CosEps);
    }
    for (int j = 1; j <= 6; ++j) cusps[j - 1] = cusps[j + 5] + 180.0;
}

void RegiomontanusCusps(const TCuspAngles& a, TCuspArray& cusps)
{
    for (uint8_t k = 1; k <= 12; ++k) {
        const double H = HouseAngle(k);
        cusps[k - 1] = AscOf(a.RAMC + H, a.SinPhi * SinDeg(H) / a.CosPhi, a.CosEps, a.SinEps);
    }
}

void CampanusCusps(const TCuspAngles& a, TCuspArray& cusps)
{
    for (uint8_t k = 1; k <= 12; ++k) {
        const double H = HouseAngle(k);
        const double F = ArcTanXYDeg(a.CosPhi * SinDeg(H), CosDeg(H));
        cusps[k - 1] = AscOf(a.RAMC + F, a.SinPhi * SinDeg(F) / a.CosPhi, a.CosEps, a.SinEps);
    }
}

void KochCusps(const TCuspAngles& a, TCuspArray& cusps)
{
    // The Midheaven's ascensional difference. Where tan phi tan eps exceeds 1
    // the argument may leave -1..1; it is clamped there (the Midheaven taken
    // as never setting or never rising).
    const double arg =
        std::clamp(SinDeg(a.RAMC) * (a.SinPhi / a.CosPhi) * a.SinEps / a.CosEps, -1.0, 1.0);
    const double AD = ArcSinSafe(arg) * RadToDeg;
    for (uint8_t k = 1; k <= 12; ++k) {
        const double H = ModReal(360, 30.0 * k + 60.0);
        double g, s;
        if (H >= 0.0 && H < 180.0) {
            g = H / 90.0 - 1.0;
            s = 1.0;
        } else {
            g = H / 90.0 - 3.0;
            s = -1.0;
        }
        cusps[k - 1] = AscOf(a.RAMC + H + g * AD, s * a.SinPhi / a.CosPhi, a.CosEps, a.SinEps);
    }
}

// The Ascendant, as the equal systems take it.
double EqualAscendant(const TCuspAngles& a)
{
    return AscOf(a.RAMC + HouseAngle(1), a.SinPhi * SinDeg(90.0) / a.CosPhi, a.CosEps, a.SinEps);
}

void EqualAscCusps(const TCuspAngles& a, TCuspArray& cusps)
{
    cusps[0] = EqualAscendant(a);
    for (int k = 2; k <= 12; ++k) cusps[k - 1] = cusps[0] + 30.0 * (k - 1);
}

void EqualMCCusps(const TCuspAngles& a, TCuspArray& cusps)
{
    const double R = 15.0 * LocalSiderealTime(a.T, a.Longitude);
    const double epsMC = TrueObliquity(a.T);
    const double MC = ModReal(360, ArcTanXYDeg(SinDeg(R), CosDeg(R) * CosDeg(epsMC)));
    for (int k = 1; k <= 12; ++k) cusps[k - 1] = ModReal(360, MC + 30.0 * (k - 10));
}

void SolarCusps(const TCuspAngles& a, TCuspArray& cusps)
{
    cusps[0] = a.Chart.Longitude[cpSun];
    for (int k = 2; k <= 12; ++k) cusps[k - 1] = cusps[0] + 30.0 * (k - 1);
}

void ThirtyEPCusps(const TCuspAngles& a, TCuspArray& cusps)
{
    const double theta =
        15.0 * LocalSiderealTime(ChartUT(a.Chart.Moment), DmsToDeg(a.Chart.Moment.Longitude));
    const double e = TrueObliquity(a.T);
    const double EP = ArcTanXYDeg(CosDeg(theta), -SinDeg(theta) * CosDeg(e));
    for (int k = 1; k <= 12; ++k) cusps[k - 1] = ModReal(360, EP + 30.0 * (k - 1));
}

void OneDay12EPCusps(const TCuspAngles& a, TCuspArray& cusps)
{
    const double ut = ChartUT(a.Chart.Moment);
    const double lon = DmsToDeg(a.Chart.Moment.Longitude);
    const double e = TrueObliquity(a.T);
    for (int k = 1; k <= 12; ++k) {
        const double Tk = ut + (1.0 - 1.0 / TropicalYearDays) * OneDayInCenturies * (k - 1) / 12.0;
        const double theta = 15.0 * LocalSiderealTime(Tk, lon);
        cusps[k - 1] = ModReal(360, ArcTanXYDeg(CosDeg(theta), -SinDeg(theta) * CosDeg(e)));
    }
}

void MorinusCusps(const TCuspAngles& a, TCuspArray& cusps)
{
    for (uint8_t k = 1; k <= 12; ++k) {
        const double A = a.RAMC + HouseAngle(k);
        cusps[k - 1] = ArcTanXYDeg(a.CosEps * SinDeg(A), CosDeg(A));
    }
}

void WholeHouseCusps(const TCuspAngles& a, TCuspArray& cusps)
{
    cusps[0] = 30.0 * std::trunc(EqualAscendant(a) / 30.0);
    for (int k = 2; k <= 12; ++k) cusps[k - 1] = cusps[0] + 30.0 * (k - 1);
}

// The cusp routine of each system, in the order of HouseSystemTable.
using TCuspRoutine = void (*)(const TCuspAngles&, TCuspArray&);
constexpr std::array<TCuspRoutine, HouseSystemCount> CuspRoutines{
    TopocentricCusps, PlacidusCusps,   RegiomontanusCusps, CampanusCusps,
    KochCusps,        EqualAscCusps,   EqualMCCusps,       SolarCusps,
    ThirtyEPCusps,    OneDay12EPCusps, MorinusCusps,       WholeHouseCusps};

}  // namespace

void CuspsOfSystem(uint8_t system, const TChartRecord& chart, TCuspArray& cusps, double T,
                   double longitude, double RAMC, double eps, double phi)
{
    if (system >= HouseSystemCount) return;  // no such system: nothing written
    const TCuspAngles angles{chart, T,           longitude,   RAMC,        eps,
                             phi,   SinDeg(phi), CosDeg(phi), SinDeg(eps), CosDeg(eps)};
    CuspRoutines[system](angles, cusps);
}

void HouseCusps(const TChartRecord& chart, TCuspArray& cusps, double T, double longitude,
                double latitude)
{
    uint8_t system = HouseSystem;
    if (std::fabs(chart.Moment.Latitude) > PolarLatitudeLimit && !UsableAtPolarLatitudes(system)) {
        if (PolarHouseMode == 0) {
            AskPolarHouseSystem();
            system = HouseSystem;
        } else if (PolarHouseMode == 1) {
            system = PolarFallbackSystem;
        }
    }
    const double RAMC = 15.0 * LocalSiderealTime(T, 0.0) + longitude;
    const double eps = TrueObliquity(T);
    const double phi = std::atan(SinDeg(latitude) * 1.0 / CosDeg(latitude)) * RadToDeg;
    CuspsOfSystem(system, chart, cusps, T, longitude, RAMC, eps, phi);
}

bool CuspsKnown(const TChartRecord& chart)
{
    for (int k = 1; k <= 12; ++k)
        if (chart.Longitude[CuspPoints[k]] == NotComputed) return false;
    return true;
}

uint8_t HouseOfLongitude(const TChartRecord& chart, double x)
{
    if (!CuspsKnown(chart)) return 0;
    if (HouseMembershipMode == 0) {
        const double xr = ModReal(360, x);
        for (uint8_t i = 1; i <= 12; ++i) {
            const uint8_t j = CycleIndex(i, 12, 1);
            if (InShorterArc(chart.Longitude[CuspPoints[i]], xr, chart.Longitude[CuspPoints[j]]))
                return i;
        }
    } else if (HouseMembershipMode == 1) {
        const uint8_t s = SignOfLongitude(x);
        for (uint8_t i = 1; i <= 12; ++i)
            if (SignOfLongitude(chart.Longitude[CuspPoints[i]]) == s) return i;
    }
    return 0;
}
