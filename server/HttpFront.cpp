#include "server/HttpFront.h"

#include <strings.h>
#include <unistd.h>

#include <microhttpd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/FairTurns.h"
#include "server/AddressConnections.h"
#include "server/AnswerMemory.h"
#include "server/ConnectionWatch.h"
#include "server/ForwardedFor.h"
#include "server/ModuleHost.h"
#include "server/PagePolicy.h"

namespace {

// Limits of what one request may cost.
// The page's largest real post (every field with what a visitor types) is
// well under 1 KiB; a body has 64 times that and more.
constexpr std::size_t MaxBodyBytes = 64u << 10;           // 64 KiB
constexpr std::size_t ConnectionMemoryBytes = 64u << 10;  // request line and headers
constexpr unsigned ConnectionTimeoutSeconds = 30;         // of silence
constexpr unsigned HttpContentTooLarge = 413;
// At a stop the answers already queued get this long to reach their clients.
constexpr auto StopDrainTime = std::chrono::seconds(3);

// The host's answers to a request that comes while it stops, and to one that
// comes while the answers in flight fill their memory.
constexpr const char* StoppingText = "The server is stopping. Please try again later.";
constexpr const char* BusyText = "The server is busy. Please try again later.";
constexpr const char* BusyRetrySeconds = "10";
// The answer (400) to a request whose trusted proxy named no client.
constexpr const char* MalformedForwardedText = "Bad Request: malformed X-Forwarded-For";

// Headers every answer of the host carries, its own and the module's (the
// module's pages carry them already; an answer that has one keeps its own).
constexpr std::pair<const char*, const char*> HardeningHeaders[] = {
    {"X-Content-Type-Options", "nosniff"},
    {"Cache-Control", "no-store"},
    {"Referrer-Policy", "no-referrer"},
};

THttpExtensionProcProc ModuleProc = nullptr;
MHD_Daemon* Daemon = nullptr;

// ---- One request

struct TRequest {
    MHD_Connection* Connection = nullptr;
    TModuleRequest In;         // method, path, query, headers and body
    bool HeadersRead = false;  // the access handler has seen the headers
    bool TooLarge = false;
    std::size_t Discarded = 0;  // bytes of a too large body dropped so far
    bool Dispatched = false;
    bool Done = false;
    bool Refused = false;  // it waited for a request slot in vain
    std::chrono::steady_clock::time_point WaitsUntil;
    TModuleAnswer Answer;     // the module's
    std::string Address;      // the client's key (server/ForwardedFor.h)
    std::size_t Counted = 0;  // bytes of the body counted in Answers
};

// The module's answers not yet taken by their clients; a request that it
// does not admit is refused before the module sees it.
TAnswerMemory Answers;

void (*BeforeHeaders)(const TModuleRequest&) = nullptr;

// The module's answer, collected in memory; its headers wait for a release
// when they are to be held, and its body counts in Answers as it comes.
void RunModule(TRequest& r)
{
    TAnswerHooks hooks;
    if (BeforeHeaders) hooks.BeforeHeaders = [&r] { BeforeHeaders(r.In); };
    hooks.Written = [&r](std::size_t length) {
        r.Counted += length;
        Answers.Add(r.Address, length);
    };
    CallModule(ModuleProc, r.In, r.Answer, hooks);
    if (!r.Answer.HeadersSent) {
        r.Answer.HeadersSent = true;
        r.Answer.Status = 500;
        r.Answer.Headers = {{"Content-Type", "text/plain; charset=utf-8"}};
        r.Answer.Body = "Internal Server Error";
    }
}

// ---- Worker threads and the requests waiting for them

// The host lets at most RequestSlots requests into the module at once, and
// at most its share of them from one client address; a request beyond
// either waits, in turn across addresses, for QueueWait, and no more than
// QueuePerAddress of one address wait at once. A request that cannot wait
// gets the module's own answer to a request beyond its slots (the module
// serves 32 at once and refuses one more with the same text; it still does
// so when it is called without the host).
constexpr unsigned RequestSlots = HSE_MAX_CONCURRENT_REQUESTS;
constexpr const char* MaxConnectionsText = HSE_MAX_CONNECTIONS_TEXT;
constexpr auto QueueWait = std::chrono::seconds(5);
constexpr std::size_t QueuePerAddress = 32;
constexpr const char* SlotsRetrySeconds = "1";

class TWorkerPool {
public:
    void Start(unsigned share)
    {
        FShare = share;
        FStopping = false;
        for (unsigned i = 0; i < RequestSlots; ++i) FThreads.emplace_back([this] { Work(); });
        FThreads.emplace_back([this] { Expire(); });
    }

