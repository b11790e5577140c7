// The server's command line read in the test's process: each option's
// range, both ends in and the values just outside out, with the message of
// a value refused.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "server/ServerOptions.h"

namespace {

// Reads the options of args (after a program name); returns the code and
// what was written to the standard error stream.
int Read(const std::vector<std::string>& args, TServerOptions& options, std::string& message)
{
    // The first element fills the place of argv[0], so the options under test begin at index 1, as
    // in a real start.
    std::vector<std::string> line{"pricelevels-server"};
    line.insert(line.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of line, so line has to be complete before this loop. A
    // string added later could move the others and leave argv pointing at freed memory.
    for (std::string& a : line) argv.push_back(a.data());
    // The capture is opened right before the call and ended right after it, so message holds
    // nothing but what the reader wrote. GoogleTest allows one capture of a stream at a time.
    testing::internal::CaptureStderr();
    bool help = false;
    const int code = ReadServerOptions(static_cast<int>(argv.size()), argv.data(), options, help);
    message = testing::internal::GetCapturedStderr();
    return code;
}

}  // namespace

// Each row is read in both spellings, and the field it should have set is compared exactly. The
// text 0.01 must therefore give the same double as the literal 0.01.
TEST(ServerOptions, ValuesInsideTheRangesAreTaken)
{
    struct Case {
        const char* option;
        const char* value;
        double expected;
        // A lambda without captures converts to this plain function pointer. It picks the field
        // that belongs to the option and widens whole numbers to double, so that one table serves
        // both kinds.
        double (*read)(const TServerOptions&);
    };
    const Case cases[] = {
        {"--port", "0", 0, [](const TServerOptions& o) { return double(o.Port); }},
        {"--port", "65535", 65535, [](const TServerOptions& o) { return double(o.Port); }},
        {"--session-timeout", "0.01", 0.01,
         [](const TServerOptions& o) { return o.SessionTimeoutMinutes; }},
        {"--session-timeout", "10080", 10080,
         [](const TServerOptions& o) { return o.SessionTimeoutMinutes; }},
        {"--sweep-interval", "0.2", 0.2, [](const TServerOptions& o) { return o.SweepSeconds; }},
        {"--max-sessions", "1000000", 1e6,
         [](const TServerOptions& o) { return double(o.MaxSessions); }},
        {"--session-memory", "1", 1,
         [](const TServerOptions& o) { return double(o.SessionMemoryMiB); }},
        {"--session-memory", "1048576", 1048576,
         [](const TServerOptions& o) { return double(o.SessionMemoryMiB); }},
        {"--max-connections", "1", 1,
         [](const TServerOptions& o) { return double(o.MaxConnections); }},
        {"--connections-per-address", "1000000", 1e6,
         [](const TServerOptions& o) { return double(o.ConnectionsPerAddress); }},
        {"--request-timeout", "0.1", 0.1,
         [](const TServerOptions& o) { return o.RequestTimeoutSeconds; }},
        {"--send-timeout", "3600", 3600,
         [](const TServerOptions& o) { return o.SendTimeoutSeconds; }},
        {"--requests-per-address", "32", 32,
         [](const TServerOptions& o) { return double(o.RequestsPerAddress); }},
        {"--response-memory", "512", 512,
         [](const TServerOptions& o) { return double(o.ResponseMemoryMiB); }},
    };
    for (const Case& c : cases) {
        // The first list passes two arguments, "--port" and "0"; the second passes the single
        // argument "--port=0". Both must end in the same value.
        for (const std::vector<std::string>& args : {std::vector<std::string>{c.option, c.value},
                                                     {std::string(c.option) + "=" + c.value}}) {
            // Fresh options for each spelling, so that a value stored by the first cannot make the
            // check of the second pass.
            TServerOptions options;
            std::string message;
            EXPECT_EQ(Read(args, options, message), 0)
                << c.option << " " << c.value << ": " << message;
            EXPECT_EQ(c.read(options), c.expected) << c.option << " " << c.value;
        }
    }
}

TEST(ServerOptions, ValuesOutsideTheRangesAreRefusedWithTheRange)
{
    struct Case {
        // A whole argument list instead of an option and a value, because one row gives
        // "--response-memory" with nothing after it.
        std::vector<std::string> args;
        const char* message;
    };
    // Besides values past the ends, the rows hold numbers that lie inside the range but are not
    // whole (80.5, 1.5), and "nan", for which every ordered comparison is false: a check that only
    // asks whether the value is too small or too large would let it through.
    const Case cases[] = {
        {{"--port", "-1"}, "--port needs a number 0..65535"},
        {{"--port", "65536"}, "--port needs a number 0..65535"},
        {{"--port", "80.5"}, "--port needs a number 0..65535"},
        {{"--session-timeout", "0"}, "--session-timeout needs a number of minutes 0.01..10080"},
        {{"--session-timeout", "1e-9"}, "--session-timeout needs a number of minutes 0.01..10080"},
        {{"--session-timeout", "0.009"}, "--session-timeout needs a number of minutes 0.01..10080"},
        {{"--session-timeout", "nan"}, "--session-timeout needs a number of minutes 0.01..10080"},
        {{"--session-timeout", "10081"}, "--session-timeout needs a number of minutes 0.01..10080"},
        {{"--sweep-interval", "0.000001"}, "--sweep-interval needs a number of seconds 0.01..3600"},
        {{"--max-sessions", "0"}, "--max-sessions needs a number 1..1000000"},
        {{"--max-sessions", "1000001"}, "--max-sessions needs a number 1..1000000"},
        {{"--session-memory", "0"}, "--session-memory needs a number of MiB 1..1048576"},
        {{"--session-memory", "1048577"}, "--session-memory needs a number of MiB 1..1048576"},
        {{"--session-memory", "1.5"}, "--session-memory needs a number of MiB 1..1048576"},
        {{"--max-connections", "0"}, "--max-connections needs a number 1..1000000"},
        {{"--connections-per-address", "x"}, "--connections-per-address needs a number 1..1000000"},
        {{"--request-timeout", "0.09"}, "--request-timeout needs a number of seconds 0.1..3600"},
        {{"--send-timeout", "0.0001"}, "--send-timeout needs a number of seconds 0.1..3600"},
        {{"--send-timeout", "-1"}, "--send-timeout needs a number of seconds 0.1..3600"},
        {{"--send-timeout", "inf"}, "--send-timeout needs a number of seconds 0.1..3600"},
        {{"--requests-per-address", "0"}, "--requests-per-address needs a number 1..32"},
        {{"--requests-per-address", "33"}, "--requests-per-address needs a number 1..32"},
        {{"--response-memory", "0"}, "--response-memory needs a number of MiB 1..1048576"},
        {{"--response-memory"}, "--response-memory needs a number of MiB 1..1048576"},
        {{"--bind", ""}, "--bind needs an address"},
        {{"--bind", "not-an-address"}, "--bind: not an IPv4 or IPv6 address: not-an-address"},
    };
    for (const Case& c : cases) {
        TServerOptions options;
        std::string message;
        EXPECT_EQ(Read(c.args, options, message), 2) << c.args[0];
        // The whole text is compared, so a refused value gives this one line and nothing after it.
        EXPECT_EQ(message, std::string("pricelevels-server: ") + c.message + "\n") << c.args[0];
    }
}

TEST(ServerOptions, TheProductHasNoTestHooks)
{
    TServerOptions options;
    std::string message;
    EXPECT_EQ(Read({"--test-hold-responses"}, options, message), 2);
    // rfind with position 0 can match only at the start, so this reads "begins with". Further text
    // may follow the line here, unlike after a refused value.
    EXPECT_EQ(message.rfind("pricelevels-server: unknown option --test-hold-responses\n", 0), 0u)
        << message;
    // The field exists in the options, so it is checked as well: the refused argument must not
    // have switched it on.
    EXPECT_FALSE(options.TestHoldResponses);
}
