/*
 * Computes the heliocentric position of Uranus from one state that four routines add to in turn,
 * reusing the same perturber table. The last routine stores mixed angles of Jupiter and Saturn in
 * that table, so that combination terms go through the same summing code as the others.
 */
#include "ephemeris/Uranus.h"

#include <cmath>

#include "ephemeris/UranusTerms.h"

void UranusJupiterTerms(TSeriesState& s)
{
    SetPerturberEntryZero(s);
    FillPerturberTable(s, s.M5, 2);
    AddSeriesTerms(s, UranusJupiterTable);
}

void UranusSaturnTerms(TSeriesState& s)
{
    FillPerturberTable(s, s.M6, 4);
    AddSeriesTerms(s, UranusSaturnTable);
}

void UranusNeptuneTerms(TSeriesState& s)
{
    FillPerturberTable(s, s.M8, 8);
    AddSeriesTerms(s, UranusNeptuneTable);
}

void UranusCombinationTerms(TSeriesState& s)
{
    // The Neptune routine left -M8 in entry -1, so it is set to -M6 again; the loop below adds it
    // at each step.
    FillPerturberTable(s, s.M6, 1);
    const double a = 2 * s.M5 - 4 * s.M6;
    s.PertCos[-4] = std::cos(a);
    s.PertSin[-4] = std::sin(a);
    // Writes entries -5 and -6 only; -2 and -3 still hold multiples of M8 from the Neptune
    // routine.
    for (int i = -4; i > -6; --i)
        CosSinOfSum(s.PertCos[i], s.PertSin[i], s.PertCos[-1], s.PertSin[-1], s.PertCos[i - 1],
                    s.PertSin[i - 1]);
    AddSeriesTerms(s, UranusCombinationTable);
}

void UranusPosition(double T, double& L, double& B, double& R)
{
    TSeriesState s(T);
    s.M5 = SeriesArgument(0.0564472, 8.4302889, T);
    s.M6 = SeriesArgument(0.8829611, 3.3947583, T);
    s.M7 = SeriesArgument(UranusMeanAnomaly, T);
    s.M8 = SeriesArgument(0.7216833, 0.6068528, T);
    FillBodyTable(s, s.M7, -2, 7);

    UranusJupiterTerms(s);
    UranusSaturnTerms(s);
    UranusNeptuneTerms(s);
    UranusCombinationTerms(s);

    L = SeriesLongitude(0.4734843, s.M7, (5082.3 + 34.2 * T) * T, s.DL);
    R = 19.211991 + (-0.000333 - 0.000005 * T) * T + 0.00001 * s.DR;
    B = (-130.61 + (-0.54 + 0.04 * T) * T + s.DB) / 3600;
}
