#include "foundation/Frames.h"

#include <cmath>
#include <cstdint>

#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"
#include "foundation/LastValueMemo.h"

namespace {

constexpr double ArcsecPerRadian = 206264.8062;

// 2 pi times the fractional part of a + b T, the fraction taken toward zero.
double Argument(double a, double b, double T)
{
    const double v = a + b * T;
    return SeriesTwoPi * (v - std::trunc(v));
}

// The body drivers of one moment call the routines below again and again with
// the same time: each keeps the values of its last time in a memo
// (foundation/LastValueMemo.h).

// A sine and a cosine.
struct TSinCos {
    double S = 0.0, C = 0.0;
};

// TrueObliquity: eps of T.
thread_local TLastValueMemo<double> ObliquityMemo;

// RaDecToEcliptic: sine and cosine of TrueObliquity(T).
thread_local TLastValueMemo<TSinCos> ObliquityTrigMemo;

// EclipticToEquatorialVector: sine and cosine of the mean obliquity of T2000.
thread_local TLastValueMemo<TSinCos> MeanObliquityMemo;

// ApplyNutation: dpsi cos eps, dpsi sin eps and deps of T2000.
struct TNutation {
    double C = 0.0, S = 0.0, Deps = 0.0;
};
thread_local TLastValueMemo<TNutation> NutationMemo;

double ComputeTrueObliquity(double T)
{
    const long double t = T;
    const double omega = static_cast<double>(259.1833L - 1934.142L * t + 0.002078L * t * t);
    const long double eps = 23.452294L - 0.0130125L * t - 0.00000164L * t * t +
                            0.000000503L * t * t * t +
                            (9.21L + 0.00091L * t) * CosDeg(omega) / 3600.0L;
    return static_cast<double>(eps);
}

}  // namespace

double TrueObliquity(double T)
{
    return ObliquityMemo.Of([T](double& eps) { eps = ComputeTrueObliquity(T); }, T);
}

void RaDecToEcliptic(double T, double RA, double Dec, double& longitude, double& latitude)
{
    const TSinCos& e =
        ObliquityTrigMemo.Of([T](TSinCos& v) { SinCosDeg(TrueObliquity(T), v.S, v.C); }, T);
    const double se = e.S, ce = e.C;
    double sr, cr, sd, cd;
    SinCosDeg(RA, sr, cr);
    SinCosDeg(Dec, sd, cd);
    latitude = ArcSinSafe(sd * ce - cd * se * sr) * RadToDeg;
    longitude = ModReal(360, ArcTanXYDeg(cd * sr * ce + sd * se, cd * cr));
}

void PolarToCartesian(double R, double latitude, double longitude, double& X, double& Y, double& Z)
{
    double sb, cb, sl, cl;
    SinCosDeg(latitude, sb, cb);
    SinCosDeg(longitude, sl, cl);
    const double r = R * cb;
    X = r * cl;
    Y = r * sl;
    Z = R * sb;
}

void CartesianToPolar(double X, double Y, double Z, double& R, double& latitude, double& longitude)
{
    const double rho2 = X * X + Y * Y;
    R = std::sqrt(Z * Z + rho2);
    longitude = ArcTan2Deg(Y, X);
    if (longitude < 0) {
        longitude += 360.0;
        // A tiny negative angle would round to 360 itself.
        if (longitude >= 360.0) longitude = 0.0;
    }
    latitude = ArcTan2Deg(Z, std::sqrt(rho2));
}

void EclipticToEquatorialVector(double T2000, double& /*X: unchanged*/, double& Y, double& Z)
{
    const TSinCos& e = MeanObliquityMemo.Of(
        [T2000](TSinCos& v) {
            const double t = T2000;
            const double eps = 23.43929111 - (46.815 + (0.00059 - 0.001813 * t) * t) * t / 3600.0;
            SinCosDeg(eps, v.S, v.C);
        },
        T2000);
    const double c = e.C, s = e.S;
    const double y = c * Y - s * Z;
    const double z = s * Y + c * Z;
    Y = y;
    Z = z;
}

