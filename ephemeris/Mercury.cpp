/*
 * Accumulates Mercury's periodic terms perturber by perturber in one state, adds a secular
 * longitude term and converts the sums. The perturber table is shared and partly overwritten at
 * each step, so the order of filling and adding matters.
 */
#include "ephemeris/Mercury.h"

#include <cmath>

#include "ephemeris/MercuryTerms.h"

void MercuryVenusTerms(TSeriesState& state)
{
    SetPerturberEntryZero(state);
    FillPerturberTable(state, state.M2, 5);
    AddSeriesTerms(state, MercuryVenusTable);
}

void MercuryEarthTerms(TSeriesState& state)
{
    FillPerturberTable(state, state.M3, 4);
    AddSeriesTerms(state, MercuryEarthTable);
}

void MercuryJupiterTerms(TSeriesState& state)
{
    FillPerturberTable(state, state.M5, 3);
    AddSeriesTerms(state, MercuryJupiterTable);
}

void MercurySaturnTerms(TSeriesState& state)
{
    // The single term reads entry -2 only; it is set directly from 2 M6.
    state.PertCos[-2] = std::cos(2.0 * state.M6);
    // Entry -2 stands for the angle -2 M6: the cosine is even and keeps its sign, the sine is odd
    // and changes it. Entries -1 and -3 still belong to Jupiter at this point.
    state.PertSin[-2] = -std::sin(2.0 * state.M6);
    AddSeriesTerms(state, MercurySaturnTable);
}

void MercurySeriesSums(TSeriesState& state)
{
    const double T = state.T;
    state.M1 = SeriesArgument(MercuryMeanAnomaly, T);
    state.M2 = SeriesArgument(0.1394222, 162.5490444, T);
    state.M3 = SeriesArgument(0.9937861, 99.9978139, T);
    state.M5 = SeriesArgument(0.0558417, 8.4298417, T);
    state.M6 = SeriesArgument(0.8823333, 3.3943333, T);

    FillBodyTable(state, state.M1, -1, 9);

    MercuryVenusTerms(state);
    MercuryEarthTerms(state);
    MercuryJupiterTerms(state);
    MercurySaturnTerms(state);
}

void MercuryPosition(double T, double& L, double& B, double& R)
{
    TSeriesState s(T);
    MercurySeriesSums(s);

    // Arc seconds, 6.0 at T = 1; it must join DL before the longitude is formed.
    s.DL += 2.8 + 3.2 * T;

    L = SeriesLongitude(0.2151379, s.M1, (5601.7 + 1.1 * T) * T, s.DL);
    R = 0.3952829 + 0.0000016 * T + s.DR * 1e-6;
    B = (-2522.15 + (-30.18 + 0.04 * T) * T + s.DB) / 3600.0;
}
