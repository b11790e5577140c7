/*
 * Finds the geocentric longitude of Uranus or Neptune by a chain of stateless steps. Mean elements
 * come from polynomials in T', and the perturbations are then added to them. Kepler's equation
 * turns the perturbed elements into a heliocentric place, which receives its own small corrections
 * in longitude, latitude and radius. The last step shifts the origin to the Earth using the Sun's
 * longitude and distance supplied by the caller, which must belong to the same moment.
 */
#include "ephemeris/EarlyOuterPlanets.h"

#include <cmath>

#include "foundation/Angles.h"

namespace {

// c0 + c1 T + c2 T^2 + c3 T^3.
struct TCubic {
    double c0, c1, c2, c3;
    // Horner's scheme: three multiplications and no explicit powers of t.
    double At(double t) const { return c0 + t * (c1 + t * (c2 + t * c3)); }
};

// The cubics share one form but not one unit: e is a pure number, the others are degrees. The
// values grow unreduced over the centuries, which the later sines tolerate.
struct TElementPolynomials {
    TCubic L, e, i, Omega, M;
    double a;
};

constexpr TElementPolynomials UranusElements{
    {244.19747, 429.863546, 0.000316, -0.0000006}, {0.0463444, -0.00002658, 0.000000077, 0.0},
    {0.772464, 0.0006253, 0.0000395, 0.0},         {73.477111, 0.4986678, 0.0013117, 0.0},
    {72.64878, 428.37911, 0.000079, 0.0},          19.21814,
};

constexpr TElementPolynomials NeptuneElements{
    {84.457994, 219.885914, 0.0003205, -0.0000006},
    {0.00899704, 0.00000633, -0.000000002, 0.0},
    {1.779242, -0.0095436, -0.0000091, 0.0},
    {130.681389, 1.098935, 0.00024987, -0.000004718},
    {37.73063, 218.46134, -0.00007, 0.0},
    30.10957,
};

}  // namespace

double KeplerSolve(double M, double e)
{
    double E = M;
    double E1 = M;
    for (int n = 0; n < KeplerMaxIterations; ++n) {
        // M and E are in degrees, so e sin E needs RadToDeg. Each pass shrinks the error by about
        // the factor e. For M = 90 and e = 0.05 the iterates are 92.86479, 92.86121 and 92.86122;
        // the last two differ by less than 0.00001, so the third pass ends the loop.
        E1 = M + e * RadToDeg * SinDeg(E);
        if (std::fabs(E - E1) <= 0.00001) break;
        E = E1;
    }
    return E1;
}

TOrbitalElements OuterPlanetElements(TOuterPlanet planet, double Tp)
{
    // Any value other than Uranus selects Neptune.
    const TElementPolynomials& p =
        planet == TOuterPlanet::Uranus ? UranusElements : NeptuneElements;
    return TOrbitalElements{p.L.At(Tp), p.e.At(Tp), p.i.At(Tp), p.Omega.At(Tp), p.M.At(Tp), p.a};
}

