// One pass of the chart computation: which points a pass computes, what the
// temporary switches pull in, and the small formulas of the pass.

#include <gtest/gtest.h>

#include <cmath>

#include "chart/ChartPoints.h"
#include "chart/Houses.h"
#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/Frames.h"
#include "foundation/TextUtils.h"
#include "tests/chart/ChartTestSupport.h"

namespace {

using ChartPointsTest = EngineTest;

// One pass at 2026 December 19, 9:30 UT, at the place given.
TChartRecord Pass(std::initializer_list<int> points, double latitude = 0.0, double longitude = 0.0)
{
    TChartRecord r = MakeRecord(2026, 12, 19, 9.30, 0.0, points, latitude, longitude);
    r.T = ChartUT(r.Moment);
    CalcChartPoints(r);
    return r;
}

bool Known(double v)
{
    return v != NotComputed;
}

TEST_F(ChartPointsTest, SunAloneComputesTheAlwaysPointsOnly)
{
    const TChartRecord r = Pass({cpSun});
    for (int i : {cpSun, cpMoon, cpNorthNode, cpSouthNode, cpWhiteMoon, cpBlackMoon})
        EXPECT_TRUE(Known(r.Longitude[i])) << PointNames[i];
    for (int i = cpMercury; i <= cpPluto; ++i) {
        EXPECT_FALSE(Known(r.Longitude[i])) << PointNames[i];
        EXPECT_FALSE(Known(r.Phase[i])) << PointNames[i];
    }
    for (int i = 10; i <= 29; ++i) EXPECT_FALSE(Known(r.Longitude[i])) << PointNames[i];
    for (int i = 34; i <= 39; ++i) EXPECT_FALSE(Known(r.Longitude[i])) << PointNames[i];
    EXPECT_EQ(r.Phase[cpSun], 0.0);
    EXPECT_TRUE(Known(r.Phase[cpMoon]));
    EXPECT_FALSE(Known(r.HelioLongitude[cpNorthNode]));  // barycentre needs all planets
    EXPECT_TRUE(Known(r.Altitude[cpSun]));
    for (int i = cpMoon; i <= cpPluto; ++i) EXPECT_FALSE(Known(r.Altitude[i]));
    // The Earth seen from the Sun lies opposite the Sun.
    EXPECT_NEAR(ModReal(360, r.HelioLongitude[cpSun] - r.Longitude[cpSun]), 180.0, 1e-9);
    EXPECT_EQ(r.Distance[cpSun], r.HelioDistance[cpSun]);
    // The White Moon opposite the Black Moon; the South Node opposite the North.
    EXPECT_NEAR(r.Longitude[cpWhiteMoon] - r.Longitude[cpBlackMoon], 180.0, 1e-9);
    EXPECT_NEAR(r.Longitude[cpSouthNode] - r.Longitude[cpNorthNode], 180.0, 1e-9);
    // Moon phase is its elongation from the Sun.
    EXPECT_NEAR(r.Phase[cpMoon], ModReal(360, r.Longitude[cpMoon] - r.Longitude[cpSun]), 1e-9);
}

TEST_F(ChartPointsTest, NeverComputedPointsAreSwitchedOffForGood)
{
    const TChartRecord r = Pass({cpSun, cpChiron, cpCeres, cpJuno, cpPallas, cpVesta});
    for (int i = cpChiron; i <= cpVesta; ++i) {
        EXPECT_EQ(r.PointOn[i], 0) << PointNames[i];
        EXPECT_FALSE(Known(r.Longitude[i])) << PointNames[i];
        EXPECT_FALSE(Known(r.SiderealLongitude[i])) << PointNames[i];
        EXPECT_FALSE(Known(r.DeclLongitude[i])) << PointNames[i];
    }
    EXPECT_EQ(r.PointOn[cpSun], 1);
}

TEST_F(ChartPointsTest, NodeSwitchPullsInEveryBodyForOnePass)
{
    const TChartRecord r = Pass({cpNorthNode, cpMars});
    for (int i = cpSun; i <= cpPluto; ++i) EXPECT_TRUE(Known(r.Longitude[i])) << PointNames[i];
    EXPECT_TRUE(Known(r.HelioLongitude[cpNorthNode]));  // barycentre
    // Only the caller's own bodies get altitude and the declination longitude.
    for (int i = cpSun; i <= cpPluto; ++i) {
        const bool own = (i == cpMars);
        EXPECT_EQ(Known(r.Altitude[i]), own) << PointNames[i];
        EXPECT_EQ(r.DeclLongitude[i] != r.Longitude[i], own) << PointNames[i];
    }
    // The caller's switches are back.
    for (int i = 0; i < ChartPointCount; ++i)
        EXPECT_EQ(r.PointOn[i], (i == cpNorthNode || i == cpMars) ? 1 : 0) << PointNames[i];
    // The barycentre's direction is a longitude of 0..360.
    EXPECT_GE(r.HelioLongitude[cpNorthNode], 0.0);
    EXPECT_LT(r.HelioLongitude[cpNorthNode], 360.0);
}

TEST_F(ChartPointsTest, SwitchedOffNodeKeepsItsUnreducedValue)
{
    // A moment whose mean node formula lies below 0 before reduction.
    TChartRecord r = MakeRecord(2026, 12, 19, 9.30, 0.0, {cpSouthNode});
    r.T = ChartUT(r.Moment);
    CalcChartPoints(r);
    EXPECT_TRUE(Known(r.Longitude[cpNorthNode]));
    EXPECT_GE(r.Longitude[cpSouthNode], 0.0);
    EXPECT_LT(r.Longitude[cpSouthNode], 360.0);
    // The node formula at this moment is far below 0 (about -1934 t degrees).
    EXPECT_LT(r.Longitude[cpNorthNode], 0.0);
    EXPECT_NEAR(ModReal(360, r.Longitude[cpNorthNode] + 180.0), r.Longitude[cpSouthNode], 1e-9);
}

TEST_F(ChartPointsTest, MeanNodeAtItsEpoch)
{
    MeanNodeMode = 1;
    TChartRecord r = MakeRecord(2000, 1, 1, 12.0, 0.0, {cpSun});
    r.T = 1.0000000127;
    CalcChartPoints(r);
    EXPECT_NEAR(r.Longitude[cpNorthNode], 125.044555, 5e-7);
    MeanNodeMode = 0;
    CalcChartPoints(r);
    EXPECT_LE(std::fabs(r.Longitude[cpNorthNode] - 125.044555), 1.6 + 1e-9);
}

TEST_F(ChartPointsTest, PictureAndParsPullInTheirPoints)
{
    const TChartRecord r = Pass({cpPicture, cpParsSaturn});
    // Sun + Moon - Mercury over both frames.
    ASSERT_TRUE(Known(r.Longitude[cpPicture]));
    EXPECT_NEAR(r.Longitude[cpPicture],
                ModReal(360, r.Longitude[cpSun] + r.Longitude[cpMoon] - r.Longitude[cpMercury]),
                1e-9);
    // The heliocentric Moon is not computed, so the heliocentric Picture is not.
    EXPECT_FALSE(Known(r.HelioLongitude[cpPicture]));
    // Pars Saturn needs Mars, Saturn and the Ascendant: all computed, reduced.
    for (int i : {cpMars, cpSaturn, cpAsc, cpParsSaturn}) {
        EXPECT_TRUE(Known(r.Longitude[i])) << PointNames[i];
        EXPECT_GE(r.Longitude[i], 0.0);
        EXPECT_LT(r.Longitude[i], 360.0);
    }
    const double day =
        ModReal(360, r.Longitude[cpAsc] + r.Longitude[cpMars] - r.Longitude[cpSaturn]);
    const double night =
        ModReal(360, r.Longitude[cpAsc] - r.Longitude[cpMars] + r.Longitude[cpSaturn]);
    EXPECT_NEAR(r.Longitude[cpParsSaturn], IsDayChart(r) ? day : night, 1e-9);
    EXPECT_EQ(r.PointOn[cpMars], 0);
    EXPECT_EQ(r.PointOn[cpAsc], 0);
}

TEST_F(ChartPointsTest, ParsFortuneFollowsTheSunsHouse)
{
    // 12 h local at longitude 0: the Sun stands above the horizon (day chart);
    // 0 h: below it (night chart).
    for (double hour : {12.0, 0.0}) {
        TChartRecord r = MakeRecord(2026, 6, 21, hour, 0.0, {cpParsFortune}, 40.0, 0.0);
        r.T = ChartUT(r.Moment);
        CalcChartPoints(r);
        const bool day = IsDayChart(r);
        EXPECT_EQ(day, hour == 12.0);
        const double asc = r.Longitude[cpAsc], moon = r.Longitude[cpMoon], sun = r.Longitude[cpSun];
        EXPECT_NEAR(r.Longitude[cpParsFortune],
                    ModReal(360, day ? asc + moon - sun : asc - moon + sun), 1e-9)
            << "hour " << hour;
        ParsMode = 0;
        CalcChartPoints(r);
        EXPECT_NEAR(r.Longitude[cpParsFortune], ModReal(360, asc + moon - sun), 1e-9);
        ParsMode = 2;
        CalcChartPoints(r);
        EXPECT_FALSE(Known(r.Longitude[cpParsFortune]));
        ParsMode = 1;
    }
}

TEST_F(ChartPointsTest, HeliocentricCuspEntriesByMode)
{
    TChartRecord r = Pass({cpSun});
    for (int i = cpAsc; i <= cpHouse12; ++i) EXPECT_EQ(r.HelioLongitude[i], 30.0 * (i - cpAsc));
    HelioHouseMode = 2;
    r = Pass({cpAsc});
    for (int i = cpAsc; i <= cpHouse12; ++i) EXPECT_EQ(r.HelioLongitude[i], r.Longitude[i]);
    HelioHouseMode = 0;
    r = Pass({cpAsc});
    for (int i = cpAsc; i <= cpHouse12; ++i) EXPECT_FALSE(Known(r.HelioLongitude[i]));
}

TEST_F(ChartPointsTest, CuspsAndTheirDeclinations)
{
    HouseSystem = 0;
    const TChartRecord r = Pass({cpMC, cpEastPoint, cpVertex}, 48.5, 2.2);
    const double eps = TrueObliquity(r.T);
    for (int i = cpAsc; i <= cpHouse12; ++i) {
        ASSERT_TRUE(Known(r.Longitude[i])) << PointNames[i];
        EXPECT_GE(r.Longitude[i], 0.0);
        EXPECT_LT(r.Longitude[i], 360.0);
    }
    // Declinations only for the switched-on ecliptic points.
    EXPECT_NEAR(r.Declination[cpMC], std::asin(SinDeg(eps) * SinDeg(r.Longitude[cpMC])) * RadToDeg,
                1e-9);
    EXPECT_FALSE(Known(r.Declination[cpAsc]));
    EXPECT_TRUE(Known(r.Declination[cpEastPoint]));
    EXPECT_TRUE(Known(r.Declination[cpVertex]));
    // The East Point is the point of the ecliptic whose right ascension lies
    // 90 degrees east of the meridian's.
    const double RAMC = 15.0 * LocalSiderealTime(r.T, DmsToDeg(2.2));
    const double ep = r.Longitude[cpEastPoint];
    const double raEP = ArcTanXY(SinDeg(ep) * CosDeg(eps), CosDeg(ep)) * RadToDeg;
    EXPECT_NEAR(raEP, ModReal(360, RAMC + 90.0), 1e-9);
}

TEST_F(ChartPointsTest, VertexBranchAtTheEquator)
{
    // Below 0.1 degree of latitude the cotangent term is left out; from 0.1 on it
    // is taken, so 0.0999 and 0.1 (D.MMSS 0.06) give visibly different vertices.
    auto vertex = [](double latitudeDms) {
        TChartRecord r = MakeRecord(2026, 12, 19, 9.30, 0.0, {cpVertex}, latitudeDms, 0.0);
        r.T = ChartUT(r.Moment);
        CalcChartPoints(r);
        return r;
    };
    const TChartRecord r0 = vertex(0.0);
    const double RAMC = 15.0 * LocalSiderealTime(r0.T, 0.0);
    const double eps = TrueObliquity(r0.T);
    EXPECT_NEAR(r0.Longitude[cpVertex],
                ModReal(360, ArcTanXY(-CosDeg(RAMC), SinDeg(RAMC) * CosDeg(eps)) * RadToDeg), 1e-9);
    const TChartRecord r1 = vertex(0.06);  // 0 degrees 6 minutes = 0.1 degree
    const double x = SinDeg(RAMC) * CosDeg(eps) - SinDeg(eps) * CosDeg(0.1) / SinDeg(0.1);
    EXPECT_NEAR(r1.Longitude[cpVertex], ModReal(360, ArcTanXY(-CosDeg(RAMC), x) * RadToDeg), 1e-9);
}

TEST_F(ChartPointsTest, IsDayChartNeedsTheCusps)
{
    TChartRecord r = Pass({cpSun});
    EXPECT_FALSE(IsDayChart(r));  // no cusp computed: house 0
}

TEST_F(ChartPointsTest, EclipsesAndNewMoonOnlyWhenAsked)
{
    TChartRecord r = Pass({cpSun});
    EXPECT_FALSE(Known(r.PrevEclipseT));
    EXPECT_FALSE(Known(r.NextEclipseT));
    EXPECT_FALSE(Known(r.Longitude[cpNewMoon]));
    r = Pass({cpEclipseNext, cpNewMoon});
    ASSERT_TRUE(Known(r.PrevEclipseT));
    ASSERT_TRUE(Known(r.NextEclipseT));
    EXPECT_LE(r.PrevEclipseT, r.T);
    EXPECT_GE(r.NextEclipseT, r.T);
    EXPECT_TRUE(Known(r.Longitude[cpEclipse]));  // computed, switched off: unreduced
    EXPECT_GE(r.Longitude[cpEclipseNext], 0.0);
    EXPECT_LT(r.Longitude[cpEclipseNext], 360.0);
    EXPECT_TRUE(Known(r.Longitude[cpNewMoon]));
}

TEST_F(ChartPointsTest, DerivedLongitudeArrays)
{
    const TChartRecord r = Pass(CalculatorPoints());
    EXPECT_EQ(r.SiderealCorrection, -SiderealOffset(r.T));
    for (int i = 0; i < ChartPointCount; ++i) {
        if (!Known(r.Longitude[i])) {
            EXPECT_FALSE(Known(r.SiderealLongitude[i]));
            EXPECT_FALSE(Known(r.NodeLongitude[i]));
            continue;
        }
        EXPECT_EQ(r.SiderealLongitude[i], r.Longitude[i] + r.SiderealCorrection) << i;
        EXPECT_EQ(r.NodeLongitude[i], ModReal(360, r.Longitude[i] - r.Longitude[cpNorthNode])) << i;
    }
    EXPECT_EQ(r.NodeLongitude[cpNorthNode], 0.0);
    // A body's declination-equivalent longitude has the body's declination.
    const double eps = TrueObliquity(r.T);
    for (int i = cpSun; i <= cpPluto; ++i) {
        const double d = std::asin(SinDeg(eps) * SinDeg(r.DeclLongitude[i])) * RadToDeg;
        if (std::fabs(r.Declination[i]) <= eps) {
            EXPECT_NEAR(d, r.Declination[i], 1e-9) << PointNames[i];
        }
    }
}

TEST_F(ChartPointsTest, TopocentricModeMovesTheMoonMost)
{
    const TChartRecord geo = Pass({cpSun, cpMoon, cpMars}, 52.0, 13.0);
    TopocentricMode = 1;
    const TChartRecord topo = Pass({cpSun, cpMoon, cpMars}, 52.0, 13.0);
    const double moonShift = std::fabs(SignedArc(geo.Longitude[cpMoon], topo.Longitude[cpMoon]));
    EXPECT_GT(moonShift, 0.01);
    EXPECT_LT(moonShift, 1.0);
    EXPECT_LT(std::fabs(SignedArc(geo.Longitude[cpSun], topo.Longitude[cpSun])), 8.8 / 3600 + 1e-6);
    EXPECT_EQ(topo.MoonTopoLongitude, topo.Longitude[cpMoon]);
    EXPECT_EQ(topo.RightAscension[cpMoon], geo.RightAscension[cpMoon]);  // stays geocentric
    // Without the mode the Moon's topocentric values are computed aside.
    EXPECT_NEAR(geo.MoonTopoLongitude, topo.Longitude[cpMoon], 1e-12);
}

TEST(DeclinationToLongitude, Cases)
{
    struct Case {
        double delta, alpha, T, expected, tol;
    };
    const double T = 1.0;
    const double eps = TrueObliquity(T);
    const Case cases[] = {
        {0.0, 0.0, T, 0.0, 1e-12},
        {0.0, 100.0, T, 180.0, 1e-12},
        {10.0, 0.0, T, std::asin(SinDeg(10.0) / SinDeg(eps)) * RadToDeg, 1e-9},
        {10.0, 200.0, T, 180.0 - std::asin(SinDeg(10.0) / SinDeg(eps)) * RadToDeg, 1e-9},
        // 40 degrees is first reflected to 2 eps - 40.
        {40.0, 0.0, T, std::asin(SinDeg(2 * eps - 40.0) / SinDeg(eps)) * RadToDeg, 1e-9},
        {-10.0, 0.0, T, 360.0 - std::asin(SinDeg(10.0) / SinDeg(eps)) * RadToDeg, 1e-9},
        // Still beyond the obliquity after both reflections: longitude 0.
        {-80.0, 0.0, T, 0.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DeclinationToLongitude(c.delta, c.alpha, c.T), c.expected, c.tol)
            << "delta " << c.delta << " alpha " << c.alpha;
    // About 25.88 at an obliquity of 23.44.
    EXPECT_NEAR(DeclinationToLongitude(10.0, 0.0, 1.0), 25.88, 0.02);
}

TEST(PlanetPhase, MissingInputsAndBodies)
{
    EXPECT_EQ(PlanetPhase(0, 1, 2, 0, 1, 3, 4, 1), NotComputed);
    EXPECT_EQ(PlanetPhase(10, 1, 2, 0, 1, 3, 4, 1), NotComputed);
    EXPECT_EQ(PlanetPhase(1, NotComputed, 2, 0, 1, 3, 4, 1), NotComputed);
    EXPECT_EQ(PlanetPhase(3, 1, NotComputed, 0, 1, 3, 4, 1), NotComputed);
    EXPECT_EQ(PlanetPhase(1, 10.0, NotComputed, 0, NotComputed, 350.0, 0, 0), 20.0);
    // An inferior planet at greatest elongation: g = 90 seen from the Sun,
    // Venus at 0.72 AU: 90 + asin(0.72 / sqrt(1 + 0.72^2)).
    const double g = 90.0, rp = 0.72, RE = 1.0;
    const double expected = g + std::asin(rp / std::sqrt(rp * rp + RE * RE)) * RadToDeg;
    EXPECT_NEAR(PlanetPhase(3, 0, 90.0, 0.0, rp, 0, 0.0, RE), expected, 1e-9);
    // A superior planet: the roles of the Earth and the planet are exchanged.
    const double expectedMars =
        270.0 + std::asin(1.0 * SinDeg(270.0) / std::sqrt(1.0 + 1.52 * 1.52)) * RadToDeg;
    EXPECT_NEAR(PlanetPhase(4, 0, 90.0, 0.0, 1.52, 0, 0.0, 1.0), expectedMars, 1e-9);
}

}  // namespace
