// Positions of the bodies in the Topocentric houses.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chart/ChartRecord.h"
#include "chart/HousePositions.h"
#include "chart/Houses.h"
#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "tests/support/AngleChecks.h"

namespace {

// First house position of a body, reduced to 0..360.
double Position(double RAMC, double RA, double delta, double phi)
{
    double r1, r2, r3, r4;
    SolveHousePosition(r1, r2, r3, RAMC, RA, delta, phi, r4);
    return r1 == NotComputed ? NotComputed : ModReal(360, r1);
}

// Hour angle (degrees) at which a body of declination delta crosses the
// horizon at latitude phi.
double HorizonHourAngle(double delta, double phi)
{
    return std::acos(-std::tan(phi * DegToRad) * std::tan(delta * DegToRad)) * RadToDeg;
}

struct PositionCase {
    double RAMC, RA, delta, phi;
    double expected;  // house position
    double tol;
};

void ExpectPositions(const PositionCase* begin, const PositionCase* end)
{
    for (const PositionCase* c = begin; c != end; ++c) {
        const double p = Position(c->RAMC, c->RA, c->delta, c->phi);
        EXPECT_NEAR(AngleDiff(p, c->expected), 0.0, c->tol)
            << "RAMC " << c->RAMC << " RA " << c->RA << " dec " << c->delta << " lat " << c->phi
            << ": actual " << p << " expected " << c->expected;
    }
}

// At latitude 45: upper meridian above the horizon 270, lower meridian below
// it 90, rising on the eastern horizon 0, setting 180. The horizon cases are
// taken a millionth of a degree of hour angle to either side: exactly on the
// horizon the roots lie at the ends of the search interval, where rounding
// decides between the position and NotComputed (see below).
TEST(HousePositionTest, MeridianAndHorizonAtLatitude45)
{
    std::vector<PositionCase> cases = {
        {100.0, 100.0, 10.0, 45.0, 270.0, 1e-8},
        {100.0, 100.0, -30.0, 45.0, 270.0, 1e-8},
        {250.0, 70.0, -10.0, 45.0, 90.0, 1e-8},
        {250.0, 70.0, 30.0, 45.0, 90.0, 1e-8},
    };
    for (double dec : {10.0, -20.0, 0.0, 30.0}) {
        const double h0 = HorizonHourAngle(dec, 45.0);
        for (double off : {-1e-6, 1e-6}) {
            // RA = RAMC - H: rising at H = -h0, setting at H = +h0.
            cases.push_back({300.0, 300.0 + h0 + off, dec, 45.0, 0.0, 1e-5});
            cases.push_back({300.0, 300.0 - h0 + off, dec, 45.0, 180.0, 1e-5});
        }
    }
    ExpectPositions(cases.data(), cases.data() + cases.size());
}

// Exactly on the computed horizon the roots of both horizon points lie at the
// ends of the search interval, and rounding decides: the body gets its
// position, the opposite point of the horizon, or NotComputed (no sign change
// inside any piece).
TEST(HousePositionTest, ExactlyOnTheHorizon)
{
    for (double dec : {10.0, -20.0, 0.0, 30.0, -5.0, 17.0}) {
        const double h0 = HorizonHourAngle(dec, 45.0);
        for (double ra : {300.0 + h0, 300.0 - h0}) {
            const double p = Position(300.0, ra, dec, 45.0);
            const bool onHorizon = p == NotComputed || std::fabs(AngleDiff(p, 0.0)) < 1e-6 ||
                                   std::fabs(AngleDiff(p, 180.0)) < 1e-6;
            EXPECT_TRUE(onHorizon) << "dec " << dec << " RA " << ra << ": " << p;
        }
    }
    // One such body: declination -20, setting.
    EXPECT_EQ(Position(300.0, 300.0 - HorizonHourAngle(-20.0, 45.0), -20.0, 45.0), NotComputed);
}

// At latitude 0, k = 0 and the position is (RA - RAMC + 270) mod 360.
TEST(HousePositionTest, EquatorGivesTheHourAngle)
{
    const PositionCase cases[] = {
        {100.0, 130.0, 0.0, 0.0, 300.0, 1e-8},  {100.0, 300.0, 0.0, 0.0, 110.0, 1e-8},
        {100.0, 130.0, 20.0, 0.0, 300.0, 1e-8}, {100.0, 300.0, -23.0, 0.0, 110.0, 1e-8},
        {0.0, 45.0, 5.0, 0.0, 315.0, 1e-8},     {350.0, 10.0, -5.0, 0.0, 290.0, 1e-8},
        {200.0, 200.0, 0.0, 0.0, 270.0, 1e-8},  {200.0, 20.0, 10.0, 0.0, 90.0, 1e-8},
        {10.0, 250.0, 60.0, 0.0, 150.0, 1e-8},
    };
    ExpectPositions(std::begin(cases), std::end(cases));
}

// At latitude 70 a declination of 29.8 (k = 1.5735, above pi/2) takes the
// monotonic method, 29.75 (k = 1.5703) the bracket method; for
// RA - RAMC = 30 they give about 284.90 and 284.92.
TEST(HousePositionTest, BothMethodsAtLatitude70)
{
    const PositionCase cases[] = {
        {100.0, 130.0, 29.8, 70.0, 284.90, 0.005},
        {100.0, 130.0, 29.75, 70.0, 284.92, 0.005},
        {100.0, 70.0, 29.8, 70.0, 255.10, 0.005},  // mirrored, west of the meridian
        {100.0, 70.0, 29.75, 70.0, 255.08, 0.005},
        {100.0, 100.0, 60.0, 70.0, 270.0, 1e-8},  // monotonic, upper meridian
        {100.0, 280.0, -60.0, 70.0, 90.0, 1e-8},  // monotonic, lower meridian
        {100.0, 100.0, 10.0, 70.0, 270.0, 1e-8},  // bracket, upper meridian
    };
    ExpectPositions(std::begin(cases), std::end(cases));
}

// The two methods meet at |k| = pi/2: across the bound the position moves by
// no more than the small change of declination explains. Beside the meridian
// (hour angles 0 and 180) ten steps of the monotonic method do not converge
// on the nearly triple root and the two methods part by up to 0.24 degrees,
// so those hour angles are left out here.
TEST(HousePositionTest, MethodsAgreeAcrossTheBound)
{
    const double phi = 70.0;
    const double d0 = std::atan(HalfPi / std::tan(phi * DegToRad)) * RadToDeg;
    const double hourAngles[] = {-165.0, -150.0, -120.0, -90.0, -60.0, -30.0, -15.0,
                                 15.0,   30.0,   60.0,   90.0,  120.0, 150.0, 165.0};
    for (double sign : {1.0, -1.0}) {
        for (double h : hourAngles) {
            const double below = Position(100.0, 100.0 - h, sign * (d0 - 1e-7), phi);
            const double above = Position(100.0, 100.0 - h, sign * (d0 + 1e-7), phi);
            EXPECT_NEAR(AngleDiff(above, below), 0.0, 1e-4)
                << "hour angle " << h << " dec " << sign * d0 << ": bracket " << below
                << " monotonic " << above;
        }
    }
}

// Beside the meridian, just beyond the bound, the root is nearly triple and
// the ten steps of the monotonic method stop about 0.24 degrees from it,
// while the bracket method just inside the bound lands within 0.001.
TEST(HousePositionTest, TenStepsBesideTheTripleRoot)
{
    const double phi = 70.0;
    const double d0 = std::atan(HalfPi / std::tan(phi * DegToRad)) * RadToDeg;
    const PositionCase cases[] = {
        {100.0, 280.0, d0 - 1e-9, phi, 269.9995, 0.00005},  // bracket
        {100.0, 280.0, d0 + 1e-9, phi, 270.2378, 0.00005},  // monotonic
    };
    ExpectPositions(std::begin(cases), std::end(cases));
}

// The ecliptic point at TOPOCENTR cusp k has house position 30 (k - 1).
// Cusps 1 and 7 lie on the horizon, where a point satisfies the equations of
// both the Ascendant and the Descendant and rounding of the altitude decides;
// they are left out.
TEST(HousePositionTest, TopocentricCuspsLieOnTheirHouseCircles)
{
    const TChartRecord chart{};
    const struct {
        double RAMC, eps, phi;
    } charts[] = {{35.0, 23.44, 52.0},  {35.0, 23.44, 0.0},   {200.0, 23.44, 45.0},
                  {300.0, 23.45, 30.0}, {120.0, 23.44, 70.0}, {35.0, 23.44, -45.0},
                  {270.0, 23.44, 60.0}};
    for (const auto& c : charts) {
        TCuspArray cusps;
        CuspsOfSystem(0, chart, cusps, 0.0, 0.0, c.RAMC, c.eps, c.phi);
        for (int k = 1; k <= 12; ++k) {
            if (k == 1 || k == 7) continue;
            const double lam = cusps[k - 1];
            const double ra = ArcTanXYDeg(SinDeg(lam) * CosDeg(c.eps), CosDeg(lam));
            const double dec = ArcSinSafe(SinDeg(lam) * SinDeg(c.eps)) * RadToDeg;
            const double p = Position(c.RAMC, ra, dec, c.phi);
            EXPECT_NEAR(AngleDiff(p, 30.0 * (k - 1)), 0.0, 1e-6)
                << "RAMC " << c.RAMC << " lat " << c.phi << " cusp " << k << ": actual " << p
                << " expected " << 30.0 * (k - 1);
        }
    }
}

// A body has up to three roots; they come by increasing x, the others are
// NotComputed. Near the southern polar circle the ecliptic point of cusp 6
// lies on three house circles.
TEST(HousePositionTest, SeveralRootsInOrder)
{
    const TChartRecord chart{};
    TCuspArray cusps;
    CuspsOfSystem(0, chart, cusps, 0.0, 0.0, 35.0, 23.44, -70.0);
    const double lam = cusps[5];
    const double ra = ArcTanXYDeg(SinDeg(lam) * CosDeg(23.44), CosDeg(lam));
    const double dec = ArcSinSafe(SinDeg(lam) * SinDeg(23.44)) * RadToDeg;
    double r1, r2, r3, r4;
    SolveHousePosition(r1, r2, r3, 35.0, ra, dec, -70.0, r4);
    ASSERT_NE(r2, NotComputed);
    EXPECT_EQ(r4, NotComputed);
    // Slots hold (x - 90) mod 360 of roots found by increasing x.
    const double x1 = ModReal(360, r1 + 90.0);
    const double x2 = ModReal(360, r2 + 90.0);
    EXPECT_LT(x1, x2) << r1 << " " << r2;
    // One of them is the cusp's own house circle.
    const bool onCusp6 = std::fabs(AngleDiff(r1, 150.0)) < 1e-6 ||
                         std::fabs(AngleDiff(r2, 150.0)) < 1e-6 ||
                         (r3 != NotComputed && std::fabs(AngleDiff(r3, 150.0)) < 1e-6);
    EXPECT_TRUE(onCusp6) << r1 << " " << r2 << " " << r3;
}

// The helpers: regula falsi stores a root only for a sign change; an end
// that is itself a root gives none. Roots fill the slots in order.
TEST(HousePositionTest, RegulaFalsiAndSlots)
{
    THousePositionSolve s;  // f(x) = sin x
    RegulaFalsiRoot(s, 0.0, 90.0);
    EXPECT_EQ(s.Slots[0], NotComputed) << "zero at an end";
    RegulaFalsiRoot(s, 10.0, 90.0);
    EXPECT_EQ(s.Slots[0], NotComputed) << "no sign change";
    RegulaFalsiRoot(s, -30.0, 40.0);
    EXPECT_NEAR(s.Slots[0], 270.0, 1e-8);
    RegulaFalsiRoot(s, 150.0, 200.0);
    EXPECT_NEAR(s.Slots[1], 90.0, 1e-8);
    EXPECT_EQ(s.Slots[2], NotComputed);
    StoreRoot(s, 1.0);
    StoreRoot(s, 2.0);
    StoreRoot(s, 3.0);  // no free slot: dropped
    EXPECT_EQ(s.Slots[2], 1.0);
    EXPECT_EQ(s.Slots[3], 2.0);

    THousePositionSolve t;
    t.H = 30.0;
    t.C0 = 0.5;
    t.C1 = -0.01;
    EXPECT_DOUBLE_EQ(HousePositionEquation(t, 60.0), SinDeg(90.0) + 0.5 - 0.6);
}

// ---- The chart's ten bodies ----------------------------------------------------------

TMomentPlace Moment(double storedLatitude)
{
    TMomentPlace m;
    m.Year = 2026;
    m.Month = 12;
    m.Day = 19;
    m.LocalTime = 9.30;
    m.Zone = 1.0;
    m.Latitude = storedLatitude;
    m.Longitude = 10.3000;
    return m;
}

// RAMC is the sidereal time of the moment: a body on the meridian of the
// place is at 270 (above) or 90 (below). Bodies with a right ascension or
// declination NotComputed keep NotComputed; entries 10..39 of the
// declinations are not read.
TEST(TopocentricHousePositionsTest, BodiesOfAChart)
{
    for (double storedLatitude : {0.0, 45.0, -45.3000, 70.0}) {
        const TMomentPlace m = Moment(storedLatitude);
        const double ramc = 15.0 * LocalSiderealTime(ChartUT(m), ChartLongitude(m));
        const double phi = ChartLatitude(m);
        TBodyArray ra;
        TPointArray dec;
        dec.fill(12345.0);
        ra[0] = ramc;
        dec[0] = 5.0;  // upper meridian
        ra[1] = ramc + 180.0;
        dec[1] = -5.0;  // lower meridian
        ra[2] = ramc + 30.0;
        dec[2] = 0.0;
        ra[3] = NotComputed;
        dec[3] = 0.0;
        ra[4] = 10.0;
        dec[4] = NotComputed;
        ra[5] = ramc - 100.0;
        dec[5] = 20.0;
        ra[6] = ramc + 100.0;
        dec[6] = -20.0;
        ra[7] = ramc + 250.0;
        dec[7] = 35.0;  // monotonic at latitude 70
        ra[8] = ramc + 60.0;
        dec[8] = -40.0;
        // On the horizon, setting: at latitude 45 no sign change is left.
        ra[9] = ramc - HorizonHourAngle(0.0, phi);
        dec[9] = 0.0;
        TBodyArray pos;
        pos.fill(-1.0);
        TopocentricHousePositions(m, ra, dec, pos);
        EXPECT_NEAR(pos[0], 270.0, 1e-8) << "lat " << storedLatitude;
        EXPECT_NEAR(pos[1], 90.0, 1e-8) << "lat " << storedLatitude;
        EXPECT_EQ(pos[3], NotComputed);
        EXPECT_EQ(pos[4], NotComputed);
        for (int i : {2, 5, 6, 7, 8, 9}) {
            const double expected = Position(ramc, ra[i], dec[i], phi);
            EXPECT_EQ(pos[i], expected) << "lat " << storedLatitude << " body " << i;
            if (expected == NotComputed) continue;
            EXPECT_GE(pos[i], 0.0) << "lat " << storedLatitude << " body " << i;
            EXPECT_LT(pos[i], 360.0) << "lat " << storedLatitude << " body " << i;
        }
        if (storedLatitude == 0.0) {
            EXPECT_NEAR(pos[2], 300.0, 1e-8);
        }
    }
}

// The monotonic method gives one result.
TEST(HousePositionTest, MonotonicMethodGivesOneResult)
{
    for (double h = -180.0; h < 180.0; h += 15.0) {
        double r1, r2, r3, r4;
        SolveHousePosition(r1, r2, r3, 100.0, 100.0 - h, 50.0, 75.0, r4);
        EXPECT_NE(r1, NotComputed) << "hour angle " << h;
        EXPECT_EQ(r2, NotComputed) << "hour angle " << h;
        EXPECT_EQ(r3, NotComputed) << "hour angle " << h;
        EXPECT_EQ(r4, NotComputed) << "hour angle " << h;
    }
}

}  // namespace
