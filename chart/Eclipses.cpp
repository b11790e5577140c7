// Solar eclipses around a chart time.

#include "chart/Eclipses.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include "chart/LunationMemory.h"
#include "chart/NewMoons.h"
#include "ephemeris/BodyDrivers.h"
#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"
#include "foundation/Frames.h"

namespace {

// Kilometres per astronomical unit, as the eclipse test takes it.
constexpr long double KmPerAu = 149587870.0L;
// The Sun's and the Moon's radii (696000 km, 1738 km) times 180/pi.
constexpr long double SunRadiusDegKm = 39877862.54110529533L;
constexpr long double MoonRadiusDegKm = 99580.06479373707369L;
// Half-width of the window of instants around a New Moon (mode 0), hours.
constexpr double LocalWindowHours = 1.45;
// The global grid (mode 1) stops at the first point farther apart than this.
constexpr double GlobalStopSeparation = 2.5;

struct TSunMoon {
    double SunLon, SunLat, SunDist;
    double MoonLon, MoonLat, MoonDist;
};

TSunMoon SunMoonAt(double t)
{
    TSunMoon p;
    double earthHelioLat, ra, dec, apogee;
    SunEphemeris(t, earthHelioLat, p.SunLon, p.SunLat, p.SunDist, ra, dec);
    MoonEphemeris(t, p.MoonLon, p.MoonLat, p.MoonDist, apogee, ra, dec);
    return p;
}

// Apparent radii of the Sun and the Moon, degrees, at their distances (AU).
double SunRadius(double sunDist)
{
    return static_cast<double>(SunRadiusDegKm / (sunDist * KmPerAu));
}

double MoonRadius(double moonDist)
{
    return static_cast<double>(MoonRadiusDegKm / (moonDist * KmPerAu));
}

// Angular distance of the Sun at (ls, bs) and the Moon at (lm, bm), degrees.
double Separation(double ls, double bs, double lm, double bm)
{
    const double c = CosDeg(std::fabs(lm - ls)) * CosDeg(std::fabs(bm - bs));
    return ArcTanXYDeg(std::sqrt(1.0 - c * c), std::fabs(c));
}

bool CoveragePasses(double sunRadius, double separation)
{
    return EclipseMinCoverage <= EclipseCoverage(sunRadius, separation);
}

// Mode 0: the eclipse seen from the chart's place within t +- 1.45 hours.
bool LocalEclipseTest(double t, double latitude, double longitude, int32_t n)
{
    const double H = LocalWindowHours * OneDayInCenturies / 24.0;
    for (int32_t i = -n; i <= n; ++i) {
        const double ti = static_cast<double>(t + Interpolate(-H, H, -n, n, i));
        const TSunMoon p = SunMoonAt(ti);
        double lmTopo, bmTopo;
        TopocentricEcliptic(p.MoonLon, p.MoonLat, latitude, longitude, ti, p.MoonDist, lmTopo,
                            bmTopo);
        const double rs = SunRadius(p.SunDist);
        const double rm = MoonRadius(p.MoonDist);
        const double d = Separation(p.SunLon, p.SunLat, lmTopo, bmTopo);
        if (!(rs + rm > d)) continue;
        const double asc = EclipseAscendant(ti, latitude, longitude);
        if (SignedArc(asc, p.SunLon) <= 0.0 && CoveragePasses(rs, d)) return true;
    }
    return false;
}

// Mode 1, point by point: the eclipse at t seen from some point of the grid
// of east longitudes (outer loop) and latitudes (inner loop), in that order.
bool GlobalEclipseTestInFull(const TSunMoon& p, double t, int32_t lonSteps, int32_t latSteps)
{
    const double rs = SunRadius(p.SunDist);
    const double rm = MoonRadius(p.MoonDist);
    const TParallaxInstant moon = ParallaxInstant(p.MoonLon, p.MoonLat, t, p.MoonDist);

    // The latitudes' values, formed along the first longitude (most tests end
    // within it) and shared by every later one.
    constexpr int32_t maxLatSteps = 140;
    TParallaxLatitude latitudes[maxLatSteps + 1];
    const int32_t m = latSteps < maxLatSteps ? latSteps : maxLatSteps;

    for (int32_t i = 0; i <= lonSteps; ++i) {
        const TParallaxLongitude sky = ParallaxLongitude(moon, 180.0 * i / (lonSteps + 1));
        for (int32_t j = 0; j <= m; ++j) {
            if (i == 0) latitudes[j] = ParallaxLatitude(moon, -90.0 + 180.0 * j / (latSteps + 1));
            double lmTopo, bmTopo;
            TopocentricFromParts(moon, latitudes[j], sky, lmTopo, bmTopo);
            const double d = Separation(p.SunLon, p.SunLat, lmTopo, bmTopo);
            const bool passed = rs + rm > d && CoveragePasses(rs, d);
            if (d > GlobalStopSeparation) return false;
            if (passed) return true;
        }
    }
    return false;
}

// ---- Mode 1 with bounds ----------------------------------------------------
// The point-by-point test ends at the first grid point (in its order) that
// stands farther than 2.5 degrees ("stop": false) or passes (overlap and
// coverage: true); every other point ("neutral") changes nothing. So points
// proven neutral may be passed over, and when the first point that is not
// neutral is proven to stop or to pass, the answer is known without computing
// it. The proofs bound the separation of whole tiles of grid points:
//
// 1. TopocentricFromParts takes the direction of w = v - s o, with v the Moon's
//    unit vector (ClCb, SlCb, Sb), o the place's unit vector in ecliptic
//    coordinates and s the sine of the horizontal parallax: N, Y and the
//    latitude's numerator are w's components. |w| >= 1 - |s|, so two places
//    at chord distance c on the unit sphere see the Moon within
//    2 asin(|s| c / (2 (1 - |s|))) of each other, and places that differ by at
//    most dPhi in latitude and dTheta in longitude lie within the chord
//    2 sqrt(sin^2(dPhi/2) + sin^2(dTheta/2)). The geocentric v itself is
//    within asin(|s|) of every topocentric direction.
// 2. The separation d of the test is acos |cos(dLon) cos(dLat)|; with sigma
//    the true angle between the Moon and the Sun and b = |sin(Sun latitude)|,
//    cos sigma - cos d = sin(Moon latitude) sin(Sun latitude) (1 - cos dLon),
//    and (for d below 80 degrees) 1 - cos dLon <= 1 - cos d; so
//    sin(d/2) lies between sin(sigma/2) / sqrt(1 + b) and sin(sigma/2) /
//    sqrt(1 - b), and d between sigma (1 - b) and sigma (1 + 2 b).
// 3. The computed d differs from the exact one by far less than BoundMargin
//    (each component, sine, cosine and arc tangent errs by about a unit in
//    the last place; the largest effect, about 2e-6 degrees, is the square
//    root of 1 - c^2 near d = 0) while |N|, the denominator of the latitude's
//    arc tangent, is at least NGuard: then the cosine of the rounded longitude
//    over N errs by at most some 2e-10 of its value, and the latitude by less
//    than 1e-9 degrees. A tile is used only when the N of all its points keep
//    clear of 0 by that much (|N| moves by at most |s| times the chord).
// 4. The covered part decreases strictly with the separation (beyond 2 rs
//    too, where it is negative); so a lower bound L of the separations with
//    rs + rm <= L or EclipseCoverage(rs, L) below the minimum by
//    CoverageMargin (more than the rounding of two coverages) shows that no
//    point passes, and an upper bound U below rs + rm and 2.5 with a coverage
//    above the minimum by CoverageMargin shows that every point passes.
// The centre of a tile is computed in double precision from the Moon's
// values, the place's sines and cosines and the grid's sidereal time; its
// errors (some 1e-15 radians) are covered by AngleMargin.
//
// Before that, when the bound around the geocentric Moon shows that no point
// stops (the answer is then whether any point passes, in whatever order), the
// points next to the place that sees the Moon moved straight towards the Sun
// are tried: one proven to pass gives the answer.
//
// The grid is taken in groups of TileWidth longitudes, in order (9 for the
// grid of 61 x 71 points, 27 for the finer one: the fewest bounds over the
// lunations of 1900 to 2100): each tile of
// TileWidth x TileWidth points is proven neutral, passing or stopping, or
// split into 3 x 3 smaller tiles down to single points; then the group's
// points are taken in the order of the full test, and the first one that is
// not neutral gives the answer (a point left unproven is computed as the full
// test computes it).

constexpr double BoundMargin = 1e-4;     // degrees
constexpr double AngleMargin = 1e-9;     // radians
constexpr double CoverageMargin = 1e-3;  // percent
constexpr double NGuard = 1e-5;
constexpr int32_t MaxTileWidth = 27;

class TEclipseGrid {
public:
    TEclipseGrid(const TSunMoon& p, double t, int32_t lonSteps, int32_t latSteps)
        : P_(p),
          Rs_(SunRadius(p.SunDist)),
          Rm_(MoonRadius(p.MoonDist)),
          Moon_(ParallaxInstant(p.MoonLon, p.MoonLat, t, p.MoonDist)),
          LonSteps_(lonSteps),
          LatSteps_(latSteps),
          Rows_(std::min(latSteps, MaxLatSteps)),
          S_(Moon_.Sp),
          AbsS_(std::fabs(Moon_.Sp)),
          B_(std::fabs(std::sin(p.SunLat * DegToRad)))
    {
        const double ls = p.SunLon * DegToRad, bs = p.SunLat * DegToRad;
        U_[0] = std::cos(ls) * std::cos(bs);
        U_[1] = std::sin(ls) * std::cos(bs);
        U_[2] = std::sin(bs);
    }

