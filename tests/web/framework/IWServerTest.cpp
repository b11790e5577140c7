// Tests of the page framework's server in the process, with a small form of
// its own: the browser check, errors of an event shown as an alert, the
// timeout sweep and the order in which a session is freed.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/web/framework/PageText.h"
#include "tests/web/framework/ServerRequests.h"
#include "web/framework/IWServer.h"
#include "web/framework/IWServerControllerBase.h"

namespace {

std::mutex EventLock;
std::vector<std::string> Events;  // what was freed, in order
std::thread::id DestroyThread;

void Note(const std::string& event)
{
    std::lock_guard<std::mutex> lock(EventLock);
    Events.push_back(event);
}

class TNoteData : public TObject {
public:
    ~TNoteData() override { Note("user data"); }
};

// A form with one edit and two buttons, the second of which fails.
class TTestForm : public TIWAppForm {
public:
    explicit TTestForm(TObject* owner)
        : TIWAppForm(owner),
          Edit("Edit", 1, 2, 3, 4, 0),
          Go("Go", 5, 6, 7, 8, 1),
          Fail("Fail", 9, 10, 11, 12, 2)
    {
        Title = "Test <form>";
        Width = 100;
        Height = 50;
        Go.Caption = "Go";
        Go.OnClick = [this](TObject*) { Edit.Text = "clicked " + Edit.Text; };
        Fail.Caption = "Fail";
        Fail.OnClick = [](TObject*) {
            throw std::runtime_error("Bad value </script><script>evil()</script>");
        };
        Controls = {&Edit, &Go, &Fail};
    }
    void DoCreate() override { Edit.Text = "created"; }
    void DoDestroy() override
    {
        Note("form");
        DestroyThread = std::this_thread::get_id();
    }

    TIWEdit Edit;
    TIWButton Go;
    TIWButton Fail;
};

TIWAppForm* NewTestForm(TObject* owner)
{
    return new TTestForm(owner);
}

std::unique_ptr<TIWServerControllerBase> TestController()
{
    auto c = std::make_unique<TIWServerControllerBase>();
    c->OnNewSession = [](TIWApplication* session, TIWAppForm*&) {
        session->Data = std::make_unique<TNoteData>();
    };
    return c;
}

}  // namespace

TEST(IWServer, BrowserCheck)
{
    const std::pair<const char*, bool> agents[] = {
        {"Mozilla/4.0 (compatible; MSIE 4.01; Windows 98)", true},
        {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)", true},
        {"Mozilla/4.0 (compatible; MSIE 10.0; Windows NT 6.2)", true},
        {"Mozilla/3.0 (compatible; MSIE 3.02; Windows 95)", false},
        {"Mozilla/2.0 (compatible; MSIE 2.0)", false},
        {"Mozilla/4.0 (compatible; MSIE x.0)", false},
        {"Mozilla/5.0 (Windows NT 10.0; Trident/7.0; rv:11.0) like Gecko", true},
        {"Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:0.9.4) Gecko/20011128 Netscape6/6.2.1",
         true},
        {Firefox, true},
        {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 "
         "Safari/537.36",
         true},
        {"Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15 (KHTML, like Gecko) "
         "Version/17.5 Safari/605.1.15",
         true},
        {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/126.0 Safari/537.36 Edg/126.0",
         true},
        {"Opera/9.80 (Windows NT 6.1) Presto/2.12.388 Version/12.16", false},
        {"curl/8.5.0", false},
        {"", false},
    };
    for (const auto& [agent, supported] : agents)
        EXPECT_EQ(BrowserSupported(brIE | brNetscape6, agent), supported) << agent;
    EXPECT_FALSE(BrowserSupported(brNetscape6, "Mozilla/4.0 (compatible; MSIE 6.0)"));
    EXPECT_FALSE(BrowserSupported(brIE, Firefox));

    TIWServer server(TestController(), &NewTestForm);
    const TWebResponse refused = Request(server, "GET", "/", {}, "curl/8.5.0");
    EXPECT_EQ(refused.Status, 403);
    EXPECT_NE(refused.Body.find("Microsoft Internet Explorer 4 or later"), std::string::npos);
    EXPECT_NE(refused.Body.find("Gecko"), std::string::npos);
    EXPECT_EQ(server.SessionCount(), 0u);
}

