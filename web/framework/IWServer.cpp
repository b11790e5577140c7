/*
 * Serves the application's pages and keeps the visitors' sessions. HandleRequest passes the root
 * address to StartSession, which builds a form and redirects to the session's own address, and
 * page addresses to ServeSession, which takes the session out of the idle lists, applies a post,
 * renders the page and puts the session back. FSessionLock guards the session table, the shares
 * per address and the totals; a session taken out belongs to its request alone. Limits are met by
 * ending idle sessions, which are destroyed after the lock is released. A thread with its own
 * timer lock ends sessions idle for too long.
 */
#include "web/framework/IWServer.h"

#include <malloc.h>

#include <arpa/inet.h>
#include <sys/random.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <system_error>

#include "foundation/IpAddress.h"
#include "foundation/TextUtils.h"
#include "web/framework/HtmlText.h"
#include "web/framework/IsapiInterface.h"

const std::pair<const char*, const char*> CommonResponseHeaders[5] = {
    {"Cache-Control", "no-store"},
    {"Referrer-Policy", "no-referrer"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Pragma", "no-cache"},
};

namespace {

using Clock = std::chrono::steady_clock;

// Counted in hexadecimal digits; NewSessionID draws half as many random bytes, so the number has
// to be even.
constexpr std::size_t SessionIDLength = 32;

// True for an identifier of this process's sessions: 32 lowercase
// hexadecimal digits, then, when route is not empty, "." and route.
bool IsSessionID(std::string_view s, std::string_view route)
{
    // A route "b1" gives the suffix 3 and a full length of 35. Testing the length first makes the
    // later index and substr valid. Capital digits are refused, as NewSessionID writes lowercase.
    const std::size_t suffix = route.empty() ? 0 : 1 + route.size();
    if (s.size() != SessionIDLength + suffix) return false;
    for (char c : s.substr(0, SessionIDLength))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return suffix == 0 || (s[SessionIDLength] == '.' && s.substr(SessionIDLength + 1) == route);
}

// Page number of a path segment: 1 to 9 decimal digits; 0 when malformed.
uint32_t ParsePageNumber(std::string_view s)
{
    // Nine digits fit in 32 bits. A text of zeros also gives 0, so 0 doubles as the malformed
    // mark, and ServeSession never gives that number to a page.
    if (s.empty() || s.size() > 9) return 0;
    uint32_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    return n;
}

// True for an application/x-www-form-urlencoded body (parameters allowed)
// and for a body that names no type.
bool IsFormUrlEncoded(std::string_view contentType)
{
    if (contentType.empty()) return true;
    constexpr std::string_view form = "application/x-www-form-urlencoded";
    if (contentType.size() < form.size()) return false;
    for (std::size_t i = 0; i < form.size(); ++i) {
        char c = contentType[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != form[i]) return false;
    }
    const std::string_view rest = contentType.substr(form.size());
    return rest.empty() || rest[0] == ';' || rest[0] == ' ' || rest[0] == '\t';
}

Clock::duration MinutesToDuration(double minutes)
{
    // Written as a negation so that NaN gives zero too. With zero, the next sweep ends whatever
    // sessions are idle.
    if (!(minutes > 0)) return Clock::duration::zero();
    if (minutes > 1e6) minutes = 1e6;
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::ratio<60>>(minutes));
}

Clock::duration SecondsToDuration(double seconds)
{
    // The floor of a millisecond keeps TimeoutLoop from running without a pause, and NaN ends up
    // there as well.
    if (!(seconds > 0.001)) seconds = 0.001;
    if (seconds > 1e8) seconds = 1e8;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void AppendPageHead(std::string& out, std::string_view title)
{
    out.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>");
    AppendHtmlEscaped(out, title);
    out.append("</title>\n");
}

}  // namespace

// ---- Sessions

TIWApplication::~TIWApplication()
{
    // The user-data object goes first, then the forms.
    Data.reset();
    if (ActiveForm) {
        // DoDestroy is virtual and has to run while the whole form still exists, hence before
        // reset. ActiveForm is null when building the form failed in StartSession.
        ActiveForm->DoDestroy();
        ActiveForm.reset();
    }
}

std::string NewSessionID()
{
    unsigned char bytes[SessionIDLength / 2];
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from got until the buffer is full. Another error throws, so no identifier comes from a
    // partly filled buffer.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        got += static_cast<std::size_t>(n);
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string id(SessionIDLength, '0');
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        id[2 * i] = hex[bytes[i] >> 4];
        id[2 * i + 1] = hex[bytes[i] & 15];
    }
    return id;
}

