/*
 * Sums Saturn's periodic terms in one state on the stack and turns the sums into longitude,
 * latitude and distance. SaturnPosition fills the anomalies and the body table first, because
 * every routine it then calls reads them. The perturber table is shared: each table-driven routine
 * overwrites entries with its own planet's multiples, while entry 0 is set in the Jupiter routine
 * and kept by the later fills.
 */
#include "ephemeris/Saturn.h"

#include <cmath>

#include "ephemeris/SaturnTerms.h"

void SaturnJupiterTerms(TSeriesState& s)
{
    // Entries +1 down to -6: entry +1 is (cos M5, sin M5), each lower entry
    // is the one above it turned back by M5.
    s.PertCos[0] = 1.0;
    s.PertSin[0] = 0.0;
    s.PertCos[1] = std::cos(s.M5);
    s.PertSin[1] = std::sin(s.M5);
    // The first pass (i = 0) makes entry -1 from entry 0; the last (i = -5) writes entry -6. The
    // negated sine turns the angle back instead of forward.
    for (int i = 0; i > -6; --i)
        CosSinOfSum(s.PertCos[i], s.PertSin[i], s.PertCos[1], -s.PertSin[1], s.PertCos[i - 1],
                    s.PertSin[i - 1]);
    AddSeriesTerms(s, SaturnJupiterTable);
}

void SaturnUranusTerms(TSeriesState& s)
{
    FillPerturberTable(s, s.M7, 5);
    AddSeriesTerms(s, SaturnUranusTable);
}

void SaturnNeptuneTerms(TSeriesState& s)
{
    FillPerturberTable(s, s.M8, 2);
    AddSeriesTerms(s, SaturnNeptuneTable);
}

void SaturnCombinationTerms(TSeriesState& s)
{
    const double phi = -2 * s.M5 + 5 * s.M6 - 3 * s.M7;
    double x = std::cos(phi);
    double y = std::sin(phi);
    s.DL += -0.8 * x - 0.1 * y;
    s.DR += -0.2 * x + 1.8 * y;
    s.DB += 0.3 * x + 0.5 * y;
    // x and y are input and output at once; CosSinOfSum takes its inputs by value, so the next
    // step can go on from PHI + M6.
    CosSinOfSum(x, y, s.BodyCos[1], s.BodySin[1], x, y);  // PHI + M6
    s.DL += (2.4 - 0.7 * s.T) * x + (27.8 - 0.4 * s.T) * y;
    s.DR += 2.1 * x - 0.2 * y;
    CosSinOfSum(x, y, s.BodyCos[1], s.BodySin[1], x, y);  // PHI + 2 M6
    s.DL += 0.1 * x + 1.6 * y;
    s.DR += -3.6 * x + 0.3 * y;
    s.DB += -0.2 * x + 0.6 * y;
}

void SaturnPosition(double T, double& L, double& B, double& R)
{
    TSeriesState s(T);
    s.M5 = SeriesArgument(JupiterMeanAnomaly, T);
    s.M6 = SeriesArgument(SaturnMeanAnomaly, T);
    s.M7 = SeriesArgument(UranusMeanAnomalyOfJupiterAndSaturn, T);
    s.M8 = SeriesArgument(0.7208473, 0.6068623, T);
    FillBodyTable(s, s.M6, 0, 11);

    SaturnJupiterTerms(s);
    SaturnUranusTerms(s);
    SaturnNeptuneTerms(s);
    SaturnCombinationTerms(s);

    // At T = 0 the fixed part is 0.2561136 + 0.8829867 = 1.1391003 revolutions, so L is about
    // 50.08 degrees before DL is added.
    L = SeriesLongitude(0.2561136, s.M6, (5018.6 + 1.9 * T) * T, s.DL);
    R = 9.557584 - 0.000186 * T + 0.00001 * s.DR;
    B = (175.1 - 10.2 * T + s.DB) / 3600;
}