    // Whether a request of address may wait: fewer than QueuePerAddress of
    // its address wait. Only the daemon's thread queues requests, so the
    // answer holds until its next Submit.
    bool HasRoom(const std::string& address)
    {
        std::lock_guard<std::mutex> lock(FLock);
        return FWaiting.Waiting(address) < QueuePerAddress;
    }

    // Queues r (its connection suspended) for the module.
    void Submit(TRequest* r)
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            r->WaitsUntil = std::chrono::steady_clock::now() + QueueWait;
            FWaiting.Push(r->Address, r);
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
        FExpiry.notify_all();
        for (std::thread& t : FThreads) t.join();
        FThreads.clear();
    }

private:
    // Whether a request of address may go into the module now.
    bool Admits(const std::string& address)
    {
        const auto at = FRunning.find(address);
        return at == FRunning.end() || at->second < FShare;
    }

    // Answers the requests that have waited QueueWait with the refusal.
    void RefuseLate()
    {
        const auto now = std::chrono::steady_clock::now();
        FWaiting.RemoveIf([&](TRequest* r) {
            if (r->WaitsUntil > now) return false;
            r->Refused = true;
            r->Done = true;
            MHD_resume_connection(r->Connection);
            return true;
        });
    }

    // The thread that refuses the requests that waited too long, whether or
    // not a worker is free.
    void Expire()
    {
        std::unique_lock<std::mutex> lock(FLock);
        while (!FStopping || !FWaiting.Empty()) {
            FExpiry.wait_for(lock, std::chrono::milliseconds(50));
            RefuseLate();
            if (FStopping) FWake.notify_all();
        }
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(FLock);
        for (;;) {
            TRequest* r = nullptr;
            if (!FWaiting.Take([this](const std::string& a) { return Admits(a); }, r)) {
                if (FStopping && FWaiting.Empty()) return;
                FWake.wait(lock);
                continue;
            }
            ++FRunning[r->Address];
            const std::string address = r->Address;
            lock.unlock();
            RunModule(*r);
            r->Done = true;
            MHD_resume_connection(r->Connection);
            lock.lock();
            if (--FRunning[address] == 0) FRunning.erase(address);
            // The slot freed goes to the next in turn on this thread's next
            // round; at a stop the idle workers look whether all is done.
            if (FStopping) FWake.notify_all();
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;    // a request waits, or a slot is free
    std::condition_variable FExpiry;  // the stop
    TFairTurns<TRequest*> FWaiting;
    std::unordered_map<std::string, unsigned> FRunning;  // in the module, by address
    unsigned FShare = RequestSlots;
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};

TWorkerPool Workers;

// Requests handed to the workers whose answer is not yet sent; stopping
// waits for them, so that SIGTERM answers every request in flight. Once
// Stopping is set (under the lock) no request is handed to the workers any
// more: a request whose body ends later is refused.
std::mutex InFlightLock;
std::condition_variable InFlightDone;
std::size_t InFlight = 0;
std::atomic<bool> Stopping{false};

void BeginStop()
{
    std::lock_guard<std::mutex> lock(InFlightLock);
    Stopping = true;
}

void WaitForAnswersInFlight(std::chrono::steady_clock::duration limit)
{
    std::unique_lock<std::mutex> lock(InFlightLock);
    InFlightDone.wait_for(lock, limit, [] { return InFlight == 0; });
}

// ---- Connections

TConnectionWatch Watch;

// The clients' connections per address; a trusted proxy's are not counted.
TTrustedProxies TrustedProxies;
TAddressConnections ConnectionsByAddress;

// The key a connection from address counts under; "" for a trusted proxy,
// whose connections count only against the bound of all connections.
std::string CountedKey(const sockaddr* address)
{
    const TIpAddress peer = IpAddressOf(address);
    return TrustedProxies.Contains(peer) ? std::string() : AddressKey(peer);
}

// libmicrohttpd's accept policy: a connection from an address that holds
// its bound of connections is closed at once.
MHD_Result AcceptConnection(void* cls, const sockaddr* address, socklen_t length)
{
    (void)cls;
    (void)length;
    const std::string key = CountedKey(address);
    return key.empty() || ConnectionsByAddress.Admits(key) ? MHD_YES : MHD_NO;
}

// Counts a connection from its start (opened true) to its close.
void CountConnection(MHD_Connection* connection, bool opened)
{
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    const std::string key = CountedKey(info ? info->client_addr : nullptr);
    if (key.empty()) return;
    if (opened)
        ConnectionsByAddress.Opened(key);
    else
        ConnectionsByAddress.Closed(key);
}

// The request's client (its key and its text for the module): the peer, or
// behind a trusted proxy the client its X-Forwarded-For names. Returns
// false when that header is malformed.
bool IdentifyClient(MHD_Connection* connection, TRequest& r)
{
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    const TIpAddress peer = IpAddressOf(info ? info->client_addr : nullptr);
    std::vector<std::string_view> fields;
    if (TrustedProxies.Contains(peer)) {
        MHD_get_connection_values(
            connection, MHD_HEADER_KIND,
            [](void* cls, MHD_ValueKind, const char* key, const char* value) {
                if (key && value && strcasecmp(key, "X-Forwarded-For") == 0)
                    static_cast<std::vector<std::string_view>*>(cls)->emplace_back(value);
                return MHD_YES;
            },
            &fields);
    }
    TIpAddress client = peer;
    if (ForwardedClient(peer, fields, TrustedProxies, client) == TForwarded::Malformed)
        return false;
    r.Address = AddressKey(client);
    r.In.RemoteAddress = AddressText(client);
    return true;
}

TConnectionWatch::TEntry* WatchOf(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<TConnectionWatch::TEntry*>(info->socket_context) : nullptr;
}

void NotifyConnection(void* cls, MHD_Connection* connection, void** socketContext,
                      MHD_ConnectionNotificationCode code)
{
    (void)cls;
    CountConnection(connection, code == MHD_CONNECTION_NOTIFY_STARTED);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        *socketContext = info ? Watch.Opened(info->connect_fd) : nullptr;
    } else {
        Watch.Closed(static_cast<TConnectionWatch::TEntry*>(*socketContext));
        *socketContext = nullptr;
    }
}

// Queues an answer; the client then has the send timeout to take it.
MHD_Result QueueAnswer(MHD_Connection* connection, unsigned status, MHD_Response* response)
{
    const MHD_Result result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    if (result == MHD_YES) Watch.Sending(WatchOf(connection));
    return result;
}

// Adds the hardening headers the answer does not have yet.
void AddHardeningHeaders(MHD_Response* response)
{
    for (const auto& [name, value] : HardeningHeaders)
        if (!MHD_get_response_header(response, name))
            MHD_add_response_header(response, name, value);
}

MHD_Result QueueText(MHD_Connection* connection, unsigned status, const char* text,
                     const char* retryAfter = nullptr)
{
    MHD_Response* response = MHD_create_response_from_buffer(
        std::strlen(text), const_cast<char*>(text), MHD_RESPMEM_PERSISTENT);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", "text/plain; charset=utf-8");
    AddHardeningHeaders(response);
    if (retryAfter) MHD_add_response_header(response, "Retry-After", retryAfter);
    MHD_add_response_header(response, "Connection", "close");
    return QueueAnswer(connection, status, response);
}

MHD_Result CollectHeader(void* cls, MHD_ValueKind kind, const char* key, const char* value)
{
    (void)kind;
    auto* r = static_cast<TRequest*>(cls);
    r->In.Headers.emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
}

// Called with the request line's address as soon as it has come, before
// libmicrohttpd reads the query: makes the request and keeps the query text
// as it came. libmicrohttpd would then record every argument of the query in
// the connection's 64 KiB of memory (some 60 bytes each, so that a thousand
// arguments exhaust it and the request gets no answer at all); the module
// never reads the arguments, so the query is cut off in libmicrohttpd's copy
// of the line, and a query of any length or number of arguments costs
// nothing beyond the line itself.
void* RequestStarted(void* cls, const char* uri, MHD_Connection* connection)
{
    (void)cls;
    // Owned by libmicrohttpd's context of the request until RequestCompleted.
    auto r = std::make_unique<TRequest>();
    r->Connection = connection;
    Watch.Receiving(WatchOf(connection));
    if (const char* query = uri ? std::strchr(uri, '?') : nullptr) {
        r->In.Query = query + 1;
        const_cast<char*>(query)[1] = '\0';
    }
    return r.release();
}

// ---- Framing

// What the request's headers say about its framing, as RFC 9112 reads it.
struct TFraming {
    int Lengths = 0;          // Content-Length headers
    int Hosts = 0;            // Host headers
    int Codings = 0;          // Transfer-Encoding headers
    bool OnlyChunked = true;  // every Transfer-Encoding is "chunked"
    bool BadByte = false;     // a NUL, CR or LF inside a name or value
};

bool SameText(const char* key, std::size_t size, std::string_view name)
{
    return size == name.size() && strncasecmp(key, name.data(), size) == 0;
}

MHD_Result ReadFraming(void* cls, MHD_ValueKind, const char* key, std::size_t keySize,
                       const char* value, std::size_t valueSize)
{
    auto* f = static_cast<TFraming*>(cls);
    const std::string_view name(key ? key : "", key ? keySize : 0);
    const std::string_view text(value ? value : "", value ? valueSize : 0);
    if (name.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos ||
        text.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos)
        f->BadByte = true;
    if (SameText(name.data(), name.size(), MHD_HTTP_HEADER_CONTENT_LENGTH)) ++f->Lengths;
    if (SameText(name.data(), name.size(), MHD_HTTP_HEADER_HOST)) ++f->Hosts;
    if (SameText(name.data(), name.size(), MHD_HTTP_HEADER_TRANSFER_ENCODING)) {
        ++f->Codings;
        std::string_view coding = text;
        while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t'))
            coding.remove_prefix(1);
        while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t'))
            coding.remove_suffix(1);
        if (!SameText(coding.data(), coding.size(), "chunked")) f->OnlyChunked = false;
    }
    return MHD_YES;
}

// The host's refusal of a request whose framing is ambiguous or unknown:
// status and text, or status 0 when the request may be read.
std::pair<unsigned, const char*> FramingFault(MHD_Connection* connection, const char* version)
{
    TFraming f;
    MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &ReadFraming, &f);
    const bool http11 = version && std::strcmp(version, MHD_HTTP_VERSION_1_1) == 0;
    if (f.BadByte) return {MHD_HTTP_BAD_REQUEST, "Bad Request: a control character in a header"};
    if (f.Lengths > 1) return {MHD_HTTP_BAD_REQUEST, "Bad Request: more than one Content-Length"};
    if (f.Hosts > 1) return {MHD_HTTP_BAD_REQUEST, "Bad Request: more than one Host"};
    if (http11 && f.Hosts == 0) return {MHD_HTTP_BAD_REQUEST, "Bad Request: no Host"};
    if (f.Codings > 0 && !http11)
        return {MHD_HTTP_BAD_REQUEST, "Bad Request: Transfer-Encoding before HTTP/1.1"};
    if (f.Codings > 0 && f.Lengths > 0)
        return {MHD_HTTP_BAD_REQUEST, "Bad Request: Content-Length with Transfer-Encoding"};
    if (f.Codings > 1 || !f.OnlyChunked)
        return {MHD_HTTP_NOT_IMPLEMENTED, "Not Implemented: a transfer coding other than chunked"};
    return {0, nullptr};
}

