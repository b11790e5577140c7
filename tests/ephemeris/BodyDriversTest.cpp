// Body ephemeris drivers: the Sun's nutation and aberration, the kept Sun
// values, the Moon's apogee and distance, the planets' reduction and the
// switch of Uranus and Neptune to the early theory.

#include <gtest/gtest.h>

#include <cmath>

#include "ephemeris/BodyDrivers.h"
#include "ephemeris/EarlyOuterPlanets.h"
#include "ephemeris/Mercury.h"
#include "ephemeris/Moon.h"
#include "ephemeris/Sun.h"
#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"
#include "foundation/MomentPlace.h"
#include "tests/support/AngleChecks.h"
#include "tests/support/EngineSettingsGuard.h"

namespace {

struct TSun {
    double helioLat, lon, lat, dist, ra, dec;
};
struct TPlanet {
    double helioLon, helioLat, helioDist, lon, lat, geoDist, ra, dec;
};

TSun Sun(double T)
{
    TSun s;
    SunEphemeris(T, s.helioLat, s.lon, s.lat, s.dist, s.ra, s.dec);
    return s;
}

TPlanet Planet(int32_t body, double T)
{
    TPlanet p;
    PlanetEphemeris(body, T, p.helioLon, p.helioLat, p.helioDist, p.lon, p.lat, p.geoDist, p.ra,
                    p.dec);
    return p;
}

// The settings the drivers read, restored after each test. Delta T is off
// unless a test turns it on, so that T' = T.
class BodyDriversTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeltaTMode = 0;
        ApparentPositionMode = 1;
    }

private:
    TEngineSettingsGuard settings_;
};

}  // namespace

// Geometric mode: the Sun's Lon is the series longitude plus the nutation in
// longitude (+17.40 arc seconds at T' = 0, -14.03 at T' = 1); its Lat
// differs from the series latitude by the change of obliquity on the way
// back (under 0.7 arc seconds). Apparent mode: about 20.5 arc seconds less.
TEST_F(BodyDriversTest, SunNutationAndAberration)
{
    struct TCase {
        double Tp, dpsiArcsec;
    };
    const TCase cases[] = {{0.0, 17.40}, {1.0, -14.03}};
    for (const TCase& c : cases) {
        ApparentPositionMode = 0;
        const TSun geo = Sun(c.Tp);
        double L, B, R;
        SunPosition(c.Tp - 1.0, L, B, R);
        EXPECT_EQ(SunSeriesL, L);
        EXPECT_EQ(SunSeriesB, B);
        EXPECT_EQ(SunSeriesR, R);
        EXPECT_NEAR(AngleDiff(geo.lon, L) * 3600.0, c.dpsiArcsec, 0.005)
            << "T'=" << c.Tp << " Lon " << geo.lon << " series " << L;
        EXPECT_LT(std::abs(geo.lat - B) * 3600.0, 0.7)
            << "T'=" << c.Tp << " Lat " << geo.lat << " series " << B;

        ApparentPositionMode = 1;
        const TSun app = Sun(c.Tp);
        const double aberration = AngleDiff(geo.lon, app.lon) * 3600.0;
        EXPECT_NEAR(aberration, 20.5, 0.7) << "T'=" << c.Tp;
        EXPECT_NEAR(app.lat, geo.lat, 1e-6) << "T'=" << c.Tp;
    }
}

// The change of latitude on the way back is that of a rotation about the
// equinox by the difference of the two obliquities: -0.56 arc seconds at
// longitude 90 and +0.56 at 270 for T' = 0, so -0.56 sin(longitude) at the
// Sun's own longitude of that moment (about 280 degrees).
TEST_F(BodyDriversTest, SunLatitudeFromObliquities)
{
    ApparentPositionMode = 0;
    const TSun s = Sun(0.0);
    const double expected = -0.56 * std::sin(SunSeriesL * DegToRad);
    EXPECT_NEAR((s.lat - SunSeriesB) * 3600.0, expected, 0.005)
        << "series longitude " << SunSeriesL << " latitude " << SunSeriesB;
}

