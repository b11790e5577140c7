// Fuzz target of the host's HTTP front (server/HttpFront.h) with the module
// linked in: the input is sent as raw bytes on one loopback connection to a
// front started once for the whole run, whose write side is then shut, and
// everything that comes back is read. "{S}" in the input stands for the
// identifier of a session that the target starts first, so that the bytes
// can reach a session's page and its post. All sessions are freed after
// each input.
//
// The front runs with deadlines of 0.25 s for a whole request and 2 s for
// taking an answer, and its other bounds as the program has them.
//
// Properties, beyond running clean under the sanitizers:
// - the front answers or closes the connection within 5 s: no input leaves
//   it silent with the connection open;
// - what comes back is empty or starts with an HTTP/1.x status line, and
//   the first answer is no 500 (an error escaping the module or the host);
// - after each input the front still starts a session for a browser.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzModule.h"
#include "server/HttpFront.h"
#include "web/framework/IWServer.h"
#include "web/framework/IsapiApp.h"
#include "web/framework/IsapiInterface.h"

using fuzzcheck::Fail;

namespace {

constexpr int AnswerLimitMs = 5000;

int Port = 0;

// Sends bytes on a new connection, shuts its write side and reads until the
// front closes it or limitMs pass. Returns false on a timeout.
bool Exchange(std::string_view bytes, std::string& reply, int limitMs)
{
    reply.clear();
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) std::abort();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        Fail("the front takes a connection", bytes, std::strerror(errno), "connected");
    }
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the front may close early (a refused request)
        sent += static_cast<std::size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    bool closed = false;
    while (!closed) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[65536];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            closed = true;
        else
            reply.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return closed;
}

// The status of the first answer in reply, 0 when it has none.
int FirstStatus(std::string_view reply)
{
    if (reply.size() < 13 || reply.substr(0, 7) != "HTTP/1." || reply[8] != ' ') return 0;
    int status = 0;
    for (std::size_t i = 9; i < 12; ++i) {
        if (reply[i] < '0' || reply[i] > '9') return 0;
        status = status * 10 + (reply[i] - '0');
    }
    return status;
}

// Starts a session for a browser; returns its identifier.
std::string StartSession(std::string_view after)
{
    std::string reply;
    const std::string get =
        std::string("GET / HTTP/1.1\r\nHost: x\r\nUser-Agent: ") + fuzzmodule::Firefox + "\r\n\r\n";
    if (!Exchange(get, reply, AnswerLimitMs) || FirstStatus(reply) != 302)
        Fail("the front starts a session", after, reply.substr(0, 300), "302");
    const std::size_t at = reply.find("/EXEC/1/");
    if (at == std::string::npos || reply.size() < at + 8 + 32)
        Fail("a session address", after, reply.substr(0, 300), "/EXEC/1/<id>");
    return reply.substr(at + 8, 32);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Sessions are freed by the target after each input.
    fuzzmodule::Start();

    THttpFrontSettings settings;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&settings.Address);
    v4->sin_family = AF_INET;
    v4->sin_port = 0;
    v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // All bytes of an input come at once; a request left incomplete (which
    // libmicrohttpd keeps open though the client has shut its side) ends
    // with this deadline.
    settings.RequestTimeoutSeconds = 0.25;
    settings.SendTimeoutSeconds = 2;
    if (!StartHttpFront(settings, &HttpExtensionProc)) {
        std::fprintf(stderr, "the front did not start: %s\n", std::strerror(errno));
        std::abort();
    }
    Port = HttpFrontPort();
    // The front's threads end before the process does.
    std::atexit([] { StopHttpFront(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string id = StartSession(input);
    const std::string bytes = fuzzmodule::Replace(std::string(input), "{S}", id);

    std::string reply;
    if (!Exchange(bytes, reply, AnswerLimitMs))
        Fail("an answer or a closed connection within 5 s", bytes, reply.substr(0, 300),
             "the connection closed");
    if (!reply.empty()) {
        const int status = FirstStatus(reply);
        if (status < 100) Fail("an HTTP status line", bytes, reply.substr(0, 300), "HTTP/1.x NNN");
        if (status == 500) Fail("the answer is no 500", bytes, reply.substr(0, 300), "not 500");
    }

    StartSession(bytes);
    IWServer()->SweepIdleSessions();
    return 0;
}
