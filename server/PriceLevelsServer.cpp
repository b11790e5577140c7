// pricelevels-server: the HTTP host of the price-level calculator. It loads
// the module (libpricelevels.so) from its own folder, serves HTTP through
// its front (server/HttpFront.h), which hands every request to the module's
// HttpExtensionProc on a worker thread, and at SIGINT or SIGTERM stops the
// front, calls TerminateExtension and unloads the module.
//
// Usage: pricelevels-server [--port N] [--bind ADDRESS] [--session-timeout MINUTES]
//                           [--max-sessions N] [--session-memory MIB] [--max-connections N]
//                           [--connections-per-address N] [--request-timeout SECONDS]
//                           [--send-timeout SECONDS] [--response-memory MIB]

#include <arpa/inet.h>
#include <dlfcn.h>
#include <malloc.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "server/HttpFront.h"
#include "web/framework/IsapiInterface.h"

namespace {

constexpr const char* ProgramName = "pricelevels-server";
constexpr const char* ModuleFileName = "libpricelevels.so";

// File descriptors kept for other uses than connections (the listening
// socket, the module's files, the standard streams).
constexpr rlim_t SpareFileDescriptors = 64;

struct TOptions {
    int Port = 8080;
    std::string Bind = "127.0.0.1";
    double SessionTimeoutMinutes = 10;
    double SweepSeconds = 0;  // 0: the module's own interval
    int32_t MaxSessions = 0;  // 0: the module's own limit
    int32_t SessionMemoryMiB = 0;  // 0: the module's own budget
    unsigned MaxConnections = 1024;
    unsigned ConnectionsPerAddress = 64;
    double RequestTimeoutSeconds = 30;
    double SendTimeoutSeconds = 60;
    unsigned ResponseMemoryMiB = 64;
    bool TestHoldResponses = false;
};

void Usage(FILE* to)
{
    std::fprintf(to,
                 "Usage: %s [--port N] [--bind ADDRESS] [--session-timeout MINUTES] "
                 "[--max-sessions N] [--session-memory MIB]\n"
                 "       [--max-connections N] [--connections-per-address N] "
                 "[--request-timeout SECONDS]\n"
                 "       [--send-timeout SECONDS] [--response-memory MIB]\n"
                 "  --port N                   TCP port to listen on (default 8080; 0 picks a free one)\n"
                 "  --bind ADDRESS             IPv4 or IPv6 address to listen on (default 127.0.0.1)\n"
                 "  --session-timeout MINUTES  idle minutes after which a session ends (default 10)\n"
                 "  --max-sessions N           most sessions open at once (default 5000)\n"
                 "  --session-memory MIB       MiB of memory all sessions may hold (default 512)\n"
                 "  --max-connections N        most connections open at once (default 1024)\n"
                 "  --connections-per-address N\n"
                 "                             most connections open at once from one client\n"
                 "                             address (default 64)\n"
                 "  --request-timeout SECONDS  time a connection has for one whole request, from its\n"
                 "                             opening or its previous answer (default 30)\n"
                 "  --send-timeout SECONDS     time a client has to take an answer (default 60)\n"
                 "  --response-memory MIB      memory of answers not yet taken by their clients, beyond\n"
                 "                             which requests are refused with 503; the clients of one\n"
                 "                             address may hold an eighth of it (default 64)\n",
                 ProgramName);
}

bool ParseDouble(const char* s, double& value)
{
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, value);
    return ec == std::errc() && p == end && value == value;
}

bool ParseInt(const char* s, long long low, long long high, long long& value)
{
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, value);
    return ec == std::errc() && p == end && value >= low && value <= high;
}

