#pragma once
// Price-level search of the calculator and its report: every chart position
// in degrees (and every difference of two positions) multiplied by the
// harmonic multipliers and divided by the price scales; the levels that lie
// within the range around the price found as records (FindPriceLevels),
// each made a line (PriceLevelLine), and the lines listed, sorted, under
// three header lines (SearchPriceLevels).
//
// The search reads a computed chart record and the query of the form's
// inputs (web/CalculatorInputs.h); the click of "Calculate!"
// (TformMain::IWButton1Click) reads the inputs, computes the chart with the
// chart engine's calculator call (chart/CalculatorChart.h) and runs the
// search.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/ChartRecord.h"
#include "web/CalculatorInputs.h"
#include "web/framework/IWControls.h"

class TCorvDoubleAndStringList;

// ---- Tables -----------------------------------------------------------------

// One price scale: a level is the degree value divided by Divisor; Label is
// put in front of the line.
struct TPriceScale {
    double Divisor;
    std::string_view Label;
};

// The six price scales in the order tried. The labels "10 x" and "0.001 x"
// end without a blank, the others ("100 x ", "0.1 x ", "0.01 x ") with one.
inline constexpr std::array<TPriceScale, 6> PriceScales{{
    {1.0, ""},
    {0.01, "100 x "},
    {0.1, "10 x"},
    {10.0, "0.1 x "},
    {100.0, "0.01 x "},
    {1000.0, "0.001 x"},
}};

// Harmonic multipliers of the degree values, in the order tried.
inline constexpr std::array<int32_t, 11> HarmonicMultipliers{1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 24};

// Points of the three passes, in ascending point number: geocentric
// longitudes (always), heliocentric longitudes ("Helio"), declinations
// ("Declination").
inline constexpr std::array<uint8_t, 14> GeoLevelPoints{0, 1, 2, 3,  4,  5,  6,
                                                        7, 8, 9, 15, 17, 30, 32};
inline constexpr std::array<uint8_t, 8> HelioLevelPoints{2, 3, 4, 5, 6, 7, 8, 9};
inline constexpr std::array<uint8_t, 10> DeclinationLevelPoints{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Texts of the report.
inline constexpr std::string_view HelioSuffix = " helio";
inline constexpr std::string_view DeclinationSuffix = " declination";
inline constexpr std::string_view RangeHeaderText = "Planetary levels in the range: ";
inline constexpr std::string_view MomentHeaderText = "calculated for ";
inline constexpr std::string_view AnalysedText = " levels analysed. ";
inline constexpr std::string_view ImportantText = " levels are important:";
inline constexpr std::string_view NoFitsText = "No fits, try to increase the Range";

// ---- Search -----------------------------------------------------------------

// The three passes of the search, in their order.
enum TLevelPassKind : uint8_t { lpGeocentric, lpHeliocentric, lpDeclination };

// One kept level of the search: the pass, the point j (First) and the point
// k (Second, equal to First for a single point), the harmonic multiplier h,
// the price scale (an index into PriceScales), the level e / s rounded to
// double, and the sort key.
struct TPriceLevel {
    TLevelPassKind Pass;
    uint8_t First;
    uint8_t Second;
    uint8_t Scale;
    int32_t Harmonic;
    double Level;
    double Key;
};

// Finds the levels of a computed chart that lie within the query's window
// (appended to levels in the order pass, first point, second point,
// multiplier, scale), unsorted. When the sort key has no selection the
// levels are counted but none is appended.
// Returned: analysed, the number of analysed candidates (those whose first
// value is not below the second).
void FindPriceLevels(const TChartRecord& chart, const TLevelQuery& query,
                     std::vector<TPriceLevel>& levels, int32_t& analysed);

// ---- Lines and report -------------------------------------------------------

// The report line of one level, e.g. "100 x   8 x (Mars - Venus) helio =
// 1000.00$": the scale's label, the multiplier (when above 1), the point or
// the pair, the pass's suffix and the level, without leading blanks.
std::string PriceLevelLine(const TPriceLevel& level);

// Collects the levels of a computed chart that lie within the query's
// window into list (appended in the order pass, first point, second point,
// multiplier, scale; one item per kept level, its line text and its sort
// key), unsorted.
// Returned: analysed, as FindPriceLevels.
void CollectPriceLevels(const TChartRecord& chart, const TLevelQuery& query,
                        TCorvDoubleAndStringList& list, int32_t& analysed);

// The report of a computed chart: the kept levels sorted ascending by key
// under the three header lines (window, moment of the chart, counts), or the
// single line NoFitsText when none is kept.
// Returned: lines (replaced), analysed (as CollectPriceLevels).
void SearchPriceLevels(const TChartRecord& chart, const TLevelQuery& query, TIWLines& lines,
                       int32_t& analysed);