std::string AddressGroup(std::string_view address)
{
    // A key: its kind ('4', '6', '?'), then the address's key or the text.
    TIpAddress ip;
    const bool known = ParseIpAddress(address, ip);
    // The first character keeps the kinds apart, so a text that does not parse cannot share a key
    // with a parsed address. Clients with equal keys share one TAddressShare and its limits.
    std::string key(1, !known ? '?' : ip.Family == AF_INET ? '4' : '6');
    key += known ? AddressKey(ip) : std::string(address);
    return key;
}

// ---- Pages

namespace {

// A page of the framework: text and, when not empty, more as paragraphs,
// then, when newSessionLink, a link that starts a new session.
void MessagePage(int status, std::string_view title, std::string_view text, std::string_view more,
                 bool newSessionLink, TWebResponse& response)
{
    // Replaces status and body but leaves the headers alone, so callers may add theirs before or
    // after.
    response.Status = status;
    std::string& out = response.Body;
    out.clear();
    AppendPageHead(out, title);
    out.append("</head>\n<body>\n");
    for (std::string_view paragraph : {text, more}) {
        if (paragraph.empty()) continue;
        out.append("<p>");
        AppendHtmlEscaped(out, paragraph);
        out.append("</p>\n");
    }
    if (newSessionLink) out.append("<p><a href=\"/\">Start a new session</a></p>\n");
    out.append("</body>\n</html>\n");
}

}  // namespace

void SimplePage(int status, std::string_view title, std::string_view text, TWebResponse& response)
{
    MessagePage(status, title, text, {}, false, response);
}

void SessionMemoryFullPage(bool sessionEnded, TWebResponse& response)
{
    response.Headers.emplace_back("Retry-After", "60");
    MessagePage(503, "Session memory full", SessionMemoryFullText,
                sessionEnded ? SessionEndedText : std::string_view{}, sessionEnded, response);
}

void SessionNotFoundPage(TWebResponse& response)
{
    MessagePage(404, "Session not found", SessionNotFoundText, {}, true, response);
}

static void UnsupportedBrowserPage(TIWBrowsers browsers, TWebResponse& response)
{
    response.Status = 403;
    std::string& out = response.Body;
    out.clear();
    AppendPageHead(out, "Browser not supported");
    out.append("</head>\n<body>\n<p>");
    // Appended without escaping, unlike the texts of MessagePage, so the constant has to be HTML
    // as it stands.
    out.append(UnsupportedBrowserText);
    out.append("</p>\n<ul>\n");
    if (browsers & brIE) out.append("<li>Microsoft Internet Explorer 4 or later</li>\n");
    if (browsers & brNetscape6)
        out.append(
            "<li>Netscape 6 or later and the browsers built on its engine "
            "convention (Gecko): Firefox, Chrome, Safari, Edge</li>\n");
    out.append("</ul>\n</body>\n</html>\n");
}

// Needs a session that the caller has taken out of the lists, with its form in place. The form's
// action carries the current PageNumber, by which ServeSession tells a post from an older page.
void TIWServer::RenderPage(const TIWApplication& session, std::string_view alertText,
                           TWebResponse& response) const
{
    const TIWAppForm& form = *session.ActiveForm;
    std::string& out = response.Body;
    out.clear();
    out.reserve(12288);
    AppendPageHead(out, form.Title);
    out.append(
        "<style>body{margin:0}input,select,textarea{box-sizing:border-box;margin:0}"
        "input[type=checkbox]{margin:0 4px 0 "
        "0}label{cursor:default}</style>\n</head>\n<body>\n<form method=\"post\" action=\"/");
    out.append(FController->ExecCmd);
    out.push_back('/');
    AppendDecimal(out, session.PageNumber);
    out.push_back('/');
    out.append(session.AppID);
    out.append(
        "\" accept-charset=\"utf-8\" autocomplete=\"off\">\n"
        "<div style=\"position:relative;width:");
    AppendDecimal(out, static_cast<unsigned>(form.Width > 0 ? form.Width : 0));
    out.append("px;height:");
    AppendDecimal(out, static_cast<unsigned>(form.Height > 0 ? form.Height : 0));
    out.append("px\">\n");
    form.RenderControls(out);
    out.append("</div>\n</form>\n");
    if (!alertText.empty()) {
        out.append("<script>alert(");
        AppendScriptString(out, alertText);
        out.append(");</script>\n");
    }
    out.append("</body>\n</html>\n");
    response.Status = 200;
}