    // The bounds hold for the values of a real New Moon; anything else (times
    // far outside any calendar) goes point by point.
    bool Usable() const
    {
        return std::isfinite(P_.SunLon) && std::isfinite(P_.SunLat) && std::isfinite(P_.MoonLon) &&
               std::isfinite(P_.MoonLat) && std::isfinite(Rs_) && std::isfinite(Rm_) && Rs_ > 0.0 &&
               Rm_ > 0.0 && AbsS_ < 0.05 && B_ < 1e-3 && std::isfinite(Moon_.ClCb) &&
               std::isfinite(Moon_.SlCb) && std::isfinite(Moon_.Sb) && std::isfinite(Moon_.Se) &&
               std::isfinite(Moon_.Ce) && LonSteps_ >= 0 && LonSteps_ <= MaxLonSteps && Rows_ >= 0;
    }

    bool Test()
    {
        // The whole grid from the geocentric Moon.
        const double v[3] = {Moon_.ClCb, Moon_.SlCb, Moon_.Sb};
        double L, U;
        const bool bounded = std::fabs(v[0]) - AbsS_ >= NGuard && Bounds(v, std::asin(AbsS_), L, U);
        if (bounded && L > 0.0 &&
            (Rs_ + Rm_ <= L || EclipseCoverage(Rs_, L) < EclipseMinCoverage - CoverageMargin))
            return false;

        EmptyCaches();
        const double theta0 = 15.0 * LocalSiderealTime(Moon_.T, 0.0);
        // When no point can stop, the order does not matter: a point proven
        // to pass anywhere gives the answer. Tried first: the places around
        // the one that sees the Moon shifted straight towards the Sun.
        if (bounded && U <= GlobalStopSeparation && PassesNearBestPlace(v, theta0)) return true;
        for (int32_t i0 = 0; i0 <= LonSteps_; i0 += TileWidth_) {
            const int32_t i1 = std::min(LonSteps_, i0 + TileWidth_ - 1);
            for (int32_t i = i0; i <= i1; ++i) {
                const double theta = (theta0 + 180.0 * i / (LonSteps_ + 1)) * DegToRad;
                Ct_[i] = std::cos(theta);
                St_[i] = std::sin(theta);
            }
            for (int32_t j0 = 0; j0 <= Rows_; j0 += TileWidth_)
                Prove(i0, i1, j0, std::min(Rows_, j0 + TileWidth_ - 1));
            for (int32_t i = i0; i <= i1; ++i) {
                for (int32_t j = 0; j <= Rows_; ++j) {
                    switch (State(i, j)) {
                    case Neutral:
                        continue;
                    case Pass:
                        return true;
                    case Stop:
                        return false;
                    default:
                        break;
                    }
                    const double d = Evaluate(i, j);
                    if (d > GlobalStopSeparation) return false;
                    if (Passes(d)) return true;
                }
            }
        }
        return false;
    }

private:
    static constexpr int32_t MaxLonSteps = 120;
    static constexpr int32_t MaxLatSteps = 140;
    enum TState : uint8_t { Unknown, Neutral, Pass, Stop };

