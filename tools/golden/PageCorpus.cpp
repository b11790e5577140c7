// The page part of the golden corpus: the answers (status, headers, body) of
// a few hundred requests through the module's HttpExtensionProc, loaded with
// dlopen and called with control blocks in memory as the host program does
// (server/ModuleHost.h): session starts, clicks over every
// field of the form with readable and unreadable entries, Helio and
// Declination, single points and pairs, both sort orders, the range that
// lists every level, posts without the button, stale pages, unknown
// sessions, HEAD and other methods, refused browsers.
//
//   page_corpus MODULE --write FILE   runs every request, writes the corpus
//   page_corpus MODULE --check FILE   runs every request and compares
//   page_corpus MODULE --dump N       prints the answer of request N whole
//
// A line "R <n> <digest> <status> <bytes> <request>" per request, with a
// 64-bit FNV-1a digest of the status, the headers and the body. Session
// identifiers (32 hexadecimal digits) are replaced by "<session>" first.
// The form's defaults come from the server's clock: this program supplies
// the C library's time() to the module (2026-12-29 12:00:00 UTC, TZ=UTC),
// so that the pages do not depend on the day the corpus is checked.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "server/ModuleHost.h"
#include "tools/golden/CorpusSupport.h"

// The clock of the module's pages (the module resolves time() to this
// program's definition, which is exported).
extern "C" time_t time(time_t* out)
{
    const time_t fixed = 1798545600;  // 2026-12-29 12:00:00 UTC
    if (out) *out = fixed;
    return fixed;
}

namespace {

TModuleHandle module;

constexpr const char* Firefox =
    "Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0";
constexpr const char* Explorer = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

TModuleAnswer Call(const std::string& method, const std::string& path, const std::string& body,
                   const char* agent = Firefox)
{
    TModuleRequest request;
    request.Method = method;
    request.Path = path;
    request.Headers = {{"Host", "localhost"}, {"User-Agent", agent}};
    if (!body.empty())
        request.Headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.Body = body;
    return CallModule(module.HttpExtensionProc, request);
}

// Replaces every run of exactly 32 lowercase hexadecimal digits.
std::string WithoutSessions(const std::string& s)
{
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    std::string r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t j = i;
        while (j < s.size() && hex(s[j])) ++j;
        if (j - i == 32 && (i == 0 || !hex(s[i - 1]))) {
            r += "<session>";
            i = j;
        } else if (j > i) {
            r.append(s, i, j - i);
            i = j;
        } else {
            r += s[i++];
        }
    }
    return r;
}

uint64_t Digest(const std::string& s)
{
    uint64_t h = DigestStart;
    for (unsigned char c : s) h = DigestByte(h, c);
    return h;
}

// ---- The requests -----------------------------------------------------------

struct TRecorded {
    std::string Request;  // method, path kind and body
    std::string Answer;   // status, headers and body, sessions replaced
    int Status;
};

std::vector<TRecorded> recorded;

// The answer as the corpus holds it: the status, a line "Name: value" per
// header and one with HttpExtensionProc's result, an empty line, the body.
void Record(const std::string& method, const std::string& what, const std::string& body,
            const TModuleAnswer& a)
{
    std::string answer = std::to_string(a.Status) + "\n";
    for (const auto& [name, value] : a.Headers) answer += name + ": " + value + "\n";
    answer += "(result " + std::to_string(a.Result) + ")\n\n" + a.Body;
    recorded.push_back({method + " " + what + (body.empty() ? "" : " " + body),
                        WithoutSessions(answer), a.Status});
}

std::string Action(const std::string& page)
{
    const std::string key = "action=\"";
    const std::size_t at = page.find(key);
    if (at == std::string::npos) return {};
    const std::size_t end = page.find('"', at + key.size());
    return page.substr(at + key.size(), end - at - key.size());
}

// A session: its current page address.
struct TSession {
    std::string Page;
    std::string Previous;

    void Start(const char* agent = Firefox)
    {
        const TModuleAnswer start = Call("GET", "/", "", agent);
        Record("GET", "/", "", start);
        Page = start.Header("Location");
        const TModuleAnswer page = Call("GET", Page, "", agent);
        Record("GET", "page", "", page);
    }
    void Post(const std::string& body, const std::string& what = "page")
    {
        const TModuleAnswer a = Call("POST", what == "stale" ? Previous : Page, body);
        Record("POST", what, body, a);
        const std::string next = Action(a.Body);
        if (!next.empty() && next != Page) {
            Previous = Page;
            Page = next;
        }
    }
};

// The form's fields as a visitor posts them.
struct TForm {
    std::string Day = "19", Month = "11", Time = "9%3A30", Year = "2026", AmPm = "0", Zone = "5",
                EastWest = "1", Price = "1000", Memo = "", Range = "2", Helio = "on",
                Declination = "", Pairs = "1", Sort = "1";
    bool Button = true;

