#pragma once
// The page framework's server: the session list, the timeout thread that
// frees idle sessions, and the road of one request: start a session, or
// take the session out of the list, copy the posted values into its form,
// fire the submitting button's event, render the form again and put the
// session back.
//
// Three bounds keep the sessions in check (see TIWServerControllerBase):
// - SessionsPerAddress, the sessions of one client address: when an
//   address holds that many and starts one more, its own least recently
//   used idle session ends (when none of them is idle, the start is refused
//   with "Too many sessions").
// - MaxSessions, the sessions of all addresses: at the bound a new session
//   takes the place of an idle session that never posted, the oldest of the
//   address holding the most sessions (of addresses holding as many, the
//   oldest of theirs); when no such session may end, the
//   start is refused with "Too many sessions".
// - SessionMemory, the bytes of all sessions: when a new session or a
//   request's session needs more room than is left, idle sessions end, the
//   least recently used of the address holding the most session memory
//   first; when no session may end, the new visitor is refused, or the
//   request's session ends, with "Session memory full".
// The bounds are shared fairly: an address's fair share of a bound is the
// bound divided by the number of addresses holding sessions (the address of
// the request counted, whether or not it holds one yet). To make room for a
// session of one address, no session of another address ends that holds no
// more than its fair share, or no more than the address of the request;
// the address of the request may always end its own idle sessions. An
// address is an IPv4 address, or an IPv6 /64 network
// (one client may own all of it): see AddressGroup; the sessions whose
// address the host does not give share one address.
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
#include <set>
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

struct TAddressShare;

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
    // its client address, its places in the queues of idle sessions (the
    // server's, its address's and, while it has never posted, its
    // address's of those that never posted), and the bytes of memory
    // counted for it in the sessions' budget.
    bool Posted = false;
    TAddressShare* Address = nullptr;
    std::list<TIWApplication*>::iterator IdlePlace;
    std::list<TIWApplication*>::iterator AddressPlace;
    std::list<TIWApplication*>::iterator UnpostedPlace;
    std::size_t Memory = 0;
};

// The sessions of one client address (an AddressGroup), as the server's
// bounds count them.
struct TAddressShare {
    std::string Key;                      // AddressGroup of the address
    std::size_t Sessions = 0;             // live sessions (in the list or serving a request)
    std::size_t Memory = 0;               // bytes counted for them
    std::list<TIWApplication*> Idle;      // its idle sessions, least recently used first
    std::list<TIWApplication*> Unposted;  // those of them that never posted, likewise
};

// The address a client address text belongs to for the sessions' bounds:
// an IPv4 address ("192.0.2.7") as its 4 bytes, an IPv6 address as the
// first 8 bytes of its 16 (its /64 network), an IPv4-mapped IPv6 address
// ("::ffff:192.0.2.7") as its IPv4 address; any other text as it stands
// ("" for an address the host does not know). Keys of different kinds
// never coincide.
std::string AddressGroup(std::string_view address);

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
    // (seconds), MaxSessions, SessionMemory (bytes) and SessionsPerAddress
    // while the server runs; a value of 0 or less keeps its setting. The
    // timeout thread takes the new values at once. Lower bounds take effect
    // at the next request. (Change these only through here once the server
    // runs.)
    void ApplySettings(double sessionTimeout, double sweepInterval, int32_t maxSessions,
                       std::size_t sessionMemory = 0, int32_t sessionsPerAddress = 0);
    // Sets the controller's Route for the sessions started from now on (""
    // for none). False, changing nothing, when name is not a route name
    // (HseIsRouteName).
    bool SetRoute(std::string_view name);

    // Number of live sessions (in the list or serving a request).
    std::size_t SessionCount();
    // Number of live sessions that have never posted.
    std::size_t UnpostedSessionCount();
    // Number of live sessions of a client address (by its AddressGroup).
    std::size_t SessionCountOf(std::string_view address);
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

    // Ordered holdings of the addresses: (sessions or bytes, address).
    using THoldings = std::set<std::pair<std::size_t, TAddressShare*>>;
    using TQueue = std::list<TIWApplication*> TAddressShare::*;

    // The session list (call these with FSessionLock held): an idle session
    // is in FSessions and at its places in the queues (FIdle and its
    // address's), which keep idle sessions in the order of their last
    // access, oldest first.
    void PutIdle(std::unique_ptr<TIWApplication> session);
    std::unique_ptr<TIWApplication> TakeIdle(const std::string& id);
    // The address record of a client address, made when it holds no
    // session; Forget drops it again once it holds none.
    TAddressShare& AddressOf(std::string_view clientAddress);
    void Forget(TAddressShare& address);
    // Sets the sessions and bytes an address holds.
    void Hold(TAddressShare& address, std::size_t sessions, std::size_t memory);
    // Ends an idle session, moved to freed; its address is forgotten when
    // it holds no more sessions, unless it is keep.
    void EndIdle(TIWApplication* session, TSessionList& freed, const TAddressShare* keep);
    // Ends one idle session of the given queue to make room for a session
    // of requester under a bound whose fair share is share: the oldest of
    // the address that holds the most by holdings (each address's held),
    // among those that hold more than share and more than requester (of
    // those that hold as much, the one whose session is the oldest); or
    // else requester's own oldest. False when none may end.
    bool EndForRoom(const THoldings& holdings, std::size_t TAddressShare::*held, double share,
                    TQueue queue, TAddressShare& requester, TSessionList& freed);
    // Makes room for bytes more of requester's in the sessions' budget by
    // ending idle sessions (moved to freed) as EndForRoom chooses. False
    // when there is no room: at once, ending none, when the sessions
    // serving requests leave none; else once no more sessions may end.
    bool MakeRoom(std::size_t bytes, TAddressShare& requester, TSessionList& freed);

    std::unique_ptr<TIWServerControllerBase> FController;
    TFormFactory FMainForm;

    std::mutex FSessionLock;  // guards the fields up to FIdleMemory
    std::unordered_map<std::string, std::unique_ptr<TIWApplication>> FSessions;
    std::list<TIWApplication*> FIdle;  // idle sessions, least recently used first
    // The addresses holding live sessions, and their holdings in order.
    std::unordered_map<std::string, std::unique_ptr<TAddressShare>> FAddresses;
    THoldings FBySessions;
    THoldings FByMemory;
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