    uint8_t& State(int32_t i, int32_t j) { return States_[i % TileWidth_][j]; }

    void EmptyCaches()
    {
        for (auto& row : Alphas_)
            for (TAlpha& a : row) a.Known = false;
        std::fill(std::begin(HasRow_), std::end(HasRow_), false);
        std::fill(std::begin(HasSky_), std::end(HasSky_), false);
        std::fill(std::begin(HasPlace_), std::end(HasPlace_), false);
    }

    bool Passes(double d) const { return Rs_ + Rm_ > d && CoveragePasses(Rs_, d); }

    // The place whose parallax moves the Moon straight towards the Sun (its
    // unit vector is minus the direction towards the Sun on the sky at the
    // Moon), and whether one of the grid points next to it is proven to pass.
    bool PassesNearBestPlace(const double v[3], double theta0)
    {
        const double uv = U_[0] * v[0] + U_[1] * v[1] + U_[2] * v[2];
        double e[3] = {U_[0] - uv * v[0], U_[1] - uv * v[1], U_[2] - uv * v[2]};
        const double n = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        if (!(n > 0.0)) return false;
        const double sign = S_ > 0.0 ? -1.0 : 1.0;
        for (double& c : e) c *= sign / n;
        // Ecliptic to equatorial coordinates, then latitude and longitude.
        const double se = Moon_.Se, ce = Moon_.Ce;
        const double x = e[0], y = e[1] * ce - e[2] * se, z = e[1] * se + e[2] * ce;
        const double phi = std::asin(std::clamp(z, -1.0, 1.0)) * RadToDeg;
        double lon = std::fmod(std::atan2(y, x) * RadToDeg - theta0, 360.0);
        if (lon < 0.0) lon += 360.0;
        const double lonStep = 180.0 / (LonSteps_ + 1), latStep = 180.0 / (LatSteps_ + 1);
        int32_t ic = lon < 180.0 ? static_cast<int32_t>(std::lround(lon / lonStep))
                                 : (lon < 270.0 ? LonSteps_ : 0);
        int32_t jc = static_cast<int32_t>(std::lround((phi + 90.0) / latStep));
        ic = std::clamp(ic, 0, LonSteps_);
        jc = std::clamp(jc, 0, Rows_);
        for (int32_t i = std::max(0, ic - 1); i <= std::min(LonSteps_, ic + 1); ++i) {
            const double theta = (theta0 + 180.0 * i / (LonSteps_ + 1)) * DegToRad;
            const double ct = std::cos(theta), st = std::sin(theta);
            for (int32_t j = std::max(0, jc - 1); j <= std::min(Rows_, jc + 1); ++j) {
                const double w[3] = {Direction(0, ct, st, j), Direction(1, ct, st, j),
                                     Direction(2, ct, st, j)};
                if (std::fabs(w[0]) >= NGuard && Classify(w, 0.0) == Pass) return true;
            }
        }
        return false;
    }

