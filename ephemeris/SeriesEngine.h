// Evaluation engine of the planetary series: periodic terms in whole-number multiples of a
// body's own mean anomaly Mb and of one perturber's mean anomaly Mp, summed into longitude
// (arcseconds), radius (the body's radius unit) and latitude (arcseconds).
//
// A body's position routine makes one TSeriesState on its stack, fills the arguments and the
// body table, then calls its perturber routines in order; each perturber routine fills the
// perturber-table entries its terms read and adds its terms with AddSeriesTerm (or
// AddSeriesTerms for a whole table). The engine allocates nothing and keeps one value of
// its own: MeanAnomalyCosSin's cosine and sine of its last argument, per thread
// (foundation/LastValueMemo.h); calls may run on any thread.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>

#include "foundation/Angles.h"  // SeriesTwoPi, for arguments, long-period terms and longitudes

// Arcseconds in one revolution.
inline constexpr double ArcsecPerRevolution = 1296000.0;

// One periodic term. It adds (DLC cos x + DLS sin x) T^IT to DL, (DRC cos x + DRS sin x) T^IT
// to DR and (DBC cos x + DBS sin x) T^IT to DB, x = I1 Mb + I Mp.
// I1, I: multiples of Mb and Mp (either may be negative); IT: power of T, 0 or more.
// DLC, DLS, DBC, DBS: arcseconds; DRC, DRS: the body's radius unit.
// A term with IT = n > 0 must stand directly behind the term with the same I1, I and IT n - 1:
// it reuses that term's cosine and sine (see AddSeriesTerm).
struct TSeriesTerm {
    int32_t I1;
    int32_t I;
    int32_t IT;
    double DLC, DLS, DRC, DRS, DBC, DBS;
};

// A table of cos(k a) or sin(k a) indexed by the multiple k, Lo <= k <= Hi (negative k allowed).
template <int Lo, int Hi>
struct TMultipleTable {
    double Value[Hi - Lo + 1];

    constexpr double& operator[](int k) { return Value[k - Lo]; }
    constexpr const double& operator[](int k) const { return Value[k - Lo]; }
};

// Index ranges of the tables, wide enough for every body: multiples of the body's own anomaly
// from -2 to 16, multiples of the perturber's anomaly from -10 to +1.
inline constexpr int BodyTableMin = -2;
inline constexpr int BodyTableMax = 16;
inline constexpr int PertTableMin = -10;
inline constexpr int PertTableMax = 1;

// Working state of one evaluation of one body's series. Lives for one call of the body's
// position routine; every value starts at zero apart from T, except the four tables: they
// start undefined (not cleared: that costs more than a term does), and a body's routines
// fill every entry their terms read (FillBodyTable, SetPerturberEntryZero,
// FillPerturberTable or entries of their own).
//   T:        Julian centuries from J2000.0.
//   M1..M9:   mean anomalies (radians) of Mercury .. Pluto as the body's series defines them
//             (the Earth's is M3); a body sets those it uses.
//   D, A, F:  the Sun's series only: mean elongation, mean anomaly and mean argument of
//             latitude of the Moon (radians).
//   BodyCos[k], BodySin[k]: cos(k Mb), sin(k Mb).
//   PertCos[j], PertSin[j]: cos(j Mp), sin(j Mp) of the perturber being handled (or of the
//             angle a routine stores in entry j).
//   U, V:     cosine and sine of the last term's argument times T^IT of that term.
//   DL, DR, DB: sums of longitude (arcseconds), radius (radius unit), latitude (arcseconds).
struct TSeriesState {
    double T = 0.0;
    double M1 = 0.0, M2 = 0.0, M3 = 0.0, M4 = 0.0, M5 = 0.0, M6 = 0.0, M7 = 0.0, M8 = 0.0, M9 = 0.0;
    double D = 0.0, A = 0.0, F = 0.0;
    TMultipleTable<BodyTableMin, BodyTableMax> BodyCos, BodySin;
    TMultipleTable<PertTableMin, PertTableMax> PertCos, PertSin;
    double U = 0.0, V = 0.0;
    double DL = 0.0, DR = 0.0, DB = 0.0;

    explicit TSeriesState(double t) : T(t) {}
};

// Fraction of a revolution: x minus x truncated toward zero, plus 1 if that is negative.
// Given x in revolutions; returns 0 <= result < 1 (apart from rounding).
inline double RevolutionFrac(double x)
{
    double f = x - std::trunc(x);
    if (f < 0.0) f += 1.0;
    return f;
}

// Cosine and sine of a sum a + b from C1 = cos a, S1 = sin a, C2 = cos b, S2 = sin b:
// C = C1 C2 - S1 S2, S = S1 C2 + C1 S2. C and S may be the same variables as C1, S1.
inline void CosSinOfSum(double C1, double S1, double C2, double S2, double& C, double& S)
{
    const double c = C1 * C2 - S1 * S2;
    const double s = S1 * C2 + C1 * S2;
    C = c;
    S = s;
}