TEST(IWServer, SessionIdentifiers)
{
    std::vector<std::string> ids;
    for (int i = 0; i < 64; ++i) ids.push_back(NewSessionID());
    for (const std::string& id : ids) {
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST(IWServer, RouteEndsEverySessionIdentifier)
{
    TIWServer server(TestController(), &NewTestForm);
    // Without a route: 32 hexadecimal digits, as the page's form posts them.
    const std::string plain = Header(Request(server, "GET", "/"), "Location");
    EXPECT_TRUE(IsPageAddress(plain, 1)) << plain;
    EXPECT_EQ(Action(Request(server, "GET", plain).Body), plain);

    ASSERT_TRUE(server.SetRoute("node_2-B"));
    const TWebResponse start = Request(server, "GET", "/");
    const std::string routed = Header(start, "Location");
    ASSERT_EQ(routed.size(), 8u + 32 + 9) << routed;
    EXPECT_TRUE(IsPageAddress(routed.substr(0, 40), 1)) << routed;
    EXPECT_EQ(routed.substr(40), ".node_2-B");
    EXPECT_TRUE(Contains(start.Body, "<a href=\"" + routed + "\">")) << start.Body;
    const TWebResponse page = Request(server, "GET", routed);
    ASSERT_EQ(page.Status, 200);
    EXPECT_EQ(Action(page.Body), routed);
    const TWebResponse clicked = Request(server, "POST", routed, "Edit=x&Go=Go");
    EXPECT_EQ(Action(clicked.Body), "/EXEC/2/" + routed.substr(8));
    EXPECT_TRUE(Contains(clicked.Body, "value=\"clicked x\""));

    // The identifier with another route, with none, or cut short names no
    // session; nor does the session made before the route was set.
    const std::string digits = routed.substr(8, 32);
    for (const std::string& path :
         {"/EXEC/2/" + digits + ".node_2-C", "/EXEC/2/" + digits, "/EXEC/2/" + digits + ".",
          "/EXEC/2/" + digits + ".node_2-B.", "/EXEC/2/" + digits + ".node_2", plain}) {
        const TWebResponse r = Request(server, "GET", path);
        EXPECT_EQ(r.Status, 404) << path;
        EXPECT_TRUE(Contains(r.Body, std::string(SessionNotFoundText))) << path;
    }
    EXPECT_EQ(server.SessionCount(), 2u);

    // Route names: 1 to 32 of A-Z a-z 0-9 _ -.
    for (const std::string& bad : {std::string("a.b"), std::string("a/b"), std::string("a b"),
                                   std::string("\xc3\xa9"), std::string(33, 'a')})
        EXPECT_FALSE(server.SetRoute(bad)) << bad;
    EXPECT_TRUE(server.SetRoute(std::string(32, 'Z')));
    EXPECT_TRUE(server.SetRoute(""));
    EXPECT_TRUE(IsPageAddress(Header(Request(server, "GET", "/"), "Location"), 1));
}

TEST(IWServer, ClickAndErrorShownAsAlert)
{
    TIWServer server(TestController(), &NewTestForm);
    const TWebResponse start = Request(server, "GET", "/");
    ASSERT_EQ(start.Status, 302);
    const std::string location = Header(start, "Location");
    const TWebResponse page = Request(server, "GET", location);
    ASSERT_EQ(page.Status, 200);
    EXPECT_NE(page.Body.find("<title>Test &lt;form&gt;</title>"), std::string::npos);
    EXPECT_NE(page.Body.find("value=\"created\""), std::string::npos);

    const TWebResponse clicked = Request(server, "POST", Action(page.Body), "Edit=x&Go=Go");
    EXPECT_NE(clicked.Body.find("value=\"clicked x\""), std::string::npos);
    EXPECT_EQ(clicked.Body.find("<script>alert"), std::string::npos);

    // An error escaping the handler becomes an alert; the session goes on.
    const TWebResponse failed = Request(server, "POST", Action(clicked.Body), "Edit=y&Fail=Fail");
    EXPECT_EQ(failed.Status, 200);
    EXPECT_NE(failed.Body.find("<script>alert(\"Bad value \\u003c\\u002fscript\\u003e"
                               "\\u003cscript\\u003eevil()\\u003c\\u002fscript\\u003e\");"
                               "</script>"),
              std::string::npos)
        << failed.Body;
    EXPECT_EQ(failed.Body.find("evil()</script>"), std::string::npos);
    EXPECT_NE(failed.Body.find("value=\"y\""), std::string::npos);

    const TWebResponse after = Request(server, "POST", Action(failed.Body), "Edit=z&Go=Go");
    EXPECT_NE(after.Body.find("value=\"clicked z\""), std::string::npos);
    EXPECT_EQ(server.SessionCount(), 1u);
}

TEST(IWServer, RequestsOutsideTheApplication)
{
    TIWServer server(TestController(), &NewTestForm);
    EXPECT_EQ(Request(server, "GET", "/favicon.ico").Status, 404);
    EXPECT_EQ(Request(server, "POST", "/", "a=b").Status, 405);
    const std::string bad[] = {"/EXEC/1/", "/EXEC/x/0123456789abcdef0123456789abcdef",
                               "/EXEC/1/0123456789ABCDEF0123456789ABCDEF",
                               "/EXEC/1/0123456789abcdef0123456789abcdef",
                               "/EXEC/0123456789abcdef0123456789abcdef"};
    for (const std::string& path : bad) {
        const TWebResponse r = Request(server, "GET", path);
        EXPECT_EQ(r.Status, 404) << path;
        EXPECT_NE(r.Body.find("Session not found. Session may have expired."), std::string::npos)
            << path;
    }
    EXPECT_EQ(server.SessionCount(), 0u);
}

TEST(IWServer, SweepFreesIdleSessionsUserDataFirst)
{
    {
        std::lock_guard<std::mutex> lock(EventLock);
        Events.clear();
    }
    TIWServer server(TestController(), &NewTestForm);
    server.ApplySettings(0.5 / 60, 0.05, 0);  // half a second, swept every 0.05 s

    const std::string idle = Header(Request(server, "GET", "/"), "Location");
    const std::string active = Header(Request(server, "GET", "/"), "Location");
    ASSERT_EQ(server.SessionCount(), 2u);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1200)) {
        EXPECT_EQ(Request(server, "GET", active).Status, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(server.SessionCount(), 1u);
    EXPECT_EQ(Request(server, "GET", idle).Status, 404);
    EXPECT_EQ(Request(server, "GET", active).Status, 200);
    {
        std::lock_guard<std::mutex> lock(EventLock);
        EXPECT_EQ(Events, (std::vector<std::string>{"user data", "form"}));
        EXPECT_NE(DestroyThread, std::this_thread::get_id());  // the timeout thread
    }
}

TEST(IWServer, StoppingFreesTheRemainingSessionsOnTheStoppingThread)
{
    {
        std::lock_guard<std::mutex> lock(EventLock);
        Events.clear();
    }
    {
        TIWServer server(TestController(), &NewTestForm);
        Request(server, "GET", "/");
    }
    std::lock_guard<std::mutex> lock(EventLock);
    EXPECT_EQ(Events, (std::vector<std::string>{"user data", "form"}));
    EXPECT_EQ(DestroyThread, std::this_thread::get_id());
}

TEST(IWServer, SessionBoundDisplacesTheOldestSessionThatNeverPosted)
{
    TIWServer server(TestController(), &NewTestForm);
    server.ApplySettings(0, 0, 3);
    const std::string posted = Header(Request(server, "GET", "/"), "Location");
    const std::string first = Header(Request(server, "GET", "/"), "Location");
    const std::string second = Header(Request(server, "GET", "/"), "Location");
    EXPECT_EQ(Request(server, "POST", posted, "Edit=p&Go=Go").Status, 200);
    // first was accessed last: second is now the oldest that never posted.
    EXPECT_EQ(Request(server, "GET", first).Status, 200);
    EXPECT_EQ(server.UnpostedSessionCount(), 2u);

    // At the bound a new session takes the place of the oldest session that
    // never posted; sessions that posted stay.
    const TWebResponse third = Request(server, "GET", "/");
    EXPECT_EQ(third.Status, 302);
    EXPECT_EQ(server.SessionCount(), 3u);
    EXPECT_EQ(Request(server, "GET", second).Status, 404);
    EXPECT_EQ(Request(server, "GET", first).Status, 200);
    const std::string next = Action(Request(server, "GET", posted).Body);
    EXPECT_NE(Request(server, "POST", next, "Edit=q&Go=Go").Body.find("value=\"clicked q\""),
              std::string::npos);

    // Once every session has posted, a new visitor is refused.
    const std::string thirdPage = Header(third, "Location");
    EXPECT_EQ(Request(server, "POST", first, "Edit=1&Go=Go").Status, 200);
    EXPECT_EQ(Request(server, "POST", thirdPage, "Edit=3&Go=Go").Status, 200);
    EXPECT_EQ(server.UnpostedSessionCount(), 0u);
    const TWebResponse refused = Request(server, "GET", "/");
    EXPECT_EQ(refused.Status, 503);
    EXPECT_NE(refused.Body.find(std::string(TooManySessionsText)), std::string::npos);
    EXPECT_EQ(Header(refused, "Retry-After"), "60");
    EXPECT_EQ(server.SessionCount(), 3u);
    // An unsupported browser displaces nothing.
    EXPECT_EQ(Request(server, "GET", "/", {}, "curl/8.5.0").Status, 403);
}

TEST(IWServer, HeadOfTheStartAddressOpensNoSession)
{
    TIWServer server(TestController(), &NewTestForm);
    for (int i = 0; i < 5; ++i) {
        const TWebResponse head = Request(server, "HEAD", "/");
        EXPECT_EQ(head.Status, 200);
        EXPECT_EQ(Header(head, "Location"), "");
        EXPECT_EQ(head.Body, "");
    }
    EXPECT_EQ(server.SessionCount(), 0u);
    // GET starts one as before.
    const TWebResponse get = Request(server, "GET", "/");
    EXPECT_EQ(get.Status, 302);
    EXPECT_TRUE(IsPageAddress(Header(get, "Location"), 1)) << Header(get, "Location");
    EXPECT_EQ(server.SessionCount(), 1u);
}

TEST(IWServer, MemoryBudgetEndsTheLeastRecentlyUsedIdleSessions)
{
    TIWServer server(TestController(), &NewTestForm);
    const std::string text(30 << 10, 'x');
    server.ApplySettings(0, 0, 0, 100 << 10);
    std::string a = Header(Request(server, "GET", "/"), "Location");
    std::string b = Header(Request(server, "GET", "/"), "Location");
    std::string c = Header(Request(server, "GET", "/"), "Location");
    a = Action(Request(server, "POST", a, "Edit=" + text + "&Go=Go").Body);
    b = Action(Request(server, "POST", b, "Edit=" + text + "&Go=Go").Body);
    c = Action(Request(server, "POST", c, "Edit=" + text + "&Go=Go").Body);
    EXPECT_EQ(Request(server, "GET", a).Status, 200);  // b is now the least recently used
    EXPECT_GT(server.SessionMemoryUsed(), 90u << 10);
    EXPECT_LE(server.SessionMemoryUsed(), 100u << 10);

    // A fourth session's post needs the room of one of them.
    std::string d = Header(Request(server, "GET", "/"), "Location");
    const TWebResponse posted = Request(server, "POST", d, "Edit=" + text + "&Go=Go");
    EXPECT_EQ(posted.Status, 200);
    d = Action(posted.Body);
    EXPECT_EQ(Request(server, "GET", b).Status, 404);
    for (const std::string& kept : {a, c, d}) EXPECT_EQ(Request(server, "GET", kept).Status, 200);
    EXPECT_EQ(server.SessionCount(), 3u);
    EXPECT_LE(server.SessionMemoryUsed(), 100u << 10);

    // A post that cannot fit even alone ends its own session, no other.
    const TWebResponse tooLarge =
        Request(server, "POST", a, "Edit=" + std::string(120 << 10, 'y') + "&Go=Go");
    EXPECT_EQ(tooLarge.Status, 503);
    EXPECT_NE(tooLarge.Body.find(std::string(SessionMemoryFullText)), std::string::npos);
    EXPECT_NE(tooLarge.Body.find(std::string(SessionEndedText)), std::string::npos);
    EXPECT_NE(tooLarge.Body.find("<a href=\"/\">Start a new session</a>"), std::string::npos);
    EXPECT_EQ(Header(tooLarge, "Retry-After"), "60");
    EXPECT_EQ(Request(server, "GET", a).Status, 404);
    for (const std::string& kept : {c, d}) EXPECT_EQ(Request(server, "GET", kept).Status, 200);
    EXPECT_EQ(server.SessionCount(), 2u);

    // A budget below what one new session needs refuses new visitors and
    // ends nobody.
    server.ApplySettings(0, 0, 0, 512);
    const TWebResponse refused = Request(server, "GET", "/");
    EXPECT_EQ(refused.Status, 503);
    EXPECT_NE(refused.Body.find(std::string(SessionMemoryFullText)), std::string::npos);
    EXPECT_EQ(refused.Body.find(std::string(SessionEndedText)), std::string::npos);
    EXPECT_EQ(server.SessionCount(), 2u);
}

TEST(IWServer, AddressGroups)
{
    // Pairs of addresses and whether they count as one.
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"127.0.0.2", "127.0.0.2", true},
        {"127.0.0.2", "127.0.0.3", false},
        {"2001:db8:1:2::1", "2001:db8:1:2:ffff:ffff:ffff:fffe", true},  // one /64
        {"2001:db8:1:2::1", "2001:0db8:0001:0002:0:0:0:9", true},       // written otherwise
        {"2001:db8:1:2::1", "2001:db8:1:3::1", false},                  // the next /64
        {"2001:db8:1:2::1", "2001:db9:1:2::1", false},
        {"::ffff:192.0.2.7", "192.0.2.7", true},  // IPv4-mapped
        {"::1", "::2", true},
        {"::1", "127.0.0.1", false},
        {"", "", true},
        {"", "not an address", false},
        {"not an address", "not an address", true},
        {"10.0.0.1", "?10.0.0.1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddressGroup(c.a) == AddressGroup(c.b), c.same) << c.a << " | " << c.b;
}

namespace {

// Starts a session from address; returns its page address ("" when refused).
std::string Start(TIWServer& server, std::string_view address)
{
    return Header(Request(server, "GET", "/", {}, Firefox, address), "Location");
}

bool Alive(TIWServer& server, const std::string& page)
{
    return Request(server, "GET", page).Status == 200;
}

}  // namespace

TEST(IWServer, AddressAtItsBoundEndsItsOwnLeastRecentlyUsedSession)
{
    // Each row: the address of three sessions, one more address of the same
    // group, and one of another group.
    struct Case {
        const char* address;
        const char* sameGroup;
        const char* otherGroup;
    };
    const Case cases[] = {
        {"10.0.0.1", "10.0.0.1", "10.0.0.2"},
        {"2001:db8:0:7::1", "2001:db8:0:7:abcd::9", "2001:db8:0:8::1"},
    };
    for (const Case& c : cases) {
        TIWServer server(TestController(), &NewTestForm);
        server.ApplySettings(0, 0, 0, 0, 3);
        const std::string other = Start(server, c.otherGroup);
        std::string own[3];
        for (std::string& page : own) page = Start(server, c.address);
        // The first has posted, the second is the least recently used.
        own[0] = Action(Request(server, "POST", own[0], "Edit=p&Go=Go").Body);
        EXPECT_TRUE(Alive(server, own[2]));
        EXPECT_EQ(server.SessionCountOf(c.sameGroup), 3u) << c.address;

        const std::string fourth = Start(server, c.sameGroup);
        EXPECT_TRUE(IsPageAddress(fourth, 1)) << c.address;
        EXPECT_FALSE(Alive(server, own[1])) << c.address;
        for (const std::string& kept : {own[0], own[2], fourth, other})
            EXPECT_TRUE(Alive(server, kept)) << c.address << " " << kept;
        EXPECT_EQ(server.SessionCountOf(c.address), 3u);
        EXPECT_EQ(server.SessionCountOf(c.otherGroup), 1u);
        // Then the one that posted, now the least recently used.
        Alive(server, own[2]);
        Alive(server, fourth);
        Start(server, c.address);
        EXPECT_FALSE(Alive(server, own[0])) << c.address;
        EXPECT_EQ(server.SessionCount(), 4u);
    }
}

TEST(IWServer, SessionBoundTakesFromTheAddressHoldingTheMost)
{
    TIWServer server(TestController(), &NewTestForm);
    server.ApplySettings(0, 0, 6);
    // 10.0.0.2's session is the oldest of all; 10.0.0.1 holds the most.
    const std::string small = Start(server, "10.0.0.2");
    std::string many[4];
    for (std::string& page : many) page = Start(server, "10.0.0.1");
    const std::string posted = Start(server, "10.0.0.3");
    ASSERT_EQ(Request(server, "POST", posted, "Edit=p&Go=Go").Status, 200);
    ASSERT_EQ(server.SessionCount(), 6u);

    // A new address: 10.0.0.1's oldest that never posted makes room, not
    // 10.0.0.2's older one.
    const std::string newcomer = Start(server, "10.0.0.4");
    EXPECT_TRUE(IsPageAddress(newcomer, 1));
    EXPECT_FALSE(Alive(server, many[0]));
    for (const std::string& kept : {small, many[1], many[2], many[3], newcomer})
        EXPECT_TRUE(Alive(server, kept)) << kept;

    // Once 10.0.0.1's sessions have all posted, the others' sessions are
    // within their share (6 / 5 addresses): none makes room for a new
    // address, though two never posted.
    for (const std::string& page : {many[1], many[2], many[3]})
        ASSERT_EQ(Request(server, "POST", page, "Edit=p&Go=Go").Status, 200);
    const TWebResponse refused = Request(server, "GET", "/", {}, Firefox, "10.0.0.5");
    EXPECT_EQ(refused.Status, 503);
    EXPECT_TRUE(Contains(refused.Body, std::string(TooManySessionsText)));
    for (const std::string& kept : {small, newcomer}) EXPECT_TRUE(Alive(server, kept)) << kept;
    // An address may make room with its own session that never posted.
    const std::string again = Start(server, "10.0.0.2");
    EXPECT_TRUE(IsPageAddress(again, 1));
    EXPECT_FALSE(Alive(server, small));
    EXPECT_TRUE(Alive(server, newcomer));
    EXPECT_EQ(server.SessionCount(), 6u);
    EXPECT_EQ(server.SessionCountOf("10.0.0.5"), 0u);

    // An address above its share (10 / 3) makes no room for one that holds
    // more: 10.0.0.1's start finds no session of its own to end.
    TIWServer second(TestController(), &NewTestForm);
    second.ApplySettings(0, 0, 10);
    for (int i = 0; i < 5; ++i)
        Request(second, "POST", Start(second, "10.0.0.1"), "Edit=p&Go=Go", Firefox, "10.0.0.1");
    std::vector<std::string> four;
    for (int i = 0; i < 4; ++i) four.push_back(Start(second, "10.0.0.2"));
    const std::string one = Start(second, "10.0.0.3");
    EXPECT_EQ(Request(second, "GET", "/", {}, Firefox, "10.0.0.1").Status, 503);
    for (const std::string& kept : four) EXPECT_TRUE(Alive(second, kept)) << kept;
    // A new address takes 10.0.0.2's oldest: 10.0.0.1 has none that never
    // posted.
    EXPECT_TRUE(IsPageAddress(Start(second, "10.0.0.4"), 1));
    EXPECT_FALSE(Alive(second, four[0]));
    EXPECT_TRUE(Alive(second, one));

    // Visitors with one session each, as many as the bound: a new one takes
    // the place of the oldest, as with one address.
    TIWServer third(TestController(), &NewTestForm);
    third.ApplySettings(0, 0, 8);
    std::vector<std::string> visitors;
    for (int i = 0; i < 8; ++i) visitors.push_back(Start(third, "10.0.2." + std::to_string(i)));
    for (int i = 0; i < 8; ++i)
        if (i != 5) Alive(third, visitors[i]);  // 5 is now the oldest
    EXPECT_TRUE(IsPageAddress(Start(third, "10.0.2.9"), 1));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Alive(third, visitors[i]), i != 5) << i;
}

TEST(IWServer, MemoryBudgetTakesFromTheAddressHoldingTheMost)
{
    const auto post = [](std::size_t kib, char c) {
        return "Edit=" + std::string(kib << 10, c) + "&Go=Go";
    };
    {
        TIWServer server(TestController(), &NewTestForm);
        // Eight sessions of about 20.5 KiB each fit, nine do not.
        server.ApplySettings(0, 0, 0, 170 << 10);
        // Two visitors: the least recently used sessions of all.
        std::string visitors[2] = {Start(server, "192.0.2.1"), Start(server, "2001:db8::1")};
        for (std::string& page : visitors)
            page = Action(Request(server, "POST", page, post(20, 'v')).Body);
        // Then 10.0.0.8 with 2 sessions and 10.0.0.9 with 4.
        std::string second[2];
        for (std::string& page : second) {
            page = Start(server, "10.0.0.8");
            page = Action(Request(server, "POST", page, post(20, 's')).Body);
        }
        std::vector<std::string> flood;
        const auto flooding = [&] {
            std::string page = Start(server, "10.0.0.9");
            const TWebResponse r = Request(server, "POST", page, post(20, 'f'));
            EXPECT_EQ(r.Status, 200);
            flood.push_back(Action(r.Body));
        };
        for (int i = 0; i < 4; ++i) flooding();
        ASSERT_EQ(server.SessionCount(), 8u);

        // Three more of 10.0.0.9's: each ends its own oldest; the older
        // sessions of the others stay.
        for (int i = 0; i < 3; ++i) flooding();
        EXPECT_LE(server.SessionMemoryUsed(), 170u << 10);
        for (std::size_t i = 0; i < flood.size(); ++i)
            EXPECT_EQ(Alive(server, flood[i]), i >= 3) << "flood session " << i;
        for (const std::string& kept : {visitors[0], visitors[1], second[0], second[1]})
            EXPECT_TRUE(Alive(server, kept)) << kept;

        // A visitor's larger post: the address holding the most makes room,
        // though 10.0.0.8's sessions are older.
        const TWebResponse r = Request(server, "POST", visitors[0], post(40, 'w'));
        ASSERT_EQ(r.Status, 200);
        visitors[0] = Action(r.Body);
        EXPECT_FALSE(Alive(server, flood[3]));
        for (const std::string& kept : {visitors[0], visitors[1], second[0], second[1]})
            EXPECT_TRUE(Alive(server, kept)) << kept;
        EXPECT_EQ(server.SessionCountOf("10.0.0.9"), 3u);
    }
    {
        // Three addresses with about 30.5 KiB each, within their share of
        // 100 KiB / 3.
        TIWServer server(TestController(), &NewTestForm);
        server.ApplySettings(0, 0, 0, 100 << 10);
        std::string pages[3];
        const char* const addresses[3] = {"10.0.1.1", "10.0.1.2", "10.0.1.3"};
        for (int i = 0; i < 3; ++i) {
            pages[i] = Start(server, addresses[i]);
            pages[i] = Action(Request(server, "POST", pages[i], post(30, 'a')).Body);
        }
        // A second session of 10.0.1.3 posting as much ends its first.
        std::string own = Start(server, "10.0.1.3");
        own = Action(Request(server, "POST", own, post(30, 'b')).Body);
        EXPECT_TRUE(IsPageAddress(own, 2)) << own;
        EXPECT_FALSE(Alive(server, pages[2]));
        // A post that needs more than its share ends no one else's: its own
        // session ends.
        const TWebResponse r = Request(server, "POST", own, post(40, 'c'));
        EXPECT_EQ(r.Status, 503);
        EXPECT_TRUE(Contains(r.Body, std::string(SessionEndedText)));
        EXPECT_FALSE(Alive(server, own));
        for (const std::string& kept : {pages[0], pages[1]})
            EXPECT_TRUE(Alive(server, kept)) << kept;
        EXPECT_EQ(server.SessionCount(), 2u);
    }
}
