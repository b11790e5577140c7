// Geocentric reduction: the Sun's own reduction, the modes, the planet
// codes and the velocities.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ephemeris/Geocentric.h"

namespace {

constexpr double kRadToDeg = 57.29577951308232;

struct TGeo {
    double PX, PY, PZ, SX, SY, SZ, GX, GY, GZ, distance, VX, VY, VZ;
};

TGeo Reduce(double T, double PL, double PB, double PR, double SL, double SB, double SR,
            int32_t code, int32_t mode)
{
    TGeo g;
    GeocentricPosition(T, PL, PB, PR, SL, SB, SR, code, mode, g.PX, g.PY, g.PZ, g.SX, g.SY, g.SZ,
                       g.GX, g.GY, g.GZ, g.distance, g.VX, g.VY, g.VZ);
    return g;
}

double LonDeg(double x, double y)
{
    double l = std::atan2(y, x) * kRadToDeg;
    return l < 0.0 ? l + 360.0 : l;
}

double LatDeg(double x, double y, double z)
{
    return std::atan2(z, std::hypot(x, y)) * kRadToDeg;
}

}  // namespace

// Spherical position and rates to Cartesian: the velocity is the time
// derivative of the position (checked by central differences).
TEST(GeocentricTest, PolarToCartesianVel)
{
    double X, Y, Z, VX, VY, VZ;
    PolarToCartesianVel(90.0, 0.0, 2.0, 0.5, 0.0, 0.1, X, Y, Z, VX, VY, VZ);
    EXPECT_NEAR(X, 0.0, 1e-15);
    EXPECT_NEAR(Y, 2.0, 1e-15);
    EXPECT_EQ(Z, 0.0);
    EXPECT_NEAR(VX, -1.0, 1e-15);
    EXPECT_NEAR(VY, 0.1, 1e-15);
    EXPECT_EQ(VZ, 0.0);

    struct TCase {
        double L, B, R, dL, dB, dR;
    };
    const TCase cases[] = {{33.0, 12.0, 1.7, 0.02, -0.01, 0.003},
                           {251.5, -47.0, 0.4, -0.3, 0.05, -0.02},
                           {359.9, 80.0, 30.0, 0.001, 0.002, 0.0}};
    for (const TCase& c : cases) {
        PolarToCartesianVel(c.L, c.B, c.R, c.dL, c.dB, c.dR, X, Y, Z, VX, VY, VZ);
        EXPECT_NEAR(std::hypot(X, Y, Z), c.R, 1e-14 * c.R);
        const double h = 1e-5;
        double Xp, Yp, Zp, Xm, Ym, Zm, dummy;
        PolarToCartesianVel(c.L + c.dL * h * kRadToDeg, c.B + c.dB * h * kRadToDeg, c.R + c.dR * h,
                            0, 0, 0, Xp, Yp, Zp, dummy, dummy, dummy);
        PolarToCartesianVel(c.L - c.dL * h * kRadToDeg, c.B - c.dB * h * kRadToDeg, c.R - c.dR * h,
                            0, 0, 0, Xm, Ym, Zm, dummy, dummy, dummy);
        EXPECT_NEAR(VX, (Xp - Xm) / (2 * h), 1e-8) << "L=" << c.L << " B=" << c.B;
        EXPECT_NEAR(VY, (Yp - Ym) / (2 * h), 1e-8) << "L=" << c.L << " B=" << c.B;
        EXPECT_NEAR(VZ, (Zp - Zm) / (2 * h), 1e-8) << "L=" << c.L << " B=" << c.B;
    }
}

