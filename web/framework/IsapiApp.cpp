/*
 * Connects the host's C interface to the framework's server, which is held here from start to
 * stop. A request passes the control block check, the server check and the concurrency limit, is
 * then turned into views over the host's memory and handed to the server, whose answer goes back
 * through a sink wrapped around the same control block. GetExtensionVersion hands the host's
 * settings to the server, so it succeeds only after StartIsapiApplication has created one.
 */
#include "web/framework/IsapiApp.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

bool ModuleIsLibrary = false;
std::string ModuleStartupError;

namespace {

// Null before the start and after the stop; the exported functions test it before use.
std::unique_ptr<TIWServer> Server;
std::atomic<int> ActiveRequests{0};

// Folds ASCII letters only. The test for '\0' inside the loop keeps a shorter a from being read
// past its end.
bool EqualsNoCase(const char* a, std::string_view b)
{
    std::size_t i = 0;
    for (; i < b.size(); ++i) {
        char x = a[i], y = b[i];
        if (x == '\0') return false;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return a[i] == '\0';
}

// The first match wins and fields with a null name or value are skipped. The view points into the
// host's memory, so it must not outlive the request.
std::string_view HeaderValue(const TExtensionControlBlock* ecb, std::string_view name)
{
    for (std::size_t i = 0; i < ecb->HeaderCount; ++i) {
        const THttpHeaderField& h = ecb->Headers[i];
        if (h.Name && h.Value && EqualsNoCase(h.Name, name)) return h.Value;
    }
    return {};
}

std::string_view Text(const char* s)
{
    return s ? std::string_view(s) : std::string_view();
}

// Sends a response through the control block's calls.
class TEcbSink : public TWebResponseSink {
public:
    explicit TEcbSink(TExtensionControlBlock* ecb) : FEcb(ecb) {}

    void Send(const TWebResponse& response) override
    {
        if (FSent) return;
        // Set before the calls, so an attempt that fails or throws still counts and no second
        // status line follows.
        FSent = true;
        constexpr std::size_t common = std::size(CommonResponseHeaders);
        // Room for Content-Type, the common headers and eight of the response's own; further ones
        // are dropped.
        THttpHeaderField fields[common + 1 + 8];
        std::size_t count = 0;
        fields[count++] = {"Content-Type", response.ContentType.c_str()};
        for (const auto& [name, value] : CommonResponseHeaders) fields[count++] = {name, value};
        for (const auto& [name, value] : response.Headers) {
            if (count == std::size(fields)) break;
            fields[count++] = {name.c_str(), value.c_str()};
        }
        if (!FEcb->SendResponseHeaders(FEcb, response.Status, fields, count)) return;
        if (!response.Body.empty())
            FEcb->WriteClient(FEcb, response.Body.data(), response.Body.size());
    }

    bool Sent() const { return FSent; }

private:
    TExtensionControlBlock* FEcb;
    bool FSent = false;
};

void SendPlain(TExtensionControlBlock* ecb, int status, std::string_view text,
               const char* retryAfter = nullptr)
{
    TWebResponse response;
    response.Status = status;
    if (retryAfter) response.Headers.emplace_back("Retry-After", retryAfter);
    response.ContentType = "text/plain; charset=utf-8";
    response.Body.assign(text);
    TEcbSink sink(ecb);
    sink.Send(response);
}

}  // namespace

void StartIsapiApplication(std::unique_ptr<TIWServerControllerBase> (*controller)(),
                           TFormFactory mainForm)
{
    if (!ModuleIsLibrary) throw std::runtime_error(std::string(NotALibraryText));
    Server = std::make_unique<TIWServer>(controller(), mainForm);
}

void StopIsapiApplication()
{
    Server.reset();
}

TIWServer* IWServer()
{
    return Server.get();
}

extern "C" {

int GetExtensionVersion(THseVersionInfo* pVer)
{
    if (!pVer) return 0;
    pVer->dwExtensionVersion = HSE_VERSION_2_0;
    const std::string_view desc = ModuleStartupError.empty() && Server ? ApplicationTitle
                                  : ModuleStartupError.empty()
                                      ? std::string_view("The module did not start.")
                                      : std::string_view(ModuleStartupError);
    // At most 255 characters are copied, leaving the last byte of the 256 for the terminator.
    const std::size_t n = std::min(desc.size(), sizeof pVer->lpszExtensionDesc - 1);
    std::memcpy(pVer->lpszExtensionDesc, desc.data(), n);
    pVer->lpszExtensionDesc[n] = '\0';
    if (!Server) return 0;

    // Converts MiB to bytes: 512 becomes 536870912. Zero or a negative count becomes 0.
    const std::size_t sessionMemory =
        pVer->SessionMemoryMiB > 0 ? static_cast<std::size_t>(pVer->SessionMemoryMiB) << 20 : 0;
    Server->ApplySettings(pVer->SessionTimeoutMinutes, pVer->SessionSweepSeconds, pVer->MaxSessions,
                          sessionMemory, pVer->SessionsPerAddress);
    // strnlen stops at the array's end, even when the host left out the terminator.
    const std::string_view route(pVer->Route, strnlen(pVer->Route, sizeof pVer->Route));
    if (!Server->SetRoute(route)) {
        constexpr std::string_view bad = "The route is not 1 to 32 of A-Z a-z 0-9 _ -.";
        std::memcpy(pVer->lpszExtensionDesc, bad.data(), bad.size());
        pVer->lpszExtensionDesc[bad.size()] = '\0';
        return 0;
    }
    return 1;
}

uint32_t HttpExtensionProc(TExtensionControlBlock* ecb)
{
    if (!ecb || ecb->cbSize < sizeof(TExtensionControlBlock) || !ecb->SendResponseHeaders ||
        !ecb->WriteClient)
        return HSE_STATUS_ERROR;
    TIWServer* server = Server.get();
    if (!server) {
        SendPlain(ecb, 503, "The module did not start.");
        return HSE_STATUS_ERROR;
    }
    // fetch_add returns the count before this request: with 32 running, the next one reads 32,
    // gives its slot back and is refused.
    if (ActiveRequests.fetch_add(1) >= MaxConcurrentRequests) {
        ActiveRequests.fetch_sub(1);
        // Requests take milliseconds: a slot is free again soon.
        SendPlain(ecb, 503, MaxConnectionsText, "1");
        return HSE_STATUS_ERROR;
    }
    // Declared after the refusal, so only admitted requests are counted down here, on return and
    // exception alike.
    struct TActive {
        ~TActive() { ActiveRequests.fetch_sub(1); }
    } active;

    // Lives outside the try block so that the handler can ask whether an answer has already begun.
    TEcbSink sink(ecb);
    try {
        TWebRequest request;
        request.Method = Text(ecb->Method);
        request.Path = Text(ecb->Path);
        request.Query = Text(ecb->QueryString);
        request.ContentType = HeaderValue(ecb, "Content-Type");
        request.UserAgent = HeaderValue(ecb, "User-Agent");
        request.ClientAddress = Text(ecb->RemoteAddress);
        if (ecb->Body && ecb->BodyLength > 0)
            request.Body =
                std::string_view(reinterpret_cast<const char*>(ecb->Body), ecb->BodyLength);
        server->HandleRequest(request, sink);
        return HSE_STATUS_SUCCESS;
    } catch (...) {
        // An error page is possible only while nothing was sent. The inner try keeps a second
        // failure, such as running out of memory, from leaving this C function as an exception.
        if (!sink.Sent()) {
            try {
                TWebResponse response;
                SimplePage(500, "Internal Server Error", "The request could not be handled.",
                           response);
                sink.Send(response);
            } catch (...) {
            }
        }
        return HSE_STATUS_ERROR;
    }
}

int TerminateExtension(uint32_t dwFlags)
{
    (void)dwFlags;
    return 1;
}

}  // extern "C"