TOuterPerturbations OuterPlanetPerturbations(TOuterPlanet planet, double Tp, double e0)
{
    const double v = Tp / 5 + 0.1;
    // Mean longitudes of Jupiter, Saturn, Uranus and Neptune.
    const double P = 237.47555 + 3034.9061 * Tp;
    const double Q = 265.91650 + 1222.1139 * Tp;
    const double S = 243.51721 + 428.4677 * Tp;
    const double G = 83.76922 + 218.4901 * Tp;
    const double W = 2 * P - 6 * Q + 3 * S;
    // Twice Neptune's motion nearly equals Uranus's: 436.9802 - 428.4677 = 8.5125 degrees per
    // century, so H needs about 4230 years for one turn. Its terms are therefore the large, slow
    // ones in both branches.
    const double H = 2 * G - S;

    double sinH, cosH;
    SinCosDeg(H, sinH, cosH);
    double sin2H, cos2H;
    SinCosDeg(2 * H, sin2H, cos2H);

    // Each sine and cosine below is taken once and shared by the formulas.
    TOuterPerturbations p{};
    if (planet == TOuterPlanet::Uranus) {
        const double zeta = S - P;
        const double eta = S - Q;
        const double theta = G - S;
        double sinS, cosS;
        SinCosDeg(S, sinS, cosS);
        double sin2S, cos2S;
        SinCosDeg(2 * S, sin2S, cos2S);
        double sinEta, cosEta;
        SinCosDeg(eta, sinEta, cosEta);
        double sinTheta, cosTheta;
        SinCosDeg(theta, sinTheta, cosTheta);
        double sin2Theta, cos2Theta;
        SinCosDeg(2 * theta, sin2Theta, cos2Theta);
        double sin3Theta, cos3Theta;
        SinCosDeg(3 * theta, sin3Theta, cos3Theta);

        p.dL = 0.001 * ((82.222 - 6.833 * v) * cosH + (864.319 - 1.583 * v) * sinH +
                        36.017 * sin2H - 3.019 * cos2H + 8.122 * SinDeg(W));
        // M is L minus the perihelion longitude, so the perihelion's perturbation is subtracted
        // from dL, which must be set first. Dividing by the small e0 magnifies it: 0.120303 /
        // 0.0463444 is about 2.6 degrees.
        p.dM = p.dL - ((0.019472 - 0.000947 * v) * cosH + 0.120303 * sinH + 0.006197 * sin2H) / e0;
        p.de = 0.0000001 * (20981 * cosH + (163 * v - 3349) * sinH + 1311 * cos2H);
        p.da = -0.003825 * cosH;
        // The scale factors differ by result: thousandths of a degree here, millionths of a degree
        // for db and millionths of an AU for dr.
        p.dl = 0.001 * ((2.031 * v - 38.581 - 1.91 * v * v) * CosDeg(S + eta) +
                        (10.122 - 0.988 * v) * SinDeg(S + eta) +
                        (34.964 - 1.038 * v + 0.868 * v * v) * CosDeg(2 * S + eta) +
                        5.594 * SinDeg(S + 3 * theta) - 14.808 * SinDeg(zeta) - 5.794 * sinEta +
                        2.347 * cosEta + 9.872 * sinTheta + 8.803 * sin2Theta - 4.308 * sin3Theta);
        p.db = 0.000001 * ((458 * sinEta - 642 * cosEta - 517 * CosDeg(4 * theta)) * sinS -
                           (853 * cosEta + 347 * sinEta + 517 * SinDeg(4 * eta)) * cosS +
                           403 * (cos2Theta * sin2S + sin2Theta * cos2S));
        p.dr = 0.000001 *
               (-25948 + 4985 * CosDeg(zeta) - 1230 * cosS + 3354 * cosEta + 904 * cos2Theta +
                894 * (cosTheta - cos3Theta) + (5795 * cosS - 1165 * sinS + 1388 * cos2S) * sinEta +
                (1351 * cosS + 5702 * sinS + 1388 * sin2S) * cosEta);
    } else {
        // zeta and eta are measured from Neptune's longitude G here, from Uranus's S in the other
        // branch; theta is G - S in both.
        const double zeta = G - P;
        const double eta = G - Q;
        const double theta = G - S;
        double sinG, cosG;
        SinCosDeg(G, sinG, cosG);
        double sin2Theta, cos2Theta;
        SinCosDeg(2 * theta, sin2Theta, cos2Theta);

        p.dL =
            (0.004658 * v - 0.056094) * cosH + (0.001089 * v - 0.589833) * sinH - 0.024286 * sin2H;
        p.dM = p.dL - 0.001 * (24.039 * sinH - 25.303 * cosH + 6.206 * sin2H - 5.992 * cos2H) / e0;
        p.de = 0.0000001 * (4262 * cosH + 4389 * sinH + 1129 * sin2H + 1089 * cos2H);
        p.da = 0.000001 * (8189 * cosH - 817 * sinH + 781 * cos2H);
        p.dl = 0.001 * (-9.556 * SinDeg(zeta) - 5.178 * SinDeg(eta) + 2.572 * sin2Theta -
                        2.972 * cos2Theta * sinG - 2.833 * sin2Theta * cosG);
        p.db = 0.000336 * cos2Theta * sinG + 0.000364 * sin2Theta * cosG;
        // The constant term shifts the radius by -0.040596 AU whatever the angles are.
        p.dr = 0.000001 * (-40596 + 4992 * CosDeg(zeta) + 2744 * CosDeg(eta) +
                           2044 * CosDeg(theta) + 1051 * cos2Theta);
    }
    return p;
}

void OuterPlanetHeliocentric(TOuterPlanet planet, double Tp, double& l, double& b, double& r)
{
    const TOrbitalElements el = OuterPlanetElements(planet, Tp);
    // Takes el.e before de is added, since the mean anomaly's correction is defined on the
    // unperturbed eccentricity.
    const TOuterPerturbations p = OuterPlanetPerturbations(planet, Tp, el.e);

    const double L = el.L + p.dL;
    // L and M must both be perturbed: their difference is the perihelion longitude, which the
    // argument of latitude below relies on.
    const double M = el.M + p.dM;
    const double a = el.a + p.da;
    const double e = el.e + p.de;

    const double E = KeplerSolve(M, e);
    // True anomaly, 0 <= v < 720.
    double sinHalfE, cosHalfE;
    SinCosDeg(E / 2, sinHalfE, cosHalfE);
    // Half-angle form of tan(v/2) = sqrt((1+e)/(1-e)) tan(E/2). Passing sine and cosine separately
    // keeps the quadrant and avoids dividing by zero at E = 180. It requires e < 1.
    const double v = 2 * ArcTanXYDeg(std::sqrt((1 + e) / (1 - e)) * sinHalfE, cosHalfE);
    r = a * (1 - e * CosDeg(E)) + p.dr;
    // Argument of latitude (not reduced).
    const double u = L + v - M - el.Omega;
    double sinU, cosU, sinI, cosI;
    SinCosDeg(u, sinU, cosU);
    SinCosDeg(el.i, sinI, cosI);
    // Projects the orbital angle onto the ecliptic, in the same quadrant as u, then counts it from
    // the equinox by adding the node.
    l = ArcTanXYDeg(cosI * sinU, cosU) + el.Omega + p.dl;
    // The arcsine is in radians, so it is converted before db, already in degrees, is added.
    b = ArcSinSafe(sinU * sinI) * 180 / Pi + p.db;
}

double OuterPlanetKeplerPosition(TOuterPlanet planet, double Tp, double SunApparentLon,
                                 double SunDistance)
{
    double l, b, r;
    OuterPlanetHeliocentric(planet, Tp, l, b, r);
    const double rCosB = r * CosDeg(b);
    double sinD, cosD;
    // Angles are taken relative to the Sun's direction, so the Sun's vector lies wholly along the
    // D axis and adds only SunDistance there.
    SinCosDeg(l - SunApparentLon, sinD, cosD);
    const double N = rCosB * sinD;
    const double D = rCosB * cosD + SunDistance;
    // Adding the Sun's longitude undoes that rotation and may pass 360, hence ModReal. With rCosB
    // = 19, SunDistance = 1 and the planet 90 degrees ahead of the Sun's longitude, N = 19 and D =
    // 1 give about 87 degrees ahead as seen from the Earth.
    return ModReal(360, ArcTanXYDeg(N, D) + SunApparentLon);
}
