#include "web/PriceLevels.h"

#include <charconv>
#include <cmath>

#include "chart/ChartDriver.h"
#include "chart/ChartRecord.h"
#include "chart/Settings.h"
#include "foundation/Calendar.h"
#include "foundation/TextUtils.h"
#include "web/FormMain.h"
#include "web/ResultList.h"

// ---- Inputs -----------------------------------------------------------------

int32_t ReadIntegerText(std::string_view text, int32_t defaultValue)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return defaultValue;

    // Magnitude limit: 2^31 - 1, or 2^31 for a negative value.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return defaultValue;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return defaultValue;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

double ReadLocalTime(std::string_view text, int32_t amPmIndex)
{
    std::string t = RemoveChar(ReplaceFirst(":", ".", text), ' ');
    if (t.size() > ShortStrMax)
        t.resize(ShortStrMax);
    double hours;
    ParseReal(t, hours, DefaultLocalTime);
    return To24h(amPmIndex == 1 ? 1 : 0, hours);
}

double ReadAmountText(std::string_view text)
{
    double value;
    ParseReal(text.substr(0, ShortStrMax), value, DefaultAmount);
    return value;
}

void ReadChartMoment(const TformMain& form, TMomentPlace& moment)
{
    moment.Year = ReadIntegerText(form.IWEdit4.Text, DefaultYear);
    moment.Month = form.IWComboBox1.ItemIndex + 1;
    moment.Day = ReadIntegerText(form.IWEdit2.Text, DefaultDay);
    moment.LocalTime = ReadLocalTime(form.IWEdit3.Text, form.IWComboBox8.ItemIndex);
    moment.Zone = ReadTimeZone(form.IWEdit7, form.IWComboBox14);
    moment.Latitude = 0.0;
    moment.Longitude = 0.0;
}

void ReadLevelQuery(const TformMain& form, TLevelQuery& query)
{
    query.Price = ReadAmountText(form.IWEdit1.Text);
    query.Range = ReadAmountText(form.IWEdit5.Text);
    query.Helio = form.IWCheckBox1.Checked;
    query.Declination = form.IWCheckBox2.Checked;
    query.CombinationMode = form.IWComboBox2.ItemIndex;
    query.SortKey = form.IWComboBox3.ItemIndex;
}

// ---- Chart ------------------------------------------------------------------

void PrepareChartRecord(const TMomentPlace& moment, TChartRecord& record)
{
    record.PointOn.fill(0);
    for (uint8_t point : CalculatorPointFlags)
        record.PointOn[point] = 1;
    record.Moment = moment;
}

void ComputeCalculatorChart(TChartRecord& record)
{
    TChartBusyLock busy;
    HouseSystem = 0;
    TopocentricMode = 0;
    ComputeChart(record, 0, 1);
}

// ---- Search -----------------------------------------------------------------

namespace {

// One pass of the search: the chart array it reads, its points and the
// suffix of its lines.
struct TLevelPass {
    const TPointArray* Values;
    const uint8_t* Points;
    std::size_t PointCount;
    std::string_view Suffix;
};

void AppendInt(std::string& s, int64_t i)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, i);
    s.append(buf, r.ptr);
}

}  // namespace

