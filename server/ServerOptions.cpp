#include "server/ServerOptions.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "server/ForwardedFor.h"
#include "web/framework/IsapiInterface.h"

namespace {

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

int ReadOptions(int argc, char** argv, TServerOptions& options, bool& help)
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
        // The value read into n (a whole number in low..high) or x (a
        // positive number up to 1e6); false when it is missing or another.
        auto whole = [&](long long low, long long high) {
            return next() && ParseInt(value.c_str(), low, high, n);
        };
        auto positive = [&] {
            return next() && ParseDouble(value.c_str(), x) && x > 0 && x <= 1e6;
        };
        // The message of a bad value; returns the exit code.
        auto bad = [&](const char* needs) {
            std::fprintf(stderr, "%s: %s needs %s\n", ServerProgramName, std::string(arg).c_str(),
                         needs);
            return 2;
        };
        if (arg == "--port") {
            if (!whole(0, 65535)) return bad("a number 0..65535");
            options.Port = static_cast<int>(n);
        } else if (arg == "--bind") {
            if (!next() || value.empty()) return bad("an address");
            options.Bind = value;
        } else if (arg == "--session-timeout") {
            if (!positive()) return bad("a positive number of minutes");
            options.SessionTimeoutMinutes = x;
        } else if (arg == "--sweep-interval") {
            // Seconds between two sweeps of idle sessions (for tests).
            if (!positive()) return bad("a positive number of seconds");
            options.SweepSeconds = x;
        } else if (arg == "--test-hold-responses") {
            // For the load tests: a request with the header "X-Test-Hold: 1"
            // waits inside the module's answer (holding one of its request
            // slots) until SIGUSR1 or 30 seconds. Off unless given.
            options.TestHoldResponses = true;
        } else if (arg == "--max-connections" || arg == "--connections-per-address") {
            if (!whole(1, 1000000)) return bad("a number 1..1000000");
            (arg == "--max-connections" ? options.MaxConnections : options.ConnectionsPerAddress) =
                static_cast<unsigned>(n);
        } else if (arg == "--response-memory") {
            if (!whole(1, 1 << 20)) return bad("a number of MiB 1..1048576");
            options.ResponseMemoryMiB = static_cast<unsigned>(n);
        } else if (arg == "--request-timeout" || arg == "--send-timeout") {
            if (!positive()) return bad("a positive number of seconds");
            (arg == "--request-timeout" ? options.RequestTimeoutSeconds
                                        : options.SendTimeoutSeconds) = x;
        } else if (arg == "--trusted-proxy") {
            TIpAddress address;
            if (!next() || !ParseIpAddress(value, address)) return bad("an IPv4 or IPv6 address");
            options.TrustedProxies.push_back(value);
        } else if (arg == "--max-sessions" || arg == "--sessions-per-address") {
            if (!whole(1, INT32_MAX)) return bad("a positive number");
            (arg == "--max-sessions" ? options.MaxSessions : options.SessionsPerAddress) =
                static_cast<int32_t>(n);
        } else if (arg == "--route") {
            if (!next() || !HseIsRouteName(value.data(), value.size()))
                return bad("a name of 1 to 32 of A-Z a-z 0-9 _ -");
            options.Route = value;
        } else if (arg == "--session-memory") {
            if (!whole(1, 1 << 20)) return bad("a number of MiB 1..1048576");
            options.SessionMemoryMiB = static_cast<int32_t>(n);
        } else {
            std::fprintf(stderr, "%s: unknown option %s\n", ServerProgramName, argv[i]);
            ServerUsage(stderr);
            return 2;
        }
    }
    return 0;
}

// Bind and Port as the socket address to listen on. Returns 0, else the
// exit code (2) after a message.
int ReadAddress(TServerOptions& options)
{
    auto* v4 = reinterpret_cast<sockaddr_in*>(&options.Address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&options.Address);
    options.Address = {};
    options.Ipv6 = false;
    if (inet_pton(AF_INET, options.Bind.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(options.Port));
    } else if (inet_pton(AF_INET6, options.Bind.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(options.Port));
        options.Ipv6 = true;
    } else {
        std::fprintf(stderr, "%s: --bind: not an IPv4 or IPv6 address: %s\n", ServerProgramName,
                     options.Bind.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

void ServerUsage(FILE* to)
{
    std::fprintf(
        to,
        "Usage: %s [--port N] [--bind ADDRESS] [--session-timeout MINUTES] "
        "[--max-sessions N] [--session-memory MIB]\n"
        "       [--sessions-per-address N] [--max-connections N] [--connections-per-address N]\n"
        "       [--request-timeout SECONDS] [--send-timeout SECONDS] [--response-memory MIB]\n"
        "       [--route NAME] [--trusted-proxy ADDRESS]...\n"
        "  --port N                   TCP port to listen on (default 8080; 0 picks a free one)\n"
        "  --bind ADDRESS             IPv4 or IPv6 address to listen on (default 127.0.0.1)\n"
        "  --session-timeout MINUTES  idle minutes after which a session ends (default 10)\n"
        "  --max-sessions N           most sessions open at once (default 5000)\n"
        "  --session-memory MIB       MiB of memory all sessions may hold (default 512)\n"
        "  --sessions-per-address N   most sessions open at once from one client address (an\n"
        "                             IPv6 /64): one more ends the address's least recently\n"
        "                             used (default 500: a tenth of the default table, enough\n"
        "                             for an office behind one address)\n"
        "  --max-connections N        most connections open at once (default 1024)\n"
        "  --connections-per-address N\n"
        "                             most connections open at once from one client\n"
        "                             address, an IPv6 client counted by its /64 (default 64)\n"
        "  --request-timeout SECONDS  time a connection has for one whole request, from its\n"
        "                             opening or its previous answer (default 30)\n"
        "  --send-timeout SECONDS     time a client has to take an answer (default 60)\n"
        "  --response-memory MIB      memory of answers not yet taken by their clients, beyond\n"
        "                             which requests are refused with 503; the clients of one\n"
        "                             address may hold an eighth of it (default 64)\n"
        "  --route NAME               put NAME (1 to 32 of A-Z a-z 0-9 _ -) into every session\n"
        "                             id, as /EXEC/<page>/<32 hex digits>.NAME, for a proxy in\n"
        "                             front of several processes (default: none)\n"
        "  --trusted-proxy ADDRESS    a reverse proxy (IPv4 or IPv6 address; may be given more\n"
        "                             than once) whose X-Forwarded-For names the client: the\n"
        "                             right-most address in it that is not a trusted proxy is\n"
        "                             what every per-address bound counts, and the proxy's own\n"
        "                             connections count only against --max-connections\n"
        "                             (default none: X-Forwarded-For is ignored)\n",
        ServerProgramName);
}

int ReadServerOptions(int argc, char** argv, TServerOptions& options, bool& help)
{
    if (const int code = ReadOptions(argc, argv, options, help)) return code;
    return help ? 0 : ReadAddress(options);
}
