#include "ephemeris/Geocentric.h"

#include <cmath>
#include <cstdint>

#include "ephemeris/SeriesEngine.h"
#include "foundation/Angles.h"
#include "foundation/LastValueMemo.h"

void PolarToCartesianVel(double L, double B, double R, double dL, double dB, double dR, double& X,
                         double& Y, double& Z, double& VX, double& VY, double& VZ)
{
    double sinL, cosL, sinB, cosB;
    SinCosDeg(L, sinL, cosL);
    SinCosDeg(B, sinB, cosB);

    X = R * cosB * cosL;
    Y = R * cosB * sinL;
    Z = R * sinB;
    VX = dR * cosL * cosB - R * dL * sinL * cosB - R * dB * cosL * sinB;
    VY = dR * sinL * cosB + R * dL * cosL * cosB - R * dB * sinL * sinB;
    VZ = dR * sinB + R * dB * cosB;
}

namespace {

// Rates of a planet's heliocentric longitude, latitude (1e-4 rad/day) and
// radius (1e-4 AU/day) at T, by planet code; zero for code 0 and for codes
// outside the table.
void PlanetRates(double T, int32_t code, double& dL, double& dB, double& dR)
{
    dL = 0.0;
    dB = 0.0;
    dR = 0.0;

    double c1 = 0.0, s1 = 0.0;  // cos M, sin M
    auto anomaly = [&](const TMeanAnomaly& m) {
        const double M = SeriesArgument(m, T);
        MeanAnomalyCosSin(M, c1, s1);
    };
    // cos kM, sin kM from cos M, sin M by the angle-addition recurrence.
    double c2 = 0.0, s2 = 0.0, c3 = 0.0, s3 = 0.0, c4 = 0.0, s4 = 0.0;
    auto multiples = [&](int kMax) {
        CosSinOfSum(c1, s1, c1, s1, c2, s2);
        if (kMax >= 3) CosSinOfSum(c2, s2, c1, s1, c3, s3);
        if (kMax >= 4) CosSinOfSum(c3, s3, c1, s1, c4, s4);
    };

    switch (code) {
    case GeoCodeMercury:
        anomaly(MercuryMeanAnomaly);
        multiples(4);
        dL = 714.00 + 292.66 * c1 + 71.96 * c2 + 18.16 * c3 + 4.61 * c4 + 3.81 * s2 + 2.43 * s3 +
             1.08 * s4;
        dR = 55.94 * s1 + 11.36 * s2 + 2.60 * s3;
        dB = 73.40 * c1 + 29.82 * c2 + 10.22 * c3 + 3.28 * c4 - 40.44 * s1 - 16.55 * s2 -
             5.56 * s3 - 1.72 * s4;
        break;
    case GeoCodeVenus:
        anomaly(VenusMeanAnomaly);
        dL = 280.00 + 3.79 * c1;
        dR = 1.37 * s1;
        dB = 9.54 * c1 - 13.57 * s1;
        break;
    case GeoCodeMars:
        anomaly(MarsMeanAnomaly);
        multiples(2);
        dL = 91.50 + 17.07 * c1 + 2.03 * c2;
        dR = 12.98 * s1 + 1.21 * c2;
        dB = 0.83 * c1 + 2.80 * s1;
        break;
    case GeoCodeJupiter:
        anomaly(JupiterMeanAnomaly);
        dL = 14.50 + 1.41 * c1;
        dR = 3.66 * s1;
        dB = 0.33 * s1;
        break;
    case GeoCodeSaturn:
        anomaly(SaturnMeanAnomaly);
        dL = 5.84 + 0.65 * c1;
        dR = 3.09 * s1;
        dB = 0.24 * c1;
        break;
    case GeoCodeUranus:
        anomaly(UranusMeanAnomaly);
        dL = 2.05 + 0.19 * c1;
        dR = 1.86 * s1;
        dB = -0.03 * s1;
        break;
    case GeoCodeNeptune:
        anomaly(NeptuneMeanAnomaly);
        dL = 1.04 + 0.02 * c1;
        dR = 0.27 * s1;
        dB = 0.03 * s1;
        break;
    case GeoCodePluto:
        anomaly(PlutoMeanAnomaly);
        multiples(3);
        dL = 0.69 + 0.34 * c1 + 0.12 * c2 + 0.05 * c3;
        dR = 6.66 * s1 + 1.64 * s2;
        dB = -0.08 * c1 - 0.17 * s1 - 0.09 * s2;
        break;
    default:
        break;
    }
}

// The Sun's geocentric vector and velocity (1e-4 AU per day) from its
// position SL, SB, SR and its rates at T.
struct TSunVector {
    double SX, SY, SZ, VSX, VSY, VSZ;
};

void ComputeSunVector(double T, double SL, double SB, double SR, TSunVector& v)
{
    // The Sun's rates from the Earth's mean anomaly.
    const double M3 = SeriesArgument(EarthMeanAnomaly, T);
    double cM3, sM3;
    MeanAnomalyCosSin(M3, cM3, sM3);
    const double dLS = 172.00 + 5.75 * sM3;
    const double dRS = 2.87 * cM3;
    const double dBS = 0.0;
    PolarToCartesianVel(SL, SB, SR, dLS, dBS, dRS, v.SX, v.SY, v.SZ, v.VSX, v.VSY, v.VSZ);
}

// The Sun's vector of the last T, SL, SB, SR (foundation/LastValueMemo.h):
// the Sun's driver and every planet's of one moment reduce with the same Sun.
thread_local TLastValueMemo<TSunVector, 4> SunVectorMemo;

const TSunVector& SunVector(double T, double SL, double SB, double SR)
{
    return SunVectorMemo.Of([&](TSunVector& v) { ComputeSunVector(T, SL, SB, SR, v); }, T, SL, SB,
                            SR);
}

}  // namespace

void GeocentricPosition(double T, double PL, double PB, double PR, double SL, double SB, double SR,
                        int32_t code, int32_t mode, double& PX, double& PY, double& PZ, double& SX,
                        double& SY, double& SZ, double& GX, double& GY, double& GZ,
                        double& distance, double& VX, double& VY, double& VZ)
{
    double dL, dB, dR;
    PlanetRates(T, code, dL, dB, dR);

    const TSunVector& sun = SunVector(T, SL, SB, SR);
    SX = sun.SX;
    SY = sun.SY;
    SZ = sun.SZ;
    const double VSX = sun.VSX, VSY = sun.VSY, VSZ = sun.VSZ;  // 1e-4 AU per day
    double VPX, VPY, VPZ;
    PolarToCartesianVel(PL, PB, PR, dL, dB, dR, PX, PY, PZ, VPX, VPY, VPZ);

    GX = PX + SX;
    GY = PY + SY;
    GZ = PZ + SZ;
    distance = std::sqrt(GX * GX + GY * GY + GZ * GZ);

    const double tau = 0.00578 * distance * 1e-4;  // light time in days, rates' scale folded in
    if (mode == GeoModeLightTime) {
        GX -= tau * VPX;
        GY -= tau * VPY;
        GZ -= tau * VPZ;
    } else if (mode == GeoModeApparent) {
        GX -= tau * (VPX + VSX);
        GY -= tau * (VPY + VSY);
        GZ -= tau * (VPZ + VSZ);
    }

    VX = (VPX + VSX) * 1e-4;
    VY = (VPY + VSY) * 1e-4;
    VZ = (VPZ + VSZ) * 1e-4;
}
