// pricelevels-server: the HTTP host of the price-level calculator. It loads
// the module (libpricelevels.so) from its own folder, hands every HTTP
// request to the module's HttpExtensionProc on a worker thread, and at
// SIGINT or SIGTERM calls TerminateExtension and unloads the module.
//
// Usage: pricelevels-server [--port N] [--bind ADDRESS] [--session-timeout MINUTES]
//                           [--max-sessions N] [--session-memory MIB]

#include <arpa/inet.h>
#include <dlfcn.h>
#include <malloc.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <strings.h>
#include <unistd.h>

#include <microhttpd.h>

#include <charconv>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "web/framework/IsapiInterface.h"

namespace {

constexpr const char* ProgramName = "pricelevels-server";
constexpr const char* ModuleFileName = "libpricelevels.so";

// Limits of what one request may cost.
constexpr std::size_t MaxBodyBytes = 4u << 20;           // 4 MiB
constexpr std::size_t ConnectionMemoryBytes = 64u << 10; // request line and headers
constexpr unsigned MaxConnections = 512;
constexpr unsigned ConnectionTimeoutSeconds = 30;
constexpr unsigned WorkerCount = 48;
constexpr unsigned HttpContentTooLarge = 413;

struct TOptions {
    int Port = 8080;
    std::string Bind = "127.0.0.1";
    double SessionTimeoutMinutes = 10;
    double SweepSeconds = 0;  // 0: the module's own interval
    int32_t MaxSessions = 0;  // 0: the module's own limit
    int32_t SessionMemoryMiB = 0;  // 0: the module's own budget
    bool TestHoldResponses = false;
};

void Usage(FILE* to)
{
    std::fprintf(to,
                 "Usage: %s [--port N] [--bind ADDRESS] [--session-timeout MINUTES] "
                 "[--max-sessions N] [--session-memory MIB]\n"
                 "  --port N                   TCP port to listen on (default 8080; 0 picks a free one)\n"
                 "  --bind ADDRESS             IPv4 or IPv6 address to listen on (default 127.0.0.1)\n"
                 "  --session-timeout MINUTES  idle minutes after which a session ends (default 10)\n"
                 "  --max-sessions N           most sessions open at once (default 5000)\n"
                 "  --session-memory MIB       MiB of memory all sessions may hold (default 512)\n",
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

// ---- One request

struct TRequest {
    MHD_Connection* Connection = nullptr;
    std::string Method, Path, Query;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    bool TooLarge = false;
    std::size_t Discarded = 0;  // bytes of a too large body dropped so far
    bool Dispatched = false;
    bool Done = false;
    // The module's answer.
    bool HeadersSent = false;
    int Status = 500;
    std::vector<std::pair<std::string, std::string>> ResponseHeaders;
    std::string ResponseBody;
};

struct TEcb : TExtensionControlBlock {
    TRequest* Request;
};

// ---- Held answers (--test-hold-responses)
//
// The load tests fill the module's request slots with requests that wait in
// SendResponseHeaders, that is inside HttpExtensionProc, until the process
// gets SIGUSR1 (which releases every request held so far) or 30 seconds pass.

bool TestHoldResponses = false;
std::mutex HoldLock;
std::condition_variable HoldReleased;
uint64_t HoldGeneration = 0;  // counts the SIGUSR1 releases

bool WantsHold(const TRequest& r)
{
    for (const auto& [name, value] : r.Headers)
        if (strcasecmp(name.c_str(), "X-Test-Hold") == 0 && value == "1") return true;
    return false;
}

void HoldAnswer()
{
    std::unique_lock<std::mutex> lock(HoldLock);
    const uint64_t generation = HoldGeneration;
    std::printf("%s: holding a response\n", ProgramName);
    std::fflush(stdout);
    HoldReleased.wait_for(lock, std::chrono::seconds(30),
                          [&] { return HoldGeneration != generation; });
}

void ReleaseHeldAnswers()
{
    {
        std::lock_guard<std::mutex> lock(HoldLock);
        ++HoldGeneration;
    }
    HoldReleased.notify_all();
}

int SendResponseHeaders(TExtensionControlBlock* ecb, int status,
                        const THttpHeaderField* headers, size_t count)
{
    TRequest& r = *static_cast<TEcb*>(ecb)->Request;
    if (r.HeadersSent || status < 100 || status > 999) return 0;
    if (TestHoldResponses && WantsHold(r)) HoldAnswer();
    r.HeadersSent = true;
    r.Status = status;
    for (size_t i = 0; i < count; ++i)
        if (headers[i].Name && headers[i].Value)
            r.ResponseHeaders.emplace_back(headers[i].Name, headers[i].Value);
    return 1;
}

int WriteClient(TExtensionControlBlock* ecb, const void* data, size_t length)
{
    TRequest& r = *static_cast<TEcb*>(ecb)->Request;
    if (!r.HeadersSent) return 0;
    r.ResponseBody.append(static_cast<const char*>(data), length);
    return 1;
}

void RunModule(TRequest& r)
{
    std::vector<THttpHeaderField> headers;
    headers.reserve(r.Headers.size());
    for (const auto& [name, value] : r.Headers) headers.push_back({name.c_str(), value.c_str()});
    TEcb ecb{};
    ecb.cbSize = sizeof(TExtensionControlBlock);
    ecb.ConnID = &r;
    ecb.Method = r.Method.c_str();
    ecb.Path = r.Path.c_str();
    ecb.QueryString = r.Query.c_str();
    ecb.Headers = headers.data();
    ecb.HeaderCount = headers.size();
    ecb.Body = reinterpret_cast<const uint8_t*>(r.Body.data());
    ecb.BodyLength = r.Body.size();
    ecb.SendResponseHeaders = &SendResponseHeaders;
    ecb.WriteClient = &WriteClient;
    ecb.Request = &r;
    Module.HttpExtensionProc(&ecb);
    if (!r.HeadersSent) {
        r.HeadersSent = true;
        r.Status = 500;
        r.ResponseHeaders = {{"Content-Type", "text/plain; charset=utf-8"}};
        r.ResponseBody = "Internal Server Error";
    }
}

// ---- Worker threads

class TWorkerPool {
public:
    void Start(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i) FThreads.emplace_back([this] { Work(); });
    }

    void Submit(TRequest* r)
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            FQueue.push_back(r);
        }
        FWake.notify_one();
    }

