/*
 * Checks the early theory of Uranus and Neptune stage by stage: Kepler's equation alone, the
 * perturbed elements, the heliocentric coordinates, and finally the longitude that also takes the
 * Sun's longitude and distance. Angles are in degrees. Most expected values are rounded decimals,
 * with a tolerance of half a unit in the last place, so 5e-7 goes with six decimals. A failure in
 * an early stage usually explains the failures in the later ones.
 */
#include "ephemeris/EarlyOuterPlanets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <numbers>

namespace {

const char* Name(TOuterPlanet p)
{
    // Any value other than Uranus is labelled Neptune; the label appears only in failure messages.
    return p == TOuterPlanet::Uranus ? "Uranus" : "Neptune";
}

TEST(EarlyOuterPlanetsTest, KeplerSolve)
{
    struct Case {
        double M, e, E, tol;
    };
    // The zero tolerances demand an exact result: with e = 0 the answer must be M itself, neither
    // rounded nor reduced, so -1639.25 stays negative and far outside one turn.
    const Case cases[] = {
        {30.0, 0.05, 31.49671, 5e-6},
        // Circular orbit: the first iterate is M itself.
        {0.0, 0.0, 0.0, 0.0},
        {30.0, 0.0, 30.0, 0.0},
        {-1639.25, 0.0, -1639.25, 0.0},
        {359.999, 0.0, 359.999, 0.0},
    };
    for (const Case& c : cases) {
        const double E = KeplerSolve(c.M, c.e);
        EXPECT_NEAR(E, c.E, c.tol) << std::setprecision(12) << "M=" << c.M << " e=" << c.e
                                   << " actual=" << E << " expected=" << c.E;
    }
    // The iterate is a root of Kepler's equation to the stopping tolerance.
    const double E = KeplerSolve(30.0, 0.05);
    // The factor 57.29577951308232 turns the radian term e sin E into degrees to match M: for E =
    // 31.49671 it is about 1.49671, which leaves 30.
    EXPECT_NEAR(E - 0.05 * 57.29577951308232 * std::sin(E * std::numbers::pi / 180), 30.0, 1e-6);
}

// Comparisons with NaN are false, so an iteration that waits only for a small step would never
// end; returning at all is part of what is tested here.
TEST(EarlyOuterPlanetsTest, KeplerSolveStopsOnInputsThatNeverSettle)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(KeplerSolve(nan, 0.05)));
    EXPECT_TRUE(std::isnan(KeplerSolve(30.0, nan)));
    // Either an infinity or a NaN is accepted for an infinite anomaly.
    EXPECT_FALSE(std::isfinite(KeplerSolve(inf, 0.05)));
}

// Elements with their perturbations at T' = 0: the values the position
// routine works with before Kepler's equation.
TEST(EarlyOuterPlanetsTest, PerturbedElementsOfUranusAtT0)
{
    const TOrbitalElements el = OuterPlanetElements(TOuterPlanet::Uranus, 0.0);
    // The perturbations take the unperturbed eccentricity el.e; de is added only afterwards, for
    // Kepler's equation.
    const TOuterPerturbations p = OuterPlanetPerturbations(TOuterPlanet::Uranus, 0.0, el.e);
    struct Case {
        const char* what;
        double actual, expected, tol;
    };
    const double M = el.M + p.dM;
    const double e = el.e + p.de;
    const Case cases[] = {
        {"dL", p.dL, -0.836987, 5e-7},
        {"L + dL", el.L + p.dL, 243.360483, 5e-7},
        {"M + dM", M, 74.291862, 5e-7},
        {"e0 + de", e, 0.047060, 5e-7},
        {"E", KeplerSolve(M, e), 76.918246, 5e-7},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.actual, c.expected, c.tol)
            << std::setprecision(12) << c.what << " at T'=0: actual=" << c.actual
            << " expected=" << c.expected;
}

