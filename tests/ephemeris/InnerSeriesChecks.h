#pragma once
// Checks shared by the tests of the series of the Sun, Mercury, Venus, Mars and Jupiter:
// term tables against their published rows and multiples, perturber-table fills, and
// positions against reference values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <span>
#include <string>
#include <vector>

#include "ephemeris/SeriesEngine.h"
#include "tests/ephemeris/PositionChecks.h"

namespace inner_series {

inline std::string Key(int i1, int i, int it)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%d, %d, %d)", i1, i, it);
    return buf;
}

inline std::string Key(const TSeriesTerm& t)
{
    return Key(t.I1, t.I, t.IT);
}

// Position of a published row in its routine's list: an index, or one of these.
inline constexpr int Anywhere = -1;  // looked up by its key
inline constexpr int Last = -2;      // the last term of the list

// A published row: its place, key (I1, I, IT) and the six coefficients as printed.
struct TRow {
    int pos;
    int I1, I, IT;
    double DLC, DLS, DRC, DRS, DBC, DBS;
};

// What is known of one routine's list: the number of terms, the ranges of I1 and I, the
// keys of its first terms in order, the keys of every term with a power of T (in order)
// and the published rows.
struct TRoutineFacts {
    const char* routine;
    std::span<const TSeriesTerm> table;
    size_t count;
    int i1Min, i1Max, iMin, iMax;
    std::vector<std::string> head;
    std::vector<std::string> powered;
    std::vector<TRow> rows;
};

inline void ExpectRoutine(const TRoutineFacts& f)
{
    const std::span<const TSeriesTerm> table = f.table;
    ASSERT_EQ(table.size(), f.count) << f.routine << ": number of terms";

    int i1Min = table[0].I1, i1Max = table[0].I1, iMin = table[0].I, iMax = table[0].I;
    std::vector<std::string> powered;
    for (size_t n = 0; n < table.size(); ++n) {
        const TSeriesTerm& t = table[n];
        i1Min = std::min(i1Min, t.I1);
        i1Max = std::max(i1Max, t.I1);
        iMin = std::min(iMin, t.I);
        iMax = std::max(iMax, t.I);
        if (t.IT > 0) {
            powered.push_back(Key(t));
            // A term with a power of T reuses the argument of the term before it.
            EXPECT_TRUE(n > 0 && Key(table[n - 1]) == Key(t.I1, t.I, t.IT - 1))
                << f.routine << " term " << n << " " << Key(t) << " does not follow "
                << Key(t.I1, t.I, t.IT - 1);
        }
    }
    EXPECT_EQ(table[0].IT, 0) << f.routine << ": first term";
    EXPECT_EQ(i1Min, f.i1Min) << f.routine << ": lowest I1";
    EXPECT_EQ(i1Max, f.i1Max) << f.routine << ": highest I1";
    EXPECT_EQ(iMin, f.iMin) << f.routine << ": lowest I";
    EXPECT_EQ(iMax, f.iMax) << f.routine << ": highest I";
    EXPECT_EQ(powered, f.powered) << f.routine << ": terms with powers of T";

    std::vector<std::string> head;
    for (size_t n = 0; n < f.head.size() && n < table.size(); ++n) head.push_back(Key(table[n]));
    EXPECT_EQ(head, f.head) << f.routine << ": first terms";

    for (const TRow& r : f.rows) {
        std::string what = f.routine;
        what += " row ";
        what += Key(r.I1, r.I, r.IT);
        const TSeriesTerm* t = nullptr;
        if (r.pos == Anywhere) {
            const auto it = std::find_if(table.begin(), table.end(), [&](const TSeriesTerm& x) {
                return x.I1 == r.I1 && x.I == r.I && x.IT == r.IT;
            });
            if (it == table.end()) {
                ADD_FAILURE() << what << ": not in the list";
                continue;
            }
            t = &*it;
        } else {
            const size_t n = r.pos == Last ? table.size() - 1 : static_cast<size_t>(r.pos);
            if (n >= table.size()) {
                ADD_FAILURE() << what << ": index " << n << " beyond the list";
                continue;
            }
            t = &table[n];
            EXPECT_EQ(Key(*t), Key(r.I1, r.I, r.IT)) << what << ": key of term " << n;
        }
        const double actual[] = {t->DLC, t->DLS, t->DRC, t->DRS, t->DBC, t->DBS};
        const double expected[] = {r.DLC, r.DLS, r.DRC, r.DRS, r.DBC, r.DBS};
        const char* names[] = {"DLC", "DLS", "DRC", "DRS", "DBC", "DBS"};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(actual[k], expected[k])
                << std::setprecision(12) << what << " " << names[k] << ": actual " << actual[k]
                << " expected " << expected[k];
    }
}

// A perturber routine, the perturber's anomaly in the state, and the entries it fills.
struct TFillCase {
    const char* routine;
    void (*run)(TSeriesState&);
    double TSeriesState::*anomaly;
    std::vector<int> filled;  // entries the routine writes
};

// Runs each perturber routine on a state with the given arguments and body table and with
// every perturber-table entry preset to a marker; the entries it fills must hold the cosine
// and sine of j times the perturber's anomaly, and all others keep the marker.
inline void ExpectPerturberFills(const TSeriesState& prepared, std::span<const TFillCase> cases)
{
    constexpr double Marker = 12345.0;
    for (const TFillCase& c : cases) {
        TSeriesState s = prepared;
        for (int j = PertTableMin; j <= PertTableMax; ++j) s.PertCos[j] = s.PertSin[j] = Marker;
        c.run(s);
        const double mp = s.*c.anomaly;
        for (int j = PertTableMin; j <= PertTableMax; ++j) {
            const bool filled = std::find(c.filled.begin(), c.filled.end(), j) != c.filled.end();
            if (filled) {
                EXPECT_NEAR(s.PertCos[j], std::cos(j * mp), 1e-12) << c.routine << " entry " << j;
                EXPECT_NEAR(s.PertSin[j], std::sin(j * mp), 1e-12) << c.routine << " entry " << j;
            } else {
                EXPECT_EQ(s.PertCos[j], Marker) << c.routine << " wrote entry " << j;
                EXPECT_EQ(s.PertSin[j], Marker) << c.routine << " wrote entry " << j;
            }
        }
    }
}

using position_checks::AngleDiff;
using position_checks::ExpectPositions;
using position_checks::TPositionCase;

// Longitudes for negative T still lie in 0 up to 360, and two calls with the same T give
// the same results whatever was computed in between.
template <typename Position>
void ExpectRangeAndRepeatability(const char* routine, Position position)
{
    for (double T = -20.0; T <= 20.0; T += 0.37) {
        double L = 0.0, B = 0.0, R = 0.0;
        position(T, L, B, R);
        EXPECT_GE(L, 0.0) << routine << "(" << T << ")";
        EXPECT_LT(L, 360.0) << routine << "(" << T << ")";
        EXPECT_TRUE(std::isfinite(B) && std::isfinite(R)) << routine << "(" << T << ")";
    }
    double L1, B1, R1, L2, B2, R2, x, y, z;
    position(-0.25, L1, B1, R1);
    position(3.5, x, y, z);
    position(-0.25, L2, B2, R2);
    EXPECT_EQ(L1, L2) << routine;
    EXPECT_EQ(B1, B2) << routine;
    EXPECT_EQ(R1, R2) << routine;
}

}  // namespace inner_series