    // Serves what is queued, then ends the threads.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            FStopping = true;
        }
        FWake.notify_all();
        for (std::thread& t : FThreads) t.join();
        FThreads.clear();
    }

private:
    void Work()
    {
        for (;;) {
            TRequest* r;
            {
                std::unique_lock<std::mutex> lock(FLock);
                FWake.wait(lock, [this] { return FStopping || !FQueue.empty(); });
                if (FQueue.empty()) return;
                r = FQueue.front();
                FQueue.pop_front();
            }
            RunModule(*r);
            r->Done = true;
            MHD_resume_connection(r->Connection);
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<TRequest*> FQueue;
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};

TWorkerPool Workers;

// Requests handed to the workers whose answer is not yet sent; stopping
// waits for them, so that SIGTERM answers every request in flight.
std::mutex InFlightLock;
std::condition_variable InFlightDone;
std::size_t InFlight = 0;

void WaitForAnswersInFlight(std::chrono::seconds limit)
{
    std::unique_lock<std::mutex> lock(InFlightLock);
    InFlightDone.wait_for(lock, limit, [] { return InFlight == 0; });
}

MHD_Result QueueText(MHD_Connection* connection, unsigned status, const char* text)
{
    MHD_Response* response = MHD_create_response_from_buffer(
        std::strlen(text), const_cast<char*>(text), MHD_RESPMEM_PERSISTENT);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", "text/plain; charset=utf-8");
    MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
    MHD_add_response_header(response, "Connection", "close");
    const MHD_Result result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
}

MHD_Result CollectHeader(void* cls, MHD_ValueKind kind, const char* key, const char* value)
{
    (void)kind;
    auto* r = static_cast<TRequest*>(cls);
    r->Headers.emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
}

void AppendQueryPart(std::string& out, const char* s)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (; *s; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
}

MHD_Result CollectArgument(void* cls, MHD_ValueKind kind, const char* key, const char* value)
{
    (void)kind;
    auto* r = static_cast<TRequest*>(cls);
    if (!r->Query.empty()) r->Query.push_back('&');
    AppendQueryPart(r->Query, key ? key : "");
    if (value) {
        r->Query.push_back('=');
        AppendQueryPart(r->Query, value);
    }
    return MHD_YES;
}

// Counts the request's Content-Length headers.
MHD_Result CountContentLength(void* cls, MHD_ValueKind, const char* key, const char*)
{
    if (key && strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) ++*static_cast<int*>(cls);
    return MHD_YES;
}

MHD_Result AccessHandler(void* cls, MHD_Connection* connection, const char* url,
                         const char* method, const char* version, const char* uploadData,
                         size_t* uploadDataSize, void** context)
{
    (void)cls;
    (void)version;
    auto* r = static_cast<TRequest*>(*context);
    if (!r) {
        r = new TRequest();
        r->Connection = connection;
        *context = r;
        // Two lengths make the end of the body ambiguous (a proxy in front
        // may read it otherwise): refused.
        int lengths = 0;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &CountContentLength, &lengths);
        if (lengths > 1) {
            r->TooLarge = true;  // drop whatever body follows
            return QueueText(connection, MHD_HTTP_BAD_REQUEST,
                             "Bad Request: more than one Content-Length");
        }
        const char* length =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        if (length) {
            unsigned long long n = 0;
            const char* end = length + std::strlen(length);
            auto [p, ec] = std::from_chars(length, end, n);
            if (ec != std::errc() || p != end || n > MaxBodyBytes) r->TooLarge = true;
        }
        if (r->TooLarge)
            return QueueText(connection, HttpContentTooLarge, "Request body too large");
        return MHD_YES;
    }
    if (*uploadDataSize > 0) {
        // A body that grows beyond the bound is dropped as it comes; the
        // answer (413) can only be queued once the body has ended, so a
        // client that goes on sending far beyond the bound is cut off.
        if (!r->TooLarge && r->Body.size() + *uploadDataSize <= MaxBodyBytes) {
            r->Body.append(uploadData, *uploadDataSize);
        } else {
            if (!r->TooLarge) {
                r->TooLarge = true;
                r->Discarded = r->Body.size();
                r->Body.clear();
                r->Body.shrink_to_fit();
            }
            r->Discarded += *uploadDataSize;
            if (r->Discarded > 2 * MaxBodyBytes) return MHD_NO;
        }
        *uploadDataSize = 0;
        return MHD_YES;
    }
    if (r->TooLarge)
        return QueueText(connection, HttpContentTooLarge, "Request body too large");
    if (!r->Dispatched) {
        r->Dispatched = true;
        r->Method = method ? method : "";
        r->Path = url ? url : "";
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectHeader, r);
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &CollectArgument, r);
        {
            std::lock_guard<std::mutex> lock(InFlightLock);
            ++InFlight;
        }
        MHD_suspend_connection(connection);
        Workers.Submit(r);
        return MHD_YES;
    }
    if (!r->Done) return MHD_YES;

    MHD_Response* response = MHD_create_response_from_buffer(
        r->ResponseBody.size(), r->ResponseBody.data(), MHD_RESPMEM_PERSISTENT);
    if (!response) return MHD_NO;
    for (const auto& [name, value] : r->ResponseHeaders)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result result =
        MHD_queue_response(connection, static_cast<unsigned>(r->Status), response);
    MHD_destroy_response(response);
    return result;
}