MHD_Result AccessHandler(void* cls, MHD_Connection* connection, const char* url, const char* method,
                         const char* version, const char* uploadData, size_t* uploadDataSize,
                         void** context)
{
    (void)cls;
    auto* r = static_cast<TRequest*>(*context);
    if (!r) {
        r = static_cast<TRequest*>(RequestStarted(nullptr, nullptr, connection));
        *context = r;
    }
    if (!r->HeadersRead) {
        r->HeadersRead = true;
        // A request whose end a proxy in front may find elsewhere (two
        // lengths, a length and a coding, a coding it does not know), or
        // whose headers hold what a header cannot: refused, and the
        // connection closed after the answer, so that nothing after it is
        // read as a request.
        if (const auto [status, text] = FramingFault(connection, version); status) {
            r->TooLarge = true;  // drop whatever body follows
            return QueueText(connection, status, text);
        }
        const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                         MHD_HTTP_HEADER_CONTENT_LENGTH);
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
        if (!r->TooLarge && r->In.Body.size() + *uploadDataSize <= MaxBodyBytes) {
            r->In.Body.append(uploadData, *uploadDataSize);
        } else {
            if (!r->TooLarge) {
                r->TooLarge = true;
                r->Discarded = r->In.Body.size();
                r->In.Body.clear();
                r->In.Body.shrink_to_fit();
            }
            r->Discarded += *uploadDataSize;
            if (r->Discarded > 2 * MaxBodyBytes) return MHD_NO;
        }
        *uploadDataSize = 0;
        return MHD_YES;
    }
    if (r->TooLarge) return QueueText(connection, HttpContentTooLarge, "Request body too large");
    if (!r->Dispatched) {
        // Handed to the workers under the lock: a stop that begins after
        // the check finds the request in their queue and serves it.
        std::lock_guard<std::mutex> lock(InFlightLock);
        if (Stopping) return QueueText(connection, MHD_HTTP_SERVICE_UNAVAILABLE, StoppingText);
        if (!IdentifyClient(connection, *r))
            return QueueText(connection, MHD_HTTP_BAD_REQUEST, MalformedForwardedText);
        if (!Answers.Admits(r->Address))
            return QueueText(connection, MHD_HTTP_SERVICE_UNAVAILABLE, BusyText, BusyRetrySeconds);
        if (!Workers.HasRoom(r->Address))
            return QueueText(connection, MHD_HTTP_SERVICE_UNAVAILABLE, MaxConnectionsText,
                             SlotsRetrySeconds);
        ++InFlight;
        r->Dispatched = true;
        r->In.Method = method ? method : "";
        r->In.Path = url ? url : "";
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectHeader, r);
        Watch.Working(WatchOf(connection));
        MHD_suspend_connection(connection);
        Workers.Submit(r);
        return MHD_YES;
    }
    if (!r->Done) return MHD_YES;
    if (r->Refused)
        return QueueText(connection, MHD_HTTP_SERVICE_UNAVAILABLE, MaxConnectionsText,
                         SlotsRetrySeconds);

    MHD_Response* response = MHD_create_response_from_buffer(
        r->Answer.Body.size(), r->Answer.Body.data(), MHD_RESPMEM_PERSISTENT);
    if (!response) return MHD_NO;
    for (const auto& [name, value] : r->Answer.Headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    AddHardeningHeaders(response);
    const char* type = MHD_get_response_header(response, "Content-Type");
    if (type && strncasecmp(type, "text/html", 9) == 0)
        MHD_add_response_header(response, "Content-Security-Policy",
                                PagePolicy(r->Answer.Body).c_str());
    // A stopping server takes no further request on this connection.
    if (Stopping) MHD_add_response_header(response, "Connection", "close");
    return QueueAnswer(connection, static_cast<unsigned>(r->Answer.Status), response);
}

