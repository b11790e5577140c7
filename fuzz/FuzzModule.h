#pragma once
// The module started inside a fuzz target: its clock fixed at 1 October
// 2006, 9:00, its start-up steps run as the host's load would run them, and
// its sessions ending at the target's sweep (SweepIdleSessions) only, never
// by the timeout thread in between. And the placeholders of the targets'
// inputs ("{S}" for a session's identifier and the like) put in.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/FormMain.h"
#include "web/LibraryMain.h"
#include "web/framework/IsapiApp.h"
#include "web/framework/IsapiInterface.h"

namespace fuzzmodule {

// A browser's user agent that the module serves (a Gecko one).
inline constexpr const char* Firefox =
    "Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0";

inline TLocalDateTime FixedClock()
{
    TLocalDateTime t;
    t.Year = 2006;
    t.Month = 10;
    t.Day = 1;
    t.Hour = 9;
    return t;
}

inline void Start()
{
    LocalClock = &FixedClock;
    ModuleIsLibrary = true;
    if (!ModuleStartup()) {
        std::fprintf(stderr, "module start-up failed: %s\n", ModuleStartupError.c_str());
        std::abort();
    }
    THseVersionInfo version{};
    version.SessionTimeoutMinutes = 1e-9;
    version.SessionSweepSeconds = 1e8;
    if (!GetExtensionVersion(&version)) std::abort();
}

// s with every from replaced by to.
inline std::string Replace(std::string s, std::string_view from, std::string_view to)
{
    for (std::size_t pos = s.find(from); pos != std::string::npos;
         pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
    return s;
}

}  // namespace fuzzmodule