// The Sun's own reduction at J2000.0 (code 0, zero planet): in mode 2 the
// vector is moved back along the Sun's velocity (20.13 arc seconds), in
// modes 0, 1 and any other mode it stays the Sun's vector; the distance
// and the velocity are the same in every mode.
TEST(GeocentricTest, SunAtJ2000)
{
    const double SL = 280.37746, SB = 0.00021, SR = 0.983327;
    struct TCase {
        int32_t mode;
        double lon;
        double lonTol;
    };
    const TCase cases[] = {
        {2, 280.371867, 5e-7}, {0, SL, 1e-11}, {1, SL, 1e-11}, {3, SL, 1e-11}, {-1, SL, 1e-11},
    };
    for (const TCase& c : cases) {
        const TGeo g = Reduce(0.0, 0.0, 0.0, 0.0, SL, SB, SR, GeoCodeNone, c.mode);
        EXPECT_EQ(g.PX, 0.0);
        EXPECT_EQ(g.PY, 0.0);
        EXPECT_EQ(g.PZ, 0.0);
        EXPECT_NEAR(LonDeg(g.GX, g.GY), c.lon, c.lonTol) << "mode " << c.mode;
        EXPECT_NEAR(LatDeg(g.GX, g.GY, g.GZ), 0.00021, 5e-6) << "mode " << c.mode;
        EXPECT_NEAR(g.distance, 0.983327, 5e-7) << "mode " << c.mode;
        EXPECT_NEAR(g.distance, SR, 1e-15) << "mode " << c.mode;
        EXPECT_NEAR(g.VX, 0.0166642, 5e-8) << "mode " << c.mode;
        EXPECT_NEAR(g.VY, 0.0027602, 5e-8) << "mode " << c.mode;
        EXPECT_NEAR(g.VZ, 0.0000000, 5e-8) << "mode " << c.mode;
        if (c.mode != 2) {
            EXPECT_EQ(g.GX, g.SX) << "mode " << c.mode;
            EXPECT_EQ(g.GY, g.SY) << "mode " << c.mode;
            EXPECT_EQ(g.GZ, g.SZ) << "mode " << c.mode;
        }
    }
    const TGeo g = Reduce(0.0, 0.0, 0.0, 0.0, SL, SB, SR, GeoCodeNone, 2);
    // 20.13 arc seconds less: the difference of the two longitudes as given.
    EXPECT_NEAR((SL - LonDeg(g.GX, g.GY)) * 3600.0, (280.37746 - 280.371867) * 3600.0,
                5e-7 * 3600.0);
}

// The aberration of the Sun over a year: about 20.5 arc seconds at 1 AU,
// varying by about 0.7 arc seconds either way with the 5.75 sin M3 term.
TEST(GeocentricTest, SunAberrationOverAYear)
{
    double least = 1e9, greatest = -1e9;
    for (int i = 0; i < 48; ++i) {
        const double T = i * 0.01 / 48.0;  // one year in steps of about a week
        const double SL = 123.0;
        const TGeo g = Reduce(T, 0.0, 0.0, 0.0, SL, 0.0, 1.0, GeoCodeNone, 2);
        double shift = (SL - LonDeg(g.GX, g.GY)) * 3600.0;
        least = std::min(least, shift);
        greatest = std::max(greatest, shift);
    }
    const double mid = 0.00578 * 0.0172 * 206264.8062;     // 20.5 arc seconds
    const double swing = 0.00578 * 5.75e-4 * 206264.8062;  // 0.69 arc seconds
    EXPECT_NEAR(least, mid - swing, 0.02) << "least " << least;
    EXPECT_NEAR(greatest, mid + swing, 0.02) << "greatest " << greatest;
}

// With a planet: mode 0 gives G = P + S exactly; mode 1 moves it by the
// planet's motion, mode 2 by the planet's and the Earth's; the distance is
// always that of P + S before the correction.
TEST(GeocentricTest, ModesWithAPlanet)
{
    const double T = 0.13, PL = 200.0, PB = 1.5, PR = 1.52, SL = 40.0, SB = 0.0001, SR = 1.01;
    const TGeo g0 = Reduce(T, PL, PB, PR, SL, SB, SR, GeoCodeMars, 0);
    const TGeo g1 = Reduce(T, PL, PB, PR, SL, SB, SR, GeoCodeMars, 1);
    const TGeo g2 = Reduce(T, PL, PB, PR, SL, SB, SR, GeoCodeMars, 2);
    const TGeo g9 = Reduce(T, PL, PB, PR, SL, SB, SR, GeoCodeMars, 9);

    EXPECT_EQ(g0.GX, g0.PX + g0.SX);
    EXPECT_EQ(g0.GY, g0.PY + g0.SY);
    EXPECT_EQ(g0.GZ, g0.PZ + g0.SZ);
    EXPECT_EQ(g9.GX, g0.GX);
    EXPECT_EQ(g9.GY, g0.GY);
    EXPECT_EQ(g9.GZ, g0.GZ);
    const double len0 = std::hypot(g0.GX, g0.GY, g0.GZ);
    for (const TGeo* g : {&g0, &g1, &g2, &g9}) {
        EXPECT_NEAR(g->distance, len0, 1e-15);
        EXPECT_EQ(g->VX, g0.VX);
        EXPECT_EQ(g->VY, g0.VY);
        EXPECT_EQ(g->VZ, g0.VZ);
    }
    const double tau = 0.00578 * len0;  // days, with the AU/day velocities below
    // Mode 2 subtracts tau times the relative velocity.
    EXPECT_NEAR(g2.GX, g0.GX - tau * g0.VX, 1e-15);
    EXPECT_NEAR(g2.GY, g0.GY - tau * g0.VY, 1e-15);
    EXPECT_NEAR(g2.GZ, g0.GZ - tau * g0.VZ, 1e-15);
    // Mode 1 the planet's part only: the difference of modes 2 and 1 is the
    // Sun's part, the same as for the zero planet.
    const TGeo s0 = Reduce(T, 0, 0, 0, SL, SB, SR, GeoCodeNone, 0);
    EXPECT_NEAR(g1.GX - g2.GX, tau * s0.VX, 1e-15);
    EXPECT_NEAR(g1.GY - g2.GY, tau * s0.VY, 1e-15);
    EXPECT_NEAR(g1.GZ - g2.GZ, tau * s0.VZ, 1e-15);
    EXPECT_NE(g1.GX, g0.GX);
}

