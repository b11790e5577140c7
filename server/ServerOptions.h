#pragma once
// The options of pricelevels-server: what the command line may say, its
// defaults, the --help text and the reading of the command line, with the
// messages and exit codes of a bad option.

#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "server/ForwardedFor.h"

// The program's name, as its messages begin.
inline constexpr const char* ServerProgramName = "pricelevels-server";

struct TServerOptions {
    int Port = 8080;
    std::string Bind = "127.0.0.1";
    double SessionTimeoutMinutes = 10;
    double SweepSeconds = 0;         // 0: the module's own interval
    int32_t MaxSessions = 0;         // 0: the module's own limit
    int32_t SessionMemoryMiB = 0;    // 0: the module's own budget
    int32_t SessionsPerAddress = 0;  // 0: the module's own limit
    unsigned MaxConnections = 1024;
    unsigned ConnectionsPerAddress = 64;
    unsigned RequestsPerAddress = 8;
    double RequestTimeoutSeconds = 30;
    double SendTimeoutSeconds = 60;
    unsigned ResponseMemoryMiB = 64;
    // Proxies whose X-Forwarded-For names the client (--trusted-proxy).
    TTrustedProxies TrustedProxies;
    std::string Route;               // "": none
    bool TestHoldResponses = false;  // --test-hold-responses (the tests' server only)
    // Bind and Port as a socket address (set by ReadServerOptions).
    sockaddr_storage Address{};
    bool Ipv6 = false;
};

// The --help text, written to the stream given.
void ServerUsage(FILE* to);

// Reads the command line into options; "--name=value" and "--name value"
// are both taken. With --help or -h, help is set and the rest is not read.
// Returned: 0 when the options were read (or help asked for), else the exit
// code (2), after a message on the standard error stream.
int ReadServerOptions(int argc, char** argv, TServerOptions& options, bool& help);
