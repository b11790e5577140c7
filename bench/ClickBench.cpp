// Timing of the calculator as the host program drives it: the module is
// loaded from the server's folder and every request goes through its
// HttpExtensionProc, with a control block that collects the answer in memory.
//
// - a default click: the post of the page as a new visitor sends it (chart,
//   search, sort, report, page);
// - the worst click: an unreadable range (every level fits: 9306 lines);
// - the memory of a session without a report, as the growth of the resident
//   set over many new sessions.

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Executable.h"
#include "web/framework/IsapiInterface.h"

namespace {

struct TModule {
    TGetExtensionVersionProc GetExtensionVersion = nullptr;
    THttpExtensionProcProc HttpExtensionProc = nullptr;
    TTerminateExtensionProc TerminateExtension = nullptr;
};

// The folder of this program's executable.
std::string ExeFolder() {
    const std::optional<std::string> p = ExecutablePath();
    if (!p) return ".";
    return p->substr(0, p->rfind('/'));
}

// Loads the module once, from PL_MODULE or the server's folder of the build.
const TModule& Module() {
    static const TModule module = [] {
        const char* env = std::getenv("PL_MODULE");
        const std::string path = env ? env : ExeFolder() + "/../server/libpricelevels.so";
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) throw std::runtime_error(std::string("cannot load ") + path + ": " + dlerror());
        TModule m;
        m.GetExtensionVersion =
            reinterpret_cast<TGetExtensionVersionProc>(::dlsym(handle, "GetExtensionVersion"));
        m.HttpExtensionProc =
            reinterpret_cast<THttpExtensionProcProc>(::dlsym(handle, "HttpExtensionProc"));
        m.TerminateExtension =
            reinterpret_cast<TTerminateExtensionProc>(::dlsym(handle, "TerminateExtension"));
        THseVersionInfo version{};
        // Room for the sessions that the repetitions of the memory figure open.
        version.MaxSessions = 1000000;
        if (!m.GetExtensionVersion || !m.HttpExtensionProc || !m.GetExtensionVersion(&version))
            throw std::runtime_error(std::string("module did not start: ") +
                                     version.lpszExtensionDesc);
        return m;
    }();
    return module;
}

// One request and its answer.
struct TExchange {
    TExtensionControlBlock ecb{};
    int status = 0;
    std::string location;
    std::string body;
};

int SendHeaders(TExtensionControlBlock* ecb, int status, const THttpHeaderField* headers,
                size_t count) {
    auto* x = reinterpret_cast<TExchange*>(ecb);
    x->status = status;
    for (size_t i = 0; i < count; ++i)
        if (std::string(headers[i].Name) == "Location") x->location = headers[i].Value;
    return 1;
}

int Write(TExtensionControlBlock* ecb, const void* data, size_t length) {
    reinterpret_cast<TExchange*>(ecb)->body.append(static_cast<const char*>(data), length);
    return 1;
}

const THttpHeaderField BrowserHeaders[] = {
    {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) Gecko/20100101 Firefox/128.0"},
    {"Content-Type", "application/x-www-form-urlencoded"},
};

TExchange Request(const char* method, const std::string& path, const std::string& body = "") {
    TExchange x;
    x.ecb.cbSize = sizeof(TExtensionControlBlock);
    x.ecb.Method = method;
    x.ecb.Path = path.c_str();
    x.ecb.QueryString = "";
    x.ecb.Headers = BrowserHeaders;
    x.ecb.HeaderCount = 2;
    x.ecb.Body = reinterpret_cast<const uint8_t*>(body.data());
    x.ecb.BodyLength = body.size();
    x.ecb.SendResponseHeaders = SendHeaders;
    x.ecb.WriteClient = Write;
    Module().HttpExtensionProc(&x.ecb);
    return x;
}

// Opens a session: the address of its page.
std::string NewSession() {
    const TExchange x = Request("GET", "/");
    if (x.status != 302 || x.location.empty()) throw std::runtime_error("no session");
    const size_t at = x.location.find("/EXEC/");
    return x.location.substr(at == std::string::npos ? 0 : at);
}

// The page number that the next post must carry: the form's action holds the
// session's current page address.
std::string PageAddress(const std::string& page) {
    const std::string key = "action=\"";
    const size_t at = page.find(key);
    if (at == std::string::npos) throw std::runtime_error("page without a form");
    return page.substr(at + key.size(), page.find('"', at + key.size()) - at - key.size());
}

// The fields of the page as a new visitor posts them, on the given day of
// December 2026 (the clicks of a run cycle through the month, so that no
// chart repeats the one before).
std::string ClickBody(const std::string& range, int day) {
    return "IWEdit2=" + std::to_string(day) +
           "&IWComboBox1=11&IWEdit3=9%3A30&IWEdit4=2026&IWComboBox8=0&IWEdit7=5"
           "&IWComboBox14=1&IWEdit1=1000&IWMemo1=&IWEdit5=" + range +
           "&IWCheckBox1=on&IWComboBox2=1&IWComboBox3=1&IWButton1=Calculate%21";
}

void Click(benchmark::State& state, const std::string& range) {
    std::string address = PageAddress(Request("GET", NewSession()).body);
    size_t bytes = 0;
    int day = 0;
    for (auto _ : state) {
        TExchange x = Request("POST", address, ClickBody(range, 1 + day++ % 28));
        if (x.status != 200) {
            state.SkipWithError("click not served");
            break;
        }
        address = PageAddress(x.body);
        bytes = x.body.size();
    }
    state.counters["page_bytes"] = static_cast<double>(bytes);
}

void BM_DefaultClick(benchmark::State& state) { Click(state, "2"); }
BENCHMARK(BM_DefaultClick)->Unit(benchmark::kMillisecond);

void BM_WorstClick(benchmark::State& state) { Click(state, "x"); }
BENCHMARK(BM_WorstClick)->Unit(benchmark::kMillisecond);

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Memory of one session without a report: the growth of the resident set over
// a batch of new sessions, divided by their number.
void BM_SessionMemory(benchmark::State& state) {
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