// ---- The server

TIWServer::TIWServer(std::unique_ptr<TIWServerControllerBase> controller, TFormFactory mainForm)
    : FController(std::move(controller)), FMainForm(mainForm)
{
    // Started in the body, when the members the loop uses are already constructed.
    FTimeoutThread = std::thread([this] { TimeoutLoop(); });
}

TIWServer::~TIWServer()
{
    {
        // Set under FTimerLock, or the thread could test its condition just before the change and
        // miss the wake-up.
        std::lock_guard<std::mutex> lock(FTimerLock);
        FStopping = true;
    }
    FTimerWake.notify_all();
    if (FTimeoutThread.joinable()) FTimeoutThread.join();
    // The sessions move to a local map, so that their forms are destroyed after the lock is
    // released. Requests must have ended by then, as a session in service is put back into this
    // server.
    std::unordered_map<std::string, std::unique_ptr<TIWApplication>> remaining;
    {
        std::lock_guard<std::mutex> lock(FSessionLock);
        remaining.swap(FSessions);
        FIdle.clear();
        FBySessions.clear();
        FByMemory.clear();
        FAddresses.clear();
        FLiveSessions = 0;
        FUnpostedSessions = 0;
        FSessionMemory = 0;
        FIdleMemory = 0;
    }
    remaining.clear();
}

std::size_t TIWServer::MemoryOf(const TIWApplication& session)
{
    return SessionRecordBytes + (session.ActiveForm ? session.ActiveForm->MemoryUsed() : 0);
}

// Needs FSessionLock held and Address, Memory, Posted and LastAccess set. Entries go to the back,
// so the front of a list is the session unused for longest. The iterators kept in the session let
// TakeIdle remove it without a search.
void TIWServer::PutIdle(std::unique_ptr<TIWApplication> session)
{
    TAddressShare& address = *session->Address;
    session->IdlePlace = FIdle.insert(FIdle.end(), session.get());
    session->AddressPlace = address.Idle.insert(address.Idle.end(), session.get());
    if (!session->Posted)
        session->UnpostedPlace = address.Unposted.insert(address.Unposted.end(), session.get());
    FIdleMemory += session->Memory;
    std::string key = session->AppID;
    FSessions.emplace(std::move(key), std::move(session));
}

// Needs FSessionLock held. Ownership goes to the caller, so a session in service is in no list and
// cannot be ended to make room. Its memory leaves FIdleMemory but stays in FSessionMemory; the
// difference of the two is the memory in service. Posted must not change while the session is
// idle, since it tells whether UnpostedPlace is valid.
std::unique_ptr<TIWApplication> TIWServer::TakeIdle(const std::string& id)
{
    const auto it = FSessions.find(id);
    if (it == FSessions.end()) return nullptr;
    std::unique_ptr<TIWApplication> session = std::move(it->second);
    FSessions.erase(it);
    TAddressShare& address = *session->Address;
    FIdle.erase(session->IdlePlace);
    address.Idle.erase(session->AddressPlace);
    if (!session->Posted) address.Unposted.erase(session->UnpostedPlace);
    FIdleMemory -= session->Memory;
    return session;
}