// The Sun's driver: Dist is the series distance exactly, the Earth's
// heliocentric latitude is minus the series latitude, the kept values are
// those of the last call; RA, Dec and the longitude agree.
TEST_F(BodyDriversTest, SunKeptValues)
{
    DeltaTMode = 1;
    const double T = 0.873;
    const double Tp = ApplyDeltaT(T);
    ASSERT_NE(Tp, T);
    const TSun s = Sun(T);
    double L, B, R;
    SunPosition(Tp - 1.0, L, B, R);
    EXPECT_EQ(s.dist, R);
    EXPECT_EQ(s.helioLat, -B);
    EXPECT_EQ(SunSeriesL, L);
    EXPECT_EQ(SunSeriesB, B);
    EXPECT_EQ(SunSeriesR, R);
    EXPECT_EQ(SunApparentLon, s.lon);
    EXPECT_EQ(SunDistance, R);
    EXPECT_GE(s.lon, 0.0);
    EXPECT_LT(s.lon, 360.0);
    EXPECT_GE(s.ra, 0.0);
    EXPECT_LT(s.ra, 360.0);
    // Right ascension and longitude lie in the same quadrant pair; the
    // declination is that of a point on the ecliptic.
    EXPECT_NEAR(std::sin(s.dec * DegToRad), std::sin(23.44 * DegToRad) * std::sin(s.lon * DegToRad),
                2e-4);
}

// The Moon: apogee 154.329555 at T' = 0 and 263.364585 at T' = 1; the
// distance in AU is the series distance times 4.26346e-5 (60.27 Earth radii
// give 0.0025696 AU); RA and Dec are those of MoonEquatorial at T' - 1.
TEST_F(BodyDriversTest, MoonApogeeAndDistance)
{
    struct TCase {
        double Tp, apogee;
    };
    const TCase cases[] = {{0.0, 154.329555}, {1.0, 263.364585}};
    for (const TCase& c : cases) {
        double lon, lat, dist, apogee, ra, dec;
        MoonEphemeris(c.Tp, lon, lat, dist, apogee, ra, dec);
        EXPECT_NEAR(apogee, c.apogee, 5e-7) << "T'=" << c.Tp;

        double raE, decE, r;
        MoonEquatorial(c.Tp - 1.0, raE, decE, r);
        EXPECT_EQ(ra, raE);
        EXPECT_EQ(dec, decE);
        EXPECT_EQ(dist, r * 4.26346e-5);

        // Of date with nutation: the ecliptic longitude is the series
        // longitude plus the nutation in longitude (under 20 arc seconds).
        double lonS, latS, rS;
        MoonPosition(c.Tp - 1.0, lonS, latS, rS);
        EXPECT_LT(std::abs(AngleDiff(lon, lonS)) * 3600.0, 20.0) << "T'=" << c.Tp;
        EXPECT_LT(std::abs(lat - latS) * 3600.0, 1.0) << "T'=" << c.Tp;
    }
    EXPECT_NEAR(60.27 * EarthRadiusAu, 0.0025696, 5e-8);

    // The same T in the Moon's driver with Delta T on: every value taken at T'.
    DeltaTMode = 1;
    double lon, lat, dist, apogee, ra, dec;
    MoonEphemeris(0.5, lon, lat, dist, apogee, ra, dec);
    const double Tp = ApplyDeltaT(0.5);
    EXPECT_NEAR(apogee, std::fmod(334.329555 + 4069.03503 * Tp + 180.0, 360.0), 1e-9);
}

// The planets: heliocentric values equal the series position, GeoDist is
// the length of the corrected vector; in geometric mode the geocentric
// longitude carries the nutation like the Sun's.
TEST_F(BodyDriversTest, PlanetsThroughTheReduction)
{
    DeltaTMode = 1;
    const double T = 1.2;
    const double Tp = ApplyDeltaT(T);
    for (int32_t body = 2; body <= 9; ++body) {
        ApparentPositionMode = 1;
        Sun(T);
        const TPlanet app = Planet(body, T);
        ApparentPositionMode = 0;
        Sun(T);
        const TPlanet geo = Planet(body, T);

        EXPECT_GE(app.lon, 0.0) << "body " << body;
        EXPECT_LT(app.lon, 360.0) << "body " << body;
        EXPECT_GE(app.helioLon, 0.0) << "body " << body;
        EXPECT_LT(app.helioLon, 360.0) << "body " << body;
        EXPECT_EQ(app.helioLon, geo.helioLon) << "body " << body;
        EXPECT_EQ(app.helioDist, geo.helioDist) << "body " << body;
        // Light time moves the planet back along its path relative to the
        // Earth: the corrected distance differs from the geometric one, by
        // less than the distance covered in the light time.
        EXPECT_NE(app.geoDist, geo.geoDist) << "body " << body;
        EXPECT_LT(std::abs(app.geoDist - geo.geoDist), 1e-3 * geo.geoDist) << "body " << body;
        EXPECT_LT(std::abs(AngleDiff(app.lon, geo.lon)), 0.05) << "body " << body;
        EXPECT_GT(geo.helioDist, 0.3) << "body " << body;
    }
    // Mercury's heliocentric values are its series values back from the vector.
    ApparentPositionMode = 1;
    Sun(T);
    const TPlanet me = Planet(2, T);
    double L, B, R;
    MercuryPosition(Tp - 1.0, L, B, R);
    EXPECT_NEAR(AngleDiff(me.helioLon, L), 0.0, 1e-10);
    EXPECT_NEAR(me.helioLat, B, 1e-10);
    EXPECT_NEAR(me.helioDist, R, 1e-12);
}

