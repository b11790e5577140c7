/*
 * Opens the module as a shared library and runs one request through it synchronously, with no
 * socket involved. CallModule points a control block at the request's strings and passes it to the
 * module, which answers by calling back TakeHeaders and then TakeBody; these write into the
 * caller's TModuleAnswer. The callbacks find that answer and the hooks through the fields
 * TMemoryEcb adds behind the interface's block, so concurrent calls share no state here if each
 * has its own answer and hooks.
 */
#include "server/ModuleHost.h"

#include <dlfcn.h>
#include <strings.h>

#include "foundation/Executable.h"

std::optional<std::string> ExecutableFolder()
{
    std::optional<std::string> path = ExecutablePath();
    if (!path) return std::nullopt;
    // For example, /opt/app/server becomes /opt/app/; the slash stays, so a file name can be
    // appended directly.
    path->erase(path->rfind('/') + 1);  // the kernel's path is absolute
    return path;
}

// ---- The module

TModuleLoad LoadModule(const std::string& path, TModuleHandle& module, std::string& error)
{
    module = {};
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, and assigning a null pointer to a std::string is undefined.
        const char* why = ::dlerror();
        error = why ? why : "";
        return TModuleLoad::CannotOpen;
    }
    TModuleHandle m;
    m.Handle = handle;
    m.GetExtensionVersion =
        reinterpret_cast<TGetExtensionVersionProc>(::dlsym(handle, "GetExtensionVersion"));
    m.HttpExtensionProc =
        reinterpret_cast<THttpExtensionProcProc>(::dlsym(handle, "HttpExtensionProc"));
    m.TerminateExtension =
        reinterpret_cast<TTerminateExtensionProc>(::dlsym(handle, "TerminateExtension"));
    if (!m.GetExtensionVersion || !m.HttpExtensionProc || !m.TerminateExtension) {
        ::dlclose(handle);
        return TModuleLoad::NoEntryPoints;
    }
    module = m;
    return TModuleLoad::Loaded;
}

void UnloadModule(TModuleHandle& module)
{
    if (!module.Handle) return;
    // TerminateExtension is code inside the library, so it has to run before dlclose can unmap it.
    module.TerminateExtension(0);
    ::dlclose(module.Handle);
    module = {};
}

// ---- One request in memory

std::string TModuleAnswer::Header(std::string_view name) const
{
    for (const auto& [n, v] : Headers)
        if (n.size() == name.size() && ::strncasecmp(n.data(), name.data(), n.size()) == 0)
            return v;
    return {};
}

namespace {

// The callbacks receive the base pointer and cast it down, which is valid only for blocks built by
// CallModule.
struct TMemoryEcb : TExtensionControlBlock {
    TModuleAnswer* Answer;
    const TAnswerHooks* Hooks;
};

int TakeHeaders(TExtensionControlBlock* ecb, int status, const THttpHeaderField* headers,
                size_t count)
{
    const auto& e = *static_cast<TMemoryEcb*>(ecb);
    TModuleAnswer& a = *e.Answer;
    ++a.HeaderCalls;
    // A refused status such as 99 or 1000 leaves HeadersSent unset, so a later call with a valid
    // one is still taken.
    if (a.HeadersSent || status < 100 || status > 999) return 0;
    if (e.Hooks->BeforeHeaders) e.Hooks->BeforeHeaders();
    a.HeadersSent = true;
    a.Status = status;
    for (size_t i = 0; i < count; ++i) {
        if (headers[i].Name && headers[i].Value)
            a.Headers.emplace_back(headers[i].Name, headers[i].Value);
        else
            ++a.NullHeaderFields;
    }
    return 1;
}

int TakeBody(TExtensionControlBlock* ecb, const void* data, size_t length)
{
    const auto& e = *static_cast<TMemoryEcb*>(ecb);
    TModuleAnswer& a = *e.Answer;
    if (!a.HeadersSent) {
        a.WroteBeforeHeaders = true;
        return 0;
    }
    a.Body.append(static_cast<const char*>(data), length);
    if (e.Hooks->Written) e.Hooks->Written(length);
    return 1;
}

}  // namespace

void CallModule(THttpExtensionProcProc module, const TModuleRequest& request, TModuleAnswer& answer,
                const TAnswerHooks& hooks)
{
    std::vector<THttpHeaderField> headers;
    headers.reserve(request.Headers.size());
    // The loop binds references, so the pointers lead into request itself; with copies they would
    // dangle after each turn.
    for (const auto& [name, value] : request.Headers)
        headers.push_back({name.c_str(), value.c_str()});
    TMemoryEcb ecb{};
    // The size given is that of the interface's struct, without the two fields TMemoryEcb adds.
    ecb.cbSize = sizeof(TExtensionControlBlock);
    ecb.ConnID = &answer;
    ecb.Method = request.Method.c_str();
    ecb.Path = request.Path.c_str();
    ecb.QueryString = request.Query.c_str();
    ecb.Headers = headers.data();
    ecb.HeaderCount = headers.size();
    ecb.Body =
        request.Body.empty() ? nullptr : reinterpret_cast<const uint8_t*>(request.Body.data());
    ecb.BodyLength = request.Body.size();
    ecb.RemoteAddress = request.RemoteAddress.c_str();
    ecb.SendResponseHeaders = &TakeHeaders;
    ecb.WriteClient = &TakeBody;
    ecb.Answer = &answer;
    ecb.Hooks = &hooks;
    answer.Result = module(&ecb);
}

TModuleAnswer CallModule(THttpExtensionProcProc module, const TModuleRequest& request,
                         const TAnswerHooks& hooks)
{
    TModuleAnswer answer;
    CallModule(module, request, answer, hooks);
    return answer;
}