    std::string Body() const
    {
        std::string b = "IWEdit2=" + Day + "&IWComboBox1=" + Month + "&IWEdit3=" + Time +
                        "&IWEdit4=" + Year + "&IWComboBox8=" + AmPm + "&IWEdit7=" + Zone +
                        "&IWComboBox14=" + EastWest + "&IWEdit1=" + Price + "&IWMemo1=" + Memo +
                        "&IWEdit5=" + Range;
        if (!Helio.empty()) b += "&IWCheckBox1=" + Helio;
        if (!Declination.empty()) b += "&IWCheckBox2=" + Declination;
        b += "&IWComboBox2=" + Pairs + "&IWComboBox3=" + Sort;
        if (Button) b += "&IWButton1=Calculate%21";
        return b;
    }
};

void RunRequests()
{
    // Session start and the pages of a new visitor.
    {
        TSession s;
        s.Start();
        s.Post(TForm().Body());
        TSession e;
        e.Start(Explorer);
        e.Post(TForm().Body());
    }
    // Refused browser, other methods, unknown sessions, HEAD.
    Record("GET", "/ curl", "", Call("GET", "/", "", "curl/8.5.0"));
    Record("HEAD", "/", "", Call("HEAD", "/", ""));
    Record("POST", "/", "", Call("POST", "/", "a=1"));
    Record("PUT", "/", "", Call("PUT", "/", ""));
    Record("GET", "unknown", "", Call("GET", "/EXEC/1/00000000000000000000000000000000", ""));
    Record("POST", "unknown", "", Call("POST", "/EXEC/1/x", TForm().Body()));
    Record("GET", "/favicon.ico", "", Call("GET", "/favicon.ico", ""));

    // One field at a time over readable and unreadable entries.
    struct TFieldValues {
        std::string TForm::*Field;
        std::vector<std::string> Values;
    };
    const std::vector<TFieldValues> fields = {
        {&TForm::Day,
         {"1", "31", "0", "32", "", "abc", "%241F", "0x1f", "+5", "-3", "%205", "29",
          "99999999999"}},
        {&TForm::Month, {"0", "1", "5", "11", "-1", "12", "x", ""}},
        {&TForm::Time,
         {"0%3A00", "23%3A59", "12%3A00", "9.3", "", "ab", "25%3A00", "9%3A30%3A15",
          "%209%20%3A%2030", "9%3A75", "-1%3A00", "1e2", "123456789012345678901234567890"}},
        {&TForm::Year,
         {"1582", "1583", "1900", "-500", "0", "3000", "", "x", "0x7EA", "1", "-3000", "2147483648",
          "%242026"}},
        {&TForm::AmPm, {"1", "2", "-1", ""}},
        {&TForm::Zone, {"0", "-3", "5%3A30", "", "abc", "14", "12.45", "-12", "5.5", "1e3"}},
        {&TForm::EastWest, {"0", "2", ""}},
        {&TForm::Price,
         {"0", "-5", "1%2C000", "1e3", "", "abc", "0.5", "99999", "12.345", "%201000", "1000%20",
          "inf", "nan", "1e308"}},
        {&TForm::Memo, {"some+text", "%3C%2Ftextarea%3E%3Cb%3E%0D%0Aline+2"}},
        {&TForm::Range, {"0", "-1", "", "abc", "100", "0.01", "1%2C5", "1e-3"}},
        {&TForm::Helio, {"", "off", "1"}},
        {&TForm::Declination, {"on", "1"}},
        {&TForm::Pairs, {"0", "2", "-1", ""}},
        {&TForm::Sort, {"0", "2", "-1", ""}},
    };
    {
        TSession s;
        s.Start();
        int n = 0;
        for (const TFieldValues& f : fields)
            for (const std::string& v : f.Values) {
                if (n++ % 20 == 0) s.Start();
                TForm form;
                form.*(f.Field) = v;
                s.Post(form.Body());
            }
    }
    // Helio and Declination with single points and pairs in both orders.
    {
        TSession s;
        s.Start();
        for (const char* helio : {"", "on"})
            for (const char* decl : {"", "on"})
                for (const char* pairs : {"0", "1"})
                    for (const char* sort : {"0", "1"}) {
                        TForm form;
                        form.Helio = helio;
                        form.Declination = decl;
                        form.Pairs = pairs;
                        form.Sort = sort;
                        form.Range = "50";
                        s.Post(form.Body());
                    }
    }
    // The worst case: an unreadable range lets every level fit.
    {
        TSession s;
        s.Start();
        TForm form;
        form.Range = "x";
        form.Declination = "on";
        s.Post(form.Body());
        form.Sort = "0";
        s.Post(form.Body());
    }
    // Posts without the button, stale pages, missing and repeated fields.
    {
        TSession s;
        s.Start();
        TForm form;
        form.Range = "100";
        s.Post(form.Body());
        TForm quiet;
        quiet.Price = "1234";
        quiet.Button = false;
        s.Post(quiet.Body());
        TForm stale;
        stale.Price = "555";
        s.Post(stale.Body(), "stale");
        s.Post("");
        s.Post("IWButton1=Calculate%21");
        s.Post(
            "IWEdit1=%22%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E&IWEdit1=second"
            "&IWEdit5=100%&IWMemo1=%3C%2Ftextarea%3E&IWComboBox1=12&IWComboBox3=0"
            "&IWButton1=Calculate%21");
        s.Post("IWEdit2=5&IWEdit2=6&IWButton1=Calculate%21&IWButton1=Calculate%21");
        s.Post("garbage%zz&&==&IWButton1");
        Record("GET", "page", "", Call("GET", s.Page, ""));
        Record("HEAD", "page", "", Call("HEAD", s.Page, ""));
    }
    // Random forms over the range of years and fields.
    {
        TRandom r{11};
        const std::vector<std::string> days = {"1", "7", "15", "28", "30", "31", "x"};
        const std::vector<std::string> months = {"0", "1", "2", "3", "4",  "5",
                                                 "6", "7", "8", "9", "10", "11"};
        const std::vector<std::string> times = {"0%3A00",  "6%3A15",  "9%3A30", "12%3A00",
                                                "11%3A59", "18%3A45", "3%3A03"};
        const std::vector<std::string> years = {"-2000", "-500", "1",    "1000", "1582",
                                                "1600",  "1850", "1900", "1950", "1981",
                                                "2000",  "2026", "2100", "2500", "3000"};
        const std::vector<std::string> zones = {"0", "1", "5", "8", "10", "12", "3%3A30", "5.45"};
        const std::vector<std::string> prices = {"1",    "10",   "50",    "100", "360",
                                                 "1000", "2500", "10000", "0.75"};
        const std::vector<std::string> ranges = {"0.5", "1", "2", "5", "20", "100"};
        const std::vector<std::string> indices = {"0", "1"};
        const std::vector<std::string> checks = {"", "on"};
        TSession s;
        s.Start();
        for (int n = 0; n < 220; ++n) {
            if (n % 25 == 0) s.Start();
            TForm f;
            f.Day = r.Pick(days);
            f.Month = r.Pick(months);
            f.Time = r.Pick(times);
            f.Year = r.Pick(years);
            f.AmPm = r.Pick(indices);
            f.Zone = r.Pick(zones);
            f.EastWest = r.Pick(indices);
            f.Price = r.Pick(prices);
            f.Range = r.Pick(ranges);
            f.Helio = r.Pick(checks);
            f.Declination = r.OneIn(3) ? r.Pick(checks) : f.Declination;
            f.Pairs = r.OneIn(4) ? indices[0] : indices[1];
            f.Sort = r.Pick(indices);
            s.Post(f.Body());
        }
    }
}

