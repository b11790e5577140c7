#pragma once
// The HTTP front of the host program: libmicrohttpd serves every connection
// from one epoll thread; a request, once whole, is handed to the module's
// HttpExtensionProc on one of the worker threads (at most 32 at once, and
// at most a share of them from one client address; the others wait in turn
// across addresses), and its answer is queued when the module is done. The
// front bounds what clients can make it hold: connections overall and per
// client address (behind a trusted proxy, the client its X-Forwarded-For
// names), a whole request's time and an answer's, the request line and
// headers, the body, and the memory of answers not yet taken. One front per
// process.

#include <sys/socket.h>

#include <cstddef>
#include <string>

#include "server/ForwardedFor.h"
#include "server/ModuleHost.h"
#include "web/framework/IsapiInterface.h"

struct THttpFrontSettings {
    sockaddr_storage Address{};  // where to listen; port 0 picks a free one
    bool Ipv6 = false;
    unsigned MaxConnections = 1024;
    unsigned ConnectionsPerAddress = 64;  // not counting the trusted proxies
    unsigned RequestsPerAddress = 8;      // of the 32 requests in the module at once
    // Proxies whose X-Forwarded-For names the client (server/ForwardedFor.h).
    TTrustedProxies TrustedProxies;
    double RequestTimeoutSeconds = 30;  // for one whole request
    double SendTimeoutSeconds = 60;     // for taking one answer
    std::size_t ResponseMemoryBytes = std::size_t{64} << 20;
    // Called on the worker's thread with each request inside the module's
    // answer, before its headers are taken (the tests' server holds answers
    // there, server/HeldAnswers.h); none in the product.
    void (*BeforeHeaders)(const TModuleRequest& request) = nullptr;
};

// Starts the worker threads and the daemon. Returns false, with errno set,
// when the daemon could not listen.
bool StartHttpFront(const THttpFrontSettings& settings, THttpExtensionProcProc module);

// The port the front listens on.
int HttpFrontPort();

// The stop: requests whose body ends from now on are refused with 503,
// waiting connections are closed, the requests handed to the module are
// answered and their answers get StopDrainTime to be sent; then every
// connection is closed and the threads end.
void StopHttpFront();