void ApplyNutation(double T2000, double& X, double& Y, double& Z)
{
    const TNutation& nutation = NutationMemo.Of(
        [T2000](TNutation& memo) {
            const double t = T2000;
            const double ls = Argument(0.993133, 99.997306, t);
            const double d = Argument(0.827362, 1236.853087, t);
            const double f = Argument(0.259089, 1342.227826, t);
            const double n = Argument(0.347346, -5.372447, t);
            const double eps = 0.4090928 - 0.00022696 * t;
            const double dpsi =
                (-17.200 * std::sin(n) - 1.319 * std::sin(2 * (f - d + n)) -
                 0.227 * std::sin(2 * (f + n)) + 0.206 * std::sin(2 * n) + 0.143 * std::sin(ls)) /
                ArcsecPerRadian;
            memo.Deps = (9.203 * std::cos(n) + 0.574 * std::cos(2 * (f - d + n)) +
                         0.098 * std::cos(2 * (f + n)) - 0.090 * std::cos(2 * n)) /
                        ArcsecPerRadian;
            memo.C = dpsi * std::cos(eps);
            memo.S = dpsi * std::sin(eps);
        },
        T2000);
    const double c = nutation.C, s = nutation.S, deps = nutation.Deps;
    const double x0 = X, y0 = Y, z0 = Z;
    X = x0 - (c * y0 + s * z0);
    Y = y0 + c * x0 - deps * z0;
    Z = z0 + s * x0 + deps * y0;
}

void TopocentricEcliptic(double longitude, double latitude, double geoLatitude, double geoLongitude,
                         double T, double distance, double& topoLongitude, double& topoLatitude)
{
    const TParallaxInstant instant = ParallaxInstant(longitude, latitude, T, distance);
    TopocentricFromParts(instant, ParallaxLatitude(instant, geoLatitude),
                         ParallaxLongitude(instant, geoLongitude), topoLongitude, topoLatitude);
}

// The products and sums of the parallax, in the order of their first use:
// n = cl cb - (sp cf) ct, the longitude's numerator sl cb - sp (sf se +
// (cf ce) st), the latitude's sb - sp (sf ce - (cf se) st).

TParallaxInstant ParallaxInstant(double longitude, double latitude, double T, double distance)
{
    TParallaxInstant v;
    v.Sp = SinDeg(0.00244277 / distance);
    double sl, cl, cb;
    SinCosDeg(longitude, sl, cl);
    SinCosDeg(latitude, v.Sb, cb);
    SinCosDeg(TrueObliquity(T), v.Se, v.Ce);
    v.ClCb = cl * cb;
    v.SlCb = sl * cb;
    v.T = T;
    return v;
}

TParallaxLatitude ParallaxLatitude(const TParallaxInstant& instant, double geoLatitude)
{
    double sf, cf;
    SinCosDeg(geoLatitude, sf, cf);
    TParallaxLatitude v;
    v.SpCf = instant.Sp * cf;
    v.SfSe = sf * instant.Se;
    v.CfCe = cf * instant.Ce;
    v.SfCe = sf * instant.Ce;
    v.CfSe = cf * instant.Se;
    return v;
}

TParallaxLongitude ParallaxLongitude(const TParallaxInstant& instant, double geoLongitude)
{
    TParallaxLongitude v;
    SinCosDeg(15.0 * LocalSiderealTime(instant.T, geoLongitude), v.St, v.Ct);
    return v;
}

void TopocentricFromParts(const TParallaxInstant& instant, const TParallaxLatitude& place,
                          const TParallaxLongitude& sky, double& topoLongitude,
                          double& topoLatitude)
{
    const double sp = instant.Sp;
    const double n = instant.ClCb - place.SpCf * sky.Ct;
    topoLongitude =
        ModReal(360, ArcTanXYDeg(instant.SlCb - sp * (place.SfSe + place.CfCe * sky.St), n));
    const double num =
        CosDeg(topoLongitude) * (instant.Sb - sp * (place.SfCe - place.CfSe * sky.St));
    if (n == 0.0) {
        // The ratio is infinite: 90 degrees with the numerator's sign.
        topoLatitude = num > 0 ? 90.0 : (num < 0 ? -90.0 : 0.0);
    } else {
        topoLatitude = std::atan(num / n) * RadToDeg;
    }
}

double SiderealOffset(double T)
{
    int32_t c = SiderealColumn;
    if (c < 0) c = 0;
    if (c > 17) c = 17;
    const auto& tab = SiderealOffsetTable;
    for (std::size_t i = 0; i + 1 < tab.size(); ++i) {
        if ((T - tab[i].Key) * (T - tab[i + 1].Key) <= 0) {
            return static_cast<double>(Interpolate(tab[i].Offsets[c], tab[i + 1].Offsets[c],
                                                   tab[i].Key, tab[i + 1].Key, T));
        }
    }
    if (T < tab.front().Key) return tab.front().Offsets[c];
    if (T > tab.back().Key) return tab.back().Offsets[c];
    return T;  // NaN: no row brackets it
}
