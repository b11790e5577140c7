// Fuzz target of the click's input road: a posted form body, decoded with
// the framework's own reader (ParseFormUrlEncoded), copied into a calculator
// form's input controls as the framework does (an absent field empties an
// edit, unselects a combo box, unchecks a box), then the "Calculate!"
// handler, which computes the chart under the engine lock and writes the
// report.
//
// Input: the body, as the page posts it (application/x-www-form-urlencoded).
//
// Properties, beyond running clean under the sanitizers:
// - the handler raises nothing;
// - the report is either the single line "No fits, try to increase the
//   Range", or the three header lines and at least one level line;
// - it is the single line whenever the combination choice or the sort
//   choice has no selection;
// - the first header line shows price - range and price + range, the price
//   and the range read from the posted texts by a second reading of the
//   number grammar (1e10 when unreadable); the second begins
//   "calculated for "; the third counts the analysed levels (a multiple of
//   66, at most 66 per allowed pair of a pass's points) and the listed lines
//   (the number of lines after the header);
// - every level line has the shape [scale label] [multiplier " x "] "(" point
//   name or "name - name" ")" [" helio" | " declination"] " = " level "$",
//   with a label of the six scales, a multiplier of the eleven, the points
//   of its pass, pairs only when pairs are asked for, the helio and
//   declination passes only when their boxes are checked, and a level
//   written with 5, 4 or 2 decimals that lies within the window;
// - the lines ascend by level ("Sort by value") or by distance from the
//   price ("Sort by accuracy"), to the precision the levels are written in.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "chart/ChartDriver.h"
#include "chart/ChartRecord.h"
#include "foundation/TextUtils.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzModule.h"
#include "fuzz/ReferenceNumber.h"
#include "web/FormMain.h"
#include "web/framework/HtmlText.h"

using fuzzcheck::Fail;
using fuzzcheck::Real;

namespace {

constexpr std::string_view NoFits = "No fits, try to increase the Range";

// Price or range as a visitor's text reads (1e10 when unreadable).
double Amount(const std::string& text)
{
    const fuzzref::TReadResult r = fuzzref::ReadVisitorText(text);
    return r.IsNumber ? r.Value : 1e10;
}

// Reads a level as written by the report: "-"? digits "." digits.
// Returned: true, the value and the count of decimals.
bool ParseLevel(std::string_view s, double& value, int& decimals)
{
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    const std::size_t intStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == intStart || i == s.size() || s[i] != '.') return false;
    const std::size_t fracStart = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i != s.size()) return false;
    decimals = static_cast<int>(i - fracStart);
    if (decimals != 2 && decimals != 4 && decimals != 5) return false;
    const fuzzref::TReadResult r = fuzzref::Read(s);
    if (!r.IsNumber) return false;
    value = r.Value;
    // The decimals follow the magnitude: 5 below 0.1, 4 below 10, else 2
    // (a value rounded up to the next step keeps the decimals of the value
    // before rounding).
    const double a = std::fabs(value);
    if (decimals == 5 && !(a <= 0.1)) return false;
    if (decimals == 4 && !(a >= 0.09999 && a <= 10.0)) return false;
    if (decimals == 2 && !(a >= 9.99)) return false;
    return true;
}

// Digits of a whole count, no sign, no leading zero.
bool ParseCount(std::string_view s, int64_t& n)
{
    if (s.empty() || s.size() > 9 || (s.size() > 1 && s[0] == '0')) return false;
    n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    return true;
}

struct TPass {
    std::string_view Suffix;
    std::vector<std::string_view> Names;
};

const std::array<TPass, 3>& Passes()
{
    static const std::array<TPass, 3> passes = [] {
        std::array<TPass, 3> p;
        for (const int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 17, 30, 32})
            p[0].Names.push_back(PointNames[i]);
        p[1].Suffix = " helio";
        for (int i = 2; i <= 9; ++i) p[1].Names.push_back(PointNames[i]);
        p[2].Suffix = " declination";
        for (int i = 0; i <= 9; ++i) p[2].Names.push_back(PointNames[i]);
        return p;
    }();
    return passes;
}

bool IsName(const TPass& pass, std::string_view name)
{
    return std::find(pass.Names.begin(), pass.Names.end(), name) != pass.Names.end();
}

struct TLevelLine {
    int Pass = 0;
    bool Pair = false;
    double Level = 0;
    int Decimals = 2;
};

