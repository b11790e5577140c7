#include "web/PriceLevels.h"

#include <array>
#include <cmath>
#include <tuple>

#include "chart/ChartRecord.h"
#include "foundation/Calendar.h"
#include "foundation/TextUtils.h"
#include "web/ResultList.h"

// ---- Search -----------------------------------------------------------------

namespace {

// One pass of the search: the chart array it reads and its points.
struct TLevelPass {
    TLevelPassKind Kind;
    const TPointArray* Values;
    const uint8_t* Points;
    std::size_t PointCount;
};

// Line suffix of each pass kind.
constexpr std::array<std::string_view, 3> PassSuffixes{{{}, HelioSuffix, DeclinationSuffix}};

// The window test of one price scale. A level is kept when
// s range >= |s price - e|, with the products and the difference formed in
// extended precision. Most candidates lie far outside the window; for them
// the same comparison in double, with a margin of 1e-12 of the magnitudes
// involved (thousands of times the rounding errors of the double steps),
// already shows that the extended test fails. Only the candidates that the
// double test cannot refuse are tested in extended precision, so the
// outcome is the extended test's for every candidate.
struct TScaleWindow {
    long double Divisor;
    long double ScaledPrice;  // s price
    long double ScaledRange;  // s range
    double Centre;            // s price in double
    double Reach;             // s range in double plus the margin
    bool Quick;               // the double test may refuse

    TScaleWindow(long double divisor, long double price, long double range)
        : Divisor(divisor), ScaledPrice(divisor * price), ScaledRange(divisor * range)
    {
        Centre = static_cast<double>(ScaledPrice);
        const double r = static_cast<double>(ScaledRange);
        Reach = r + 1e-12 * (std::fabs(Centre) + std::fabs(r)) + 1e-300;
        Quick = std::fabs(Centre) < 1e300 && std::fabs(r) < 1e300;
    }

    bool Keeps(double e) const
    {
        if (Quick && std::fabs(Centre - e) > Reach) return false;
        return ScaledRange >= std::fabs(ScaledPrice - e);
    }
};

}  // namespace

void FindPriceLevels(const TChartRecord& chart, const TLevelQuery& query,
                     std::vector<TPriceLevel>& levels, int32_t& analysed)
{
    analysed = 0;
    const int32_t mode = query.CombinationMode;
    if (mode != 0 && mode != 1) return;  // no combination allowed, nothing analysed
    const bool listed = query.SortKey == 0 || query.SortKey == 1;
    const bool byAccuracy = query.SortKey == 0;

    TLevelPass passes[3];
    int passCount = 0;
    passes[passCount++] = {lpGeocentric, &chart.Longitude, GeoLevelPoints.data(),
                           GeoLevelPoints.size()};
    if (query.Helio)
        passes[passCount++] = {lpHeliocentric, &chart.HelioLongitude, HelioLevelPoints.data(),
                               HelioLevelPoints.size()};
    if (query.Declination)
        passes[passCount++] = {lpDeclination, &chart.Declination, DeclinationLevelPoints.data(),
                               DeclinationLevelPoints.size()};

    // The window test and the level e / s are formed in extended precision,
    // without rounding between the steps.
    const long double price = query.Price;
    const long double range = query.Range;
    const std::array<TScaleWindow, PriceScales.size()> windows = std::apply(
        [&](const auto&... scale) {
            return std::array<TScaleWindow, PriceScales.size()>{
                TScaleWindow(scale.Divisor, price, range)...};
        },
        PriceScales);

    for (int p = 0; p < passCount; ++p) {
        const TLevelPass& pass = passes[p];
        const TPointArray& v = *pass.Values;
        for (std::size_t jj = 0; jj < pass.PointCount; ++jj) {
            const uint8_t j = pass.Points[jj];
            for (std::size_t kk = 0; kk < pass.PointCount; ++kk) {
                const uint8_t k = pass.Points[kk];
                const bool single = j == k;
                if (mode == 0 && !single) continue;
                // Of two points only the order whose first value is not below
                // the second is analysed; a value that is not a number is
                // never analysed.
                if (!(v[j] - v[k] >= 0.0)) continue;
                for (int32_t h : HarmonicMultipliers) {
                    // Degree value, stored as a double. A single point keeps
                    // its sign; a difference is not reduced to 180 degrees.
                    const double e =
                        single ? static_cast<double>(static_cast<long double>(v[j]) * h)
                               : static_cast<double>(
                                     std::fabs(static_cast<long double>(v[j]) - v[k]) * h);
                    analysed += static_cast<int32_t>(PriceScales.size());
                    if (!listed) continue;
                    for (std::size_t sc = 0; sc < PriceScales.size(); ++sc) {
                        const TScaleWindow& w = windows[sc];
                        if (!w.Keeps(e)) continue;
                        const long double level = e / w.Divisor;
                        const double key = byAccuracy
                                               ? static_cast<double>(std::fabs(price - level))
                                               : static_cast<double>(level);
                        levels.push_back({pass.Kind, j, k, static_cast<uint8_t>(sc), h,
                                          static_cast<double>(level), key});
                    }
                }
            }
        }
    }
}

// ---- Lines and report -------------------------------------------------------

std::string PriceLevelLine(const TPriceLevel& level)
{
    std::string line;
    line.reserve(64);
    line += PriceScales[level.Scale].Label;
    if (level.Harmonic == 1) {
        line += '(';
    } else {
        line += "  ";
        AppendDecimal(line, level.Harmonic);
        line += " x (";
    }
    line += PointNames[level.First];
    if (level.Second != level.First) {
        line += " - ";
        line += PointNames[level.Second];
    }
    line += ')';
    line += PassSuffixes[level.Pass];
    line += " = ";
    AppendLevelText(line, level.Level);
    line += '$';
    std::size_t start = 0;
    while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32) ++start;
    line.erase(0, start);
    return line;
}

void CollectPriceLevels(const TChartRecord& chart, const TLevelQuery& query,
                        TCorvDoubleAndStringList& list, int32_t& analysed)
{
    std::vector<TPriceLevel> levels;
    FindPriceLevels(chart, query, levels, analysed);
    for (const TPriceLevel& level : levels)
        list.Add(PriceLevelLine(level), 0, level.Key, 0, nullptr);
}

void SearchPriceLevels(const TChartRecord& chart, const TLevelQuery& query, TIWLines& lines,
                       int32_t& analysed)
{
    lines.Clear();
    TCorvDoubleAndStringList list;
    CollectPriceLevels(chart, query, list, analysed);
    list.Sort(255, nullptr);

    const int32_t count = list.Count();
    if (count > 0) {
        const long double price = query.Price;
        std::string header[3];
        header[0] = RangeHeaderText;
        header[0] += FormatLevel(static_cast<double>(price - query.Range));
        header[0] += "  ";
        header[0] += FormatLevel(static_cast<double>(price + query.Range));

        header[1] = MomentHeaderText;
        header[1] += DateTimeText(chart.Moment, 1);

        AppendDecimal(header[2], analysed);
        header[2] += AnalysedText;
        AppendDecimal(header[2], count);
        header[2] += ImportantText;

        // The report is stored at its exact size.
        std::size_t characters = 0;
        for (const std::string& line : header) characters += line.size();
        for (int32_t i = 0; i < count; ++i) characters += list.Items(i).Text.size();
        lines.Reserve(static_cast<std::size_t>(count) + 3, characters);
        for (const std::string& line : header) lines.Add(line);
        for (int32_t i = 0; i < count; ++i) lines.Add(list.Items(i).Text);
    }
    if (lines.Empty()) lines.Add(NoFitsText);
}
