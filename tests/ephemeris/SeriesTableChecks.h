#pragma once
// Checks of planetary term tables shared by the tests of the outer planets:
// the keys (I1, I, IT) of a whole table against a written key list, and
// selected rows against their published coefficients.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <span>
#include <string>
#include <vector>

#include "ephemeris/SeriesEngine.h"
#include "tests/ephemeris/PositionChecks.h"

namespace series_checks {

struct TKey {
    int I1, I, IT;
};

// Parses a key list written as groups "I1: I, I (T, T^2), I; I1: ..." in
// the order of addition. A key followed by "(T)", "(T, T^2)" or
// "(T, T^2, T^3)" stands for itself and as many further terms with the same
// multiples and IT = 1, 2, 3.
inline std::vector<TKey> ParseKeys(const std::string& text)
{
    std::vector<TKey> keys;
    size_t pos = 0;
    auto skipSpace = [&] {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    };
    auto readInt = [&] {
        skipSpace();
        const char* begin = text.c_str() + pos;
        char* end = nullptr;
        const long v = std::strtol(begin, &end, 10);
        pos += static_cast<size_t>(end - begin);
        return static_cast<int>(v);
    };
    while (true) {
        skipSpace();
        if (pos >= text.size()) break;
        const int i1 = readInt();
        skipSpace();
        if (pos >= text.size() || text[pos] != ':') {
            ADD_FAILURE() << "key list: ':' expected at " << pos << " in \"" << text << "\"";
            return keys;
        }
        ++pos;
        while (true) {
            const int i = readInt();
            keys.push_back({i1, i, 0});
            skipSpace();
            if (pos < text.size() && text[pos] == '(') {
                const size_t close = text.find(')', pos);
                int powers = 0;
                for (size_t k = pos; k < close; ++k)
                    if (text[k] == 'T') ++powers;
                for (int it = 1; it <= powers; ++it) keys.push_back({i1, i, it});
                pos = close + 1;
                skipSpace();
            }
            if (pos < text.size() && text[pos] == ',') {
                ++pos;
                continue;
            }
            break;
        }
        if (pos < text.size() && text[pos] == ';') ++pos;
    }
    return keys;
}

// Every term of the table, in order, has the keys of the list.
inline void ExpectKeys(const char* routine, std::span<const TSeriesTerm> table,
                       const std::string& keyList)
{
    const std::vector<TKey> keys = ParseKeys(keyList);
    ASSERT_EQ(table.size(), keys.size()) << routine << ": number of terms";
    for (size_t n = 0; n < keys.size(); ++n) {
        const TSeriesTerm& t = table[n];
        EXPECT_TRUE(t.I1 == keys[n].I1 && t.I == keys[n].I && t.IT == keys[n].IT)
            << routine << " term " << n << ": actual (" << t.I1 << ", " << t.I << ", " << t.IT
            << ") expected (" << keys[n].I1 << ", " << keys[n].I << ", " << keys[n].IT << ")";
    }
}

// A published row: routine, keys and the six coefficients as stored.
struct TRow {
    const char* routine;
    int I1, I, IT;
    double DLC, DLS, DRC, DRS, DBC, DBS;
};

// Each row of `rows` whose routine is `routine` occurs in the table with
// exactly these coefficients; the rows are looked for in the order given
// (a row is searched after the one found for the row before it).
inline void ExpectRows(const char* routine, std::span<const TSeriesTerm> table,
                       std::span<const TRow> rows)
{
    size_t from = 0;
    for (const TRow& r : rows) {
        if (std::string(r.routine) != routine) continue;
        size_t n = from;
        while (n < table.size() &&
               !(table[n].I1 == r.I1 && table[n].I == r.I && table[n].IT == r.IT))
            ++n;
        ASSERT_LT(n, table.size()) << routine << ": no term (" << r.I1 << ", " << r.I << ", "
                                   << r.IT << ") after term " << from;
        const TSeriesTerm& t = table[n];
        const double actual[] = {t.DLC, t.DLS, t.DRC, t.DRS, t.DBC, t.DBS};
        const double expected[] = {r.DLC, r.DLS, r.DRC, r.DRS, r.DBC, r.DBS};
        const char* names[] = {"DLC", "DLS", "DRC", "DRS", "DBC", "DBS"};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(actual[k], expected[k])
                << std::setprecision(12) << routine << " term " << n << " (" << r.I1 << ", " << r.I
                << ", " << r.IT << ") " << names[k] << ": actual " << actual[k] << " expected "
                << expected[k];
        from = n + 1;
    }
}

using position_checks::AngleDiff;
using position_checks::ExpectPositions;
using position_checks::TPositionCase;

}  // namespace series_checks