// Reads one level line; "" when it has the shape, else what is wrong.
std::string ReadLevelLine(std::string_view line, TLevelLine& out)
{
    static constexpr std::array<std::string_view, 5> labels{"100 x ", "10 x", "0.1 x ", "0.01 x ",
                                                            "0.001 x"};
    std::string_view rest = line;
    bool labelled = false;
    for (const std::string_view label : labels) {
        if (rest.substr(0, label.size()) != label) continue;
        const std::string_view after = rest.substr(label.size());
        if (after.substr(0, 1) == "(" || after.substr(0, 2) == "  ") {
            rest = after;
            labelled = true;
            break;
        }
    }
    if (rest.substr(0, 1) != "(") {
        // A multiplier: two blanks after a label, none on scale 1.
        if (labelled) {
            if (rest.substr(0, 2) != "  ") return "blanks before the multiplier";
            rest.remove_prefix(2);
        }
        const std::size_t x = rest.find(" x (");
        if (x == std::string_view::npos) return "no multiplier";
        int64_t h = 0;
        if (!ParseCount(rest.substr(0, x), h)) return "multiplier digits";
        static constexpr std::array<int64_t, 10> multipliers{2, 3, 4, 5, 6, 7, 8, 9, 12, 24};
        if (std::find(multipliers.begin(), multipliers.end(), h) == multipliers.end())
            return "multiplier not one of the eleven";
        rest.remove_prefix(x + 3);
    }
    rest.remove_prefix(1);  // "("
    const std::size_t close = rest.find(')');
    if (close == std::string_view::npos) return "no closing bracket";
    const std::string_view name = rest.substr(0, close);
    rest.remove_prefix(close + 1);
    const std::size_t eq = rest.find(" = ");
    if (eq == std::string_view::npos) return "no \" = \"";
    const std::string_view suffix = rest.substr(0, eq);
    out.Pass = -1;
    for (int p = 0; p < 3; ++p)
        if (suffix == Passes()[p].Suffix) out.Pass = p;
    if (out.Pass < 0) return "suffix";
    const TPass& pass = Passes()[out.Pass];
    const std::size_t dash = name.find(" - ");
    out.Pair = dash != std::string_view::npos;
    if (out.Pair) {
        if (!IsName(pass, name.substr(0, dash)) || !IsName(pass, name.substr(dash + 3)))
            return "pair of points of the pass";
        if (name.substr(0, dash) == name.substr(dash + 3)) return "pair of one point";
    } else if (!IsName(pass, name)) {
        return "point of the pass";
    }
    rest.remove_prefix(eq + 3);
    if (rest.empty() || rest.back() != '$') return "no \"$\" at the end";
    rest.remove_suffix(1);
    if (!ParseLevel(rest, out.Level, out.Decimals)) return "level text";
    return {};
}

double HalfStep(int decimals)
{
    return decimals == 5 ? 0.5e-5 : decimals == 4 ? 0.5e-4 : 0.5e-2;
}