// Returns 0 when the options were read, else the exit code.
int ParseOptions(int argc, char** argv, TOptions& options, bool& help)
{
    help = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (arg == "--help" || arg == "-h") {
            help = true;
            return 0;
        }
        const std::size_t eq = arg.find('=');
        if (arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
            value = std::string(arg.substr(eq + 1));
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        auto next = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        long long n = 0;
        double x = 0;
        if (arg == "--port") {
            if (!next() || !ParseInt(value.c_str(), 0, 65535, n)) {
                std::fprintf(stderr, "%s: --port needs a number 0..65535\n", ProgramName);
                return 2;
            }
            options.Port = static_cast<int>(n);
        } else if (arg == "--bind") {
            if (!next() || value.empty()) {
                std::fprintf(stderr, "%s: --bind needs an address\n", ProgramName);
                return 2;
            }
            options.Bind = value;
        } else if (arg == "--session-timeout") {
            if (!next() || !ParseDouble(value.c_str(), x) || !(x > 0) || x > 1e6) {
                std::fprintf(stderr, "%s: --session-timeout needs a positive number of minutes\n",
                             ProgramName);
                return 2;
            }
            options.SessionTimeoutMinutes = x;
        } else if (arg == "--sweep-interval") {
            // Seconds between two sweeps of idle sessions (for tests).
            if (!next() || !ParseDouble(value.c_str(), x) || !(x > 0) || x > 1e6) {
                std::fprintf(stderr, "%s: --sweep-interval needs a positive number of seconds\n",
                             ProgramName);
                return 2;
            }
            options.SweepSeconds = x;
        } else if (arg == "--test-hold-responses") {
            // For the load tests: a request with the header "X-Test-Hold: 1"
            // waits inside the module's answer (holding one of its request
            // slots) until SIGUSR1 or 30 seconds. Off unless given.
            options.TestHoldResponses = true;
        } else if (arg == "--max-connections" || arg == "--connections-per-address") {
            if (!next() || !ParseInt(value.c_str(), 1, 1000000, n)) {
                std::fprintf(stderr, "%s: %s needs a number 1..1000000\n", ProgramName,
                             std::string(arg).c_str());
                return 2;
            }
            (arg == "--max-connections" ? options.MaxConnections : options.ConnectionsPerAddress) =
                static_cast<unsigned>(n);
        } else if (arg == "--response-memory") {
            if (!next() || !ParseInt(value.c_str(), 1, 1 << 20, n)) {
                std::fprintf(stderr, "%s: --response-memory needs a number of MiB 1..1048576\n",
                             ProgramName);
                return 2;
            }
            options.ResponseMemoryMiB = static_cast<unsigned>(n);
        } else if (arg == "--request-timeout" || arg == "--send-timeout") {
            if (!next() || !ParseDouble(value.c_str(), x) || !(x > 0) || x > 1e6) {
                std::fprintf(stderr, "%s: %s needs a positive number of seconds\n", ProgramName,
                             std::string(arg).c_str());
                return 2;
            }
            (arg == "--request-timeout" ? options.RequestTimeoutSeconds
                                        : options.SendTimeoutSeconds) = x;
        } else if (arg == "--max-sessions") {
            if (!next() || !ParseInt(value.c_str(), 1, INT32_MAX, n)) {
                std::fprintf(stderr, "%s: --max-sessions needs a positive number\n", ProgramName);
                return 2;
            }
            options.MaxSessions = static_cast<int32_t>(n);
        } else if (arg == "--session-memory") {
            if (!next() || !ParseInt(value.c_str(), 1, 1 << 20, n)) {
                std::fprintf(stderr, "%s: --session-memory needs a number of MiB 1..1048576\n",
                             ProgramName);
                return 2;
            }
            options.SessionMemoryMiB = static_cast<int32_t>(n);
        } else {
            std::fprintf(stderr, "%s: unknown option %s\n", ProgramName, argv[i]);
            Usage(stderr);
            return 2;
        }
    }
    return 0;
}

std::string ExecutableFolder()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string path(buf, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// ---- The module

struct TModule {
    void* Handle = nullptr;
    TGetExtensionVersionProc GetExtensionVersion = nullptr;
    THttpExtensionProcProc HttpExtensionProc = nullptr;
    TTerminateExtensionProc TerminateExtension = nullptr;
};

TModule Module;

// The connection bound that the process's file descriptors allow: the soft
// limit is raised as far as needed and allowed, and the bound lowered (with a
// notice) when the hard limit is below it.
unsigned ConnectionBound(unsigned wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
    const rlim_t needed = wanted + SpareFileDescriptors;
    if (limit.rlim_cur < needed) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur >= needed) return wanted;
    const unsigned bound = limit.rlim_cur > 2 * SpareFileDescriptors
                               ? static_cast<unsigned>(limit.rlim_cur - SpareFileDescriptors)
                               : static_cast<unsigned>(SpareFileDescriptors);
    std::fprintf(stderr, "%s: %u file descriptors allowed: at most %u connections instead of %u\n",
                 ProgramName, static_cast<unsigned>(limit.rlim_cur), bound, wanted);
    return bound;
}

} // namespace

