// The chart part of the golden corpus: the whole chart record, bit for bit,
// of a few thousand charts over the engine's range of moments, places,
// settings, point switches and time and speed modes.
//
//   chart_corpus --write FILE   computes every case and writes the corpus
//   chart_corpus --check FILE   computes every case and compares (exit 1 on
//                               any difference, naming the cases and fields)
//   chart_corpus --full FILE    writes every case with its whole record
//                               (for comparing two builds field by field)
//
// Every case is a line "C <n> <digest> <case>" with a 64-bit FNV-1a digest of
// the record's bytes (field by field, no padding) and, for every 32nd case,
// the record itself, one line per field of hexadecimal bit patterns. The
// cases come from a fixed generator, so the corpus needs no input of its own.
// Each case writes the engine settings it needs under the engine lock and
// restores every setting, the polar chooser and the eclipse search's window
// afterwards.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chart/CalculatorChart.h"
#include "chart/ChartDriver.h"
#include "chart/ChartRecord.h"
#include "chart/PolarQuestion.h"
#include "foundation/EngineSettings.h"
#include "tools/golden/CorpusSupport.h"

namespace {

// ---- Deterministic choice ----------------------------------------------------

// A packed D.MMSS (or H.MMSS) value with whole degrees below limit.
double Packed(TRandom& r, int limit, bool sign)
{
    const int d = r.Below(limit);
    const int m = r.Below(60);
    const int sec = r.Below(60);
    const double v = d + m / 100.0 + sec / 10000.0;
    return sign && r.OneIn(2) ? -v : v;
}

// ---- The engine settings of a case ------------------------------------------

using TSettings = TEngineSettingsSet;

// ---- Cases ------------------------------------------------------------------

struct TCase {
    TSettings Settings;
    int PolarAnswer = -2;  // -2 the default chooser (cancel); -1 OK, none; 0..5 OK, item
    uint8_t TimeMode = 0;
    uint8_t SpeedMode = 1;
    int Switches = 0;    // 0 calculator, 1 all, 2 bodies, 3 none, 4 random
    TChartRecord Input;  // T, Moment and PointOn as the caller writes them
    std::string Text;
};

std::string FormulaText(const TPointFormula& f)
{
    std::string s;
    for (int i = 0; i < f.Length && i < static_cast<int>(f.Tokens.size()); ++i) {
        if (i) s += ',';
        s += std::to_string(f.Tokens[i]);
    }
    return s;
}

std::string Describe(const TCase& c)
{
    const TSettings& s = c.Settings;
    const TMomentPlace& m = c.Input.Moment;
    char b[512];
    std::snprintf(b, sizeof b,
                  "date=%d-%d-%d time=%.17g zone=%.17g lat=%.17g lon=%.17g T=%.17g "
                  "tm=%d sm=%d on=%d hs=%d polar=%d/%.17g/%d memb=%d topo=%d node=%d "
                  "white=%d pars=%d helio=%d app=%d ecl=%d/%d/%d sid=%d dt=%d pic=%s",
                  m.Year, m.Month, m.Day, m.LocalTime, m.Zone, m.Latitude, m.Longitude, c.Input.T,
                  c.TimeMode, c.SpeedMode, c.Switches, s.HouseSystem, s.PolarHouseMode,
                  s.PolarLatitudeLimit, c.PolarAnswer, s.HouseMembershipMode, s.TopocentricMode,
                  s.MeanNodeMode, s.WhiteMoonMode, s.ParsMode, s.HelioHouseMode,
                  s.ApparentPositionMode, s.EclipseSearchMode, s.EclipseMinCoverage,
                  s.EclipseSearchWindow, s.SiderealColumn, s.DeltaTMode,
                  FormulaText(s.PictureFormula).c_str());
    return b;
}

// A year over the supported range, most of them within the centuries near
// the present.
int32_t Year(TRandom& r)
{
    switch (r.Below(8)) {
    case 0:
        return r.Between(-3000, 0);
    case 1:
        return r.Between(1, 1599);
    case 2:
        return r.Between(1582, 1583);  // the calendar reform
    case 3:
        return r.Between(1900, 1981);  // the Delta T table
    case 4:
        return r.Between(2200, 3000);
    default:
        return r.Between(1600, 2199);
    }
}

std::vector<TCase> Cases()
{
    std::vector<TCase> cases;
    TRandom r{20261229};
    const TSettings defaults;
    const int count = 3000;
    for (int n = 0; n < count; ++n) {
        TCase c;
        TSettings& s = c.Settings;
        s = defaults;
        TMomentPlace& m = c.Input.Moment;
        m.Year = Year(r);
        m.Month = r.Between(1, 12);
        m.Day = r.OneIn(40) ? r.Between(29, 31) : r.Between(1, 28);
        m.LocalTime = Packed(r, 24, false);
        m.Zone = Packed(r, 13, true);
        m.Latitude = r.OneIn(6) ? Packed(r, 90, true) : Packed(r, 60, true);
        if (r.OneIn(30)) m.Latitude = r.OneIn(2) ? 66.0 : 66.3;
        if (r.OneIn(50)) m.Latitude = r.OneIn(2) ? 90.0 : -90.0;
        if (r.OneIn(50)) m.Latitude = 0.0;
        m.Longitude = Packed(r, 180, true);

        // The calculator's chart is the common case; every other setting
        // is taken in about one case in three.
        const bool varied = n % 3 != 0;
        s.HouseSystem = varied ? static_cast<uint8_t>(r.Below(13)) : 0;
        s.TopocentricMode = varied && r.OneIn(3) ? static_cast<uint8_t>(r.Between(1, 2)) : 0;
        c.TimeMode = 0;
        c.SpeedMode = 1;
        if (varied) {
            if (r.OneIn(4)) c.TimeMode = static_cast<uint8_t>(r.Between(1, 3));
            if (r.OneIn(4)) c.SpeedMode = static_cast<uint8_t>(r.Between(0, 2));
            if (r.OneIn(3)) {
                s.PolarHouseMode = static_cast<uint8_t>(r.Below(3));
                if (s.PolarHouseMode == 0) c.PolarAnswer = r.Between(-2, 6);
            }
            if (r.OneIn(5)) s.PolarLatitudeLimit = r.OneIn(2) ? 40.0 : 89.5;
            if (r.OneIn(5)) s.HouseMembershipMode = static_cast<uint8_t>(r.Below(3));
            if (r.OneIn(5)) s.MeanNodeMode = 1;
            if (r.OneIn(5)) s.WhiteMoonMode = 1;
            if (r.OneIn(5)) s.ParsMode = static_cast<uint8_t>(r.Below(3));
            if (r.OneIn(5)) s.HelioHouseMode = static_cast<uint8_t>(r.Below(4));
            if (r.OneIn(5)) s.ApparentPositionMode = 0;
            if (r.OneIn(5)) s.DeltaTMode = 0;
            if (r.OneIn(5)) s.SiderealColumn = r.Below(6);
            if (r.OneIn(8)) s.DateOrder = 0;
            if (r.OneIn(8)) s.TwelveHourClock = 0;
            if (r.OneIn(6)) s.EclipseSearchMode = 2;
            // The search at the chart's place covers 5000 lunations: a few.
            if (r.OneIn(300)) s.EclipseSearchMode = 0;
            if (r.OneIn(6)) s.EclipseMinCoverage = static_cast<uint8_t>(r.OneIn(2) ? 95 : 20);
            if (r.OneIn(6)) s.EclipseSearchWindow = r.Between(1, 60);
            if (r.OneIn(6)) {
                TPointFormula f{};
                static const TPointFormula formulas[] = {
                    {5, {0, 250, 1, 251, 2}}, {3, {4, 251, 6}}, {5, {18, 250, 27, 251, 0}},
                    {3, {30, 250, 100}},      {1, {9}},         {4, {0, 250, 254, 45}},
                };
                f = formulas[r.Below(6)];
                s.PictureFormula = f;
            }
            c.Switches = r.Between(0, 4);
        }
        c.Input.PointOn.fill(0);
        switch (c.Switches) {
        case 0:
            for (uint8_t p : CalculatorPointFlags) c.Input.PointOn[p] = 1;
            break;
        case 1:
            c.Input.PointOn.fill(1);
            break;
        case 2:
            for (int p = 0; p < BodyCount; ++p) c.Input.PointOn[p] = 1;
            break;
        case 3:
            break;
        default:
            for (auto& on : c.Input.PointOn)
                on = static_cast<int16_t>(r.OneIn(2) ? r.Between(-2, 3) : 0);
        }
        if (c.TimeMode != 0) {
            // The chart time from the moment's date, as time mode 0 would give.
            c.Input.T = (m.Year - 1900) / 100.0 + (m.Month - 1) / 1200.0 + m.Day / 36525.0;
        }
        c.Text = Describe(c);
        cases.push_back(c);
    }
    return cases;
}

// ---- Running a case ---------------------------------------------------------

// The chart of a case, the reason of a failure ("" when none) and the two
// settings that a chart may write (the polar dialog's house system and the
// eclipse search's window) as the chart left them.
struct TRun {
    TChartRecord Record;
    std::string Failure;
    uint8_t HouseSystemAfter = 0;
    int32_t EclipseSearchWindowAfter = 0;
};

TRun Run(const TCase& c)
{
    TRun run;
    TChartRecord& record = run.Record;
    record = c.Input;
    // Outputs from an earlier chart in the record: the engine's presets must
    // cover them.
    record.Longitude.fill(-1.0);
    record.Speed.fill(-1.0);
    const TSettings saved;
    {
        TChartBusyLock busy;
        c.Settings.Apply();
        if (c.PolarAnswer != -2) {
            const int answer = c.PolarAnswer;
            SetPolarChooser([answer](const TPolarQuestion&) { return TPolarAnswer{true, answer}; });
        }
        try {
            ComputeChart(record, c.TimeMode, c.SpeedMode);
        } catch (const std::exception& e) {
            run.Failure = e.what();
        }
        run.HouseSystemAfter = ::HouseSystem;
        run.EclipseSearchWindowAfter = ::EclipseSearchWindow;
        SetPolarChooser(nullptr);
        saved.Apply();
    }
    return run;
}

// ---- The record as fields ---------------------------------------------------

struct TField {
    std::string Name;
    std::vector<uint64_t> Bits;  // doubles as their bit patterns, integers as they are
};

uint64_t BitsOf(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

template <std::size_t N>
TField Field(const char* name, const std::array<double, N>& a)
{
    TField f{name, {}};
    for (double v : a) f.Bits.push_back(BitsOf(v));
    return f;
}

TField Field(const char* name, double v)
{
    return {name, {BitsOf(v)}};
}

std::vector<TField> Fields(const TRun& run)
{
    const TChartRecord& r = run.Record;
    std::vector<TField> f;
    f.push_back(Field("T", r.T));
    f.push_back({"Moment.Date",
                 {static_cast<uint64_t>(static_cast<uint32_t>(r.Moment.Year)),
                  static_cast<uint64_t>(static_cast<uint32_t>(r.Moment.Month)),
                  static_cast<uint64_t>(static_cast<uint32_t>(r.Moment.Day))}});
    f.push_back({"Moment.Place",
                 {BitsOf(r.Moment.LocalTime), BitsOf(r.Moment.Zone), BitsOf(r.Moment.Latitude),
                  BitsOf(r.Moment.Longitude)}});
    TField on{"PointOn", {}};
    for (int16_t v : r.PointOn) on.Bits.push_back(static_cast<uint16_t>(v));
    f.push_back(on);
    f.push_back(Field("Longitude", r.Longitude));
    f.push_back(Field("LongitudeNext", r.LongitudeNext));
    f.push_back(Field("HelioLongitude", r.HelioLongitude));
    f.push_back(Field("SiderealLongitude", r.SiderealLongitude));
    f.push_back(Field("SiderealLongitudeNext", r.SiderealLongitudeNext));
    f.push_back(Field("NodeLongitude", r.NodeLongitude));
    f.push_back(Field("NodeLongitudeNext", r.NodeLongitudeNext));
    f.push_back(Field("DeclLongitude", r.DeclLongitude));
    f.push_back(Field("DeclLongitudeNext", r.DeclLongitudeNext));
    f.push_back(Field("Declination", r.Declination));
    f.push_back(Field("DeclinationNext", r.DeclinationNext));
    f.push_back(Field("Latitude", r.Latitude));
    f.push_back(Field("RightAscension", r.RightAscension));
    f.push_back(Field("Distance", r.Distance));
    f.push_back(Field("HelioLatitude", r.HelioLatitude));
    f.push_back(Field("HelioDistance", r.HelioDistance));
    f.push_back(Field("HousePosition", r.HousePosition));
    f.push_back(Field("Speed", r.Speed));
    f.push_back(Field("Altitude", r.Altitude));
    f.push_back(Field("Phase", r.Phase));
    f.push_back(Field("PhaseNext", r.PhaseNext));
    f.push_back(Field("MoonTopoLongitude", r.MoonTopoLongitude));
    f.push_back(Field("MoonTopoLatitude", r.MoonTopoLatitude));
    f.push_back(Field("SiderealCorrection", r.SiderealCorrection));
    f.push_back(Field("PrevEclipseT", r.PrevEclipseT));
    f.push_back(Field("NextEclipseT", r.NextEclipseT));
    // The engine's settings after the case's chart, before they are restored
    // (the polar dialog and the eclipse search write some of them).
    f.push_back({"After.HouseSystem.Window",
                 {run.HouseSystemAfter,
                  static_cast<uint64_t>(static_cast<uint32_t>(run.EclipseSearchWindowAfter))}});
    TField fail{"Failure", {}};
    for (unsigned char ch : run.Failure) fail.Bits.push_back(ch);
    f.push_back(fail);
    return f;
}

uint64_t Digest(const std::vector<TField>& fields)
{
    uint64_t h = DigestStart;
    auto add = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i) h = DigestByte(h, static_cast<unsigned char>(v >> (8 * i)));
    };
    for (const TField& f : fields) {
        add(f.Bits.size());
        for (uint64_t b : f.Bits) add(b);
    }
    return h;
}