void RequestCompleted(void* cls, MHD_Connection* connection, void** context,
                      MHD_RequestTerminationCode code)
{
    (void)cls;
    (void)code;
    Watch.Waiting(WatchOf(connection));
    const std::unique_ptr<TRequest> r(static_cast<TRequest*>(*context));
    if (r) Answers.Remove(r->Address, r->Counted);
    if (r && r->Dispatched) {
        std::lock_guard<std::mutex> lock(InFlightLock);
        if (--InFlight == 0) InFlightDone.notify_all();
    }
    *context = nullptr;
}

TConnectionWatch::TClock::duration Seconds(double s)
{
    return std::chrono::duration_cast<TConnectionWatch::TClock::duration>(
        std::chrono::duration<double>(s));
}

void LogMhdError(void* cls, const char* format, va_list ap)
{
    (void)cls;
    (void)format;
    (void)ap;
    // The library's diagnostics about single connections are not shown.
}

}  // namespace

bool StartHttpFront(const THttpFrontSettings& settings, THttpExtensionProcProc module)
{
    ModuleProc = module;
    BeforeHeaders = settings.BeforeHeaders;
    Answers.SetBound(settings.ResponseMemoryBytes);
    TrustedProxies = settings.TrustedProxies;
    ConnectionsByAddress.SetBound(settings.ConnectionsPerAddress);
    Stopping = false;
    Workers.Start(settings.RequestsPerAddress);
    Watch.Start(Seconds(settings.RequestTimeoutSeconds), Seconds(settings.SendTimeoutSeconds),
                settings.MaxConnections);
    // One thread serves every connection through epoll, so that an open
    // connection costs a socket and its memory, no thread.
    const unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME |
                           MHD_USE_ERROR_LOG | (settings.Ipv6 ? MHD_USE_IPv6 : 0);
    sockaddr_storage address = settings.Address;
    // The bound per address is the front's own (AcceptConnection), not
    // libmicrohttpd's, which counts every IPv6 address apart and cannot spare
    // the trusted proxies.
    Daemon = MHD_start_daemon(
        flags, 0, &AcceptConnection, nullptr, &AccessHandler, nullptr, MHD_OPTION_SOCK_ADDR,
        reinterpret_cast<sockaddr*>(&address), MHD_OPTION_CONNECTION_LIMIT, settings.MaxConnections,
        MHD_OPTION_NOTIFY_CONNECTION, &NotifyConnection, nullptr, MHD_OPTION_CONNECTION_TIMEOUT,
        ConnectionTimeoutSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, ConnectionMemoryBytes,
        MHD_OPTION_URI_LOG_CALLBACK, &RequestStarted, nullptr, MHD_OPTION_NOTIFY_COMPLETED,
        &RequestCompleted, nullptr, MHD_OPTION_EXTERNAL_LOGGER, &LogMhdError, nullptr,
        MHD_OPTION_END);
    if (Daemon) return true;
    const int error = errno;
    Workers.Stop();
    Watch.Stop();
    errno = error;
    return false;
}

int HttpFrontPort()
{
    const MHD_DaemonInfo* info =
        Daemon ? MHD_get_daemon_info(Daemon, MHD_DAEMON_INFO_BIND_PORT) : nullptr;
    return info ? info->port : 0;
}

void StopHttpFront()
{
    if (!Daemon) return;
    // Refuse what comes from now on, stop taking connections (those waiting
    // to be accepted are reset: the listening socket is shut down, and
    // closed only once the daemon's thread has ended), finish the requests
    // in the workers, give their answers a moment to reach the clients,
    // close.
    BeginStop();
    const MHD_socket listening = MHD_quiesce_daemon(Daemon);
    if (listening != MHD_INVALID_SOCKET) shutdown(listening, SHUT_RDWR);
    Workers.Stop();
    WaitForAnswersInFlight(StopDrainTime);
    MHD_stop_daemon(Daemon);
    Daemon = nullptr;
    if (listening != MHD_INVALID_SOCKET) close(listening);
    Watch.Stop();
}
