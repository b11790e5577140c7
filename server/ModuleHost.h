#pragma once
// Hosting the module (libpricelevels.so) in a program of our own: the
// folder of the program's executable, beside which the server finds the
// module; the module loaded with dlopen and its three exports; and a
// control block in memory that hands one request to HttpExtensionProc and
// collects the answer (status, headers, body) by the host's rules. The
// server, its HTTP front, the tests, the benchmarks, the fuzz targets and
// the corpus program host the module through it. It knows the module only
// through its interface (web/framework/IsapiInterface.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/framework/IsapiInterface.h"

// The module's file name; the server loads it from its own folder.
inline constexpr const char* ModuleFileName = "libpricelevels.so";

// The folder of the running program's executable, ending in "/"; nothing
// when /proc/self/exe cannot be read (errno then says why).
std::optional<std::string> ExecutableFolder();

// ---- The module

// A loaded module and its three exports.
struct TModuleHandle {
    void* Handle = nullptr;  // dlopen's
    TGetExtensionVersionProc GetExtensionVersion = nullptr;
    THttpExtensionProcProc HttpExtensionProc = nullptr;
    TTerminateExtensionProc TerminateExtension = nullptr;
};

enum class TModuleLoad {
    Loaded,
    CannotOpen,    // dlopen failed
    NoEntryPoints  // one of the three exports is missing
};

// Loads the module at path (RTLD_NOW | RTLD_LOCAL) and finds its exports;
// it is not started (GetExtensionVersion is the caller's call).
// Returned: Loaded, module filled in; CannotOpen, error holding dlerror's
// text; NoEntryPoints, the module unloaded again. module is left empty
// unless Loaded.
TModuleLoad LoadModule(const std::string& path, TModuleHandle& module, std::string& error);

// Ends a loaded module (TerminateExtension(0)) and unloads it; module is left
// empty. The module stays loaded until this call: a handle that goes out of
// scope does not unload it.
void UnloadModule(TModuleHandle& module);

// ---- One request in memory

struct TModuleRequest {
    std::string Method = "GET";
    std::string Path = "/";
    std::string Query;  // after "?", "" when none
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    std::string RemoteAddress;  // the client's address as text, "" when unknown
};

// What the module answered through the control block, by the host's rules:
// the status and headers are taken once, before any of the body, with a
// status of 100..999; a header field with a null name or value is left out;
// a call against these rules is refused (returns 0) and counted.
struct TModuleAnswer {
    uint32_t Result = 0;  // HttpExtensionProc's
    bool HeadersSent = false;
    int Status = 0;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    int HeaderCalls = 0;              // calls of SendResponseHeaders, refused ones too
    bool WroteBeforeHeaders = false;  // a WriteClient before the headers (refused)
    std::size_t NullHeaderFields = 0;

    // The value of the first header of this name (compared without case), ""
    // when there is none.
    std::string Header(std::string_view name) const;
};

// What the caller does at two points of the answer.
struct TAnswerHooks {
    // Before the headers are taken, on the module's thread (a test's gate,
    // the host's held answers).
    std::function<void()> BeforeHeaders;
    // After each part of the body is taken, with its length.
    std::function<void(std::size_t)> Written;
};

// Hands request to the module's HttpExtensionProc through a control block in
// memory and collects its answer in answer (which should be empty). The
// control block's texts are request's; an empty body is handed as NULL.
void CallModule(THttpExtensionProcProc module, const TModuleRequest& request, TModuleAnswer& answer,
                const TAnswerHooks& hooks = {});

// The same, returning the answer.
TModuleAnswer CallModule(THttpExtensionProcProc module, const TModuleRequest& request,
                         const TAnswerHooks& hooks = {});
