/*
 * Computes the Sun's geocentric position in two stages. SunSeriesSums fills the arguments and the
 * body table, then runs the perturber routines, which add to the shared sums DL, DR and DB.
 * SunPosition adds the long-period terms to DL and scales the sums to degrees and AU. The
 * perturber table is refilled for each planet, so a routine's terms must be added before the next
 * fill.
 */
#include "ephemeris/Sun.h"

#include <cmath>

#include "ephemeris/SunTerms.h"

void SunVenusTerms(TSeriesState& state)
{
    // Entry 0 has to be set here, because FillPerturberTable writes only negative entries and the
    // tables start undefined.
    SetPerturberEntryZero(state);
    FillPerturberTable(state, state.M2, 6);
    AddSeriesTerms(state, SunVenusTable);
}

void SunMarsTerms(TSeriesState& state)
{
    FillPerturberTable(state, state.M4, 8);
    AddSeriesTerms(state, SunMarsTable);
}

void SunJupiterTerms(TSeriesState& state)
{
    FillPerturberTable(state, state.M5, 4);
    AddSeriesTerms(state, SunJupiterTable);
}

void SunSaturnTerms(TSeriesState& state)
{
    FillPerturberTable(state, state.M6, 2);
    AddSeriesTerms(state, SunSaturnTable);
}

void SunMoonTerms(TSeriesState& state)
{
    // Cosines and sines of D, D - A, D + A, D - M3 and D + M3 by the addition formulas from
    // those of D, A and (body table) M3.
    const double cD = std::cos(state.D), sD = std::sin(state.D);
    const double cA = std::cos(state.A), sA = std::sin(state.A);
    const double cM3 = state.BodyCos[1], sM3 = state.BodySin[1];
    double cDmA, sDmA, cDpA, sDpA, cDmM, sDmM, cDpM, sDpM;
    // Passing -sA gives the difference D - A, as cosine is even and sine is odd.
    CosSinOfSum(cD, sD, cA, -sA, cDmA, sDmA);
    CosSinOfSum(cD, sD, cA, sA, cDpA, sDpA);
    CosSinOfSum(cD, sD, cM3, -sM3, cDmM, sDmM);
    CosSinOfSum(cD, sD, cM3, sM3, cDpM, sDpM);
    state.DL += 6.45 * sD - 0.42 * sDmA + 0.18 * sDpA + 0.17 * sDmM - 0.06 * sDpM;
    state.DR += 30.76 * cD - 3.06 * cDmA + 0.85 * cDpA - 0.58 * cDpM + 0.57 * cDmM;
    state.DB += 0.576 * std::sin(state.F);
}

void SunSeriesSums(TSeriesState& state)
{
    const double T = state.T;
    // The perturbers have digits of their own here, such as 0.1387306 for Venus against 0.1400197
    // in the shared table; only M3 uses a shared constant.
    state.M2 = SeriesArgument(0.1387306, 162.5485917, T);
    state.M3 = SeriesArgument(EarthMeanAnomaly, T);
    state.M4 = SeriesArgument(0.0543250, 53.1666028, T);
    state.M5 = SeriesArgument(0.0551750, 8.4293972, T);
    state.M6 = SeriesArgument(0.8816500, 3.3938722, T);
    state.D = SeriesArgument(0.8274, 1236.8531, T);
    state.A = SeriesArgument(0.3749, 1325.5524, T);
    state.F = SeriesArgument(0.2591, 1342.2278, T);

    // Must come before the routines below; SunMoonTerms also takes the cosine and sine of M3 from
    // entry 1.
    FillBodyTable(state, state.M3, -1, 7);

    SunVenusTerms(state);
    SunMarsTerms(state);
    SunJupiterTerms(state);
    SunSaturnTerms(state);
    SunMoonTerms(state);
}

void SunPosition(double T, double& L, double& B, double& R)
{
    TSeriesState s(T);
    SunSeriesSums(s);

    // Long-period terms; their angles are not reduced to one revolution.
    s.DL += 6.40 * std::sin(SeriesTwoPi * (0.6983 + 0.0561 * T)) +
            1.87 * std::sin(SeriesTwoPi * (0.5764 + 0.4174 * T)) +
            0.27 * std::sin(SeriesTwoPi * (0.4189 + 0.3306 * T)) +
            0.20 * std::sin(SeriesTwoPi * (0.3581 + 2.4814 * T));

    // At T = 0 the fixed part is 0.7859453 + 0.9931266 = 1.7790719 revolutions, which reduces to
    // about 280.47 degrees before DL.
    L = SeriesLongitude(0.7859453, s.M3, (6191.2 + 1.1 * T) * T, s.DL);
    R = 1.0001398 - 0.0000007 * T + s.DR * 1e-6;
    B = s.DB / 3600.0;
}