// Before any Sun (the kept values all 0) the Sun is at the origin: the
// geocentric direction and distance are the heliocentric ones, apart from
// the frames' nutation in geometric mode.
TEST_F(BodyDriversTest, PlanetWithSunAtOrigin)
{
    ApparentPositionMode = 0;
    SunSeriesL = SunSeriesB = SunSeriesR = 0.0;
    SunApparentLon = SunDistance = 0.0;
    const TPlanet p = Planet(5, 0.9);
    EXPECT_NEAR(p.geoDist, p.helioDist, 1e-8 * p.helioDist);
    EXPECT_LT(std::abs(AngleDiff(p.lon, p.helioLon)) * 3600.0, 20.0);
    EXPECT_LT(std::abs(p.lat - p.helioLat) * 3600.0, 1.0);
}

// Uranus and Neptune switch to the early theory below T' = -3.0: at -3.0
// exactly the longitude is the series one; just below it is that of
// OuterPlanetKeplerPosition with the kept Sun, while Lat, RA, Dec, GeoDist
// and the heliocentric values still come from the series. With Delta T
// added, T = -3.0 itself gives T' above -3.0 and the series.
TEST_F(BodyDriversTest, EarlyOuterPlanetsSwitch)
{
    struct TCase {
        int32_t body;
        TOuterPlanet planet;
    };
    const TCase cases[] = {{7, TOuterPlanet::Uranus}, {8, TOuterPlanet::Neptune}};
    const double below = std::nextafter(-3.0, -4.0);
    for (const TCase& c : cases) {
        Sun(-3.0);
        const TPlanet at = Planet(c.body, -3.0);
        const double earlyAt =
            OuterPlanetKeplerPosition(c.planet, -3.0, SunApparentLon, SunDistance);

        Sun(below);
        const TPlanet justBelow = Planet(c.body, below);
        const double earlyBelow =
            OuterPlanetKeplerPosition(c.planet, below, SunApparentLon, SunDistance);

        EXPECT_EQ(justBelow.lon, earlyBelow) << "body " << c.body;
        EXPECT_NE(at.lon, earlyAt) << "body " << c.body << ": the series at -3.0";
        // The two theories differ; the other outputs are continuous.
        EXPECT_GT(std::abs(AngleDiff(at.lon, justBelow.lon)), 1e-6) << "body " << c.body;
        EXPECT_NEAR(justBelow.lat, at.lat, 1e-9) << "body " << c.body;
        EXPECT_NEAR(justBelow.ra, at.ra, 1e-9) << "body " << c.body;
        EXPECT_NEAR(justBelow.dec, at.dec, 1e-9) << "body " << c.body;
        EXPECT_NEAR(justBelow.geoDist, at.geoDist, 1e-9) << "body " << c.body;
        EXPECT_NEAR(justBelow.helioLon, at.helioLon, 1e-9) << "body " << c.body;

        // Well before 1600 as well.
        Sun(-4.0);
        const TPlanet early = Planet(c.body, -4.0);
        EXPECT_EQ(early.lon,
                  OuterPlanetKeplerPosition(c.planet, -4.0, SunApparentLon, SunDistance));

        DeltaTMode = 1;
        ASSERT_GT(ApplyDeltaT(-3.0), -3.0);
        Sun(-3.0);
        const TPlanet withDeltaT = Planet(c.body, -3.0);
        EXPECT_NE(withDeltaT.lon, OuterPlanetKeplerPosition(c.planet, ApplyDeltaT(-3.0),
                                                            SunApparentLon, SunDistance))
            << "body " << c.body;
        EXPECT_LT(std::abs(AngleDiff(withDeltaT.lon, at.lon)), 0.01) << "body " << c.body;
        DeltaTMode = 0;
    }
}

// A body number outside 2..9 gives NotComputed everywhere.
TEST_F(BodyDriversTest, BodyOutOfRange)
{
    Sun(1.0);
    for (int32_t body : {0, 1, 10, -1}) {
        const TPlanet p = Planet(body, 1.0);
        for (double v : {p.helioLon, p.helioLat, p.helioDist, p.lon, p.lat, p.geoDist, p.ra, p.dec})
            EXPECT_EQ(v, NotComputed) << "body " << body;
    }
}