std::string FieldLine(const TField& f)
{
    std::string s = "  " + f.Name;
    char b[20];
    for (uint64_t v : f.Bits) {
        std::snprintf(b, sizeof b, " %" PRIx64, v);
        s += b;
    }
    return s;
}

// One computed case: its line and, when kept whole, its field lines.
struct TResult {
    std::string Line;
    std::vector<std::string> FieldLines;
};

TResult Compute(int n, const TCase& c, bool whole)
{
    const std::vector<TField> fields = Fields(Run(c));
    char b[40];
    std::snprintf(b, sizeof b, "C %d %016" PRIx64 " ", n, Digest(fields));
    TResult r{b + c.Text, {}};
    if (whole)
        for (const TField& f : fields) r.FieldLines.push_back(FieldLine(f));
    return r;
}

int Usage()
{
    std::cerr << "usage: chart_corpus --write FILE | --check FILE | --full FILE\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return Usage();
    const std::string mode = argv[1];
    const std::string path = argv[2];
    if (mode != "--write" && mode != "--check" && mode != "--full") return Usage();
    const std::vector<TCase> cases = Cases();

    if (mode == "--write" || mode == "--full") {
        std::ofstream out(path, std::ios::binary);
        out << "# Chart corpus: C <case> <digest of the record> <settings and moment>;\n"
               "# every 32nd case with its record (bit patterns in hexadecimal).\n"
               "# Written by tools/golden.sh; checked by the test golden_charts.\n";
        for (std::size_t n = 0; n < cases.size(); ++n) {
            const TResult r =
                Compute(static_cast<int>(n), cases[n], mode == "--full" || n % 32 == 0);
            out << r.Line << '\n';
            for (const std::string& l : r.FieldLines) out << l << '\n';
        }
        return out ? 0 : 1;
    }

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << path << "\n";
        return 2;
    }
    // The corpus as lines per case: its "C" line and its field lines.
    std::vector<std::string> lines;
    std::map<int, std::vector<std::string>> wholeCases;
    std::string line;
    int current = -1;
    while (std::getline(in, line)) {
        if (line.rfind("C ", 0) == 0) {
            lines.push_back(line);
            current = static_cast<int>(lines.size()) - 1;
        } else if (line.rfind("  ", 0) == 0 && current >= 0) {
            wholeCases[current].push_back(line);
        }
    }
    int differences = 0;
    if (lines.size() != cases.size()) {
        std::cerr << "corpus has " << lines.size() << " cases, the generator " << cases.size()
                  << "\n";
        ++differences;
    }
    for (std::size_t n = 0; n < cases.size() && n < lines.size(); ++n) {
        const auto whole = wholeCases.find(static_cast<int>(n));
        const TResult r = Compute(static_cast<int>(n), cases[n], whole != wholeCases.end());
        if (r.Line == lines[n]) continue;
        ++differences;
        if (differences > 20) continue;
        std::cerr << "case " << n << " differs\n  corpus: " << lines[n] << "\n  now:    " << r.Line
                  << "\n";
        if (whole != wholeCases.end())
            for (std::size_t i = 0; i < r.FieldLines.size() && i < whole->second.size(); ++i)
                if (r.FieldLines[i] != whole->second[i])
                    std::cerr << "  field, corpus:" << whole->second[i]
                              << "\n  field, now:   " << r.FieldLines[i] << "\n";
    }
    if (differences) {
        std::cerr << differences << " of " << cases.size() << " cases differ\n";
        return 1;
    }
    std::cout << cases.size() << " charts as recorded\n";
    return 0;
}
