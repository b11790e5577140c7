#pragma once
// The module's web application: the three exported functions, the
// adaptation of an extension control block to the framework's request and
// response, the limit of concurrent requests, and the start and stop of the
// framework's server.

#include <string>
#include <string_view>

#include "web/framework/IWServer.h"
#include "web/framework/IsapiInterface.h"

#define PL_EXPORT __attribute__((visibility("default")))

extern "C" {
// Reports version 2.0 and the application title; applies the host's settings
// given in pVer. Returns 1, or 0 when pVer is null, the module did not
// start or pVer's route is no route name (then lpszExtensionDesc holds the
// reason).
PL_EXPORT int GetExtensionVersion(THseVersionInfo* pVer);
// Serves one request. Returns HSE_STATUS_SUCCESS when it was handled,
// HSE_STATUS_ERROR when not (refused, or failed with an error page, or a
// control block that is null, too small or without its two calls).
PL_EXPORT uint32_t HttpExtensionProc(TExtensionControlBlock* ecb);
// Returns 1 and does nothing else.
PL_EXPORT int TerminateExtension(uint32_t dwFlags);
}

// Most requests served at once, and the answer to one more (503, text/plain,
// "Retry-After: 1").
inline constexpr int MaxConcurrentRequests = HSE_MAX_CONCURRENT_REQUESTS;
inline constexpr std::string_view MaxConnectionsText = HSE_MAX_CONNECTIONS_TEXT;

// Title the module reports as its description.
inline constexpr std::string_view ApplicationTitle =
    "Possible support/resistance levels calculator";

// Text of the failure when the framework is started outside a library.
inline constexpr std::string_view NotALibraryText = "ISAPI version must be a library.";

// Set by the shared module's load step: the code runs inside a library.
extern bool ModuleIsLibrary;

// Starts the framework: creates its server (with the timeout thread) and the
// server controller of class TController; forms of new sessions are of class
// TForm. Raises NotALibraryText when ModuleIsLibrary is false.
void StartIsapiApplication(std::unique_ptr<TIWServerControllerBase> (*controller)(),
                           TFormFactory mainForm);

template <class TForm, class TController>
void StartIsapiApplication()
{
    StartIsapiApplication(
        [] { return std::unique_ptr<TIWServerControllerBase>(new TController()); },
        [](TObject* owner) -> TIWAppForm* { return new TForm(owner); });
}

// Stops the framework: stops the timeout thread and frees the remaining
// sessions and their forms on the calling thread. Nothing when not started.
void StopIsapiApplication();

// The framework's server, or nullptr when not started.
TIWServer* IWServer();

// Why the module's start-up failed; empty when it did not fail.
extern std::string ModuleStartupError;