// Needs FSessionLock held. A new address enters both orderings with 0, the entries that Hold and
// Forget look up. Sessions and orderings keep plain pointers to the share, which stay valid
// because the map owns it through a unique_ptr. StartSession calls Forget in case no session came
// of it.
TAddressShare& TIWServer::AddressOf(std::string_view clientAddress)
{
    std::string key = AddressGroup(clientAddress);
    auto [it, added] = FAddresses.try_emplace(key);
    if (added) {
        it->second = std::make_unique<TAddressShare>();
        it->second->Key = std::move(key);
        FBySessions.emplace(0, it->second.get());
        FByMemory.emplace(0, it->second.get());
    }
    return *it->second;
}

void TIWServer::Forget(TAddressShare& address)
{
    // An address with sessions stays. The orderings are cleared before the map, because they point
    // to the object that the last line destroys.
    if (address.Sessions != 0) return;
    FBySessions.erase({0, &address});
    FByMemory.erase({address.Memory, &address});
    FAddresses.erase(address.Key);
}

// The number is part of the sort key, so it cannot change in place: the node is taken out under
// the old number, changed and put back. Going from 2 to 3 sessions moves the entry {2, address} to
// {3, address}. Reusing the node needs no allocation.
void TIWServer::Hold(TAddressShare& address, std::size_t sessions, std::size_t memory)
{
    if (sessions != address.Sessions) {
        auto node = FBySessions.extract({address.Sessions, &address});
        node.value().first = address.Sessions = sessions;
        FBySessions.insert(std::move(node));
    }
    if (memory != address.Memory) {
        auto node = FByMemory.extract({address.Memory, &address});
        node.value().first = address.Memory = memory;
        FByMemory.insert(std::move(node));
    }
}

// Needs FSessionLock held and idle in the lists. The session moves to freed, which the caller
// empties after unlocking, since destroying it runs the form's DoDestroy. keep names an address
// the caller still uses; it stays known even when its last session ends here.
void TIWServer::EndIdle(TIWApplication* idle, TSessionList& freed, const TAddressShare* keep)
{
    std::unique_ptr<TIWApplication> session = TakeIdle(idle->AppID);
    TAddressShare& address = *session->Address;
    --FLiveSessions;
    if (!session->Posted) --FUnpostedSessions;
    FSessionMemory -= session->Memory;
    Hold(address, address.Sessions - 1, address.Memory - session->Memory);
    if (&address != keep) Forget(address);
    freed.push_back(std::move(session));
}

// held and queue choose what is counted and which sessions may go: memory with idle sessions, or
// the session count with idle ones that never posted. One call ends at most one session, so
// callers repeat it.
bool TIWServer::EndForRoom(const THoldings& holdings, std::size_t TAddressShare::*held,
                           double share, TQueue queue, TAddressShare& requester,
                           TSessionList& freed)
{
    // The addresses holding more than the requester and more than their
    // share, the most first (of those holding as much, the one with the
    // oldest session); then the requester's own sessions.
    TAddressShare* victim = nullptr;
    // With a share of 25 and a requester at 10, holdings of 40, 40 and 30 make the two at 40
    // candidates, and the one whose first session is older is picked. The 30 is reached only when
    // neither 40 has a session in the queue.
    for (auto it = holdings.rbegin(); it != holdings.rend(); ++it) {
        if (it->first <= requester.*held || static_cast<double>(it->first) <= share) break;
        if (victim && it->first < victim->*held) break;
        TAddressShare& address = *it->second;
        if ((address.*queue).empty()) continue;
        if (!victim || (address.*queue).front()->LastAccess < (victim->*queue).front()->LastAccess)
            victim = &address;
    }
    if (!victim) victim = &requester;
    if ((victim->*queue).empty()) return false;
    EndIdle((victim->*queue).front(), freed, &requester);
    return true;
}

// Needs FSessionLock held and FSessionMemory without the bytes asked for; the caller adds them
// after true. On false, sessions already moved to freed stay ended.
bool TIWServer::MakeRoom(std::size_t bytes, TAddressShare& requester, TSessionList& freed)
{
    const std::size_t budget = FController->SessionMemory;
    // The memory of the sessions serving requests cannot be freed now.
    if (bytes > budget || FSessionMemory - FIdleMemory > budget - bytes) return false;
    // With a budget of 100 and 30 bytes asked, sessions end until the total is 70 or less. bytes
    // above the budget were refused before, so the subtraction does not wrap.
    while (FSessionMemory > budget - bytes) {
        // Worked out anew each time, as EndIdle may drop an address. The requester's entry is
        // kept, so the divisor stays above zero.
        const double share = static_cast<double>(budget) / static_cast<double>(FAddresses.size());
        if (!EndForRoom(FByMemory, &TAddressShare::Memory, share, &TAddressShare::Idle, requester,
                        freed))
            return false;
    }
    return true;
}

