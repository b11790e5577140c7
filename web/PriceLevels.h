#pragma once
// Price-level search of the calculator: the click of "Calculate!" reads the
// form's fields, computes the chart of the entered moment under the engine
// lock, multiplies every chart position in degrees (and every difference of
// two positions) by the harmonic multipliers, divides the products by the
// price scales and lists, sorted, the levels that lie within the range
// around the price, under three header lines.
//
// The readers of the fields and the search are plain functions of texts and
// of a filled chart record; the chart itself comes from the chart engine's
// calculator call (chart/CalculatorChart.h). TformMain::IWButton1Click joins
// them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/CalculatorChart.h"
#include "chart/ChartRecord.h"
#include "web/framework/IWControls.h"

class TformMain;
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
inline constexpr std::array<int32_t, 11> HarmonicMultipliers{
    1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 24};

// Points of the three passes, in ascending point number: geocentric
// longitudes (always), heliocentric longitudes ("Helio"), declinations
// ("Declination").
inline constexpr std::array<uint8_t, 14> GeoLevelPoints{
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 17, 30, 32};
inline constexpr std::array<uint8_t, 8> HelioLevelPoints{2, 3, 4, 5, 6, 7, 8, 9};
inline constexpr std::array<uint8_t, 10> DeclinationLevelPoints{
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Texts of the report.
inline constexpr std::string_view HelioSuffix = " helio";
inline constexpr std::string_view DeclinationSuffix = " declination";
inline constexpr std::string_view RangeHeaderText = "Planetary levels in the range: ";
inline constexpr std::string_view MomentHeaderText = "calculated for ";
inline constexpr std::string_view AnalysedText = " levels analysed. ";
inline constexpr std::string_view ImportantText = " levels are important:";
inline constexpr std::string_view NoFitsText = "No fits, try to increase the Range";

// Value of the year, of the day and of the time when their texts cannot be
// read, and of the price and the range.
inline constexpr int32_t DefaultYear = 2006;
inline constexpr int32_t DefaultDay = 1;
inline constexpr double DefaultLocalTime = 12.0;
inline constexpr double DefaultAmount = 1e10;

// ---- Inputs -----------------------------------------------------------------

// What the search reads of the form.
struct TLevelQuery {
    double Price = DefaultAmount;  // price, $
    double Range = DefaultAmount;  // half width of the window around Price, $
    bool Helio = false;            // heliocentric pass
    bool Declination = false;      // declination pass
    int32_t CombinationMode = -1;  // 0 single points, 1 single points and
                                   // pairs, any other value nothing
    int32_t SortKey = -1;          // 0 distance from the price, 1 level, any
                                   // other value: levels counted, not listed
};

// Integer of a text: leading blanks, an optional sign, then decimal digits to
// the end of the text, or hexadecimal digits after "$", "x" or "0x" (either
// case of x). An empty text, any other character or a value outside the
// signed 32-bit range gives defaultValue.
int32_t ReadIntegerText(std::string_view text, int32_t defaultValue);

// Local time of the day of a time text (hours and minutes, "9:30") and the
// selected item of the AM/PM box (1 is PM; 0 and none are AM).
// The first ":" becomes ".", blanks are removed and the text read as H.MMSS
// hours; an unreadable text gives 12.0. Returned: H.MMSS hours of the
// 24-hour day (not range-checked).
double ReadLocalTime(std::string_view text, int32_t amPmIndex);

// Price or range of a text read as it stands ("." or "," as the decimal
// separator, no blank allowed after the number); an unreadable text gives
// 1e10.
double ReadAmountText(std::string_view text);

// Moment and place of the chart from the form's date, time and zone fields:
// year, month (selected item + 1, not range-checked: no selection gives 0),
// day, 24-hour local time, zone (H.MMSS, east positive); the place is
// latitude 0, longitude 0.
void ReadChartMoment(const TformMain& form, TMomentPlace& moment);

// The search's inputs from the form's price, range, boxes and choices.
void ReadLevelQuery(const TformMain& form, TLevelQuery& query);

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
void SearchPriceLevels(const TChartRecord& chart, const TLevelQuery& query,
                       TIWLines& lines, int32_t& analysed);
