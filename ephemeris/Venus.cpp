/*
 * Computes the heliocentric position of Venus: VenusSeriesSums prepares the arguments and tables
 * and adds up the periodic terms, then VenusPosition adds the slow terms and converts units. Five
 * routines share one perturber table, each overwriting the entries of the one before.
 */
#include "ephemeris/Venus.h"

#include <cmath>

#include "ephemeris/VenusTerms.h"

void VenusMercuryTerms(TSeriesState& state)
{
    SetPerturberEntryZero(state);
    FillPerturberTable(state, state.M1, 2);
    AddSeriesTerms(state, VenusMercuryTable);
}

void VenusEarthTerms(TSeriesState& state)
{
    // Entries -1 and -2 change from Mercury's multiples to the Earth's; entry 0 keeps the (1, 0)
    // set by VenusMercuryTerms.
    FillPerturberTable(state, state.M3, 8);
    AddSeriesTerms(state, VenusEarthTable);
}

void VenusMarsTerms(TSeriesState& state)
{
    FillPerturberTable(state, state.M4, 3);
    AddSeriesTerms(state, VenusMarsTable);
}

void VenusJupiterTerms(TSeriesState& state)
{
    FillPerturberTable(state, state.M5, 3);
    AddSeriesTerms(state, VenusJupiterTable);
}

void VenusSaturnTerms(TSeriesState& state)
{
    FillPerturberTable(state, state.M6, 1);
    AddSeriesTerms(state, VenusSaturnTable);
}

void VenusSeriesSums(TSeriesState& state)
{
    const double T = state.T;
    state.M1 = SeriesArgument(0.4861431, 415.2018375, T);
    state.M2 = SeriesArgument(VenusMeanAnomaly, T);
    state.M3 = SeriesArgument(0.9944153, 99.9982208, T);
    state.M4 = SeriesArgument(0.0556297, 53.1674631, T);
    state.M5 = SeriesArgument(0.0567028, 8.4305083, T);
    state.M6 = SeriesArgument(0.8830539, 3.3947206, T);

    FillBodyTable(state, state.M2, 0, 8);

    VenusMercuryTerms(state);
    VenusEarthTerms(state);
    VenusMarsTerms(state);
    VenusJupiterTerms(state);
    VenusSaturnTerms(state);
}

void VenusPosition(double T, double& L, double& B, double& R)
{
    TSeriesState s(T);
    // Has to run first: besides the sums it sets M2, which the longitude below needs.
    VenusSeriesSums(s);

    // Long-period terms; their angles are not reduced to one revolution.
    s.DL += 2.74 * std::sin(SeriesTwoPi * (0.0764 + 0.4174 * T)) +
            0.27 * std::sin(SeriesTwoPi * (0.9201 + 0.3307 * T));
    // A constant and a drift in arcseconds, together 3.7 at T = 1.
    s.DL += 1.9 + 1.8 * T;

    L = SeriesLongitude(0.3654783, s.M2, (5071.2 + 1.1 * T) * T, s.DL);
    R = 0.7233482 - 0.0000002 * T + s.DR * 1e-6;
    // The polynomial is in arcseconds like DB, hence the common division: at T = 1 it gives
    // -67.65, about -0.0188 degrees.
    B = (-67.70 + (0.04 + 0.01 * T) * T + s.DB) / 3600.0;
}
