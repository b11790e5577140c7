// Fuzz target of the module's request road, through HttpExtensionProc with
// the host's control blocks in memory (server/ModuleHost.h): the method, the
// path and its query, the headers (Content-Type, User-Agent) and the body,
// mapped by the framework to a session start, a session's page or post (the
// form's fields copied into its controls, the click) or one of its own
// pages.
//
// Each input is run on a session that the target starts first (GET "/" as
// Firefox), so that paths can reach it: "{S}" in a path stands for that
// session's identifier and "{P}" for the number of its last page. All
// sessions are freed after each input.
//
// Input: up to four requests, separated by a line "#next". A request is a
// line METHOD " " PATH ["?" QUERY], then header lines "Name: value" up to an
// empty line, then the body.
//
// Properties, beyond running clean under the sanitizers:
// - HttpExtensionProc reports the request handled and sends the status and
//   headers once, before any of the body, with no null name or value;
// - the status is the one the framework's road gives: 302 (or 403 for an
//   unsupported browser) for GET "/", 200 for HEAD "/" (no session), 405 for
//   another method there;
//   for "/EXEC/<page>/<session>" with a live session 200 for GET or HEAD,
//   for POST 415 unless the body is urlencoded, else 200; 405 for another
//   method; 404 for an unknown session or a malformed address; 404 for every
//   other path;
// - a post from the last page moves the page number on; one from another
//   page gets the resynchronisation alert and no click;
// - after a post that carries the button's field, the memo of the page holds
//   the report (its first line "Planetary levels in the range: ..." or
//   "No fits, try to increase the Range");
// - no alert appears but the resynchronisation warning (an error escaping
//   the click would show as one);
// - header names are tokens and no header value holds a CR or LF; a
//   redirect goes to "/EXEC/1/" and 32 hexadecimal digits;
// - every "<" of a page begins one of the framework's own tags: the
//   visitor's texts come back escaped.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzModule.h"
#include "server/ModuleHost.h"
#include "web/FormMain.h"
#include "web/LibraryMain.h"
#include "web/framework/HtmlText.h"
#include "web/framework/IWServer.h"
#include "web/framework/IsapiApp.h"
#include "web/framework/IsapiInterface.h"

using fuzzcheck::Fail;

