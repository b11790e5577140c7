#pragma once
// Point formulas: the formula of a derived chart point (a signed sum of chart
// point longitudes, fixed angles and angles growing with time) and sets of
// point numbers. The formula routines are declared here too.

#include <array>
#include <bitset>
#include <cstdint>

// A point formula: a length-prefixed byte string of at most 51 tokens, read
// from Tokens[0] to Tokens[Length - 1].
//   0..39  the longitude of that chart point
//   250    sign := plus (for every following term, until the next sign)
//   251    sign := minus
//   253    opens / closes a rate literal (D.MMSS degrees per tropical year
//          counted from 2000 January 1, 0 h)
//   254    opens / closes a degree literal (D.MMSS degrees)
// Inside an open literal every other byte is a character of its text.
// Aggregate, so constant formulas can be built at compile time:
//   constexpr TPointFormula f{5, {0, 250, 1, 251, 2}};
struct TPointFormula {
    uint8_t Length;
    std::array<uint8_t, 51> Tokens;
};

// A set of point numbers 0..207 (0..39 are the chart points).
using TPointSet = std::bitset<208>;
