// pricelevels-server: the HTTP host of the price-level calculator. It reads
// its options (server/ServerOptions.h), loads the module (libpricelevels.so)
// from its own folder (server/ModuleHost.h), serves HTTP through its front
// (server/HttpFront.h), which hands every request to the module's
// HttpExtensionProc on a worker thread, and at SIGINT or SIGTERM stops the
// front, calls TerminateExtension and unloads the module.
//
// Usage: pricelevels-server [--port N] [--bind ADDRESS] [--session-timeout MINUTES]
//                           [--max-sessions N] [--session-memory MIB]
//                           [--sessions-per-address N] [--max-connections N]
//                           [--connections-per-address N] [--requests-per-address N]
//                           [--request-timeout SECONDS] [--send-timeout SECONDS]
//                           [--response-memory MIB] [--route NAME] [--trusted-proxy ADDRESS]...

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#ifdef PL_TEST_HOOKS
#include "server/HeldAnswers.h"
#endif
#include "server/HttpFront.h"
#include "server/ModuleHost.h"
#include "server/ServerOptions.h"

namespace {

// File descriptors kept for other uses than connections (the listening
// socket, the module's files, the standard streams).
constexpr rlim_t SpareFileDescriptors = 64;

// The connection bound that the process's file descriptors allow: the soft
// limit is raised as far as needed and allowed, and the bound lowered (with a
// notice) when the hard limit is below it.
unsigned ConnectionBound(unsigned wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
    const rlim_t needed = wanted + SpareFileDescriptors;
    if (limit.rlim_cur < needed) {
        limit.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur >= needed) return wanted;
    const unsigned bound = limit.rlim_cur > 2 * SpareFileDescriptors
                               ? static_cast<unsigned>(limit.rlim_cur - SpareFileDescriptors)
                               : static_cast<unsigned>(SpareFileDescriptors);
    std::fprintf(stderr, "%s: %u file descriptors allowed: at most %u connections instead of %u\n",
                 ServerProgramName, static_cast<unsigned>(limit.rlim_cur), bound, wanted);
    return bound;
}

// Loads the module from the program's folder and starts it with the
// options' session settings. Returns false, after a message, when it is not
// running (and then not loaded).
bool StartModule(const TServerOptions& options, TModuleHandle& module)
{
    const std::optional<std::string> folder = ExecutableFolder();
    if (!folder) {
        std::fprintf(stderr, "%s: cannot find the program's folder: %s\n", ServerProgramName,
                     std::strerror(errno));
        return false;
    }
    const std::string path = *folder + ModuleFileName;
    std::string error;
    switch (LoadModule(path, module, error)) {
    case TModuleLoad::Loaded:
        break;
    case TModuleLoad::CannotOpen:
        std::fprintf(stderr, "%s: cannot load the module %s: %s\n", ServerProgramName, path.c_str(),
                     error.c_str());
        return false;
    case TModuleLoad::NoEntryPoints:
        std::fprintf(stderr, "%s: %s does not export the extension entry points\n",
                     ServerProgramName, path.c_str());
        return false;
    }
    THseVersionInfo version{};
    version.SessionTimeoutMinutes = options.SessionTimeoutMinutes;
    version.SessionSweepSeconds = options.SweepSeconds;
    version.MaxSessions = options.MaxSessions;
    version.SessionMemoryMiB = options.SessionMemoryMiB;
    version.SessionsPerAddress = options.SessionsPerAddress;
    options.Route.copy(version.Route, sizeof version.Route - 1);
    if (!module.GetExtensionVersion(&version)) {
        version.lpszExtensionDesc[sizeof version.lpszExtensionDesc - 1] = '\0';
        std::fprintf(stderr, "%s: the module did not start: %s\n", ServerProgramName,
                     version.lpszExtensionDesc);
        UnloadModule(module);
        return false;
    }
    return true;
}

// The front's settings from the options.
THttpFrontSettings FrontSettings(const TServerOptions& options)
{
    THttpFrontSettings front;
    front.Address = options.Address;
    front.Ipv6 = options.Ipv6;
    front.MaxConnections = ConnectionBound(options.MaxConnections);
    front.ConnectionsPerAddress = options.ConnectionsPerAddress;
    front.RequestsPerAddress = options.RequestsPerAddress;
    front.RequestTimeoutSeconds = options.RequestTimeoutSeconds;
    front.SendTimeoutSeconds = options.SendTimeoutSeconds;
    front.ResponseMemoryBytes = std::size_t{options.ResponseMemoryMiB} << 20;
#ifdef PL_TEST_HOOKS
    if (options.TestHoldResponses) front.BeforeHeaders = &HoldAnswerWhenAsked;
#endif
    front.TrustedProxies = options.TrustedProxies;
    return front;
}

}  // namespace

int main(int argc, char** argv)
{
    TServerOptions options;
    bool help = false;
    if (const int code = ReadServerOptions(argc, argv, options, help)) return code;
    if (help) {
        ServerUsage(stdout);
        return 0;
    }

    // Signals: SIGINT and SIGTERM are awaited by the main thread (and, in the
    // tests' server, SIGUSR1, which releases the held answers); every thread
    // started from here on inherits the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
#ifdef PL_TEST_HOOKS
    if (options.TestHoldResponses) sigaddset(&signals, SIGUSR1);
#endif
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    TModuleHandle module;
    if (!StartModule(options, module)) return 1;

    // Blocks of 128 KiB and more (pages with long reports, long texts of
    // sessions) come from the system and go back to it when freed; without a
    // fixed threshold the allocator raises it after the first such block and
    // the memory of such blocks stays with the process after their sessions
    // end.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (!StartHttpFront(FrontSettings(options), module.HttpExtensionProc)) {
        std::fprintf(stderr, "%s: cannot listen on %s port %d: %s\n", ServerProgramName,
                     options.Bind.c_str(), options.Port, std::strerror(errno));
        UnloadModule(module);
        return 1;
    }
    const char* const format =
        options.Ipv6 ? "%s: serving http://[%s]:%d/\n" : "%s: serving http://%s:%d/\n";
    std::printf(format, ServerProgramName, options.Bind.c_str(), HttpFrontPort());
    std::fflush(stdout);

    int signalNumber = 0;
    while (sigwait(&signals, &signalNumber) != 0 || signalNumber == SIGUSR1) {
#ifdef PL_TEST_HOOKS
        if (signalNumber == SIGUSR1) ReleaseHeldAnswers();
#endif
        signalNumber = 0;
    }
#ifdef PL_TEST_HOOKS
    EndHeldAnswers();
#endif
    StopHttpFront();
    UnloadModule(module);
    std::printf("%s: stopped\n", ServerProgramName);
    std::fflush(stdout);
    return 0;
}
