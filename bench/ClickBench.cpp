// Timing of the calculator as the host program drives it: the module is
// loaded from the server's folder and every request goes through its
// HttpExtensionProc, with the host's control block that collects the answer
// in memory (server/ModuleHost.h).
//
// - a default click: the post of the page as a new visitor sends it (chart,
//   search, sort, report, page);
// - the worst click: an unreadable range (every level fits: 9306 lines);
// - the memory of a session without a report, as the growth of the resident
//   set over many new sessions.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "server/ModuleHost.h"

namespace {

// The module's path: PL_MODULE, else the server's folder of the build.
std::string ModulePath()
{
    if (const char* env = std::getenv("PL_MODULE")) return env;
    const std::optional<std::string> folder = ExecutableFolder();
    if (!folder)
        throw std::runtime_error("cannot find the program's folder: set PL_MODULE to the module");
    return *folder + "../server/" + ModuleFileName;
}

// Loads and starts the module once; it stays loaded until the program ends.
const TModuleHandle& Module()
{
    static const TModuleHandle module = [] {
        const std::string path = ModulePath();
        TModuleHandle m;
        std::string error;
        switch (LoadModule(path, m, error)) {
        case TModuleLoad::Loaded:
            break;
        case TModuleLoad::CannotOpen:
            throw std::runtime_error("cannot load " + path + ": " + error);
        case TModuleLoad::NoEntryPoints:
            throw std::runtime_error(path + " does not export the extension entry points");
        }
        THseVersionInfo version{};
        // Room for the sessions that the repetitions of the memory figure open.
        version.MaxSessions = 1000000;
        version.SessionsPerAddress = 1000000;
        if (!m.GetExtensionVersion(&version))
            throw std::runtime_error(std::string("module did not start: ") +
                                     version.lpszExtensionDesc);
        return m;
    }();
    return module;
}

TModuleAnswer Request(const char* method, const std::string& path, const std::string& body = "")
{
    TModuleRequest request;
    request.Method = method;
    request.Path = path;
    request.Headers = {
        {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) Gecko/20100101 Firefox/128.0"},
        {"Content-Type", "application/x-www-form-urlencoded"},
    };
    request.Body = body;
    return CallModule(Module().HttpExtensionProc, request);
}

// Opens a session: the address of its page.
std::string NewSession()
{
    const TModuleAnswer x = Request("GET", "/");
    const std::string location = x.Header("Location");
    if (x.Status != 302 || location.empty()) throw std::runtime_error("no session");
    const size_t at = location.find("/EXEC/");
    return location.substr(at == std::string::npos ? 0 : at);
}

// The page number that the next post must carry: the form's action holds the
// session's current page address.
std::string PageAddress(const std::string& page)
{
    const std::string key = "action=\"";
    const size_t at = page.find(key);
    if (at == std::string::npos) throw std::runtime_error("page without a form");
    return page.substr(at + key.size(), page.find('"', at + key.size()) - at - key.size());
}

// The fields of the page as a new visitor posts them, on the given day of
// December 2026 (the clicks of a run cycle through the month, so that no
// chart repeats the one before).
std::string ClickBody(const std::string& range, int day)
{
    return "IWEdit2=" + std::to_string(day) +
           "&IWComboBox1=11&IWEdit3=9%3A30&IWEdit4=2026&IWComboBox8=0&IWEdit7=5"
           "&IWComboBox14=1&IWEdit1=1000&IWMemo1=&IWEdit5=" +
           range + "&IWCheckBox1=on&IWComboBox2=1&IWComboBox3=1&IWButton1=Calculate%21";
}

void Click(benchmark::State& state, const std::string& range)
{
    std::string address = PageAddress(Request("GET", NewSession()).Body);
    size_t bytes = 0;
    int day = 0;
    for (auto _ : state) {
        const TModuleAnswer x = Request("POST", address, ClickBody(range, 1 + day++ % 28));
        if (x.Status != 200) {
            state.SkipWithError("click not served");
            break;
        }
        address = PageAddress(x.Body);
        bytes = x.Body.size();
    }
    state.counters["page_bytes"] = static_cast<double>(bytes);
}

void BM_DefaultClick(benchmark::State& state)
{
    Click(state, "2");
}
BENCHMARK(BM_DefaultClick)->Unit(benchmark::kMillisecond);

void BM_WorstClick(benchmark::State& state)
{
    Click(state, "x");
}
BENCHMARK(BM_WorstClick)->Unit(benchmark::kMillisecond);

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Memory of one session without a report: the growth of the resident set over
// a batch of new sessions, divided by their number.
void BM_SessionMemory(benchmark::State& state)
{
    const int batch = 2000;
    double perSession = 0;
    for (auto _ : state) {
        const long before = ResidentKiB();
        for (int i = 0; i < batch; ++i) NewSession();
        perSession = static_cast<double>(ResidentKiB() - before) * 1024.0 / batch;
    }
    state.counters["bytes_per_session"] = perSession;
}
BENCHMARK(BM_SessionMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