int Usage()
{
    std::cerr << "usage: page_corpus MODULE --write FILE | --check FILE | --dump N\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) return Usage();
    const std::string mode = argv[2];
    if (mode != "--write" && mode != "--check" && mode != "--dump") return Usage();
    setenv("TZ", "UTC", 1);
    tzset();
    std::string error;
    switch (LoadModule(argv[1], module, error)) {
    case TModuleLoad::Loaded:
        break;
    case TModuleLoad::CannotOpen:
        std::cerr << "cannot load " << argv[1] << ": " << error << "\n";
        return 2;
    case TModuleLoad::NoEntryPoints:
        std::cerr << argv[1] << " does not export the extension entry points\n";
        return 2;
    }
    THseVersionInfo version{};
    version.MaxSessions = 100000;
    if (!module.GetExtensionVersion(&version)) {
        std::cerr << "module did not start\n";
        return 2;
    }
    RunRequests();

    std::vector<std::string> lines;
    for (std::size_t n = 0; n < recorded.size(); ++n) {
        const TRecorded& r = recorded[n];
        char b[80];
        std::snprintf(b, sizeof b, "R %zu %016" PRIx64 " %d %zu ", n, Digest(r.Answer), r.Status,
                      r.Answer.size());
        lines.push_back(b + WithoutSessions(r.Request));
    }
    if (mode == "--dump") {
        const std::size_t n = std::strtoul(argv[3], nullptr, 10);
        if (n >= recorded.size()) return Usage();
        std::cout << lines[n] << "\n" << recorded[n].Answer;
        return 0;
    }
    if (mode == "--write") {
        std::ofstream out(argv[3], std::ios::binary);
        out << "# Page corpus: R <request> <digest of the answer> <status> <bytes> <request>.\n"
               "# Written by tools/golden.sh; checked by the test golden_pages.\n";
        for (const std::string& l : lines) out << l << '\n';
        return out ? 0 : 1;
    }
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[3] << "\n";
        return 2;
    }
    std::vector<std::string> corpus;
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("R ", 0) == 0) corpus.push_back(line);
    int differences = 0;
    if (corpus.size() != lines.size()) {
        std::cerr << "corpus has " << corpus.size() << " requests, the generator " << lines.size()
                  << "\n";
        ++differences;
    }
    for (std::size_t n = 0; n < lines.size() && n < corpus.size(); ++n) {
        if (lines[n] == corpus[n]) continue;
        if (++differences <= 20)
            std::cerr << "request " << n << " differs (see --dump " << n
                      << ")\n  corpus: " << corpus[n] << "\n  now:    " << lines[n] << "\n";
    }
    if (differences) {
        std::cerr << differences << " of " << lines.size() << " answers differ\n";
        return 1;
    }
    std::cout << lines.size() << " answers as recorded\n";
    return 0;
}