    // The separation, in units of the Sun's radius, at which the exact
    // covered part is c percent, by bisection.
    static double SeparationOfCoverage(double c)
    {
        double lo = 0.0, hi = 4.0;
        for (int n = 0; n < 50; ++n) {
            const double u = 0.25 * (lo + hi);  // the separation over 2 rs
            const double g = std::sqrt(std::fabs(1.0 - u * u));
            const double coverage = 200.0 / Pi * (std::atan2(g, u) - u * g);
            (coverage < c ? hi : lo) = 0.5 * (lo + hi);
        }
        return 0.5 * (lo + hi);
    }

    // The coverage bounds of note 4 as two separations: every d >= NoPassFrom_
    // fails, every d <= PassUpTo_ passes the coverage test (found once).
    void FindCoverageBounds()
    {
        struct TUnits {
            bool Known = false;
            double NoPass = 0.0, Pass = 0.0;
        };
        // Per minimum coverage: a function of the setting alone (module-wide,
        // under the engine lock); checked with EclipseCoverage before use.
        static TUnits units[256];
        TUnits& u = units[EclipseMinCoverage];
        const double limit = EclipseMinCoverage - CoverageMargin;
        const double need = EclipseMinCoverage + CoverageMargin;
        if (!u.Known) {
            u.NoPass = SeparationOfCoverage(limit) * (1.0 + 1e-7);
            u.Pass = SeparationOfCoverage(need) * (1.0 - 1e-7);
            u.Known = true;
        }
        const double x = u.NoPass * Rs_;
        NoPassFrom_ = Rs_ + Rm_;
        if (EclipseCoverage(Rs_, x) < limit) NoPassFrom_ = std::min(NoPassFrom_, x);
        const double y = u.Pass * Rs_;
        PassUpTo_ = -1.0;
        if (EclipseCoverage(Rs_, y) >= need) PassUpTo_ = y;
        HasCoverageBounds_ = true;
    }