void CheckReport(std::string_view body, const TformMain& form)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < form.IWMemo1.Lines.Count(); ++i)
        lines.emplace_back(form.IWMemo1.Lines[i]);
    const int32_t mode = form.IWComboBox2.ItemIndex;
    const int32_t sort = form.IWComboBox3.ItemIndex;
    auto report = [&lines] {
        std::string r;
        for (std::size_t i = 0; i < lines.size() && i < 6; ++i) r += "\n    " + lines[i];
        if (lines.size() > 6) r += "\n    ... (" + std::to_string(lines.size()) + " lines)";
        return r;
    };

    if (lines.size() == 1 && lines[0] == NoFits) return;
    if ((mode != 0 && mode != 1) || (sort != 0 && sort != 1))
        Fail("no combination or sort selection gives the single line", body, report(),
             std::string(NoFits));
    if (lines.size() < 4)
        Fail("report: the no-fits line or three header lines and levels", body, report(),
             "4 lines or more");

    const double price = Amount(form.IWEdit1.Text);
    const double range = Amount(form.IWEdit5.Text);
    const double rel = 1e-13 * (std::fabs(price) + std::fabs(range));

    // Header 1: the window.
    constexpr std::string_view head1 = "Planetary levels in the range: ";
    const std::string_view l0 = lines[0];
    const std::size_t gap = l0.find("  ", head1.size());
    double low = 0, high = 0;
    int lowDec = 0, highDec = 0;
    if (l0.substr(0, head1.size()) != head1 || gap == std::string_view::npos ||
        !ParseLevel(l0.substr(head1.size(), gap - head1.size()), low, lowDec) ||
        !ParseLevel(l0.substr(gap + 2), high, highDec))
        Fail("header 1 shape", body, lines[0], "Planetary levels in the range: <low>  <high>");
    const double wantLow = static_cast<double>(static_cast<long double>(price) - range);
    const double wantHigh = static_cast<double>(static_cast<long double>(price) + range);
    if (std::fabs(low - wantLow) > HalfStep(lowDec) + rel ||
        std::fabs(high - wantHigh) > HalfStep(highDec) + rel)
        Fail("header 1: price - range, price + range", body, lines[0],
             Real(wantLow) + "  " + Real(wantHigh));

    // Header 2: the moment.
    constexpr std::string_view head2 = "calculated for ";
    if (lines[1].size() <= head2.size() || lines[1].compare(0, head2.size(), head2) != 0)
        Fail("header 2 shape", body, lines[1], "calculated for <moment>");

    // Header 3: the counts.
    constexpr std::string_view analysedText = " levels analysed. ";
    constexpr std::string_view importantText = " levels are important:";
    const std::string_view l2 = lines[2];
    const std::size_t a = l2.find(analysedText);
    int64_t analysed = 0, listed = 0;
    if (a == std::string_view::npos || l2.size() < importantText.size() ||
        l2.substr(l2.size() - importantText.size()) != importantText ||
        !ParseCount(l2.substr(0, a), analysed) ||
        !ParseCount(l2.substr(a + analysedText.size(),
                              l2.size() - importantText.size() - a - analysedText.size()),
                    listed))
        Fail("header 3 shape", body, lines[2], "<n> levels analysed. <m> levels are important:");
    const int64_t levelLines = static_cast<int64_t>(lines.size()) - 3;
    if (listed != levelLines)
        Fail("header 3: listed count", body, lines[2], std::to_string(levelLines) + " listed");
    const bool helio = form.IWCheckBox1.Checked, decl = form.IWCheckBox2.Checked;
    const int64_t pairs = mode == 0 ? 14 + (helio ? 8 : 0) + (decl ? 10 : 0)
                                    : 14 * 14 + (helio ? 8 * 8 : 0) + (decl ? 10 * 10 : 0);
    if (analysed % 66 != 0 || analysed > 66 * pairs || analysed < listed)
        Fail("header 3: analysed count", body, lines[2],
             "a multiple of 66, at most " + std::to_string(66 * pairs) + ", at least the listed");

    // The level lines.
    double prevKey = -HUGE_VAL;
    double prevTol = 0;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        TLevelLine l;
        const std::string wrong = ReadLevelLine(lines[i], l);
        if (!wrong.empty()) Fail("level line shape: " + wrong, body, lines[i], "a level line");
        if (l.Pair && mode == 0)
            Fail("pair listed with single points only", body, lines[i], "no pairs");
        if (l.Pass == 1 && !helio) Fail("helio line without \"Helio\"", body, lines[i], "none");
        if (l.Pass == 2 && !decl)
            Fail("declination line without \"Declination\"", body, lines[i], "none");
        const double tol = HalfStep(l.Decimals) + rel + 1e-13 * std::fabs(l.Level);
        if (!(std::fabs(l.Level - price) <= range + tol))
            Fail("level within the window", body, lines[i],
                 "within " + Real(price) + " +- " + Real(range));
        const double key = sort == 1 ? l.Level : std::fabs(price - l.Level);
        if (key < prevKey - (tol + prevTol))
            Fail(sort == 1 ? "lines ascend by level" : "lines ascend by distance from the price",
                 body, lines[i - 1] + "\n    " + lines[i], "ascending");
        prevKey = key;
        prevTol = tol;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitChartModule();
    LocalClock = &fuzzmodule::FixedClock;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    TformMain form(nullptr);
    form.DoCreate();

    const TPostedFields fields = ParseFormUrlEncoded(body);
    for (TIWControl* control : form.Controls) {
        if (!control->IsInput()) continue;
        const auto it = fields.find(control->Name);
        control->SetPostedValue(it == fields.end() ? nullptr : &it->second);
    }
    try {
        form.IWButton1Click(&form.IWButton1);
    } catch (const std::exception& e) {
        Fail("the click raises nothing", body, e.what(), "no exception");
    } catch (...) {
        Fail("the click raises nothing", body, "an exception", "no exception");
    }
    CheckReport(body, form);
    form.DoDestroy();
    return 0;
}
