/*
 * Fills the cosine and sine tables the series terms read and runs whole term tables over them.
 * Only the first multiple of an angle takes library calls; the others follow by repeated addition
 * of that angle.
 */
#include "ephemeris/SeriesEngine.h"

#include <cmath>

#include "foundation/LastValueMemo.h"

namespace {

// MeanAnomalyCosSin's values of the last argument (foundation/LastValueMemo.h).
struct TCosSin {
    double C = 0.0, S = 0.0;
};
thread_local TLastValueMemo<TCosSin> CosSinMemo;

}  // namespace

void MeanAnomalyCosSin(double x, double& c, double& s)
{
    const TCosSin& v = CosSinMemo.Of(
        [x](TCosSin& kept) {
            kept.C = std::cos(x);
            kept.S = std::sin(x);
        },
        x);
    c = v.C;
    s = v.S;
}

void AddSeriesTerms(TSeriesState& state, std::span<const TSeriesTerm> terms)
{
    // Order matters: a term with IT > 0 multiplies the U and V left by the term just before it.
    for (const TSeriesTerm& term : terms) AddSeriesTerm(state, term);
}

void FillBodyTable(TSeriesState& state, double Mb, int kMin, int kMax)
{
    state.BodyCos[0] = 1.0;
    state.BodySin[0] = 0.0;
    MeanAnomalyCosSin(Mb, state.BodyCos[1], state.BodySin[1]);
    for (int k = 1; k < kMax; ++k)
        CosSinOfSum(state.BodyCos[k], state.BodySin[k], state.BodyCos[1], state.BodySin[1],
                    state.BodyCos[k + 1], state.BodySin[k + 1]);
    // Runs after the positive entries exist, since it mirrors them: kMin = -2 copies entries 1 and
    // 2, kMin = 0 copies nothing.
    for (int k = 1; k <= -kMin; ++k) {
        state.BodyCos[-k] = state.BodyCos[k];
        state.BodySin[-k] = -state.BodySin[k];
    }
}

void FillPerturberTable(TSeriesState& state, double Mp, int depth)
{
    state.PertCos[-1] = std::cos(Mp);
    state.PertSin[-1] = -std::sin(Mp);
    // With depth 1 the loop does not run and entry -1 stands alone.
    for (int j = -1; j > -depth; --j)
        CosSinOfSum(state.PertCos[j], state.PertSin[j], state.PertCos[-1], state.PertSin[-1],
                    state.PertCos[j - 1], state.PertSin[j - 1]);
}
