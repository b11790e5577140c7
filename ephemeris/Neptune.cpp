/*
 * Sums Neptune's periodic terms for three perturbers in turn and converts the totals to degrees
 * and AU. Every routine resets entry 0 and refills the shared perturber table for itself, but
 * relies on the arguments and the body table set up in NeptunePosition.
 */
#include "ephemeris/Neptune.h"

#include "ephemeris/NeptuneTerms.h"

void NeptuneJupiterTerms(TSeriesState& s)
{
    SetPerturberEntryZero(s);
    FillPerturberTable(s, s.M5, 2);
    AddSeriesTerms(s, NeptuneJupiterTable);
}

void NeptuneSaturnTerms(TSeriesState& s)
{
    SetPerturberEntryZero(s);
    FillPerturberTable(s, s.M6, 2);
    AddSeriesTerms(s, NeptuneSaturnTable);
}

void NeptuneUranusTerms(TSeriesState& s)
{
    SetPerturberEntryZero(s);
    FillPerturberTable(s, s.M7, 6);
    AddSeriesTerms(s, NeptuneUranusTable);
}

void NeptunePosition(double T, double& L, double& B, double& R)
{
    TSeriesState s(T);
    s.M5 = SeriesArgument(0.0563867, 8.4298907, T);
    s.M6 = SeriesArgument(0.8825086, 3.3957748, T);
    s.M7 = SeriesArgument(0.3965358, 1.1902851, T);
    s.M8 = SeriesArgument(NeptuneMeanAnomaly, T);
    FillBodyTable(s, s.M8, 0, 6);

    NeptuneJupiterTerms(s);
    NeptuneSaturnTerms(s);
    NeptuneUranusTerms(s);

    L = SeriesLongitude(0.1254046, s.M8, (4982.8 - 21.3 * T) * T, s.DL);
    R = 30.072984 + (0.001234 + 0.000003 * T) * T + 0.00001 * s.DR;
    // Arc seconds until the division: at T = 0 the constant alone gives about 0.0152 degrees.
    B = (54.77 + (0.26 + 0.06 * T) * T + s.DB) / 3600;
}
