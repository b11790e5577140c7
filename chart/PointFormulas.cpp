// Point formulas: the points a formula needs, its value over the chart's
// longitudes, the set of computable points and the point "Proserpine".

#include "chart/PointFormulas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"
#include "foundation/TextUtils.h"

namespace {

// Tokens actually present: the length byte, but never more than the store.
std::size_t TokenCount(const TPointFormula& formula)
{
    return std::min<std::size_t>(formula.Length, formula.Tokens.size());
}

// Appends one character to a literal's text (short text: at most 255).
void AppendLiteralChar(std::string& text, uint8_t c)
{
    if (text.size() < ShortStrMax) text.push_back(static_cast<char>(c));
}

}  // namespace

// Walks the tokens as EvaluateFormula does, but only collects the point numbers. Both literal
// marks flip the same flag, so the characters between a pair are never taken for points. Whatever
// the set held before is lost.
void FormulaPointSet(const TPointFormula& formula, TPointSet& set)
{
    set.reset();
    bool inLiteral = false;
    const std::size_t n = TokenCount(formula);
    for (std::size_t k = 0; k < n; ++k) {
        const uint8_t c = formula.Tokens[k];
        if (c == FormulaRateLiteral || c == FormulaDegreeLiteral)
            inLiteral = !inLiteral;
        else if (!inLiteral && c < FormulaPlus && c < set.size())
            set.set(c);
    }
}

// Sums from left to right without precedence. A sign stays in force until the next plus or minus
// token, so minus, point a, point b subtracts both points. A literal is added when its closing
// mark is met, with the sign then in force; one left open adds nothing.
double EvaluateFormula(const TPointFormula& formula, const TPointArray& values, double T)
{
    double result = 0.0;
    double sign = 1.0;
    bool degreeOpen = false;
    bool rateOpen = false;
    std::string degreeText;
    std::string rateText;

    const std::size_t n = TokenCount(formula);
    for (std::size_t k = 0; k < n; ++k) {
        const uint8_t c = formula.Tokens[k];
        if (c == FormulaPlus) {
            sign = 1.0;
        } else if (c == FormulaMinus) {
            sign = -1.0;
        } else if (c == FormulaDegreeLiteral) {
            degreeOpen = !degreeOpen;
            if (!degreeOpen) {
                double value;
                // The value is used only when the parse succeeds; a literal that does not parse
                // adds nothing.
                if (ParseShortReal(degreeText, value)) result = result + DmsToDeg(value) * sign;
                degreeText.clear();
            }
        } else if (c == FormulaRateLiteral) {
            rateOpen = !rateOpen;
            if (!rateOpen) {
                double value;
                if (ParseShortReal(rateText, value)) {
                    // T counts centuries, so this is the signed number of tropical years since the
                    // start of 2000, negative before it.
                    const double years =
                        (T - CalendarToT(2000, 1, 1, 0.0)) / (TropicalYearDays * OneDayInCenturies);
                    result = result + DmsToDeg(value) * sign * years;
                }
                rateText.clear();
            }
        } else if (degreeOpen || rateOpen) {
            if (degreeOpen) AppendLiteralChar(degreeText, c);
            if (rateOpen) AppendLiteralChar(rateText, c);
        } else if (c < values.size()) {
            const double v = values[c];
            // One missing point voids the whole formula, so callers must test for NotComputed
            // before using the result as an angle.
            if (v == NotComputed) return NotComputed;
            result = result + sign * v;
        }
        // Any other token outside a literal names no point and adds nothing.
    }
    // The running sum is left unreduced until here: 10 - 350 stands at -340.
    return ModReal(360, result);
}

bool ParseShortReal(std::string_view text, double& value)
{
    const std::string copy(text.substr(0, std::min(text.size(), ShortStrMax)));
    return ShortStrToReal(copy, value);
}

void DefaultPointSet(TPointSet& set)
{
    set.reset();
    // Points 10 to 14 stay out of the set.
    for (std::size_t i = 0; i <= 9; ++i) set.set(i);
    for (std::size_t i = 15; i <= 39; ++i) set.set(i);
}

double ProserpinePosition(double T)
{
    int32_t y, m, d;
    double hours, hms;
    TToCalendar(T, y, m, d, hours, hms);
    // Months since the start of 1900, with the day as a fraction: 1 January 2000 gives about
    // 1200.03.
    const double u = d / 30.5 + 12.0 * (y - 1900) + (m - 1);
    // The month count restarts each January, so the sine runs through about one wave a year. For 1
    // January 2000 w is about 3.40 and the result about 217.78.
    const double w = d / 30.5 + (m - 1) + 3.23 - (y - 2009) / 65.0;
    return 180.0 + (0.0384 * u - 8.64) + 0.35 * std::sin(0.523 * w);
}