int main(int argc, char** argv)
{
    TOptions options;
    bool help = false;
    if (const int code = ParseOptions(argc, argv, options, help)) return code;
    if (help) {
        Usage(stdout);
        return 0;
    }

    sockaddr_storage address{};
    socklen_t addressLength = 0;
    bool ipv6 = false;
    {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        if (inet_pton(AF_INET, options.Bind.c_str(), &v4->sin_addr) == 1) {
            v4->sin_family = AF_INET;
            v4->sin_port = htons(static_cast<uint16_t>(options.Port));
            addressLength = sizeof(sockaddr_in);
        } else if (inet_pton(AF_INET6, options.Bind.c_str(), &v6->sin6_addr) == 1) {
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(static_cast<uint16_t>(options.Port));
            addressLength = sizeof(sockaddr_in6);
            ipv6 = true;
        } else {
            std::fprintf(stderr, "%s: --bind: not an IPv4 or IPv6 address: %s\n", ProgramName,
                         options.Bind.c_str());
            return 2;
        }
    }
    (void)addressLength;

    // Signals: SIGINT and SIGTERM are awaited by the main thread; every thread
    // started from here on inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    if (options.TestHoldResponses) sigaddset(&stopSignals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    const std::string modulePath = ExecutableFolder() + ModuleFileName;
    Module.Handle = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Module.Handle) {
        std::fprintf(stderr, "%s: cannot load the module %s: %s\n", ProgramName,
                     modulePath.c_str(), dlerror());
        return 1;
    }
    Module.GetExtensionVersion =
        reinterpret_cast<TGetExtensionVersionProc>(dlsym(Module.Handle, "GetExtensionVersion"));
    Module.HttpExtensionProc =
        reinterpret_cast<THttpExtensionProcProc>(dlsym(Module.Handle, "HttpExtensionProc"));
    Module.TerminateExtension =
        reinterpret_cast<TTerminateExtensionProc>(dlsym(Module.Handle, "TerminateExtension"));
    if (!Module.GetExtensionVersion || !Module.HttpExtensionProc || !Module.TerminateExtension) {
        std::fprintf(stderr, "%s: %s does not export the extension entry points\n", ProgramName,
                     modulePath.c_str());
        dlclose(Module.Handle);
        return 1;
    }

    THseVersionInfo version{};
    version.SessionTimeoutMinutes = options.SessionTimeoutMinutes;
    version.SessionSweepSeconds = options.SweepSeconds;
    version.MaxSessions = options.MaxSessions;
    version.SessionMemoryMiB = options.SessionMemoryMiB;
    if (!Module.GetExtensionVersion(&version)) {
        version.lpszExtensionDesc[sizeof version.lpszExtensionDesc - 1] = '\0';
        std::fprintf(stderr, "%s: the module did not start: %s\n", ProgramName,
                     version.lpszExtensionDesc);
        Module.TerminateExtension(0);
        dlclose(Module.Handle);
        return 1;
    }

    // Blocks of 128 KiB and more (pages with long reports, long texts of
    // sessions) come from the system and go back to it when freed; without a
    // fixed threshold the allocator raises it after the first such block and
    // the memory of such blocks stays with the process after their sessions
    // end.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    THttpFrontSettings front;
    front.Address = address;
    front.Ipv6 = ipv6;
    front.MaxConnections = ConnectionBound(options.MaxConnections);
    front.ConnectionsPerAddress = options.ConnectionsPerAddress;
    front.RequestTimeoutSeconds = options.RequestTimeoutSeconds;
    front.SendTimeoutSeconds = options.SendTimeoutSeconds;
    front.ResponseMemoryBytes = std::size_t{options.ResponseMemoryMiB} << 20;
    front.TestHoldResponses = options.TestHoldResponses;
    if (!StartHttpFront(front, Module.HttpExtensionProc)) {
        std::fprintf(stderr, "%s: cannot listen on %s port %d: %s\n", ProgramName,
                     options.Bind.c_str(), options.Port, std::strerror(errno));
        Module.TerminateExtension(0);
        dlclose(Module.Handle);
        return 1;
    }
    const int port = HttpFrontPort();
    if (ipv6)
        std::printf("%s: serving http://[%s]:%d/\n", ProgramName, options.Bind.c_str(), port);
    else
        std::printf("%s: serving http://%s:%d/\n", ProgramName, options.Bind.c_str(), port);
    std::fflush(stdout);

    int signalNumber = 0;
    while (sigwait(&stopSignals, &signalNumber) != 0 || signalNumber == SIGUSR1) {
        if (signalNumber == SIGUSR1) ReleaseHeldAnswers();
        signalNumber = 0;
    }
    StopHttpFront();
    Module.TerminateExtension(0);
    dlclose(Module.Handle);
    std::printf("%s: stopped\n", ProgramName);
    std::fflush(stdout);
    return 0;
}
