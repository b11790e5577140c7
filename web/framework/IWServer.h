#pragma once
// The page framework's server: the session list, the timeout thread that
// frees idle sessions, and the road of one request: start a session, or
// take the session out of the list, copy the posted values into its form,
// fire the submitting button's event, render the form again and put the
// session back. Two bounds keep the sessions in check: their number
// (MaxSessions: a new session takes the place of the oldest idle one that
// never posted) and their memory (SessionMemory: the least recently used
// idle sessions end first); see TIWServerControllerBase.
//
// Addresses: "/" starts a session and redirects to "/EXEC/<page>/<session>"
// (a HEAD of "/" is answered without a session);
// the page's form posts to "/EXEC/<page>/<session>", where <page> is the
// number of the rendered page (a post from an older page is stale) and
// <session> the session identifier: 32 lowercase hexadecimal digits (128
// random bits), followed, when the controller names a Route, by "." and the
// route ("/EXEC/3/<32 digits>.b"). A proxy in front of several processes,
// each with a route of its own, reads the route from the path and sends the
// request to its process; an identifier with another route, or without the
// route, names no session of this process ("Session not found").

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "web/framework/IWControls.h"
#include "web/framework/IWServerControllerBase.h"

// Fixed texts of the framework.
inline constexpr std::string_view SessionNotFoundText =
    "Session not found. Session may have expired.";
inline constexpr std::string_view ResyncWarningText =
    "This page was out of date and has been brought up to date. "
    "Your last action was not carried out; please repeat it.";
inline constexpr std::string_view TooManySessionsText =
    "The server has reached its limit of open sessions. Please try again later.";
inline constexpr std::string_view SessionMemoryFullText =
    "The server has reached its limit of memory for sessions. Please try again later.";
inline constexpr std::string_view SessionEndedText = "This session has ended.";
inline constexpr std::string_view UnsupportedBrowserText =
    "Your browser is not supported. Supported browsers:";

// One visitor session.
class TIWApplication : public TObject {
public:
    ~TIWApplication() override;

    std::string AppID;                       // session identifier
    std::unique_ptr<TObject> Data;           // user-data object, owned
    std::unique_ptr<TIWAppForm> ActiveForm;  // the session's form, owned
    uint32_t PageNumber = 1;                 // number of the page last rendered
    std::chrono::steady_clock::time_point LastAccess;

    // Kept by the server: whether a post of the session has been served,
    // the session's place in the queue of idle sessions, and the bytes of
    // memory counted for it in the sessions' budget.
    bool Posted = false;
    std::list<TIWApplication*>::iterator QueuePlace;
    std::size_t Memory = 0;
};

// A request as the framework sees it (all texts are views into the caller's
// buffers, valid during the call).
struct TWebRequest {
    std::string_view Method;  // "GET", "POST", ...
    std::string_view Path;    // e.g. "/" or "/EXEC/3/..."
    std::string_view Query;   // without "?"
    std::string_view ContentType;
    std::string_view UserAgent;
    std::string_view Body;
    std::string_view ClientAddress;  // the client's address as the host gives it, "" when unknown
};

// A response: status, headers beyond those every response carries, body.
struct TWebResponse {
    int Status = 200;
    std::string ContentType = "text/html; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
};

// Headers every response carries.
extern const std::pair<const char*, const char*> CommonResponseHeaders[5];

// Where the framework sends its response. The request's session stays out
// of the session list until Send returns.
class TWebResponseSink {
public:
    virtual ~TWebResponseSink() = default;
    virtual void Send(const TWebResponse& response) = 0;
};

using TFormFactory = TIWAppForm* (*)(TObject* owner);

class TIWServer {
public:
    // Takes the controller; forms of new sessions come from mainForm. Starts
    // the timeout thread.
    TIWServer(std::unique_ptr<TIWServerControllerBase> controller, TFormFactory mainForm);
    // Stops the timeout thread and frees the remaining sessions and their
    // forms on the calling thread.
    ~TIWServer();
    TIWServer(const TIWServer&) = delete;
    TIWServer& operator=(const TIWServer&) = delete;

    TIWServerControllerBase& Controller() { return *FController; }

