/*
 * Sums Pluto's series in the frame of 1950, then rotates longitude and latitude to the ecliptic
 * and equinox of date. The Jupiter and Saturn routines share the perturber table; the combination
 * terms work directly from M5 - M6, an angle that table does not hold.
 */
#include "ephemeris/Pluto.h"

#include <cmath>

#include "ephemeris/PlutoTerms.h"

namespace {

// Degrees per radian of the precession formula (this value, both ways).
constexpr double PrecessionDegPerRad = 57.2957795;

// Perturber entries +1, -1 and -2 from the perturber's mean anomaly Mp.
void FillPlutoPerturberTable(TSeriesState& s, double Mp)
{
    FillPerturberTable(s, Mp, 2);
    // Entry +1 is mirrored from entry -1: same cosine, opposite sine. It must be renewed after
    // each fill, or it would still describe the previous perturber.
    s.PertCos[1] = s.PertCos[-1];
    s.PertSin[1] = -s.PertSin[-1];
}

template <std::size_t N>
void AddPlutoTerms(TSeriesState& s, const std::array<TPlutoTerm, N>& terms)
{
    for (const TPlutoTerm& t : terms)
        AddPlutoTerm(s, t.I1, t.I, t.DLC, t.DLS, t.DRC, t.DRS, t.DBC, t.DBS);
}

}  // namespace

void AddPlutoTerm(TSeriesState& s, int I1, int I, double DLC, double DLS, double DRC, double DRS,
                  double DBC, double DBS)
{
    double x, y;
    // x and y are the cosine and sine of the sum of the body angle I1 and the perturber angle I.
    CosSinOfSum(s.BodyCos[I1], s.BodySin[I1], s.PertCos[I], s.PertSin[I], x, y);
    s.DL += DLC * x + DLS * y;
    s.DR += DRC * x + DRS * y;
    s.DB += DBC * x + DBS * y;
}

void PlutoJupiterTerms(TSeriesState& s)
{
    // PlutoSaturnTerms does not set entry 0 again, so this routine runs first.
    SetPerturberEntryZero(s);
    FillPlutoPerturberTable(s, s.M5);
    AddPlutoTerms(s, PlutoJupiterTable);
}

void PlutoSaturnTerms(TSeriesState& s)
{
    FillPlutoPerturberTable(s, s.M6);
    AddPlutoTerms(s, PlutoSaturnTable);
}

void PlutoCombinationTerms(TSeriesState& s)
{
    const double a = s.M5 - s.M6;
    double x = std::cos(a);
    double y = std::sin(a);
    s.DL += -9.11 * x + 0.12 * y;
    s.DR += -3.4 * x - 3.3 * y;
    s.DB += 0.81 * x + 0.78 * y;
    // Overwrites x and y, so the terms in M5 - M6 must already be added.
    CosSinOfSum(x, y, s.BodyCos[1], s.BodySin[1], x, y);  // M5 - M6 + M9
    s.DL += 5.92 * x + 0.25 * y;
    s.DR += 2.3 * x - 3.8 * y;
    s.DB += -0.67 * x - 0.51 * y;
}

void PrecessEclipticFromB1950(double& L, double& B, double T)
{
    const double t = T + 0.5;  // Julian centuries from 1950.0
    // L and B are inputs and results at once, so both are copied to radians before either is
    // overwritten.
    const double lambda = L / PrecessionDegPerRad;
    const double beta = B / PrecessionDegPerRad;
    const double Pi0 = 3.044;
    const double eta = 0.000228 * t;
    // Accumulated precession in radians: at T = 0, t is 0.5 and p about 0.01219, or 0.698 degrees.
    // At T = -0.5 both eta and p vanish and the rotation changes nothing.
    const double p = (0.0243764 + 5.39e-6 * t) * t;

    const double cb = std::cos(beta), sb = std::sin(beta);
    const double ce = std::cos(eta), se = std::sin(eta);
    const double cl = std::cos(Pi0 - lambda), sl = std::sin(Pi0 - lambda);
    const double XX = cb * cl;
    const double YY = ce * cb * sl - se * sb;
    const double ZZ = se * cb * sl + ce * sb;

    // An arcsine written with atan; the factored form of 1 - ZZ^2 loses less precision when ZZ is
    // near 1 or -1.
    B = PrecessionDegPerRad * std::atan(ZZ / std::sqrt((1 - ZZ) * (1 + ZZ)));
    // Pi0 + p - atan2(YY, XX), reduced to 0..360: half a revolution more
    // unless XX is positive.
    const double half = XX > 0 ? 0.0 : 0.5;
    // atan sees only the quotient: with XX and YY both negative it returns the angle less half a
    // revolution, which half makes good.
    L = 360 * RevolutionFrac((Pi0 + p - std::atan(YY / XX)) / SeriesTwoPi + half);
}

void PlutoPositionB1950(double T, double& L, double& B, double& R)
{
    TSeriesState s(T);
    s.M5 = SeriesArgument(JupiterMeanAnomaly, T);
    s.M6 = SeriesArgument(SaturnMeanAnomaly, T);
    s.M9 = SeriesArgument(PlutoMeanAnomaly, T);
    FillBodyTable(s, s.M9, 0, 6);

    PlutoJupiterTerms(s);
    PlutoSaturnTerms(s);
    PlutoCombinationTerms(s);

    // Ecliptic and equinox of 1950 (Pluto's series has no longitude polynomial).
    L = 360 * RevolutionFrac(s.M9 / SeriesTwoPi + 0.6232469 + s.DL / ArcsecPerRevolution);
    R = 40.7247248 + s.DR * 1e-5;
    // DB is in arc seconds but the constant in degrees, so only DB is divided; 36 in DB moves B by
    // 0.01 degrees.
    B = s.DB / 3600 - 3.909434;
}

void PlutoPosition(double T, double& L, double& B, double& R)
{
    PlutoPositionB1950(T, L, B, R);
    // R is left out because a rotation does not change the distance.
    PrecessEclipticFromB1950(L, B, T);
}