void CollectPriceLevels(const TChartRecord& chart, const TLevelQuery& query,
                        TCorvDoubleAndStringList& list, int32_t& analysed)
{
    analysed = 0;
    const int32_t mode = query.CombinationMode;
    if (mode != 0 && mode != 1)
        return;  // no combination allowed, nothing analysed
    const bool listed = query.SortKey == 0 || query.SortKey == 1;
    const bool byAccuracy = query.SortKey == 0;

    TLevelPass passes[3];
    int passCount = 0;
    passes[passCount++] = {&chart.Longitude, GeoLevelPoints.data(),
                           GeoLevelPoints.size(), {}};
    if (query.Helio)
        passes[passCount++] = {&chart.HelioLongitude, HelioLevelPoints.data(),
                               HelioLevelPoints.size(), HelioSuffix};
    if (query.Declination)
        passes[passCount++] = {&chart.Declination, DeclinationLevelPoints.data(),
                               DeclinationLevelPoints.size(), DeclinationSuffix};

    // The window test |s price - e| <= s range and the level e / s are
    // formed in extended precision, without rounding between the steps.
    const long double price = query.Price;
    const long double range = query.Range;

    std::string name;  // the point or the pair of the current combination
    std::string line;  // the line being built
    line.reserve(96);

    for (int p = 0; p < passCount; ++p) {
        const TLevelPass& pass = passes[p];
        const TPointArray& v = *pass.Values;
        for (std::size_t jj = 0; jj < pass.PointCount; ++jj) {
            const uint8_t j = pass.Points[jj];
            for (std::size_t kk = 0; kk < pass.PointCount; ++kk) {
                const uint8_t k = pass.Points[kk];
                const bool single = j == k;
                if (mode == 0 && !single)
                    continue;
                // Of two points only the order whose first value is not below
                // the second is analysed; a value that is not a number is
                // never analysed.
                if (!(v[j] - v[k] >= 0.0))
                    continue;
                bool named = false;
                for (int32_t h : HarmonicMultipliers) {
                    // Degree value, stored as a double. A single point keeps
                    // its sign; a difference is not reduced to 180 degrees.
                    const double e = single
                        ? static_cast<double>(static_cast<long double>(v[j]) * h)
                        : static_cast<double>(
                              std::fabs(static_cast<long double>(v[j]) - v[k]) * h);
                    for (const TPriceScale& scale : PriceScales) {
                        ++analysed;
                        const long double s = scale.Divisor;
                        if (!(s * range >= std::fabs(s * price - e)))
                            continue;
                        if (!listed)
                            continue;
                        const long double level = e / s;

                        if (!named) {
                            name.assign(PointNames[j]);
                            if (!single) {
                                name += " - ";
                                name += PointNames[k];
                            }
                            named = true;
                        }
                        line.clear();
                        line += scale.Label;
                        if (h == 1) {
                            line += '(';
                        } else {
                            line += "  ";
                            AppendInt(line, h);
                            line += " x (";
                        }
                        line += name;
                        line += ')';
                        line += pass.Suffix;
                        line += " = ";
                        line += FormatLevel(static_cast<double>(level));
                        line += '$';
                        std::size_t start = 0;
                        while (start < line.size() &&
                               static_cast<unsigned char>(line[start]) <= 32)
                            ++start;

                        const double key = byAccuracy
                            ? static_cast<double>(std::fabs(price - level))
                            : static_cast<double>(level);
                        list.Add(line.substr(start), 0, key, 0, nullptr);
                    }
                }
            }
        }
    }
}

void SearchPriceLevels(const TChartRecord& chart, const TLevelQuery& query,
                       TIWLines& lines, int32_t& analysed)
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

        AppendInt(header[2], analysed);
        header[2] += AnalysedText;
        AppendInt(header[2], count);
        header[2] += ImportantText;

        // The report is stored at its exact size.
        std::size_t characters = 0;
        for (const std::string& line : header) characters += line.size();
        for (int32_t i = 0; i < count; ++i) characters += list.Items(i).Text.size();
        lines.Reserve(static_cast<std::size_t>(count) + 3, characters);
        for (const std::string& line : header) lines.Add(line);
        for (int32_t i = 0; i < count; ++i) lines.Add(list.Items(i).Text);
    }
    if (lines.Empty())
        lines.Add(NoFitsText);
}

// ---- The click --------------------------------------------------------------

void TformMain::IWButton1Click(TObject* Sender)
{
    (void)Sender;
    TMomentPlace moment;
    ReadChartMoment(*this, moment);
    PrepareChartRecord(moment, *ChartRecord);
    ComputeCalculatorChart(*ChartRecord);
    SearchPriceLevels();
}

void TformMain::SearchPriceLevels()
{
    TLevelQuery query;
    ReadLevelQuery(*this, query);
    int32_t analysed;
    ::SearchPriceLevels(*ChartRecord, query, IWMemo1.Lines, analysed);
}
