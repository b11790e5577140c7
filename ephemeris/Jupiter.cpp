/*
 * Adds periodic terms into one state on the stack, then turns the sums into degrees and AU. The
 * arguments must be set before the tables built from them. Saturn and Uranus take turns in the
 * same perturber table, so each fill must stay directly ahead of its own adding.
 */
#include "ephemeris/Jupiter.h"

#include <cmath>

#include "ephemeris/JupiterTerms.h"

void JupiterSaturnTerms(TSeriesState& state)
{
    SetPerturberEntryZero(state);
    FillPerturberTable(state, state.M6, 10);
    AddSeriesTerms(state, JupiterSaturnTable);
}

void JupiterUranusTerms(TSeriesState& state)
{
    FillPerturberTable(state, state.M7, 2);
    AddSeriesTerms(state, JupiterUranusTable);
}

void JupiterCombinationTerms(TSeriesState& state)
{
    const double A = 2.0 * state.M5 - 6.0 * state.M6 + 3.0 * state.M7;  // not reduced
    double c = std::cos(A);
    double s = std::sin(A);
    state.DL += -0.8 * c + 8.5 * s;
    state.DR += -0.1 * c;
    // The result overwrites c and s, so the additions for A alone must come first.
    CosSinOfSum(c, s, state.BodyCos[1], state.BodySin[1], c, s);  // A + M5
    state.DL += 0.4 * c + 0.5 * s;
    state.DR += -0.7 * c + 0.5 * s;
    state.DB += -0.1 * c;
}

void JupiterSeriesSums(TSeriesState& state)
{
    const double T = state.T;
    state.M5 = SeriesArgument(JupiterMeanAnomaly, T);
    state.M6 = SeriesArgument(SaturnMeanAnomaly, T);
    state.M7 = SeriesArgument(UranusMeanAnomalyOfJupiterAndSaturn, T);

    FillBodyTable(state, state.M5, -1, 5);

    JupiterSaturnTerms(state);
    JupiterUranusTerms(state);
    JupiterCombinationTerms(state);
}

void JupiterPosition(double& L, double& B, double& R, double T)
{
    TSeriesState s(T);
    JupiterSeriesSums(s);

    L = SeriesLongitude(0.038891, s.M5, (5025.2 + 0.8 * T) * T, s.DL);
    // DR counts 1e-5 AU: a sum of 100 moves R by 0.001 AU.
    R = 5.208873 + 4.1e-5 * T + 1e-5 * s.DR;
    B = (227.3 - 0.3 * T + s.DB) / 3600.0;
}