void TIWServer::ApplySettings(double sessionTimeout, double sweepInterval, int32_t maxSessions,
                              std::size_t sessionMemory, int32_t sessionsPerAddress)
{
    {
        // The timeout and the limits are read under the session-list lock.
        std::lock_guard<std::mutex> lock(FSessionLock);
        // Zero or a negative value leaves a setting as it is. Lower limits end no session here;
        // they act at the next session start, request or sweep.
        if (sessionTimeout > 0) FController->SessionTimeout = sessionTimeout;
        if (maxSessions > 0) FController->MaxSessions = maxSessions;
        if (sessionMemory > 0) FController->SessionMemory = sessionMemory;
        if (sessionsPerAddress > 0) FController->SessionsPerAddress = sessionsPerAddress;
    }
    {
        // The interval is read by the timeout thread under its own lock.
        std::lock_guard<std::mutex> lock(FTimerLock);
        if (sweepInterval > 0) FController->SessionSweepInterval = sweepInterval;
        FTimerChanged = true;
    }
    FTimerWake.notify_all();
}

// An empty name removes the route; a malformed one changes nothing. IsSessionID accepts
// identifiers with the current route alone, so sessions started under another are no longer found.
bool TIWServer::SetRoute(std::string_view name)
{
    if (!name.empty() && !HseIsRouteName(name.data(), name.size())) return false;
    std::lock_guard<std::mutex> lock(FSessionLock);
    FController->Route.assign(name);
    return true;
}

std::size_t TIWServer::SessionCount()
{
    std::lock_guard<std::mutex> lock(FSessionLock);
    // Counts the sessions in service too, which FSessions does not hold.
    return FLiveSessions;
}

std::size_t TIWServer::UnpostedSessionCount()
{
    std::lock_guard<std::mutex> lock(FSessionLock);
    return FUnpostedSessions;
}

std::size_t TIWServer::SessionCountOf(std::string_view address)
{
    std::lock_guard<std::mutex> lock(FSessionLock);
    // Looks up without AddressOf, which would add an entry for an address that has no session.
    const auto it = FAddresses.find(AddressGroup(address));
    return it == FAddresses.end() ? 0 : it->second->Sessions;
}

std::size_t TIWServer::SessionMemoryUsed()
{
    std::lock_guard<std::mutex> lock(FSessionLock);
    return FSessionMemory;
}

void TIWServer::TimeoutLoop()
{
    std::unique_lock<std::mutex> lock(FTimerLock);
    Clock::time_point next = Clock::now() + SecondsToDuration(FController->SessionSweepInterval);
    while (!FStopping) {
        FTimerWake.wait_until(lock, next, [this] { return FStopping || FTimerChanged; });
        if (FStopping) break;
        if (FTimerChanged) {
            FTimerChanged = false;
            next = Clock::now() + SecondsToDuration(FController->SessionSweepInterval);
            continue;
        }
        if (Clock::now() < next) continue;
        // FTimerLock is free during the sweep for ApplySettings and the destructor. What they set
        // meanwhile is seen by the loop condition or by the next wait, whose predicate is tested
        // before sleeping.
        lock.unlock();
        SweepIdleSessions();
        lock.lock();
        next = Clock::now() + SecondsToDuration(FController->SessionSweepInterval);
    }
}