    // What every separation between L and U (degrees) does.
    TState Classify(double L, double U)
    {
        if (!HasCoverageBounds_) FindCoverageBounds();
        if (L > GlobalStopSeparation) return Stop;
        if (!(U <= GlobalStopSeparation)) return Unknown;
        if (L > 0.0 && L >= NoPassFrom_) return Neutral;
        if (U < Rs_ + Rm_ && U <= PassUpTo_) return Pass;
        return Unknown;
    }

    // What every place whose topocentric Moon lies within alpha radians of
    // the direction w does.
    TState Classify(const double w[3], double alpha)
    {
        double L, U;
        return Bounds(w, alpha, L, U) ? Classify(L, U) : Unknown;
    }

    // Bounds L, U (degrees) of the separations of every place whose
    // topocentric Moon lies within alpha radians of the direction w.
    bool Bounds(const double w[3], double alpha, double& L, double& U) const
    {
        const double dot = U_[0] * w[0] + U_[1] * w[1] + U_[2] * w[2];
        const double cx = U_[1] * w[2] - U_[2] * w[1];
        const double cy = U_[2] * w[0] - U_[0] * w[2];
        const double cz = U_[0] * w[1] - U_[1] * w[0];
        const double sigma = std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot);
        const double lo = std::max(0.0, sigma - alpha - AngleMargin);
        const double hi = sigma + alpha + AngleMargin;
        if (!(hi < 80.0 * DegToRad)) return false;
        // Note 2 with y = sigma / 2 <= 40 degrees: the derivative of
        // asin(sin y / sqrt(1 +- b)) lies between 1 - 0.86 b and 1 + 1.71 b.
        L = lo * (1.0 - B_) * RadToDeg - BoundMargin;
        U = hi * (1.0 + 2.0 * B_) * RadToDeg + BoundMargin;
        return true;
    }

    // Half the largest chord between the centre of a tile and its points,
    // for tile extents of ei longitude and ej latitude steps, and the angle
    // alpha of note 1 (negative: no bound).
    double Alpha(int32_t ei, int32_t ej, double& halfChord)
    {
        TAlpha& a = Alphas_[ei][ej];
        if (!a.Known) {
            const double sinHalfTheta = std::sin(ei * 90.0 / (LonSteps_ + 1) * DegToRad);
            const double sinHalfPhi = std::sin(ej * 90.0 / (LatSteps_ + 1) * DegToRad);
            a.HalfChord =
                std::sqrt(sinHalfTheta * sinHalfTheta + sinHalfPhi * sinHalfPhi) * (1.0 + 1e-12);
            const double x = AbsS_ * a.HalfChord / (1.0 - AbsS_);
            a.Alpha = x < 1.0 ? 2.0 * std::asin(x) : -1.0;
            a.Known = true;
        }
        halfChord = a.HalfChord;
        return a.Alpha;
    }