namespace {

// Text up to its first NUL, as the host hands it over.
std::string CText(std::string_view s)
{
    return std::string(s.substr(0, s.find('\0')));
}

TModuleRequest ParseRequest(std::string_view text)
{
    TModuleRequest r;
    std::size_t eol = text.find('\n');
    std::string_view first = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    const std::size_t sp = first.find(' ');
    r.Method = CText(first.substr(0, sp));
    std::string_view target =
        sp == std::string_view::npos ? std::string_view{} : first.substr(sp + 1);
    const std::size_t q = target.find('?');
    r.Path = CText(target.substr(0, q));
    r.Query = q == std::string_view::npos ? std::string() : CText(target.substr(q + 1));
    while (!text.empty()) {
        eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (line.empty()) break;
        const std::size_t colon = line.find(':');
        std::string_view value =
            colon == std::string_view::npos ? std::string_view{} : line.substr(colon + 1);
        while (!value.empty() && value[0] == ' ') value.remove_prefix(1);
        r.Headers.emplace_back(CText(line.substr(0, colon)), CText(value));
    }
    r.Body.assign(text);
    return r;
}

TModuleAnswer Send(const TModuleRequest& r)
{
    const TModuleAnswer capture = CallModule(&HttpExtensionProc, r);
    if (capture.Result != HSE_STATUS_SUCCESS)
        Fail("HttpExtensionProc handles the request", r.Method + " " + r.Path,
             std::to_string(capture.Result) + ", status " + std::to_string(capture.Status) + "\n" +
                 capture.Body.substr(0, 400),
             "HSE_STATUS_SUCCESS");
    if (capture.HeaderCalls != 1 || !capture.HeadersSent || capture.WroteBeforeHeaders)
        Fail("status and headers sent once, before the body", r.Method + " " + r.Path,
             std::to_string(capture.HeaderCalls) + " header calls", "1, first");
    if (capture.NullHeaderFields != 0)
        Fail("header fields with a name and a value", r.Method + " " + r.Path,
             std::to_string(capture.NullHeaderFields) + " null fields", "none");
    return capture;
}

// Value of the first header of a name (the name compared without case).
std::string_view Header(const std::vector<std::pair<std::string, std::string>>& headers,
                        std::string_view name)
{
    for (const auto& [n, v] : headers) {
        if (n.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < n.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(n[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return v;
    }
    return {};
}

bool IsFormBody(std::string_view type)
{
    if (type.empty()) return true;
    constexpr std::string_view form = "application/x-www-form-urlencoded";
    if (type.size() < form.size()) return false;
    for (std::size_t i = 0; i < form.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(type[i])) != form[i]) return false;
    return type.size() == form.size() || type[form.size()] == ';' || type[form.size()] == ' ' ||
           type[form.size()] == '\t';
}

bool IsHex32(std::string_view s)
{
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Page number of an address segment: 1 to 9 digits, not 0; 0 when malformed.
uint32_t PageOf(std::string_view s)
{
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    return static_cast<uint32_t>(std::stoul(std::string(s)));
}

bool IsToken(std::string_view s)
{
    if (s.empty()) return false;
    for (const char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-'))
            return false;
    return true;
}

// Every "<" that could open markup begins one of the framework's tags.
void CheckMarkup(const std::string& where, const std::string& page)
{
    static const char* const tags[] = {
        "!DOCTYPE html>", "html",    "/html>",   "head>",     "/head>",     "meta ",
        "title>",         "/title>", "style>",   "/style>",   "body>",      "/body>",
        "form ",          "/form>",  "div ",     "/div>",     "input ",     "select ",
        "/select>",       "option ", "/option>", "textarea ", "/textarea>", "span ",
        "/span>",         "label ",  "/label>",  "a ",        "/a>",        "script>alert(",
        "/script>",       "p>",      "/p>",      "ul>",       "/ul>",       "li>",
        "/li>",           "br>"};
    for (std::size_t pos = page.find('<'); pos != std::string::npos;
         pos = page.find('<', pos + 1)) {
        const std::string_view rest = std::string_view(page).substr(pos + 1);
        bool known = false;
        for (const char* tag : tags)
            if (rest.substr(0, std::strlen(tag)) == tag) known = true;
        if (!known)
            Fail("markup of the framework only", where, page.substr(pos, 60),
                 "one of the framework's tags");
    }
    std::size_t textareas = 0;
    for (std::size_t pos = page.find("</textarea"); pos != std::string::npos;
         pos = page.find("</textarea", pos + 1))
        ++textareas;
    if (textareas > 1) Fail("one memo", where, std::to_string(textareas) + " memo ends", "1");
}

// The memo's text on a page (after the line break that follows its tag).
std::string MemoText(const std::string& page)
{
    const std::size_t start = page.find("<textarea id=\"IWMemo1\"");
    if (start == std::string::npos) return {};
    const std::size_t open = page.find(">\n", start);
    const std::size_t close = page.find("</textarea>", open);
    if (open == std::string::npos || close == std::string::npos) return {};
    return page.substr(open + 2, close - open - 2);
}

struct TSession {
    std::string ID;
    uint32_t Page = 1;
};

void CheckResponse(const std::string& where, const TModuleRequest& r, const TModuleAnswer& c,
                   TSession& s)
{
    for (const auto& [name, value] : c.Headers) {
        if (!IsToken(name)) Fail("header name is a token", where, name, "a token");
        if (value.find_first_of("\r\n") != std::string::npos)
            Fail("header value without line breaks", where, name + ": " + value, "one line");
    }
    if (c.Headers.empty() || c.Headers[0].first != "Content-Type")
        Fail("Content-Type first", where, c.Headers.empty() ? "none" : c.Headers[0].first,
             "Content-Type");

    // The status the road gives.
    const std::string_view path = r.Path;
    const bool getLike = r.Method == "GET" || r.Method == "HEAD";
    int want = 404;
    bool ours = false, click = false, resync = false;
    if (path.empty() || path == "/") {
        if (r.Method == "HEAD")
            want = 200;
        else if (!getLike)
            want = 405;
        else
            want =
                BrowserSupported(brIE | brNetscape6, Header(r.Headers, "User-Agent")) ? 302 : 403;
    } else if (path.size() > 6 && path.substr(0, 6) == "/EXEC/") {
        const std::string_view rest = path.substr(6);
        const std::size_t slash = rest.find('/');
        const uint32_t page = slash == std::string_view::npos ? 0 : PageOf(rest.substr(0, slash));
        const std::string_view id = slash == std::string_view::npos ? "" : rest.substr(slash + 1);
        ours = page != 0 && IsHex32(id) && id == s.ID;
        if (!ours) {
            want = 404;
        } else if (getLike) {
            want = 200;
        } else if (r.Method == "POST") {
            if (!IsFormBody(Header(r.Headers, "Content-Type"))) {
                want = 415;
            } else {
                want = 200;
                resync = page != s.Page;
                click = !resync;
            }
        } else {
            want = 405;
        }
    }
    if (c.Status != want)
        Fail("status of the road", where, std::to_string(c.Status), std::to_string(want));
    if (c.Status == 302) {
        const std::string_view location = Header(c.Headers, "Location");
        if (location.substr(0, 8) != "/EXEC/1/" || !IsHex32(location.substr(8)))
            Fail("redirect to a new session's first page", where, std::string(location),
                 "/EXEC/1/<32 hex digits>");
    }
    if (c.Status == 200 || c.Status == 404 || c.Status == 403 || c.Status == 405 || c.Status == 415)
        CheckMarkup(where, c.Body);

    const bool alert = c.Body.find("<script>alert(") != std::string::npos;
    if (alert != resync)
        Fail(resync ? "resynchronisation alert on a stale post" : "no alert", where,
             c.Body.substr(
                 c.Body.find("<script>") == std::string::npos ? 0 : c.Body.find("<script>"), 300),
             resync ? "the alert" : "no alert");
    if (ours && c.Status == 200) {
        const std::string next =
            "action=\"/EXEC/" + std::to_string(click ? s.Page + 1 : s.Page) + "/" + s.ID + "\"";
        if (c.Body.find(next) == std::string::npos)
            Fail("page number of the next post", where, c.Body.substr(0, 400), next);
        if (click) ++s.Page;
    }
    if (click && ParseFormUrlEncoded(r.Body).count("IWButton1") != 0) {
        const std::string memo = MemoText(c.Body);
        if (memo.rfind("Planetary levels in the range: ", 0) != 0 &&
            memo != "No fits, try to increase the Range")
            Fail("the click's report in the memo", where, memo.substr(0, 300),
                 "Planetary levels in the range: ... or No fits, try to increase the Range");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Sessions are freed by the target after each input.
    fuzzmodule::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    TSession session;
    {
        TModuleRequest start;
        start.Method = "GET";
        start.Path = "/";
        start.Headers.emplace_back("User-Agent", fuzzmodule::Firefox);
        const TModuleAnswer c = Send(start);
        const std::string_view location = Header(c.Headers, "Location");
        if (c.Status != 302 || location.size() != 40)
            Fail("session start", "GET /", std::to_string(c.Status), "302");
        session.ID.assign(location.substr(8));
    }

    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (int n = 0; n < 4 && !input.empty(); ++n) {
        const std::size_t sep = input.find("\n#next\n");
        TModuleRequest r = ParseRequest(input.substr(0, sep));
        input = sep == std::string_view::npos ? std::string_view{} : input.substr(sep + 7);
        r.Path = fuzzmodule::Replace(fuzzmodule::Replace(r.Path, "{S}", session.ID), "{P}",
                                     std::to_string(session.Page));
        const TModuleAnswer c = Send(r);
        CheckResponse("request " + std::to_string(n + 1) + ": " + r.Method + " " + r.Path, r, c,
                      session);
    }

    IWServer()->SweepIdleSessions();
    if (IWServer()->SessionCount() != 0)
        Fail("every session freed", "", std::to_string(IWServer()->SessionCount()), "0");
    return 0;
}