// Codes outside the table (3, above 9, below 0) give zero planet rates, as
// code 0 does: mode 1 leaves G unchanged and mode 2 applies the Earth's
// motion alone.
TEST(GeocentricTest, CodesWithoutRates)
{
    const double T = -0.4, PL = 10.0, PB = -2.0, PR = 5.2, SL = 300.0, SB = 0.0, SR = 0.99;
    const TGeo ref1 = Reduce(T, PL, PB, PR, SL, SB, SR, GeoCodeNone, 1);
    const TGeo ref2 = Reduce(T, PL, PB, PR, SL, SB, SR, GeoCodeNone, 2);
    EXPECT_EQ(ref1.GX, ref1.PX + ref1.SX);
    EXPECT_EQ(ref1.GY, ref1.PY + ref1.SY);
    EXPECT_EQ(ref1.GZ, ref1.PZ + ref1.SZ);
    for (int32_t code : {3, 10, 100, -1, -9}) {
        const TGeo g1 = Reduce(T, PL, PB, PR, SL, SB, SR, code, 1);
        const TGeo g2 = Reduce(T, PL, PB, PR, SL, SB, SR, code, 2);
        EXPECT_EQ(g1.GX, ref1.GX) << "code " << code;
        EXPECT_EQ(g1.GY, ref1.GY) << "code " << code;
        EXPECT_EQ(g1.GZ, ref1.GZ) << "code " << code;
        EXPECT_EQ(g2.GX, ref2.GX) << "code " << code;
        EXPECT_EQ(g2.GY, ref2.GY) << "code " << code;
        EXPECT_EQ(g2.GZ, ref2.GZ) << "code " << code;
        EXPECT_EQ(g2.VX, ref2.VX) << "code " << code;
    }
}

// The planets' rates (read through the velocity output with the planet at
// longitude 0, latitude 0, radius 1 and the Sun at the origin, so that
// VY = dL and VZ = dB in 1e-4 rad/day): Mercury near aphelion at J2000.0,
// and every rate within its series' bounds also far from J2000.0.
TEST(GeocentricTest, PlanetRates)
{
    auto rates = [](double T, int32_t code, double& dL, double& dB) {
        const TGeo g = Reduce(T, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, code, 0);
        dL = g.VY * 1e4;
        dB = g.VZ * 1e4;
    };
    double dL, dB;
    rates(0.0, GeoCodeMercury, dL, dB);
    EXPECT_NEAR(dL, 479.7, 0.05) << "Mercury at J2000.0";

    struct TBounds {
        int32_t code;
        double dLmin, dLmax;
    };
    const TBounds bounds[] = {
        {GeoCodeMercury, 479.6, 1101.6}, {GeoCodeVenus, 276.2, 283.8}, {GeoCodeMars, 74.4, 110.6},
        {GeoCodeJupiter, 13.09, 15.91},  {GeoCodeSaturn, 5.19, 6.49},  {GeoCodeUranus, 1.86, 2.24},
        {GeoCodeNeptune, 1.02, 1.06},    {GeoCodePluto, 0.18, 1.20},
    };
    for (const TBounds& b : bounds) {
        for (double T : {-5.0, -1.0, 0.0, 0.37, 3.0}) {
            rates(T, b.code, dL, dB);
            EXPECT_GE(dL, b.dLmin - 0.1) << "code " << b.code << " T=" << T;
            EXPECT_LE(dL, b.dLmax + 0.1) << "code " << b.code << " T=" << T;
        }
    }
    // Mean anomalies wrap: a whole number of Mercury's revolutions later
    // gives the same rate (to the rounding of the argument).
    double dL0, dB0, dL1, dB1;
    rates(0.0, GeoCodeMercury, dL0, dB0);
    rates(1.0 / 415.2014314 * 7.0, GeoCodeMercury, dL1, dB1);
    EXPECT_NEAR(dL1, dL0, 1e-6);
    EXPECT_NEAR(dB1, dB0, 1e-6);
}