    // Component k of the Moon's direction from the place of grid row j at the
    // sidereal time of cosine ct and sine st: v - s o.
    double Direction(int k, double ct, double st, int32_t j)
    {
        if (!HasRow_[j]) {
            const double phi = (-90.0 + 180.0 * j / (LatSteps_ + 1)) * DegToRad;
            Cf_[j] = std::cos(phi);
            Sf_[j] = std::sin(phi);
            HasRow_[j] = true;
        }
        const double cf = Cf_[j], sf = Sf_[j];
        const double se = Moon_.Se, ce = Moon_.Ce;
        switch (k) {
        case 0:
            return Moon_.ClCb - S_ * (cf * ct);
        case 1:
            return Moon_.SlCb - S_ * (sf * se + cf * ce * st);
        default:
            return Moon_.Sb - S_ * (sf * ce - cf * se * st);
        }
    }

    // Marks the tile i0..i1 x j0..j1, or its parts.
    void Prove(int32_t i0, int32_t i1, int32_t j0, int32_t j1)
    {
        const int32_t ic = (i0 + i1) / 2;
        const int32_t jc = (j0 + j1) / 2;
        const int32_t ei = std::max(ic - i0, i1 - ic);
        const int32_t ej = std::max(jc - j0, j1 - jc);

        const double ct = Ct_[ic], st = St_[ic];
        const double w[3] = {Direction(0, ct, st, jc), Direction(1, ct, st, jc),
                             Direction(2, ct, st, jc)};
        double halfChord;
        const double alpha = Alpha(ei, ej, halfChord);
        TState state = Unknown;
        if (alpha >= 0.0 && std::fabs(w[0]) - 2.0 * AbsS_ * halfChord >= NGuard)
            state = Classify(w, alpha);
        if (state != Unknown || (ei == 0 && ej == 0)) {
            for (int32_t i = i0; i <= i1; ++i)
                for (int32_t j = j0; j <= j1; ++j) State(i, j) = state;
            return;
        }
        const int32_t wi = i1 - i0 + 1, wj = j1 - j0 + 1;
        for (int32_t a = 0; a < 3; ++a) {
            const int32_t si0 = i0 + wi * a / 3, si1 = i0 + wi * (a + 1) / 3 - 1;
            for (int32_t b = 0; b < 3 && si1 >= si0; ++b) {
                const int32_t sj0 = j0 + wj * b / 3, sj1 = j0 + wj * (b + 1) / 3 - 1;
                if (sj1 >= sj0) Prove(si0, si1, sj0, sj1);
            }
        }
    }

    const TParallaxLongitude& Sky(int32_t i)
    {
        if (!HasSky_[i]) {
            Sky_[i] = ParallaxLongitude(Moon_, 180.0 * i / (LonSteps_ + 1));
            HasSky_[i] = true;
        }
        return Sky_[i];
    }

    const TParallaxLatitude& Place(int32_t j)
    {
        if (!HasPlace_[j]) {
            Place_[j] = ParallaxLatitude(Moon_, -90.0 + 180.0 * j / (LatSteps_ + 1));
            HasPlace_[j] = true;
        }
        return Place_[j];
    }

    // The grid point's separation as the full test computes it.
    double Evaluate(int32_t i, int32_t j)
    {
        double lmTopo, bmTopo;
        TopocentricFromParts(Moon_, Place(j), Sky(i), lmTopo, bmTopo);
        return Separation(P_.SunLon, P_.SunLat, lmTopo, bmTopo);
    }

