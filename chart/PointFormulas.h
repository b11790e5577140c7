#pragma once
// Point formulas: the formula of a derived chart point (a signed sum of chart
// point longitudes, fixed angles and angles growing with time) and sets of
// point numbers. The formula routines are declared here too.

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

#include "chart/ChartRecord.h"
#include "foundation/EngineSettings.h"

// TPointFormula, the formula's tokens, is declared with the settings.

// A set of point numbers 0..207 (0..39 are the chart points).
using TPointSet = std::bitset<208>;

// Token values of a point formula outside its point numbers.
inline constexpr uint8_t FormulaPlus = 250;
inline constexpr uint8_t FormulaMinus = 251;
inline constexpr uint8_t FormulaRateLiteral = 253;
inline constexpr uint8_t FormulaDegreeLiteral = 254;

// Point numbers a formula refers to.
// Given:    formula  the formula
// Returned: set      every token below 208 that stands outside a literal
//                    (253 and 254 both toggle one "inside a literal" flag)
void FormulaPointSet(const TPointFormula& formula, TPointSet& set);

// Value of a formula over the longitudes of the chart points.
// Given:    formula  the formula
//           values   one longitude per chart point, degrees (NotComputed for
//                    a point not computed)
//           T        chart time, Julian centuries from JD 2415020.0
// Returned: the signed sum of the formula's terms, reduced to 0..360
//           (ModReal); NotComputed, not reduced, as soon as a referenced point
//           is NotComputed. A degree literal adds its D.MMSS value; a rate
//           literal adds its D.MMSS value times the tropical years from
//           2000 January 1, 0 h to T. A literal that does not read as a
//           number, or is still open at the end, adds nothing. Tokens 40..249,
//           252 and 255 outside a literal name no point and add nothing.
double EvaluateFormula(const TPointFormula& formula, const TPointArray& values, double T);

// Reads the text of a formula literal with ShortStrToReal.
// Given:    text   the literal's text
// Returned: True when the text is a number; value := the number, or on
//           failure the 1-based position of the first rejected character.
bool ParseShortReal(std::string_view text, double& value);

// The chart points a chart may compute: {0..9, 15..39} (every point but
// 10..14, which the engine never computes).
void DefaultPointSet(TPointSet& set);

// Longitude of the hypothetical point "Proserpine" on the calendar date of
// chart time T (the time of day plays no part), degrees, not reduced.
double ProserpinePosition(double T);
