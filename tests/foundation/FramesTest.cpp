/*
 * Checks the conversions between ecliptic, equatorial, polar and topocentric coordinates, and the
 * table of sidereal offsets, against fixed numbers, round trips and a one-piece reference formula.
 * Angles are in degrees. The table's keys count time in centuries from about the start of 1900, so
 * 2000 January 1 lies near T = 1. The tests of SiderealOffset depend on the global SiderealColumn,
 * which picks the table column: one expects the value 1, another changes it under a settings
 * guard.
 */
#include "foundation/Frames.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"
#include "tests/support/EngineSettingsGuard.h"
#include "tests/support/OnePieceTopocentric.h"

namespace {

// Takes the angle from the lengths of the cross and dot products, which stays exact for angles of
// a few arc seconds, where an arc cosine of a value near 1 loses its digits. Both products scale
// with the two lengths, so the vectors need not be unit vectors.
double AngleBetween(double x1, double y1, double z1, double x2, double y2, double z2)
{
    const double dot = x1 * x2 + y1 * y2 + z1 * z2;
    const double cx = y1 * z2 - z1 * y2, cy = z1 * x2 - x1 * z2, cz = x1 * y2 - y1 * x2;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot) * 180 / M_PI;
}

// Brings a float from the table and a float from the printed row to the same double when they
// agree to four decimals.
double Round4(double x)
{
    return std::round(x * 10000.0) / 10000.0;
}

TEST(TrueObliquity, PolynomialPlusMainNutationTerm)
{
    EXPECT_NEAR(TrueObliquity(0), 23.451814, 5e-7);
    EXPECT_NEAR(TrueObliquity(1), 23.437811, 5e-7);
    // The second term is 9.21 arc seconds times the cosine of 259.1833 degrees, about -1.73 arc
    // seconds or -0.00048 degrees, which leads from 23.452294 to the 23.451814 above.
    EXPECT_NEAR(TrueObliquity(0), 23.452294 + 9.21 * CosDeg(259.1833) / 3600, 1e-14);
}

TEST(EclipticToEquatorialVector, RotatesByTheMeanObliquity)
{
    // The y axis turns into (0, cos, sin) of the obliquity. The expected numbers belong to about
    // 23.4393 degrees, while TrueObliquity(0) is 23.4518, so the two functions must not be taken
    // to share an obliquity at argument 0.
    double x = 0, y = 1, z = 0;
    EclipticToEquatorialVector(0, x, y, z);
    EXPECT_EQ(x, 0);
    EXPECT_NEAR(y, 0.917482, 5e-7);
    EXPECT_NEAR(z, 0.397777, 5e-7);
    x = 0.3, y = 0, z = 1;
    EclipticToEquatorialVector(0, x, y, z);
    // The rotation is about the x axis, so x must come back exactly, without a tolerance.
    EXPECT_EQ(x, 0.3);
    EXPECT_NEAR(y, -0.397777, 5e-7);
    EXPECT_NEAR(z, 0.917482, 5e-7);
}

TEST(ApplyNutation, SmallRotation)
{
    const double times[] = {-10, -1, -0.5, 0, 0.26, 1, 10};
    const double vectors[][3] = {
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6, -0.48, 0.64}, {-2.5, 3.1, 0.2}};
    for (double t : times) {
        for (const auto& v : vectors) {
            double x = v[0], y = v[1], z = v[2];
            ApplyNutation(t, x, y, z);
            const double len0 = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            const double len1 = std::sqrt(x * x + y * y + z * z);
            EXPECT_LT(AngleBetween(v[0], v[1], v[2], x, y, z) * 3600, 20.0) << "T=" << t;
            // The bound leaves room for a rotation of first order, which does not quite keep the
            // length: 20 arc seconds are 9.7e-5 radians, and half the square of that is 4.7e-9.
            EXPECT_LT(std::fabs(len1 / len0 - 1), 1e-8) << "T=" << t;
        }
    }
}

