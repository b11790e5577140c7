/*
 * Builds Mars's position in three steps that share one state: series sums, long-period terms, then
 * conversion to degrees and AU. The perturber routines reuse one perturber table, so each adds its
 * terms before the next one refills it. Only the Venus routine sets entry 0, which is why it runs
 * first.
 */
#include "ephemeris/Mars.h"

#include <cmath>

#include "ephemeris/MarsTerms.h"

void MarsVenusTerms(TSeriesState& state)
{
    SetPerturberEntryZero(state);
    FillPerturberTable(state, state.M2, 2);
    AddSeriesTerms(state, MarsVenusTable);
}

void MarsEarthTerms(TSeriesState& state)
{
    FillPerturberTable(state, state.M3, 9);
    AddSeriesTerms(state, MarsEarthTable);
}

void MarsJupiterTerms(TSeriesState& state)
{
    FillPerturberTable(state, state.M5, 5);
    AddSeriesTerms(state, MarsJupiterTable);
}

void MarsSaturnTerms(TSeriesState& state)
{
    FillPerturberTable(state, state.M6, 4);
    AddSeriesTerms(state, MarsSaturnTable);
}

void MarsSeriesSums(TSeriesState& state)
{
    const double T = state.T;
    state.M2 = SeriesArgument(0.1382208, 162.5482542, T);
    state.M3 = SeriesArgument(0.9926208, 99.9970236, T);
    state.M4 = SeriesArgument(MarsMeanAnomaly, T);
    state.M5 = SeriesArgument(0.0548944, 8.4290611, T);
    state.M6 = SeriesArgument(0.8811167, 3.393525, T);

    FillBodyTable(state, state.M4, -2, 16);

    MarsVenusTerms(state);
    MarsEarthTerms(state);
    MarsJupiterTerms(state);
    MarsSaturnTerms(state);
}

void MarsLongPeriodTerms(TSeriesState& state)
{
    const double T = state.T;
    // Sines of the unreduced arguments, in this order.
    state.DL += 52.49 * std::sin(SeriesTwoPi * (0.1868 + 0.0549 * T));
    state.DL += 0.61 * std::sin(SeriesTwoPi * (0.9220 + 0.3307 * T));
    state.DL += 0.32 * std::sin(SeriesTwoPi * (0.4731 + 2.1485 * T));
    state.DL += 0.28 * std::sin(SeriesTwoPi * (0.9467 + 0.1133 * T));
    // Secular part in arc seconds: at T = 1 it adds 0.14 + 0.87 - 0.11 = 0.90.
    state.DL += 0.14 + 0.87 * T - 0.11 * T * T;
}

void MarsPosition(double& L, double& B, double& R, double T)
{
    TSeriesState s(T);
    MarsSeriesSums(s);
    MarsLongPeriodTerms(s);

    // DL must be complete here, long-period terms included, because this is where it enters the
    // longitude.
    L = SeriesLongitude(0.9334591, s.M4, (6615.5 + 1.1 * T) * T, s.DL);
    R = 1.5303352 + 1.31e-5 * T + 1e-6 * s.DR;
    // The polynomial is in arc seconds: at T = 1 it gives 596.32 - 3.02 = 593.30, or about 0.165
    // degrees before DB.
    B = (596.32 + (-2.92 - 0.10 * T) * T + s.DB) / 3600.0;
}
