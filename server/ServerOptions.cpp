/*
 * Turns the command line into a filled TServerOptions, or into one message on stderr and exit code
 * 2. Numeric options are rows of a table that carries their range and setter, so a single code
 * path parses, checks and stores them; options taking text have their own branches in the reading
 * loop. ReadServerOptions first runs that loop over the arguments and then builds the socket
 * address, because --port and --bind may come in either order and both must be final by then. A
 * request for help ends the reading early and skips the address.
 */
#include "server/ServerOptions.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "server/ForwardedFor.h"
#include "web/framework/IsapiInterface.h"

namespace {

// A number the command line may set: its name, its range (both ends
// included), whether it must be whole, its unit as --help and the messages
// name it, and where it goes.
struct TNumberOption {
    // Compared whole with the argument, so it includes the leading dashes and no abbreviation
    // matches.
    const char* Name;
    // Checked before Set runs, so the casts in the setters stay within their target types. Only
    // --port admits 0; where a field uses 0 for the module's own value, the lower bound keeps that
    // value out of reach of the command line.
    double Low, High;
    bool Whole;
    // Empty when the number has no unit, but not null: RangeText reads its first character.
    const char* Unit;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing. It expects a value that ParseNumber has accepted.
    void (*Set)(TServerOptions&, double);
};

// clang-format off
const TNumberOption NumberOptions[] = {
    {"--port",                    0,    65535,   true,  "",        [](TServerOptions& o, double v) { o.Port = static_cast<int>(v); }},
    {"--session-timeout",         0.01, 10080,   false, "minutes", [](TServerOptions& o, double v) { o.SessionTimeoutMinutes = v; }},
    {"--sweep-interval",          0.01, 3600,    false, "seconds", [](TServerOptions& o, double v) { o.SweepSeconds = v; }},
    {"--max-sessions",            1,    1000000, true,  "",        [](TServerOptions& o, double v) { o.MaxSessions = static_cast<int32_t>(v); }},
    {"--sessions-per-address",    1,    1000000, true,  "",        [](TServerOptions& o, double v) { o.SessionsPerAddress = static_cast<int32_t>(v); }},
    {"--session-memory",          1,    1048576, true,  "MiB",     [](TServerOptions& o, double v) { o.SessionMemoryMiB = static_cast<int32_t>(v); }},
    {"--max-connections",         1,    1000000, true,  "",        [](TServerOptions& o, double v) { o.MaxConnections = static_cast<unsigned>(v); }},
    {"--connections-per-address", 1,    1000000, true,  "",        [](TServerOptions& o, double v) { o.ConnectionsPerAddress = static_cast<unsigned>(v); }},
    {"--request-timeout",         0.1,  3600,    false, "seconds", [](TServerOptions& o, double v) { o.RequestTimeoutSeconds = v; }},
    {"--send-timeout",            0.1,  3600,    false, "seconds", [](TServerOptions& o, double v) { o.SendTimeoutSeconds = v; }},
    {"--requests-per-address",    1,    HSE_MAX_CONCURRENT_REQUESTS, true,  "",        [](TServerOptions& o, double v) { o.RequestsPerAddress = static_cast<unsigned>(v); }},
    {"--response-memory",         1,    1048576, true,  "MiB",     [](TServerOptions& o, double v) { o.ResponseMemoryMiB = static_cast<unsigned>(v); }},
};
// clang-format on

// A number of the option's range in text: a whole number, or a decimal one
// (no exponent, no sign but a leading "-").
bool ParseNumber(const std::string& s, const TNumberOption& option, double& value)
{
    // from_chars reports where it stopped, so both ends of the text are needed to tell "80" from
    // "80x".
    const char* begin = s.c_str();
    const char* end = begin + s.size();
    std::from_chars_result read{};
    // Whole options are read as integers, so "1.5" stops at the point and is refused below instead
    // of being rounded.
    if (option.Whole) {
        long long n = 0;
        read = std::from_chars(begin, end, n);
        value = static_cast<double>(n);
    } else {
        // The fixed format stops at an exponent, so "1e3" leaves "e3" unread and fails the end
        // check.
        read = std::from_chars(begin, end, value, std::chars_format::fixed);
    }
    // All conditions are needed: ec catches empty, non-numeric and overflowing text, ptr catches
    // trailing characters, and isfinite catches "inf" and "nan", which from_chars accepts for a
    // double.
    return read.ec == std::errc() && read.ptr == end && std::isfinite(value) &&
           value >= option.Low && value <= option.High;
}

// The range of an option as the messages give it: "a number 1..1000000",
// "a number of seconds 0.1..3600".
std::string RangeText(const TNumberOption& option)
{
    // Gives the shortest fixed notation that reads back as the same double: 0.01 becomes "0.01"
    // and 1048576 becomes "1048576", with no exponent or padding zeros. A failed conversion would
    // yield an empty string.
    auto text = [](double v) {
        char buffer[32];
        auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
        return std::string(buffer, ec == std::errc() ? p : buffer);
    };
    std::string unit = option.Unit[0] ? std::string(" of ") + option.Unit : std::string();
    return "a number" + unit + " " + text(option.Low) + ".." + text(option.High);
}

// Expects the name with any "=value" already cut off. The pointer leads into the static table, so
// it stays valid and is not to be freed; nullptr sends the caller on to the options that are not
// numbers.
const TNumberOption* FindNumberOption(std::string_view name)
{
    for (const TNumberOption& option : NumberOptions)
        if (name == option.Name) return &option;
    return nullptr;
}

// Works from left to right, writing into options as it goes: a repeated number, --bind or --route
// replaces the earlier one, while each --trusted-proxy is added. An error stops at that argument
// and leaves the earlier settings in place. A bad option before --help therefore still returns 2,
// whereas one after it is not seen.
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
        // The first "=" splits, so a value may itself contain one: "--name=a=b" gives the name
        // "--name" and the value "a=b".
        const std::size_t eq = arg.find('=');
        if (arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
            value = std::string(arg.substr(eq + 1));
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        // Called only by options that need a value, since it may consume the following argument by
        // advancing i. That argument is taken even if it starts with dashes: "--port --bind" tries
        // "--bind" as the port and fails. With "--port=" it succeeds with an empty value, which
        // the caller has to refuse.
        auto next = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        // The message of a bad value; returns the exit code.
        auto bad = [&](const std::string& needs) {
            // arg is copied into a string because a view cut at "=" has no terminating zero there;
            // printing its data directly would run on into the value.
            std::fprintf(stderr, "%s: %s needs %s\n", ServerProgramName, std::string(arg).c_str(),
                         needs.c_str());
            return 2;
        };
        if (const TNumberOption* option = FindNumberOption(arg)) {
            double x = 0;
            if (!next() || !ParseNumber(value, *option, x)) return bad(RangeText(*option));
            option->Set(options, x);
        } else if (arg == "--bind") {
            // Only an empty value is refused here; whether the text is an address is decided in
            // ReadAddress, with a different message.
            if (!next() || value.empty()) return bad("an address");
            options.Bind = value;
#ifdef PL_TEST_HOOKS
        } else if (arg == "--test-hold-responses") {
            // A request with the header "X-Test-Hold: 1" waits inside the
            // module's answer (holding one of its request slots) until
            // SIGUSR1 or 30 seconds. Only the tests' server has it.
            options.TestHoldResponses = true;
#endif
        } else if (arg == "--trusted-proxy") {
            if (!next() || !options.TrustedProxies.Add(value))
                return bad("an IPv4 or IPv6 address");
        } else if (arg == "--route") {
            if (!next() || !HseIsRouteName(value.data(), value.size()))
                return bad("a name of 1 to 32 of A-Z a-z 0-9 _ -");
            options.Route = value;
        } else {
            // i has not moved in this branch, so argv[i] shows the argument as typed, including
            // any "=value".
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
    // Both pointers view the same storage, which is large enough for either family; only the one
    // matching the parsed text is completed.
    auto* v4 = reinterpret_cast<sockaddr_in*>(&options.Address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&options.Address);
    // Clearing first leaves the fields not set below at zero, such as the IPv6 scope and flow
    // information.
    options.Address = {};
    options.Ipv6 = false;
    // inet_pton takes numeric addresses only, so a host name such as "localhost" fails both
    // attempts and ends in the message.
    if (inet_pton(AF_INET, options.Bind.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        // The port goes in network byte order. The table limits it to 0..65535, so the cast to 16
        // bits loses nothing.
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
    // The text is a printf format whose one argument fills the %s, so a literal percent sign would
    // have to be doubled. Ranges and defaults are typed in by hand and must be changed together
    // with NumberOptions and the defaults they describe.
    std::fprintf(
        to,
        "Usage: %s [--port N] [--bind ADDRESS] [--session-timeout MINUTES] "
        "[--max-sessions N] [--session-memory MIB]\n"
        "       [--sessions-per-address N] [--max-connections N] [--connections-per-address N]\n"
        "       [--requests-per-address N] [--request-timeout SECONDS] [--send-timeout SECONDS]\n"
        "       [--response-memory MIB] [--sweep-interval SECONDS] [--route NAME]\n"
        "       [--trusted-proxy ADDRESS]...\n"
        "  --port N                   TCP port to listen on, 0..65535 (default 8080; 0 picks a\n"
        "                             free one)\n"
        "  --bind ADDRESS             IPv4 or IPv6 address to listen on (default 127.0.0.1)\n"
        "  --session-timeout MINUTES  idle minutes after which a session ends, 0.01..10080\n"
        "                             (default 10)\n"
        "  --max-sessions N           most sessions open at once, 1..1000000 (default 5000)\n"
        "  --session-memory MIB       MiB of memory all sessions may hold, 1..1048576\n"
        "                             (default 512)\n"
        "  --sessions-per-address N   most sessions open at once from one client address (an\n"
        "                             IPv6 /64), 1..1000000: one more ends the address's least\n"
        "                             recently used (default 500: a tenth of the default table,\n"
        "                             enough for an office behind one address)\n"
        "  --max-connections N        most connections open at once, 1..1000000 (default 1024)\n"
        "  --connections-per-address N\n"
        "                             most connections open at once from one client\n"
        "                             address, an IPv6 client counted by its /64, 1..1000000\n"
        "                             (default 64)\n"
        "  --requests-per-address N   most of the 32 requests answered at once that come from\n"
        "                             one client address, 1..32 (default 8); the others wait\n"
        "  --request-timeout SECONDS  time a connection has for one whole request, from its\n"
        "                             opening or its previous answer, 0.1..3600 (default 30)\n"
        "  --send-timeout SECONDS     time a client has to take an answer, 0.1..3600\n"
        "                             (default 60)\n"
        "  --response-memory MIB      memory of answers not yet taken by their clients, beyond\n"
        "                             which requests are refused with 503; the clients of one\n"
        "                             address may hold an eighth of it, 1..1048576 (default 64)\n"
        "  --sweep-interval SECONDS   time between two sweeps of idle sessions, 0.01..3600\n"
        "                             (default 60)\n"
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
    // A nonzero code returns before the address is built, so a bad option produces only its own
    // message.
    if (const int code = ReadOptions(argc, argv, options, help)) return code;
    // After --help, Address and Ipv6 are left as they were, so the caller has to check help before
    // using them.
    return help ? 0 : ReadAddress(options);
}