TEST(CartesianToPolar, AxesAndZeroVector)
{
    struct Case {
        double x, y, z, r, lat, lon;
    };
    // Where the longitude is undefined, at both poles and for the zero vector, the expected
    // longitude is 0. The zero vector gives latitude 0 as well.
    const Case cases[] = {
        {0, 0, 1, 1, 90, 0},
        {-1, 0, 0, 1, 0, 180},
        {0, -1, 0, 1, 0, 270},
        {1, 0, 0, 1, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {0, 0, -2, 2, -90, 0},
        {1, 1, 0, std::sqrt(2.0), 0, 45},
        {1, -1e-300, 0, 1, 0, 0},  // a tiny negative angle stays below 360
    };
    for (const Case& c : cases) {
        double r, lat, lon;
        CartesianToPolar(c.x, c.y, c.z, r, lat, lon);
        EXPECT_NEAR(r, c.r, 1e-15) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(lat, c.lat, 1e-12) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(lon, c.lon, 1e-12) << c.x << " " << c.y << " " << c.z;
        // The half-open range is checked apart from the tolerance. For y = -1e-300 the angle is a
        // tiny negative one, and adding 360 to it rounds to exactly 360, which must still come out
        // as 0.
        EXPECT_GE(lon, 0.0);
        EXPECT_LT(lon, 360.0);
    }
}

TEST(PolarToCartesian, RoundTrip)
{
    // Radius, latitude, longitude, in the order PolarToCartesian takes them. EXPECT_NEAR knows no
    // wrap at 360, so a longitude that came back on the other side of 0 would fail.
    const double points[][3] = {
        {1, 0, 0}, {2.5, 30, 45}, {0.00257, -5.1, 359.9}, {30.1, 89.5, 180}};
    for (const auto& p : points) {
        double x, y, z, r, lat, lon;
        PolarToCartesian(p[0], p[1], p[2], x, y, z);
        CartesianToPolar(x, y, z, r, lat, lon);
        EXPECT_NEAR(r, p[0], 1e-14 * p[0]);
        EXPECT_NEAR(lat, p[1], 1e-10);
        EXPECT_NEAR(lon, p[2], 1e-10);
    }
}

TEST(RaDecToEcliptic, EquinoxAndSolstice)
{
    const double T = 0.26;
    // The declinations below must use the obliquity of the same T, or the solstice points would
    // miss latitude 0.
    const double eps = TrueObliquity(T);
    double lon, lat;
    RaDecToEcliptic(T, 0, 0, lon, lat);
    EXPECT_NEAR(lon, 0, 1e-12);
    EXPECT_NEAR(lat, 0, 1e-12);
    RaDecToEcliptic(T, 90, eps, lon, lat);
    EXPECT_NEAR(lon, 90, 1e-9);
    EXPECT_NEAR(lat, 0, 1e-9);
    RaDecToEcliptic(T, 270, -eps, lon, lat);
    EXPECT_NEAR(lon, 270, 1e-9);
    EXPECT_NEAR(lat, 0, 1e-9);
    // The longitude has no meaning at the pole and is not checked. The tolerance is wide because a
    // sine just one rounding step below 1 already lies 8.5e-7 degrees from 90.
    RaDecToEcliptic(T, 270, 90 - eps, lon, lat);  // the ecliptic pole
    EXPECT_NEAR(lat, 90, 1e-6);
}

TEST(TopocentricEcliptic, ParallaxOfThePlanetsAndTheMoon)
{
    double maxPlanet = 0, maxMoon = 0;
    for (double T : {0.0, 0.7, 1.26}) {
        for (double lat : {-60.0, 0.0, 45.0, 80.0}) {
            for (double lon : {0.0, 100.0, 250.0}) {
                for (double bodyLon : {0.0, 120.0, 240.0}) {
                    for (double bodyLat : {-5.0, 0.0, 5.0}) {
                        double tl, tb;
                        TopocentricEcliptic(bodyLon, bodyLat, lat, lon, T, 1.0, tl, tb);
                        // A body at longitude 0 may be shifted to just below 360, where a plain
                        // difference would be nearly a full circle; SignedArc takes the short way
                        // round.
                        maxPlanet = std::max(
                            maxPlanet, std::fabs(SignedArc(bodyLon, tl)) + std::fabs(tb - bodyLat));
                        TopocentricEcliptic(bodyLon, bodyLat, lat, lon, T, 0.00257, tl, tb);
                        // A difference in longitude is shortened by the cosine of the latitude to
                        // give a true arc, so this shift can be held against the parallax itself.
                        const double shift =
                            std::hypot(SignedArc(bodyLon, tl) * CosDeg(bodyLat), tb - bodyLat);
                        maxMoon = std::max(maxMoon, shift);
                        EXPECT_GE(tl, 0.0);
                        EXPECT_LT(tl, 360.0);
                    }
                }
            }
        }
    }
    EXPECT_LE(maxPlanet * 3600, 8.8 * 1.45);  // per-axis sum bounds sqrt(2) times the arc
    // The lower limits matter as much as the upper ones: a conversion that returned its input
    // unchanged would pass the upper limits with a shift of 0.
    EXPECT_GT(maxPlanet * 3600, 5.0);
    // At distance 1 the parallax is about 8.8 arc seconds; divided by 0.00257 that is some 3420
    // arc seconds, or 0.95 degrees.
    EXPECT_LE(maxMoon, 0.96);
    EXPECT_GT(maxMoon, 0.85);
}

TEST(SiderealOffset, PrintedValuesOfColumnOne)
{
    // The expected values below belong to column 1, so another setting left behind would make
    // every case meaningless.
    ASSERT_EQ(SiderealColumn, 1);
    struct Case {
        double T, offset;
    };
    // Times outside the table take the value of the nearest end row: T = -40 gives the same
    // -24.6660 as the first key, and T = 20 the 44.8787 of the last.
    const Case cases[] = {
        {0.0000137, 22.4605},
        {0.5, 23.1587},
        {(0.0000137 + 0.5) / 2, (22.4605 + 23.1587) / 2},
        {-40, -24.6660},
        {20, 44.8787},
        {-33.9896372, -24.6660},
        {15.9996851, 44.8787},
        {0.9999863, 23.8571},
    };
    for (const Case& c : cases) EXPECT_NEAR(SiderealOffset(c.T), c.offset, 5e-5) << "T=" << c.T;
}

TEST(SiderealOffset, ColumnSettingAndKeys)
{
    // Must stand before the first change of SiderealColumn: the loop ends with the column at 17,
    // while the test above requires 1.
    const TEngineSettingsGuard settings;
    const auto& tab = SiderealOffsetTable;
    // A key gives its row; halfway between two keys gives their mean.
    for (int c : {0, 5, 17}) {
        SiderealColumn = c;
        // Exact equality: at a key the interpolation may add no rounding error to the row's value.
        EXPECT_EQ(SiderealOffset(tab[100].Key), tab[100].Offsets[c]) << "column " << c;
        const double mid = (tab[50].Key + tab[51].Key) / 2;
        EXPECT_NEAR(SiderealOffset(mid), (tab[50].Offsets[c] + tab[51].Offsets[c]) / 2.0, 1e-6);
    }
}

TEST(SiderealOffsetTable, KeysAreTheFirstsOfJanuaryEveryQuarterCentury)
{
    const auto& tab = SiderealOffsetTable;
    for (std::size_t i = 0; i < tab.size(); ++i) {
        // Row 0 is the year -1500, row 136 is 1900, row 140 is 2000 and row 200 is 3500.
        const int year = -1500 + 25 * static_cast<int>(i);
        EXPECT_EQ(tab[i].Key, CalendarToT(year, 1, 1, 0)) << "row " << i;
        if (i > 0) {
            // Interpolation divides by the distance between neighbouring keys, so two equal keys
            // would break it, as they would the rate in ColumnsPrecessTogether.
            EXPECT_GT(tab[i].Key, tab[i - 1].Key);
        }
    }
    EXPECT_NEAR(tab[0].Key, -33.9896372, 5e-8);
    EXPECT_NEAR(tab[136].Key, 0.0000137, 5e-8);
    EXPECT_NEAR(tab[140].Key, 0.9999863, 5e-8);
    EXPECT_NEAR(tab[200].Key, 15.9996851, 5e-8);
}

TEST(SiderealOffsetTable, PrintedRowsToFourDecimals)
{
    struct Row {
        int index;
        float offsets[18];
    };
    const Row rows[] = {
        {0,
         {-23.7827f, -24.6660f, -20.7134f, -26.1120f, -28.4655f, -24.7626f, -20.1634f, -26.0443f,
          -25.7609f, -22.6905f, -24.0905f, -24.9405f, -23.8905f, -24.0016f, -23.7647f, -28.2763f,
          -28.5308f, -21.6709f}},
        {136,
         {23.3438f, 22.4605f, 26.4131f, 21.0145f, 18.6610f, 22.3639f, 26.9631f, 21.0822f, 21.3656f,
          24.4367f, 23.0367f, 22.1867f, 23.2367f, 23.1256f, 23.3625f, 18.8509f, 18.5962f,
          25.4562f}},
        {140,
         {24.7404f, 23.8571f, 27.8097f, 22.4111f, 20.0576f, 23.7605f, 28.3597f, 22.4789f, 22.7622f,
          25.8334f, 24.4334f, 23.5834f, 24.6334f, 24.5222f, 24.7591f, 20.2475f, 19.9928f,
          26.8529f}},
        {200,
         {45.7620f, 44.8787f, 48.8312f, 43.4326f, 41.0791f, 44.7821f, 49.3813f, 43.5004f, 43.7837f,
          46.8545f, 45.4545f, 44.6045f, 45.6545f, 45.5434f, 45.7803f, 41.2686f, 41.0141f,
          47.8740f}},
    };
    for (const Row& r : rows)
        for (int c = 0; c < 18; ++c)
            EXPECT_EQ(Round4(SiderealOffsetTable[r.index].Offsets[c]), Round4(r.offsets[c]))
                << "row " << r.index << " column " << c;
}

TEST(SiderealOffsetTable, ColumnsPrecessTogether)
{
    const auto& tab = SiderealOffsetTable;
    for (std::size_t i = 1; i < tab.size(); ++i) {
        // Degrees per century: from 1900 to 2000 column 0 grows from 23.3438 to 24.7404, about
        // 1.397. One mistyped offset shows as a jump in the rate of the rows beside it.
        const double rate =
            (tab[i].Offsets[0] - tab[i - 1].Offsets[0]) / (tab[i].Key - tab[i - 1].Key);
        EXPECT_NEAR(rate, 1.397, 0.03) << "row " << i;
        // Column 1 lies 0.8833 degrees below column 0 throughout.
        EXPECT_NEAR(tab[i].Offsets[0] - tab[i].Offsets[1], 0.8833, 1e-5) << "row " << i;
    }
}

TEST(TopocentricFromParts, EqualsTopocentricEclipticBitForBit)
{
    // The instant's and the latitude's parts formed once and used for every
    // place that shares them; TopocentricEcliptic (made of the parts itself)
    // and the parts both give the one-piece formula's bits.
    struct TBody {
        double lon, lat, T, dist;
    };
    // Two of the longitudes lie within 0.2 degrees of 0 or 360, so the Moon-sized shifts there can
    // cross the wrap.
    const TBody bodies[] = {
        {138.35, 0.48, 0.996083917309, 0.00248},  // the Moon of 1999 August 11
        {316.03, -1.2, 1.000959481281, 0.00262},
        {0.2, 4.9, 1.2615, 0.00241},
        {359.8, -5.1, -0.5, 0.00270},
        {180.0, 0.0, 3.0, 1.0},
    };
    const double latitudes[] = {-90.0, -89.0, -45.5, -0.1, 0.0, 12.3, 66.0, 90.0 - 180.0 / 141};
    const double longitudes[] = {0.0, 1.5, 90.0, 177.04918032786884, -74.0, 359.0};
    for (const TBody& b : bodies) {
        // The parts build on one another: the instant first, then the latitude's and the
        // longitude's part, each formed from that same instant. Parts of different instants must
        // not be mixed.
        const TParallaxInstant instant = ParallaxInstant(b.lon, b.lat, b.T, b.dist);
        for (double phi : latitudes) {
            const TParallaxLatitude place = ParallaxLatitude(instant, phi);
            for (double L : longitudes) {
                const TParallaxLongitude sky = ParallaxLongitude(instant, L);
                double gridLon, gridLat, lon, lat, refLon, refLat;
                TopocentricFromParts(instant, place, sky, gridLon, gridLat);
                TopocentricEcliptic(b.lon, b.lat, phi, L, b.T, b.dist, lon, lat);
                OnePieceTopocentric(b.lon, b.lat, phi, L, b.T, b.dist, refLon, refLat);
                // Comparing bits rather than values also tells 0.0 from -0.0. The first two checks
                // hold TopocentricEcliptic against the reference, the next two hold the parts
                // against TopocentricEcliptic, so a failure shows which of them departs.
                EXPECT_EQ(std::bit_cast<uint64_t>(lon), std::bit_cast<uint64_t>(refLon))
                    << "body " << b.lon << " " << b.lat << " T " << b.T << " place " << phi << " "
                    << L << ": " << lon << " vs " << refLon << " in one piece";
                EXPECT_EQ(std::bit_cast<uint64_t>(lat), std::bit_cast<uint64_t>(refLat))
                    << "body " << b.lon << " " << b.lat << " T " << b.T << " place " << phi << " "
                    << L << ": " << lat << " vs " << refLat << " in one piece";
                EXPECT_EQ(std::bit_cast<uint64_t>(gridLon), std::bit_cast<uint64_t>(lon))
                    << "body " << b.lon << " " << b.lat << " T " << b.T << " place " << phi << " "
                    << L << ": " << gridLon << " vs " << lon;
                EXPECT_EQ(std::bit_cast<uint64_t>(gridLat), std::bit_cast<uint64_t>(lat))
                    << "body " << b.lon << " " << b.lat << " T " << b.T << " place " << phi << " "
                    << L << ": " << gridLat << " vs " << lat;
            }
        }
    }
}

}  // namespace
