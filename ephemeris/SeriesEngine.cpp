#include "ephemeris/SeriesEngine.h"

void AddSeriesTerms(TSeriesState& state, std::span<const TSeriesTerm> terms)
{
    for (const TSeriesTerm& term : terms)
        AddSeriesTerm(state, term);
}

void FillBodyTable(TSeriesState& state, double Mb, int kMin, int kMax)
{
    state.BodyCos[0] = 1.0;
    state.BodySin[0] = 0.0;
    state.BodyCos[1] = std::cos(Mb);
    state.BodySin[1] = std::sin(Mb);
    for (int k = 1; k < kMax; ++k)
        CosSinOfSum(state.BodyCos[k], state.BodySin[k], state.BodyCos[1], state.BodySin[1],
                    state.BodyCos[k + 1], state.BodySin[k + 1]);
    for (int k = 1; k <= -kMin; ++k) {
        state.BodyCos[-k] = state.BodyCos[k];
        state.BodySin[-k] = -state.BodySin[k];
    }
}

void FillPerturberTable(TSeriesState& state, double Mp, int depth)
{
    state.PertCos[-1] = std::cos(Mp);
    state.PertSin[-1] = -std::sin(Mp);
    for (int j = -1; j > -depth; --j)
        CosSinOfSum(state.PertCos[j], state.PertSin[j], state.PertCos[-1], state.PertSin[-1],
                    state.PertCos[j - 1], state.PertSin[j - 1]);
}