void TIWServer::SweepIdleSessions()
{
    TSessionList expired;
    {
        std::lock_guard<std::mutex> lock(FSessionLock);
        // Taken under the lock, as LastAccess is, so it is not earlier than the times in the
        // queue. With a timeout of 20 minutes, a session last used exactly 20 minutes ago ends.
        // Sessions in service are not in FIdle and do not expire.
        const Clock::time_point now = Clock::now();
        const Clock::duration timeout = MinutesToDuration(FController->SessionTimeout);
        // The queue is in the order of last access: the expired sessions
        // lead it.
        while (!FIdle.empty() && now - FIdle.front()->LastAccess >= timeout)
            EndIdle(FIdle.front(), expired, nullptr);
    }
    // Freed outside the lock: each session's user data, then its form.
    if (expired.empty()) return;
    expired.clear();
    // Hand the freed pages back to the system: the request threads' malloc
    // arenas would otherwise keep a burst of sessions' memory for good.
    malloc_trim(0);
}

void TIWServer::HandleRequest(const TWebRequest& request, TWebResponseSink& sink)
{
    const std::string_view path = request.Path;
    if (path == "/" || path.empty()) {
        StartSession(request, sink);
        return;
    }
    const std::string& exec = FController->ExecCmd;
    // The size test comes first: it guarantees a character behind the second slash and makes the
    // index valid. With ExecCmd "run", "/run/3/ID" hands "3/ID" to ServeSession.
    if (path.size() > exec.size() + 2 && path[0] == '/' && path.substr(1, exec.size()) == exec &&
        path[exec.size() + 1] == '/') {
        ServeSession(request, path.substr(exec.size() + 2), sink);
        return;
    }
    TWebResponse response;
    SimplePage(404, "Not found", "The requested address is not part of this application.",
               response);
    sink.Send(response);
}

void TIWServer::StartSession(const TWebRequest& request, TWebResponseSink& sink)
{
    TWebResponse response;
    if (request.Method == "HEAD") {
        // A HEAD request cannot follow the redirect to a session page: it
        // gets the answer of the address without a session.
        response.Status = 200;
        sink.Send(response);
        return;
    }
    if (request.Method != "GET") {
        SimplePage(405, "Method not allowed", "A session starts with a GET request.", response);
        response.Headers.emplace_back("Allow", "GET, HEAD");
        sink.Send(response);
        return;
    }
    std::string location;
    TSessionList freed;                       // sessions ended to make room, freed outside the lock
    std::unique_ptr<TIWApplication> refused;  // a new session without room
    {
        std::lock_guard<std::mutex> lock(FSessionLock);
        // A limit below zero counts as 0, which refuses new sessions.
        const auto bound = [](int32_t n) { return static_cast<std::size_t>(n > 0 ? n : 0); };
        const std::size_t maxSessions = bound(FController->MaxSessions);
        const std::size_t perAddress = bound(FController->SessionsPerAddress);
        const bool supported = BrowserSupported(FController->SupportedBrowsers, request.UserAgent);
        // An unsupported browser gets no address entry, so address is null; the branches below use
        // it only after testing supported.
        TAddressShare* address = supported ? &AddressOf(request.ClientAddress) : nullptr;
        if (address) {
            // An address at its bound makes room with its own least recently
            // used session.
            while (address->Sessions >= perAddress && !address->Idle.empty())
                EndIdle(address->Idle.front(), freed, address);
            // At the table's bound an idle session that never posted makes
            // room, of the address holding the most sessions: a flood of
            // session starts displaces its own sessions, not those of
            // visitors who calculate, nor those of addresses within their
            // share.
            while (FLiveSessions >= maxSessions &&
                   EndForRoom(
                       FBySessions, &TAddressShare::Sessions,
                       static_cast<double>(maxSessions) / static_cast<double>(FAddresses.size()),
                       &TAddressShare::Unposted, *address, freed)) {
            }
        }
        if (!supported) {
            UnsupportedBrowserPage(FController->SupportedBrowsers, response);
        } else if (FLiveSessions >= maxSessions || address->Sessions >= perAddress) {
            // Reached when making room was not enough: sessions in service cannot be ended, nor,
            // for the table's bound, those that have posted.
            SimplePage(503, "Too many sessions", TooManySessionsText, response);
            response.Headers.emplace_back("Retry-After", "60");
        } else {
            auto session = std::make_unique<TIWApplication>();
            do {
                session->AppID = NewSessionID();
                if (!FController->Route.empty()) session->AppID += "." + FController->Route;
            } while (FSessions.find(session->AppID) != FSessions.end());
            TIWAppForm* mainForm = nullptr;
            // The handler may supply the form; otherwise FMainForm makes it, and the session owns
            // it either way. Handler, factory and DoCreate run while FSessionLock is held, so they
            // must not call members that lock it, such as SessionCount.
            if (FController->OnNewSession) FController->OnNewSession(session.get(), mainForm);
            std::unique_ptr<TIWAppForm> form(mainForm ? mainForm : FMainForm(session.get()));
            form->DoCreate();
            session->ActiveForm = std::move(form);
            session->PageNumber = 1;
            // Measured after DoCreate, so that what it allocated counts.
            session->Memory = MemoryOf(*session);
            if (!MakeRoom(session->Memory, *address, freed)) {
                SessionMemoryFullPage(false, response);
                // Not counted in the totals yet, so nothing needs undoing.
                refused = std::move(session);
            } else {
                session->LastAccess = Clock::now();
                session->Address = address;
                location = "/" + FController->ExecCmd + "/1/" + session->AppID;
                // The totals come before PutIdle, which takes the session away.
                FSessionMemory += session->Memory;
                Hold(*address, address->Sessions + 1, address->Memory + session->Memory);
                PutIdle(std::move(session));
                ++FLiveSessions;
                ++FUnpostedSessions;
            }
        }
        // Drops the entry of an address that is left without a session, such as one AddressOf
        // added for a refused visitor.
        if (address) Forget(*address);
    }
    freed.clear();
    refused.reset();
    if (!location.empty()) {
        // Sends the browser to the session's own address, so that a reload shows the page again
        // and does not start another session.
        response.Status = 302;
        response.Headers.emplace_back("Location", location);
        response.Body =
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Redirect</title>"
            "</head><body><a href=\"" +
            location + "\">Continue</a></body></html>\n";
    }
    sink.Send(response);
}

