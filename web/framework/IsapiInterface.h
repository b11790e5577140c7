#pragma once
// The interface between the web server (the host program) and the module:
// the version record, the extension control block of one request and the
// three functions the module exports. Plain C types, shared by both sides.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Results of HttpExtensionProc.
#define HSE_STATUS_SUCCESS 1  // the request was handled
#define HSE_STATUS_ERROR 4    // the request was not handled

// Extension version 2.0 as major << 16 | minor.
#define HSE_VERSION_2_0 0x00020000u

#define HSE_MAX_EXT_DLL_NAME_LEN 256
#define HSE_MAX_ROUTE_LEN 32  // most characters of a route name

// Most requests the module serves at once, and its answer (503, text/plain,
// "Retry-After: 1") to one more; the host lets no more into the module and
// gives the same answer to a request that found no room.
#define HSE_MAX_CONCURRENT_REQUESTS 32
#define HSE_MAX_CONNECTIONS_TEXT \
    "Maximum number of concurrent connections exceeded.  Please try again later"

// The key handler of the pages' text boxes that keeps Return from posting the
// form; the host allows it in the pages' content security policy by its
// digest.
#define HSE_EDIT_KEY_HANDLER "if(event.keyCode==13){return false;}"

// Version record of GetExtensionVersion. The host sets the fields of its
// own settings (0: keep the module's setting) and the module fills the rest.
typedef struct THseVersionInfo {
    uint32_t dwExtensionVersion;                       // returned: HSE_VERSION_2_0
    char lpszExtensionDesc[HSE_MAX_EXT_DLL_NAME_LEN];  // returned: the application
                                                       // title, or why the module did
                                                       // not start (NUL-terminated)
    double SessionTimeoutMinutes;       // given: minutes of idleness before a session ends
    double SessionSweepSeconds;         // given: seconds between two sweeps of idle sessions
    int32_t MaxSessions;                // given: most live sessions at once
    int32_t SessionMemoryMiB;           // given: MiB of memory all sessions may hold
    int32_t SessionsPerAddress;         // given: most live sessions of one client address
    char Route[HSE_MAX_ROUTE_LEN + 1];  // given: the name put into every session
                                        // identifier, 1 to 32 of A-Z a-z 0-9 _ -
                                        // (NUL-terminated; "": none, whatever
                                        // was set before)
} THseVersionInfo;

// Non-zero when the length characters at name are a route name for the
// version record: 1 to 32 of A-Z, a-z, 0-9, "_" and "-".
static inline int HseIsRouteName(const char* name, size_t length)
{
    if (length == 0 || length > HSE_MAX_ROUTE_LEN) return 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return 0;
    }
    return 1;
}

// One header line.
typedef struct THttpHeaderField {
    const char* Name;
    const char* Value;
} THttpHeaderField;

// Extension control block: one HTTP request and the calls that answer it.
// The texts are NUL-terminated and stay valid during HttpExtensionProc.
typedef struct TExtensionControlBlock TExtensionControlBlock;
struct TExtensionControlBlock {
    uint32_t cbSize;                  // sizeof(TExtensionControlBlock)
    void* ConnID;                     // the host's handle of the request
    const char* Method;               // "GET", "POST", ...
    const char* Path;                 // path of the address, e.g. "/EXEC/2/..."
    const char* QueryString;          // after "?", "" when none
    const THttpHeaderField* Headers;  // the request's headers
    size_t HeaderCount;
    const uint8_t* Body;  // the request's body (may be NULL when empty)
    size_t BodyLength;
    const char* RemoteAddress;  // the client's address as text ("127.0.0.1", "::1"),
                                // "" when the host does not know it
    // Sends the status line and the headers; called once, before WriteClient.
    // Returns non-zero on success.
    int (*SendResponseHeaders)(TExtensionControlBlock* ecb, int status,
                               const THttpHeaderField* headers, size_t count);
    // Sends length bytes of the body; may be called several times.
    // Returns non-zero on success.
    int (*WriteClient)(TExtensionControlBlock* ecb, const void* data, size_t length);
};

// The module's exports.
typedef int (*TGetExtensionVersionProc)(THseVersionInfo* pVer);
typedef uint32_t (*THttpExtensionProcProc)(TExtensionControlBlock* ecb);
typedef int (*TTerminateExtensionProc)(uint32_t dwFlags);

#ifdef __cplusplus
}
#endif