// Argument of the series, in radians from 0 up to 2 pi: SeriesTwoPi * RevolutionFrac(m0 + m1 T),
// m0 in revolutions at J2000.0, m1 in revolutions per Julian century, T in Julian centuries.
inline double SeriesArgument(double m0, double m1, double T)
{
    return SeriesTwoPi * RevolutionFrac(m0 + m1 * T);
}

// A mean anomaly as the series take it: M0 revolutions at J2000.0, M1 revolutions per Julian
// century.
struct TMeanAnomaly {
    double M0, M1;
};

inline double SeriesArgument(const TMeanAnomaly& m, double T)
{
    return SeriesArgument(m.M0, m.M1, T);
}

// The mean anomalies of the planets and the Earth as each one's own series gives it. The same
// table serves every series that takes a planet's anomaly with these digits (the series of
// Jupiter, Saturn and Pluto take those of Jupiter and Saturn) and the rates of the
// heliocentric motion (ephemeris/Geocentric.cpp). Another series that gives a perturber with
// digits of its own keeps them where it is written.
inline constexpr TMeanAnomaly MercuryMeanAnomaly{0.4855407, 415.2014314};
inline constexpr TMeanAnomaly VenusMeanAnomaly{0.1400197, 162.5494552};
inline constexpr TMeanAnomaly EarthMeanAnomaly{0.9931266, 99.9973604};
inline constexpr TMeanAnomaly MarsMeanAnomaly{0.0538553, 53.1662736};
inline constexpr TMeanAnomaly JupiterMeanAnomaly{0.0565314, 8.4302963};
inline constexpr TMeanAnomaly SaturnMeanAnomaly{0.8829867, 3.3947688};
inline constexpr TMeanAnomaly UranusMeanAnomaly{0.3967117, 1.1902849};
inline constexpr TMeanAnomaly NeptuneMeanAnomaly{0.7214906, 0.6068526};
inline constexpr TMeanAnomaly PlutoMeanAnomaly{0.0385795, 0.4026667};
// Uranus as the series of Jupiter and Saturn both give it.
inline constexpr TMeanAnomaly UranusMeanAnomalyOfJupiterAndSaturn{0.3969537, 1.1902586};

// Adds one term to DL, DR, DB of the state. IT = 0: U, V := cos, sin of I1 Mb + I Mp from the
// tables; IT > 0: U, V := U T, V T (the argument of the term before, one more power of T).
inline void AddSeriesTerm(TSeriesState& state, const TSeriesTerm& term)
{
    if (term.IT == 0) {
        CosSinOfSum(state.BodyCos[term.I1], state.BodySin[term.I1], state.PertCos[term.I],
                    state.PertSin[term.I], state.U, state.V);
    } else {
        state.U *= state.T;
        state.V *= state.T;
    }
    state.DL += term.DLC * state.U + term.DLS * state.V;
    state.DR += term.DRC * state.U + term.DRS * state.V;
    state.DB += term.DBC * state.U + term.DBS * state.V;
}

// Adds the terms of a table one by one, in order, with AddSeriesTerm.
void AddSeriesTerms(TSeriesState& state, std::span<const TSeriesTerm> terms);

// Cosine and sine of x radians, std::cos(x) and std::sin(x) bit for bit. The values of the
// last x (by its exact bits) are kept per thread: FillBodyTable takes the body's mean
// anomaly's through it, and the geocentric reduction asks for the same anomaly's again.
void MeanAnomalyCosSin(double x, double& c, double& s);

// Fills the body table from the body's own mean anomaly Mb (radians): entry 0 = (1, 0),
// entry 1 = (cos Mb, sin Mb), entries 2..kMax by the recurrence of CosSinOfSum with entry 1,
// then entries -1..kMin (kMin <= 0) by symmetry (cos(-k Mb) = cos(k Mb), sin(-k Mb) = -sin(k Mb)).
// Requires BodyTableMin <= kMin <= 0, 1 <= kMax <= BodyTableMax and -kMin <= kMax.
void FillBodyTable(TSeriesState& state, double Mb, int kMin, int kMax);

// Sets perturber-table entry 0 to (1, 0). The first perturber routine of a body calls it;
// the later routines leave entry 0 as it is.
inline void SetPerturberEntryZero(TSeriesState& state)
{
    state.PertCos[0] = 1.0;
    state.PertSin[0] = 0.0;
}

// Fills perturber-table entries -1 down to -depth from the perturber's mean anomaly Mp
// (radians): entry -1 = (cos Mp, -sin Mp), each further entry from the one above it by
// CosSinOfSum with entry -1. Other entries are left as they are. 1 <= depth <= -PertTableMin.
void FillPerturberTable(TSeriesState& state, double Mp, int depth);

// Final longitude of a body's series, degrees, 0 <= L < 360:
// 360 RevolutionFrac(L0 + Mb / SeriesTwoPi + (polyArcsec + DL) / 1296000),
// L0 in revolutions, Mb the body's mean anomaly (radians), polyArcsec the value of the body's
// longitude polynomial in T (arcseconds), DL the longitude sum (arcseconds).
inline double SeriesLongitude(double L0, double Mb, double polyArcsec, double DL)
{
    return 360.0 * RevolutionFrac(L0 + Mb / SeriesTwoPi + (polyArcsec + DL) / ArcsecPerRevolution);
}