TEST(EarlyOuterPlanetsTest, OuterPlanetHeliocentric)
{
    struct Case {
        TOuterPlanet planet;
        double Tp;
        const char* what;
        // Index into lbr below: 0 for l, 1 for b, 2 for r.
        int which;
        double expected;
    };
    const Case cases[] = {
        {TOuterPlanet::Uranus, 0.0, "l", 0, 248.655783},
        {TOuterPlanet::Uranus, 0.0, "b", 1, 0.066201},
        {TOuterPlanet::Uranus, 0.0, "r", 2, 18.992116},
        // Not reduced to 0..360.
        {TOuterPlanet::Neptune, 0.0, "l", 0, 445.695266},
    };
    for (const Case& c : cases) {
        double lbr[3];
        OuterPlanetHeliocentric(c.planet, c.Tp, lbr[0], lbr[1], lbr[2]);
        EXPECT_NEAR(lbr[c.which], c.expected, 5e-7)
            << std::setprecision(12) << Name(c.planet) << " T'=" << c.Tp << " " << c.what
            << ": actual " << lbr[c.which] << " expected " << c.expected;
    }
}

// The correction of the mean anomaly is divided by the eccentricity given,
// the unperturbed one: (dM - dL) * e0 does not depend on e0.
TEST(EarlyOuterPlanetsTest, MeanAnomalyCorrectionDividesByGivenEccentricity)
{
    for (TOuterPlanet planet : {TOuterPlanet::Uranus, TOuterPlanet::Neptune}) {
        for (double Tp : {0.0, -4.0}) {
            const double e0 = OuterPlanetElements(planet, Tp).e;
            const TOuterPerturbations p1 = OuterPlanetPerturbations(planet, Tp, e0);
            const TOuterPerturbations p2 = OuterPlanetPerturbations(planet, Tp, 2 * e0);
            // Doubling the eccentricity must halve dM - dL, so both products agree.
            EXPECT_NEAR((p1.dM - p1.dL) * e0, (p2.dM - p2.dL) * 2 * e0, 1e-15)
                << Name(planet) << " T'=" << Tp;
            // Without this check, a dM that ignored the eccentricity because dM equals dL would
            // pass, as both products would be zero.
            EXPECT_NE(p1.dM, p2.dM) << Name(planet) << " T'=" << Tp;
        }
    }
}

TEST(EarlyOuterPlanetsTest, OuterPlanetKeplerPosition)
{
    struct Case {
        TOuterPlanet planet;
        double Tp, sunLon, sunDist, lon;
    };
    // The results are reduced to one turn, unlike the heliocentric l: 610.132759 - 360 =
    // 250.132759, and 445.695266 - 360 = 85.695266 for Neptune with zero Sun distance.
    const Case cases[] = {
        {TOuterPlanet::Uranus, 0.0, 280.0, 0.983, 250.132759},  // sum 610.132759 before reduction
        {TOuterPlanet::Neptune, 0.0, 280.0, 0.983, 85.213943},
        {TOuterPlanet::Uranus, -4.0, 280.0, 0.983, 323.598042},
        {TOuterPlanet::Neptune, -4.0, 280.0, 0.983, 284.484121},
        // With the Earth at the Sun the result is the heliocentric longitude:
        // Uranus l = 248.655783; Neptune l = 445.695266 (not reduced).
        {TOuterPlanet::Uranus, 0.0, 280.0, 0.0, 248.655783},
        {TOuterPlanet::Neptune, 0.0, 280.0, 0.0, 85.695266},
    };
    for (const Case& c : cases) {
        const double lon = OuterPlanetKeplerPosition(c.planet, c.Tp, c.sunLon, c.sunDist);
        EXPECT_NEAR(lon, c.lon, 5e-7)
            << std::setprecision(12) << Name(c.planet) << " T'=" << c.Tp << " Sun " << c.sunLon
            << "/" << c.sunDist << ": actual=" << lon << " expected=" << c.lon;
        // The range is half open: a full turn must come back as 0, not 360.
        EXPECT_GE(lon, 0.0);
        EXPECT_LT(lon, 360.0);
    }
}

}  // namespace