    const TSunMoon& P_;
    const double Rs_, Rm_;
    const TParallaxInstant Moon_;
    const int32_t LonSteps_, LatSteps_, Rows_;
    const int32_t TileWidth_ = LonSteps_ >= 120 ? MaxTileWidth : 9;
    const double S_, AbsS_, B_;
    double U_[3];
    bool HasCoverageBounds_ = false;
    double NoPassFrom_ = 0.0, PassUpTo_ = -1.0;
    // Caches of the grid, emptied by EmptyCaches (most lunations need none).
    struct TAlpha {
        bool Known;
        double HalfChord, Alpha;
    };
    TAlpha Alphas_[MaxTileWidth / 2 + 1][MaxTileWidth / 2 + 1];
    double Cf_[MaxLatSteps + 1], Sf_[MaxLatSteps + 1];
    bool HasRow_[MaxLatSteps + 1];
    double Ct_[MaxLonSteps + 1], St_[MaxLonSteps + 1];
    TParallaxLongitude Sky_[MaxLonSteps + 1];
    bool HasSky_[MaxLonSteps + 1];
    TParallaxLatitude Place_[MaxLatSteps + 1];
    bool HasPlace_[MaxLatSteps + 1];
    uint8_t States_[MaxTileWidth][MaxLatSteps + 1];
};

// ---- The Moon far from the ecliptic ----------------------------------------
// Every grid point's separation d is at least the difference of the Sun's and
// the topocentric Moon's latitudes (d = acos |cos dLon cos dLat| >= |dLat|),
// and the topocentric Moon lies within asin |s| of the geocentric one (note 1
// above, while |N| keeps clear of 0 by NGuard). For the estimated New Moons
// of the years -1500 to 3500 the Sun stands within EclipseSunLatitudeBound of
// the ecliptic and at least EclipseSunDistanceFloor from the Earth (the tests
// check every lunation with half those margins). So when the geocentric Moon's
// latitude exceeds them, the parallax and the two radii, no point overlaps:
// the test is false, found without the Sun (for some four lunations in five).

bool WithinEclipseBounds(double t)
{
    return WithinRefinementReach(t);  // the same years, -1500 to 3500
}

// True when the Moon at t (longitude, latitude degrees, distance AU) shows
// that no grid point can pass.
bool MoonTooFarForAnyPass(double moonLon, double moonLat, double moonDist)
{
    const double s = SinDeg(0.00244277 / moonDist);
    const double rm = MoonRadius(moonDist);
    if (!(std::fabs(s) < 0.05) || !std::isfinite(rm) || !std::isfinite(moonLat)) return false;
    const double n = CosDeg(moonLon) * CosDeg(moonLat);
    if (!(std::fabs(n) - std::fabs(s) >= NGuard)) return false;
    const double rsMax = SunRadius(EclipseSunDistanceFloor);
    const double lowest = std::fabs(moonLat) - (std::asin(std::fabs(s)) + AngleMargin) * RadToDeg -
                          EclipseSunLatitudeBound - BoundMargin;
    return lowest > rsMax + rm;
}

// Mode 1: the result of GlobalEclipseTestInFull, with the bounds above when
// shortcuts is true.
bool GlobalEclipseTest(double t, int32_t lonSteps, int32_t latSteps, bool shortcuts)
{
    TSunMoon p;
    double earthHelioLat, ra, dec, apogee;
    MoonEphemeris(t, p.MoonLon, p.MoonLat, p.MoonDist, apogee, ra, dec);
    if (shortcuts && WithinEclipseBounds(t) &&
        MoonTooFarForAnyPass(p.MoonLon, p.MoonLat, p.MoonDist))
        return false;
    SunEphemeris(t, earthHelioLat, p.SunLon, p.SunLat, p.SunDist, ra, dec);
    if (shortcuts) {
        TEclipseGrid grid(p, t, lonSteps, latSteps);
        if (grid.Usable()) return grid.Test();
    }
    return GlobalEclipseTestInFull(p, t, lonSteps, latSteps);
}

// SolarEclipseTest at the settings' grid, with or without its bounds.
bool EclipseTestAt(double t, double latitude, double longitude, bool shortcuts)
{
    const bool fine = EclipseMinCoverage >= 95;
    switch (EclipseSearchMode) {
    case 0:
        return LocalEclipseTest(t, latitude, longitude, fine ? 18 : 9);
    case 1:
        return GlobalEclipseTest(t, fine ? 120 : 60, fine ? 140 : 70, shortcuts);
    default:
        return false;
    }
}