    // Serves one request; runs on the caller's thread.
    void HandleRequest(const TWebRequest& request, TWebResponseSink& sink);

    // Changes the controller's SessionTimeout (minutes), SessionSweepInterval
    // (seconds), MaxSessions and SessionMemory (bytes) while the server runs;
    // a value of 0 or less keeps its setting. The timeout thread takes the
    // new values at once. A lower memory budget takes effect at the next
    // request. (Change these only through here once the server runs.)
    void ApplySettings(double sessionTimeout, double sweepInterval, int32_t maxSessions,
                       std::size_t sessionMemory = 0);
    // Sets the controller's Route for the sessions started from now on (""
    // for none). False, changing nothing, when name is not a route name
    // (HseIsRouteName).
    bool SetRoute(std::string_view name);

    // Number of live sessions (in the list or serving a request).
    std::size_t SessionCount();
    // Number of live sessions that have never posted.
    std::size_t UnpostedSessionCount();
    // Bytes of memory counted for the live sessions.
    std::size_t SessionMemoryUsed();

    // Bytes of memory counted for a session: its record, its user data and
    // its form (SessionRecordBytes + the form's object and what it holds).
    static std::size_t MemoryOf(const TIWApplication& session);
    // Bytes counted for a session's record beyond its form: the session
    // object, its identifier, its entries in the session list and queue,
    // and its user-data object (about 350 bytes as allocated).
    static constexpr std::size_t SessionRecordBytes = 512;

    // Frees the sessions idle for at least the timeout (the timeout thread's
    // work, done at once).
    void SweepIdleSessions();

private:
    using TSessionList = std::vector<std::unique_ptr<TIWApplication>>;

    void StartSession(const TWebRequest& request, TWebResponseSink& sink);
    void ServeSession(const TWebRequest& request, std::string_view rest, TWebResponseSink& sink);
    void RenderPage(const TIWApplication& session, std::string_view alertText,
                    TWebResponse& response) const;
    void TimeoutLoop();

    // The session list (call with FSessionLock held): an idle session is in
    // FSessions and at its place in the queue of its kind, which keeps idle
    // sessions in the order of their last access, oldest first.
    void PutIdle(std::unique_ptr<TIWApplication> session);
    std::unique_ptr<TIWApplication> TakeIdle(const std::string& id);
    // Ends the oldest idle session of queue, moved to freed; false when
    // the queue is empty.
    bool EndOldest(std::list<TIWApplication*>& queue, TSessionList& freed);
    // Makes room for bytes more in the sessions' budget by ending the least
    // recently used idle sessions (moved to freed). False, ending none, when
    // the sessions serving requests leave no room for them.
    bool MakeRoom(std::size_t bytes, TSessionList& freed);

    std::unique_ptr<TIWServerControllerBase> FController;
    TFormFactory FMainForm;

    std::mutex FSessionLock;  // guards the fields up to FUnpostedSessions
    std::unordered_map<std::string, std::unique_ptr<TIWApplication>> FSessions;
    std::list<TIWApplication*> FIdleUnposted;  // idle sessions that never posted
    std::list<TIWApplication*> FIdlePosted;    // idle sessions that have posted
    std::size_t FLiveSessions = 0;
    std::size_t FUnpostedSessions = 0;  // live sessions that never posted
    std::size_t FSessionMemory = 0;     // Memory of the live sessions
    std::size_t FIdleMemory = 0;        // of those that are idle

    std::mutex FTimerLock;  // guards FStopping and FTimerChanged
    std::condition_variable FTimerWake;
    bool FStopping = false;
    bool FTimerChanged = false;
    std::thread FTimeoutThread;
};

// Pages of the framework.
void SessionNotFoundPage(TWebResponse& response);
// 503 with SessionMemoryFullText (and, when sessionEnded, SessionEndedText
// with a link to a new session) and "Retry-After: 60".
void SessionMemoryFullPage(bool sessionEnded, TWebResponse& response);
void SimplePage(int status, std::string_view title, std::string_view text, TWebResponse& response);

// A new session identifier: 16 bytes from the operating system's random
// generator as 32 lowercase hexadecimal digits.
std::string NewSessionID();