void TIWServer::ServeSession(const TWebRequest& request, std::string_view rest,
                             TWebResponseSink& sink)
{
    TWebResponse response;
    // "3/ID" gives page 3 and the identifier ID. Without a slash page is 0, and the table is not
    // searched.
    const std::size_t slash = rest.find('/');
    const uint32_t page =
        slash == std::string_view::npos ? 0 : ParsePageNumber(rest.substr(0, slash));
    const std::string_view id =
        slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);

    std::unique_ptr<TIWApplication> session;
    if (page != 0) {
        std::lock_guard<std::mutex> lock(FSessionLock);
        if (IsSessionID(id, FController->Route)) session = TakeIdle(std::string(id));
    }
    if (!session) {
        SessionNotFoundPage(response);
        sink.Send(response);
        return;
    }

    // The session goes back into the list when this request is done, on
    // every path, or ends when its memory found no room in the budget.
    bool posted = false;     // the post's fields were copied into the form
    bool accounted = false;  // the budget counts the session as it now is
    bool ended = false;      // the session found no room and ends
    // Acts on return and on an exception alike. Declared after the session and the flags, putBack
    // is destroyed before them and sees their last values through its references.
    struct TPutBack {
        TIWServer& Server;
        std::unique_ptr<TIWApplication>& Session;
        const bool& Posted;
        const bool& Accounted;
        const bool& Ended;
        ~TPutBack()
        {
            std::unique_ptr<TIWApplication> ending;
            std::lock_guard<std::mutex> lock(Server.FSessionLock);
            TAddressShare& address = *Session->Address;
            if (Ended) {
                --Server.FLiveSessions;
                if (!Session->Posted) --Server.FUnpostedSessions;
                // The accounting at the end of ServeSession has already taken the memory out, so
                // only the count goes down.
                Server.Hold(address, address.Sessions - 1, address.Memory);
                Server.Forget(address);
                ending = std::move(Session);  // freed after the lock
                return;
            }
            if (!Accounted) {
                // A request that failed: the budget takes the session as it
                // is, without making room.
                const std::size_t memory = MemoryOf(*Session);
                Server.FSessionMemory = Server.FSessionMemory - Session->Memory + memory;
                Server.Hold(address, address.Sessions, address.Memory - Session->Memory + memory);
                Session->Memory = memory;
            }
            // Has to precede PutIdle, which enters a session that has not posted in the Unposted
            // list.
            if (Posted && !Session->Posted) {
                Session->Posted = true;
                --Server.FUnpostedSessions;
            }
            Session->LastAccess = Clock::now();
            Server.PutIdle(std::move(Session));
        }
    } putBack{*this, session, posted, accounted, ended};

    std::string alertText;
    if (request.Method == "GET" || request.Method == "HEAD") {
        // Shows the current page whatever page number the address carries, and does not advance
        // it.
        RenderPage(*session, {}, response);
    } else if (request.Method == "POST") {
        if (!IsFormUrlEncoded(request.ContentType)) {
            SimplePage(415, "Unsupported form encoding",
                       "The page posts its fields as application/x-www-form-urlencoded.", response);
        } else if (page != session->PageNumber && FController->ShowResyncWarning) {
            // A post from page 3 when the session is at 4 changes nothing: page 4 is shown with
            // the warning. With ShowResyncWarning off, such a post is taken like a current one.
            RenderPage(*session, ResyncWarningText, response);
        } else {
            TIWAppForm& form = *session->ActiveForm;
            posted = true;
            const TPostedFields fields = ParseFormUrlEncoded(request.Body);
            TIWButton* submitter = nullptr;
            // Inputs are told of missing fields too, as that is how an unchecked box shows. The
            // loop finishes before OnClick runs, so the handler sees the whole post. The first
            // button in Controls with a field in the post is the submitter.
            for (TIWControl* control : form.Controls) {
                const auto it = fields.find(control->Name);
                const std::string* value = it == fields.end() ? nullptr : &it->second;
                if (control->IsInput()) {
                    control->SetPostedValue(value);
                } else if (value && !submitter) {
                    if (auto* button = dynamic_cast<TIWButton*>(control)) submitter = button;
                }
            }
            if (submitter && submitter->OnClick) {
                const std::string client = AddressGroup(request.ClientAddress);
                // PostingClient is a view into client, so it is reset before client goes; the
                // catch clauses let that reset run after a handler that throws.
                form.PostingClient = client;
                try {
                    submitter->OnClick(submitter);
                } catch (const std::exception& e) {
                    alertText = e.what();
                    if (alertText.empty()) alertText = "Error";
                } catch (...) {
                    alertText = "Unknown error";
                }
                form.PostingClient = {};
            }
            // Follows the handler and precedes rendering, so the new page has its own number and a
            // second post of the old one can be told apart. After 999999999 comes 1, as
            // ParsePageNumber reads nine digits at most and 0 means malformed.
            ++session->PageNumber;
            if (session->PageNumber == 0 || session->PageNumber > 999999999)
                session->PageNumber = 1;
            RenderPage(*session, alertText, response);
        }
    } else {
        SimplePage(405, "Method not allowed", "Use GET or POST.", response);
        response.Headers.emplace_back("Allow", "GET, HEAD, POST");
    }

    // The session's memory as it now stands, within the budget: the least
    // recently used idle sessions make room; when there is none, this
    // session ends and the visitor is told so.
    {
        const std::size_t memory = MemoryOf(*session);
        TSessionList freed;
        {
            std::lock_guard<std::mutex> lock(FSessionLock);
            TAddressShare& address = *session->Address;
            // MakeRoom expects totals without this session. With a budget of 100, a total of 95
            // and a session growing from 10 to 20, the total drops to 85 and idle sessions must
            // free at least 5. Setting Memory to 0 keeps putBack's arithmetic right should
            // MakeRoom throw.
            FSessionMemory -= session->Memory;
            Hold(address, address.Sessions, address.Memory - session->Memory);
            session->Memory = 0;
            if (MakeRoom(memory, address, freed)) {
                session->Memory = memory;
                FSessionMemory += memory;
                Hold(address, address.Sessions, address.Memory + memory);
            } else {
                ended = true;
            }
            accounted = true;
        }
    }
    if (ended) {
        // Starts afresh, because the rendered page and its headers belong to a session that ends.
        response = TWebResponse();
        SessionMemoryFullPage(true, response);
    }
    sink.Send(response);
}