// SolarEclipseTest(t, place) for the estimated New Moon t of a lunation, by
// way of the search memory.
bool RememberedEclipseTest(int64_t lunation, double t, double latitude, double longitude)
{
    TLunationMemory& m = LunationMemoryOf(lunation, t);
    const uint64_t key = DriverSettingsKey() | static_cast<uint64_t>(EclipseSearchMode) << 16 |
                         static_cast<uint64_t>(EclipseMinCoverage) << 24 |
                         static_cast<uint64_t>(EclipseShortcuts) << 32;
    // Only the test at the chart's place depends on the place.
    const bool local = EclipseSearchMode == 0;
    const uint64_t latBits = local ? std::bit_cast<uint64_t>(latitude) : 0;
    const uint64_t lonBits = local ? std::bit_cast<uint64_t>(longitude) : 0;
    if (!m.HasTest || m.TestKey != key || m.LatitudeBits != latBits || m.LongitudeBits != lonBits) {
        m.Passed = SolarEclipseTest(t, latitude, longitude);
        m.TestKey = key;
        m.LatitudeBits = latBits;
        m.LongitudeBits = lonBits;
        m.HasTest = true;
    }
    return m.Passed;
}

}  // namespace

double EclipseAscendant(double t, double latitude, double longitude)
{
    const double theta = 15.0 * LocalSiderealTime(t, longitude);
    const double eps = TrueObliquity(t);
    const double phi = std::atan(SinDeg(latitude) / CosDeg(latitude)) * RadToDeg;
    const double x = -SinDeg(theta) * CosDeg(eps) - (SinDeg(phi) * SinDeg(eps)) / CosDeg(phi);
    return ModReal(360, ArcTanXYDeg(CosDeg(theta), x));
}

double EclipseCoverage(double sunRadius, double separation)
{
    const double rs = sunRadius;
    const double d = separation;
    const double g = std::sqrt(std::fabs(rs * rs - d * d / 4.0));
    const double theta = ArcTanXY(g, d / 2.0);
    return static_cast<double>(2.0 * (rs * rs * theta - g * d / 2.0) / (PiExt * rs * rs) * 100.0L);
}

bool SolarEclipseTestInFull(double t, double latitude, double longitude)
{
    return EclipseTestAt(t, latitude, longitude, false);
}

bool SolarEclipseTest(double t, double latitude, double longitude)
{
    return EclipseTestAt(t, latitude, longitude, EclipseShortcuts);
}

void FindSolarEclipses(double& prevMoonLon, double& nextMoonLon, double& prevT, double T,
                       double latitude, double longitude, double& nextT)
{
    if (EclipseSearchMode == 0)
        EclipseSearchWindow = 5000;
    else if (EclipseSearchMode == 1)
        EclipseSearchWindow = 200;
    else
        return;  // no New Moon is an eclipse: nothing is found either way
    if (EclipseShortcuts && !HasLunationCount(T))
        return;  // what the search over all its lunations finds: nothing
    const int64_t W = EclipseSearchWindow;
    const int64_t k0 = LunationAfter(T);
    BeginLunationSearch();

    // Refined time of the eclipse of lunation k0 + offset, or false. The
    // lunations -1 and 0, which both directions test, and every lunation of
    // the other pass of the same chart come from the search's memory.
    auto eclipseAt = [&](int64_t offset, double& t, double& tr) -> bool {
        const int64_t k = k0 + offset;
        t = LunationTime(k, T);
        if (!RememberedEclipseTest(k, t, latitude, longitude)) return false;
        tr = RememberedRefinement(k, t);
        return true;
    };

    for (int64_t offset = 0; offset >= -W; --offset) {
        double t, tr;
        if (eclipseAt(offset, t, tr) && tr <= T) {
            prevT = tr;
            prevMoonLon = RememberedMoonLongitude(k0 + offset, t);
            break;
        }
    }
    for (int64_t offset = -1; offset <= W; ++offset) {
        double t, tr;
        if (eclipseAt(offset, t, tr) && tr >= T) {
            nextT = tr;
            nextMoonLon = RememberedMoonLongitude(k0 + offset, t);
            break;
        }
    }
}