void RequestCompleted(void* cls, MHD_Connection* connection, void** context,
                      MHD_RequestTerminationCode code)
{
    (void)cls;
    (void)connection;
    (void)code;
    auto* r = static_cast<TRequest*>(*context);
    if (r && r->Dispatched) {
        std::lock_guard<std::mutex> lock(InFlightLock);
        if (--InFlight == 0) InFlightDone.notify_all();
    }
    delete r;
    *context = nullptr;
}

void LogMhdError(void* cls, const char* format, va_list ap)
{
    (void)cls;
    (void)format;
    (void)ap;
    // The library's diagnostics about single connections are not shown.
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
    TestHoldResponses = options.TestHoldResponses;
    if (TestHoldResponses) sigaddset(&stopSignals, SIGUSR1);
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

    // Blocks of 128 KiB and more (posted bodies, pages with long reports) come
    // from the system and go back to it when freed; without a fixed
    // threshold the allocator raises it after the first such block and the
    // memory of 4 MiB posts stays with the process after their sessions end.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    Workers.Start(WorkerCount);
    const unsigned flags = MHD_USE_AUTO | MHD_USE_INTERNAL_POLLING_THREAD |
                           MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG |
                           (ipv6 ? MHD_USE_IPv6 : 0);
    MHD_Daemon* daemon = MHD_start_daemon(
        flags, static_cast<uint16_t>(options.Port), nullptr, nullptr, &AccessHandler, nullptr,
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
        MHD_OPTION_CONNECTION_LIMIT, MaxConnections,
        MHD_OPTION_CONNECTION_TIMEOUT, ConnectionTimeoutSeconds,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, ConnectionMemoryBytes,
        MHD_OPTION_NOTIFY_COMPLETED, &RequestCompleted, nullptr,
        MHD_OPTION_EXTERNAL_LOGGER, &LogMhdError, nullptr,
        MHD_OPTION_END);
    if (!daemon) {
        std::fprintf(stderr, "%s: cannot listen on %s port %d: %s\n", ProgramName,
                     options.Bind.c_str(), options.Port, std::strerror(errno));
        Workers.Stop();
        Module.TerminateExtension(0);
        dlclose(Module.Handle);
        return 1;
    }
    int port = options.Port;
    if (const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT))
        port = info->port;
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
    ReleaseHeldAnswers();

    // Stop taking connections, finish the requests in the workers, close.
    MHD_quiesce_daemon(daemon);
    Workers.Stop();
    WaitForAnswersInFlight(std::chrono::seconds(10));
    MHD_stop_daemon(daemon);
    Module.TerminateExtension(0);
    dlclose(Module.Handle);
    std::printf("%s: stopped\n", ProgramName);
    std::fflush(stdout);
    return 0;
}
