// Positions of the bodies in the Topocentric houses.

#include "chart/HousePositions.h"

#include <algorithm>
#include <cmath>

#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/TextUtils.h"

namespace {

// Safety bound on the regula falsi steps, after which the estimate is taken
// as the root. The loop ends on its own: its ends keep opposite signs, so the
// estimate never leaves the piece. It is slow only beside a triple root
// (k just below pi/2, a circumpolar body near the lower meridian), where it
// takes up to about a million steps; the bound lies far beyond that.
constexpr int RegulaFalsiMaxSteps = 50000000;

// The bracket method: roots on the monotonic pieces of f (|k| <= pi/2).
void BracketMethod(THousePositionSolve& s, bool above, double k)
{
    double lo, hi;
    if (above) {
        s.C0 = 0.0;
        s.C1 = k / 90.0;
        lo = -90.0;
        hi = 90.0;
    } else {
        s.C0 = 2.0 * k;
        s.C1 = -k / 90.0;
        lo = 90.0;
        hi = 270.0;
    }
    // Extrema where cos(x + H) = -c1 180 / pi; |k| <= pi/2 keeps this within
    // -1..1 up to rounding.
    const double c = std::clamp(-s.C1 * 180.0 / Pi, -1.0, 1.0);
    const double e = ArcCosSafe(c) * RadToDeg;
    const double H = s.H;
    double x1 = e - H + 360.0 * FloorInt((H + hi) / 360.0 - e / 360.0);
    double x2 = -e - H + 360.0 * FloorInt((H + hi) / 360.0 + e / 360.0);
    if (!(lo < x1 && x1 <= hi)) x1 = NotComputed;
    if (!(lo < x2 && x2 <= hi)) x2 = NotComputed;
    if (x1 == NotComputed && x2 != NotComputed) {
        x1 = x2;
        x2 = NotComputed;
    } else if (x1 != NotComputed && x2 != NotComputed && x1 > x2) {
        SwapMem(&x1, &x2, sizeof(double));
    }
    if (x1 == NotComputed) {
        RegulaFalsiRoot(s, lo, hi);
    } else if (x2 == NotComputed) {
        RegulaFalsiRoot(s, lo, x1);
        RegulaFalsiRoot(s, x1, hi);
    } else {
        RegulaFalsiRoot(s, lo, x1);
        RegulaFalsiRoot(s, x1, x2);
        RegulaFalsiRoot(s, x2, hi);
    }
}

// The monotonic method (|k| > pi/2): B X - K - sin(X - w) = 0 in radians.
double MonotonicMethod(double RAMC, double RA, double delta, double phi, double k, bool above)
{
    double w = ModReal(360, RA - RAMC + 270.0);
    double d = delta;
    bool block1;
    if (k > HalfPi) {
        if (w > 180.0) {
            w = w - 180.0;
            d = -delta;
            block1 = false;
        } else {
            block1 = true;
        }
    } else {
        if (w > 180.0) {
            w = w - 180.0;
            d = -delta;
            block1 = true;
        } else {
            block1 = false;
        }
    }
    const double K = (SinDeg(phi) * SinDeg(d) / CosDeg(phi)) / CosDeg(d);
    const double B = 2.0 * K / Pi;
    const double wDeg = w;
    w = w * Pi / 180.0;
    double X;
    if (block1) {
        X = wDeg > 90.0 ? 0.0 : Pi;
    } else {
        X = (w - K) / (1.0 - B);
    }
    for (int i = 0; i < 10; ++i) {
        const double sn = std::sin(X - w);
        const double cs = std::cos(X - w);
        const double E = B * X - K - sn;
        const double G = cs - B;
        X = X + E / G + 0.5 * sn * E * E / (G * G * G);
    }
    X = X * 180.0 / Pi;
    if (above) X = X + 180.0;
    return X;
}

}  // namespace

double HousePositionEquation(const THousePositionSolve& s, double x)
{
    return SinDeg(x + s.H) + s.C0 + s.C1 * x;
}

void StoreRoot(THousePositionSolve& s, double v)
{
    for (double& slot : s.Slots) {
        if (slot == NotComputed) {
            slot = v;
            return;
        }
    }
}

void RegulaFalsiRoot(THousePositionSolve& s, double a, double b)
{
    // f at the ends, carried from step to step: the end that moves takes the
    // value just computed at the new estimate, the same bits as computing f
    // there anew.
    double fa = HousePositionEquation(s, a);
    double fb = HousePositionEquation(s, b);
    if (!(fa * fb < 0.0)) return;
    double x, fx;
    int steps = 0;
    do {
        x = (a * fb - b * fa) / (fb - fa);
        fx = HousePositionEquation(s, x);
        if (fa * fx > 0.0) {
            a = x;
            fa = fx;
        } else {
            b = x;
            fb = fx;
        }
    } while (!(std::fabs(fx) < 1e-10) && ++steps < RegulaFalsiMaxSteps);
    StoreRoot(s, ModReal(360, x - 90.0));
}

void SolveHousePosition(double& r1, double& r2, double& r3, double RAMC, double RA, double delta,
                        double phi, double& r4)
{
    r1 = r2 = r3 = r4 = NotComputed;
    THousePositionSolve s;
    double sinPhi, cosPhi, sinDelta, cosDelta;
    SinCosDeg(phi, sinPhi, cosPhi);
    SinCosDeg(delta, sinDelta, cosDelta);
    const bool above = cosPhi * CosDeg(RAMC - RA) * cosDelta + sinPhi * sinDelta > 0.0;
    s.H = RAMC - RA;
    const double k = (sinPhi * sinDelta / cosPhi) / cosDelta;
    if (k >= -HalfPi && k <= HalfPi) {
        BracketMethod(s, above, k);
        r1 = s.Slots[0];
        r2 = s.Slots[1];
        r3 = s.Slots[2];
        r4 = s.Slots[3];
    } else {
        r1 = MonotonicMethod(RAMC, RA, delta, phi, k, above);
    }
}

void TopocentricHousePositions(TMomentPlace moment, TBodyArray ra, TPointArray dec, TBodyArray& pos)
{
    pos.fill(NotComputed);
    const double RAMC = 15.0 * LocalSiderealTime(ChartUT(moment), ChartLongitude(moment));
    const double phi = ChartLatitude(moment);
    for (int i = 0; i < BodyCount; ++i) {
        if (ra[i] == NotComputed || dec[i] == NotComputed) continue;
        double r1, r2, r3, r4;
        SolveHousePosition(r1, r2, r3, RAMC, ra[i], dec[i], phi, r4);
        if (r1 != NotComputed) pos[i] = ModReal(360, r1);
    }
}
