// Tests of the module as built (libpricelevels.so), loaded with dlopen and
// called through its three exports with the host's control blocks in memory
// (server/ModuleHost.h):
// session start, posts, stale pages, unknown and busy sessions, the limit
// of 32 requests at once, session expiry and the isolation of sessions.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/ModuleHost.h"
#include "tests/web/framework/PageText.h"

namespace {

// The default agent of Call. It has to be a browser the module accepts, since others get 403 and
// no session.
constexpr const char* Firefox =
    "Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0";
constexpr const char* NotFound = "Session not found. Session may have expired.";
// The answer's body is compared with this text as a whole, so the two spaces after the full stop
// matter.
constexpr const char* TooMany =
    "Maximum number of concurrent connections exceeded.  Please try again later";

// The module, loaded once per test program; Handle is null when it could
// not be loaded (LoadError says why).
std::string LoadError;

// The local static is set up by the first call and shared from then on. The module is not unloaded
// between tests, so its sessions and settings carry over from one test to the next.
TModuleHandle& Module()
{
    static TModuleHandle m = [] {
        TModuleHandle r;
        // When the exports are missing this text replaces the error; when the file cannot be
        // opened, LoadModule's own message stays.
        if (LoadModule(PL_MODULE_PATH, r, LoadError) == TModuleLoad::NoEntryPoints)
            LoadError = "the module does not export the three entry points";
        return r;
    }();
    return m;
}

// Gate that holds the writes of the requests that use it until opened.
struct TGate {
    // Lock guards Waiting and Open. One condition variable serves both directions, arrivals and
    // the opening, which is why the notifications wake all waiters.
    std::mutex Lock;
    std::condition_variable Changed;
    int Waiting = 0;
    bool Open = false;

    // Announces the arrival before it blocks, so AwaitWaiting can count this request while it is
    // held. The predicate covers spurious wake-ups and a gate that is already open.
    void Pass()
    {
        std::unique_lock<std::mutex> lock(Lock);
        ++Waiting;
        Changed.notify_all();
        Changed.wait(lock, [this] { return Open; });
    }
    // Gives up after 20 seconds and returns false, so a request that never reaches the gate fails
    // the test instead of hanging it.
    bool AwaitWaiting(int n)
    {
        std::unique_lock<std::mutex> lock(Lock);
        return Changed.wait_for(lock, std::chrono::seconds(20), [&] { return Waiting >= n; });
    }
    // The gate stays open for good, so a request that comes later passes straight through. A test
    // that needs to hold requests again needs a new gate.
    void Release()
    {
        std::lock_guard<std::mutex> lock(Lock);
        Open = true;
        Changed.notify_all();
    }
};

using TResponse = TModuleAnswer;

// Runs one request through the loaded module in the calling thread and returns the finished
// answer. Tests that need requests at the same time call it from several threads.
TResponse Call(const std::string& method, const std::string& path, const std::string& body = {},
               const std::string& agent = Firefox, TGate* gate = nullptr)
{
    TModuleRequest request;
    request.Method = method;
    request.Path = path;
    request.Headers = {{"Host", "localhost"}, {"user-agent", agent}};
    if (!body.empty())
        request.Headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.Body = body;
    // With a gate, the headers wait at the gate before they are taken.
    TAnswerHooks hooks;
    // The hook runs inside the module's own call to send headers, so a held request still occupies
    // its session and its place among the concurrent requests. The gate is kept by pointer and
    // must outlive the call.
    if (gate) hooks.BeforeHeaders = [gate] { gate->Pass(); };
    return CallModule(Module().HttpExtensionProc, request, hooks);
}

// Starts a session; returns the address of its page.
std::string StartSession()
{
    // EXPECT is used since ASSERT works only in functions that return void. Without a Location
    // header the result is an empty string.
    const TResponse r = Call("GET", "/");
    EXPECT_EQ(r.Status, 302);
    return r.Header("Location");
}

// A post of the whole form with these values, pressing the button.
std::string FormBody(const std::string& price, const std::string& range, bool click = true)
{
    // The values go in as they are, so a caller must percent-encode special characters itself.
    // Price 1000 with range 100 gives a report from 900.00 to 1100.00.
    std::string body =
        "IWEdit2=19&IWComboBox1=11&IWEdit3=9%3A30&IWEdit4=2026&IWButton1=Calculate%21"
        "&IWComboBox8=0&IWEdit7=5&IWComboBox14=1&IWEdit1=" +
        price + "&IWMemo1=&IWEdit5=" + range + "&IWCheckBox1=on&IWComboBox2=1&IWComboBox3=1";
    // 23 is the length of "&IWButton1=Calculate%21". If the button's text in the body changes,
    // this count must change with it.
    if (!click) body.erase(body.find("&IWButton1=Calculate%21"), 23);
    return body;
}

// The settings travel in the version record, and calling the entry point again changes them while
// the module runs. A zero for the last two does not forbid sessions: the expiry test opens several
// with both at zero. A failed ASSERT here ends just this helper and not the test that called it.
void SetTimeouts(double minutes, double sweepSeconds, int32_t maxSessions = 0,
                 int32_t sessionMemoryMiB = 0)
{
    THseVersionInfo v{};
    v.SessionTimeoutMinutes = minutes;
    v.SessionSweepSeconds = sweepSeconds;
    v.MaxSessions = maxSessions;
    v.SessionMemoryMiB = sessionMemoryMiB;
    ASSERT_EQ(Module().GetExtensionVersion(&v), 1);
}

// The settings belong to the shared module and not to a test, so they are put back before and
// after each one. This does not end open sessions; tests that count sessions or their memory must
// first let old ones expire.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Module().Handle, nullptr) << LoadError;
        SetTimeouts(10, 60, 5000, 512);
    }
    void TearDown() override { SetTimeouts(10, 60, 5000, 512); }
};

}  // namespace

TEST_F(ModuleTest, ExportsOnlyTheThreeEntryPoints)
{
    // The record works both ways: the module reads the settings from it and writes its version and
    // description into it.
    THseVersionInfo v{};
    EXPECT_EQ(Module().GetExtensionVersion(&v), 1);
    EXPECT_EQ(v.dwExtensionVersion, 0x00020000u);
    EXPECT_STREQ(v.lpszExtensionDesc, "Possible support/resistance levels calculator");
    // Null arguments are answered with a failure value. Terminating with 0 succeeds and leaves the
    // module usable for the tests that follow.
    EXPECT_EQ(Module().GetExtensionVersion(nullptr), 0);
    EXPECT_EQ(Module().TerminateExtension(0), 1);
    EXPECT_EQ(Module().HttpExtensionProc(nullptr), uint32_t{HSE_STATUS_ERROR});
    // The module's inner routines are not visible.
    EXPECT_EQ(dlsym(Module().Handle, "_Z11LibraryMainv"), nullptr);
    // These are mangled C++ names that include the parameter types; the next one stands for
    // ComputeChart(TChartRecord&, unsigned char, unsigned char). When a name or signature changes,
    // the string must follow, because a name that no longer exists gives null as well.
    EXPECT_EQ(dlsym(Module().Handle, "_Z13ModuleStartupv"), nullptr);
    EXPECT_EQ(dlsym(Module().Handle, "_Z12ComputeChartR12TChartRecordhh"), nullptr);
}

TEST_F(ModuleTest, SessionStartRedirectsToThePage)
{
    const TResponse start = Call("GET", "/");
    EXPECT_EQ(start.Result, uint32_t{HSE_STATUS_SUCCESS});
    EXPECT_EQ(start.Status, 302);
    const std::string location = start.Header("Location");
    // An address has the form /EXEC/, page number, slash, session id. A new session starts at page
    // 1.
    EXPECT_TRUE(IsPageAddress(location, 1)) << location;
    // The session is known by its address alone and no cookie is set. That is also why the page
    // asks for no-referrer below: the browser then does not pass the session id on to other sites.
    EXPECT_EQ(start.Header("Set-Cookie"), "");

    const TResponse page = Call("GET", location);
    EXPECT_EQ(page.Status, 200);
    EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(page.Header("Referrer-Policy"), "no-referrer");
    EXPECT_NE(page.Body.find("<title>Possible support/resistance levels calculator</title>"),
              std::string::npos);
    // The form posts back to the address just fetched, so reading a page does not advance its
    // number.
    EXPECT_NE(page.Body.find("<form method=\"post\" action=\"" + location + "\""),
              std::string::npos);
    for (const char* name : {"IWEdit1", "IWEdit2", "IWEdit3", "IWEdit4", "IWEdit5", "IWEdit7"})
        EXPECT_NE(page.Body.find(std::string("<input type=\"text\" name=\"") + name + "\""),
                  std::string::npos)
            << name;
    for (const char* name :
         {"IWComboBox1", "IWComboBox2", "IWComboBox3", "IWComboBox8", "IWComboBox14"})
        EXPECT_NE(page.Body.find(std::string("<select name=\"") + name + "\""), std::string::npos)
            << name;
    EXPECT_NE(page.Body.find("<input type=\"submit\" name=\"IWButton1\" id=\"IWButton1\" "
                             "value=\"Calculate!\""),
              std::string::npos);
    EXPECT_NE(page.Body.find("<textarea id=\"IWMemo1\""), std::string::npos);
    EXPECT_EQ(MemoText(page.Body), "");
    // Defaults that do not come from the clock.
    EXPECT_EQ(EditValue(page.Body, "IWEdit1"), "1000");
    EXPECT_EQ(EditValue(page.Body, "IWEdit5"), "2");
    EXPECT_EQ(EditValue(page.Body, "IWEdit7"), "5");
    EXPECT_NE(page.Body.find("<option value=\"1\" selected>W</option>"), std::string::npos);
}

TEST_F(ModuleTest, PostChangesTheReport)
{
    const std::string page = StartSession();
    const TResponse before = Call("GET", page);
    ASSERT_EQ(MemoText(before.Body), "");

    const TResponse after = Call("POST", page, FormBody("1000", "100"));
    EXPECT_EQ(after.Status, 200);
    const std::string memo = MemoText(after.Body);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the report. The limits are 1000 - 100 and 1000 + 100.
    EXPECT_EQ(memo.rfind("Planetary levels in the range: 900.00  1100.00\n", 0), 0u) << memo;
    EXPECT_NE(memo.find("\ncalculated for "), std::string::npos) << memo;
    EXPECT_NE(memo.find(" levels analysed. "), std::string::npos) << memo;
    // The posted values stay in the controls.
    EXPECT_EQ(EditValue(after.Body, "IWEdit5"), "100");
    // Posted as 9%3A30, so this also shows that the value was decoded.
    EXPECT_EQ(EditValue(after.Body, "IWEdit3"), "9:30");
    // List values are indexes from zero: 11 is the twelfth month.
    EXPECT_NE(after.Body.find("<option value=\"11\" selected>Dec</option>"), std::string::npos);
    // The next page has the next number.
    EXPECT_TRUE(IsPageAddress(Action(after.Body), 2)) << Action(after.Body);

    // A post without the button copies the values and fires no event; the
    // report is no posted field and stays.
    const TResponse quiet = Call("POST", Action(after.Body), FormBody("1234", "7", false));
    EXPECT_EQ(EditValue(quiet.Body, "IWEdit1"), "1234");
    // The form body does carry an empty IWMemo1, and still the report of the previous post is
    // kept.
    EXPECT_EQ(MemoText(quiet.Body), memo);
}

TEST_F(ModuleTest, PostedFieldsAndEscaping)
{
    const std::string page = StartSession();
    // One body with several odd inputs: a name sent twice, markup, a percent sign without hex
    // digits, a value for the report box, an index past the end of its list, and fields left out.
    const std::string body =
        "IWEdit1=%22%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E&IWEdit1=second"
        "&IWEdit5=100%&IWMemo1=%3C%2Ftextarea%3E%3Cb%3E%0D%0Aline+2"
        "&IWComboBox1=12&IWComboBox3=0";
    const TResponse r = Call("POST", page, body);
    ASSERT_EQ(r.Status, 200);
    // Of two values with one name the first is used. It is decoded on input and escaped on output,
    // so the quote cannot close the attribute and the script stays text.
    EXPECT_EQ(EditValue(r.Body, "IWEdit1"), "&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;");
    // A percent sign that does not start a valid escape is kept as typed.
    EXPECT_EQ(EditValue(r.Body, "IWEdit5"), "100%");
    // The report box is no field of the post: a value sent for it is ignored.
    EXPECT_EQ(MemoText(r.Body), "");
    EXPECT_EQ(r.Body.find("&lt;/textarea&gt;"), std::string::npos);
    EXPECT_EQ(r.Body.find("<script>alert(1)"), std::string::npos);
    // The month index 12 is outside the items: no selection; the absent
    // boxes are no selection and unchecked.
    const std::size_t month = r.Body.find("<select name=\"IWComboBox1\"");
    // Limits the search to this one list, since other lists on the page do have a selected item.
    const std::size_t monthEnd = r.Body.find("</select>", month);
    EXPECT_EQ(r.Body.substr(month, monthEnd - month).find("selected"), std::string::npos);
    EXPECT_NE(r.Body.find("<option value=\"0\" selected>Sort by accuracy</option>"),
              std::string::npos);
    // Browsers leave an unchecked box out of a form, so a missing box has to mean unchecked and
    // not unchanged.
    EXPECT_EQ(r.Body.find(" checked"), std::string::npos);
    // A missing text field becomes empty too: the default 5 is gone. A post replaces the whole
    // form and does not merge into it.
    EXPECT_EQ(EditValue(r.Body, "IWEdit7"), "");
}

TEST_F(ModuleTest, StalePageGetsTheResyncWarningAndFiresNoEvent)
{
    const std::string page1 = StartSession();
    const TResponse first = Call("POST", page1, FormBody("1000", "100"));
    const std::string memo = MemoText(first.Body);
    // The report must not be empty here, or the later check that it is unchanged would prove
    // nothing.
    ASSERT_NE(memo, "");
    const std::string page2 = Action(first.Body);

    // A post from the first page again: warning, no copy, no event.
    const TResponse stale = Call("POST", page1, FormBody("555", "1"));
    EXPECT_EQ(stale.Status, 200);
    EXPECT_NE(stale.Body.find("<script>alert(\"This page was out of date"), std::string::npos);
    // The session keeps 1000 and 100 from the first post; the 555 and 1 of the stale one are
    // dropped.
    EXPECT_EQ(EditValue(stale.Body, "IWEdit1"), "1000");
    EXPECT_EQ(EditValue(stale.Body, "IWEdit5"), "100");
    EXPECT_EQ(MemoText(stale.Body), memo);
    // The warning page carries the current address, so the next post from it is accepted. The page
    // number has not moved.
    EXPECT_EQ(Action(stale.Body), page2);

    // The current page still works.
    const TResponse next = Call("POST", page2, FormBody("555", "1", false));
    EXPECT_EQ(EditValue(next.Body, "IWEdit1"), "555");
    EXPECT_EQ(next.Body.find("alert("), std::string::npos);
}

TEST_F(ModuleTest, UnknownSession)
{
    const std::string page = StartSession();
    std::string other = page;
    // Changes one character of a real id, so the address keeps its form but names another session.
    // The choice between '0' and '1' makes sure it differs from the original.
    other[other.size() - 1] = other.back() == '0' ? '1' : '0';
    for (const std::string& path : {other, std::string("/EXEC/1/00000000000000000000000000000000"),
                                    std::string("/EXEC/1/x")}) {
        for (const char* method : {"GET", "POST"}) {
            // Methods are told apart by their first letter; just the POST gets a form body.
            const TResponse r = Call(method, path, method[0] == 'P' ? FormBody("1", "1") : "");
            EXPECT_EQ(r.Status, 404) << method << " " << path;
            EXPECT_NE(r.Body.find(NotFound), std::string::npos) << method << " " << path;
        }
    }
}

TEST_F(ModuleTest, UnsupportedBrowserIsRefused)
{
    const TResponse r = Call("GET", "/", {}, "curl/8.5.0");
    EXPECT_EQ(r.Status, 403);
    // No Location means that the refused browser is not sent on to a session page.
    EXPECT_EQ(r.Header("Location"), "");
    EXPECT_NE(r.Body.find("Internet Explorer"), std::string::npos);
    EXPECT_NE(r.Body.find("Gecko"), std::string::npos);
    // The check goes by the browser and not by its age: this old agent is let in and redirected to
    // a session.
    const TResponse ie4 = Call("GET", "/", {}, "Mozilla/4.0 (compatible; MSIE 4.01; Windows 98)");
    EXPECT_EQ(ie4.Status, 302);
}

TEST_F(ModuleTest, TwoSimultaneousPostsOfOneSession)
{
    const std::string page = StartSession();
    TGate gate;
    TResponse first;
    // The thread writes first, so it may be read only after the join below.
    std::thread t([&] { first = Call("POST", page, FormBody("1000", "100"), Firefox, &gate); });
    // Without this wait the second post could arrive before the first has taken the session, and
    // the result would depend on timing.
    ASSERT_TRUE(gate.AwaitWaiting(1));
    // The first post still holds the session.
    const TResponse second = Call("POST", page, FormBody("2000", "100"));
    // A busy session is answered just like an unknown one, with the same status and text.
    EXPECT_EQ(second.Status, 404);
    EXPECT_NE(second.Body.find(NotFound), std::string::npos);
    gate.Release();
    t.join();
    EXPECT_EQ(first.Status, 200);
    // The range comes from the first post's 1000. The refused post with 2000 has left no trace in
    // it.
    EXPECT_EQ(MemoText(first.Body).rfind("Planetary levels in the range: 900.00  1100.00", 0), 0u);
    // Afterwards the session is back.
    const TResponse again = Call("GET", page);
    // The post has moved the session on to page 2, yet a GET of the page 1 address still works:
    // the stale check concerns posts.
    EXPECT_EQ(again.Status, 200);
    EXPECT_EQ(EditValue(again.Body, "IWEdit1"), "1000");
}

TEST_F(ModuleTest, ThirtyThirdConcurrentRequestIsRefused)
{
    TGate gate;
    // Sized in advance so that each thread writes its own element and nothing is moved while they
    // run. The index is captured by value, as the loop changes it.
    std::vector<TResponse> served(32);
    std::vector<std::thread> threads;
    for (int i = 0; i < 32; ++i)
        threads.emplace_back([&, i] { served[i] = Call("GET", "/", {}, Firefox, &gate); });
    // Once 32 have arrived, all places are taken and none can be freed before the gate opens, so
    // the next request must be the one too many.
    ASSERT_TRUE(gate.AwaitWaiting(32));
    const TResponse refused = Call("GET", "/");
    // The module reports an error and has still sent a complete answer: 503, the text and a time
    // to retry after.
    EXPECT_EQ(refused.Result, uint32_t{HSE_STATUS_ERROR});
    EXPECT_EQ(refused.Status, 503);
    EXPECT_EQ(refused.Body, TooMany);
    EXPECT_EQ(refused.Header("Retry-After"), "1");
    gate.Release();
    // Joining comes before the answers are read, since the threads write them.
    for (std::thread& t : threads) t.join();
    for (const TResponse& r : served) {
        EXPECT_EQ(r.Result, uint32_t{HSE_STATUS_SUCCESS});
        EXPECT_EQ(r.Status, 302);
    }
    // Once they are done, requests are served again.
    EXPECT_EQ(Call("GET", "/").Status, 302);
}

TEST_F(ModuleTest, SessionExpiresAfterTheTimeout)
{
    // The first argument is in minutes, hence the division by 60. The session count and memory
    // settings fall back to zero here.
    SetTimeouts(0.6 / 60, 0.1);  // 0.6 seconds, swept every 0.1 seconds
    const std::string idle = StartSession();
    const std::string kept = StartSession();
    const auto start = std::chrono::steady_clock::now();
    // Each GET restarts the timeout of the kept session; a pause of 150 ms is a quarter of the 600
    // ms allowed. The idle session meanwhile goes untouched for at least 1500 ms, well past the
    // timeout and a sweep.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500)) {
        EXPECT_EQ(Call("GET", kept).Status, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    const TResponse expired = Call("GET", idle);
    EXPECT_EQ(expired.Status, 404);
    EXPECT_NE(expired.Body.find(NotFound), std::string::npos);
    EXPECT_EQ(Call("GET", kept).Status, 200);
    // A new session starts with the defaults.
    const TResponse fresh = Call("GET", StartSession());
    EXPECT_EQ(EditValue(fresh.Body, "IWEdit1"), "1000");
    EXPECT_EQ(MemoText(fresh.Body), "");
}

TEST_F(ModuleTest, SessionsAreIsolated)
{
    const std::string a = StartSession();
    const std::string b = StartSession();
    // The checks below mean nothing if both addresses are the same session, so the test stops here
    // in that case.
    ASSERT_NE(a, b);
    const TResponse ra = Call("POST", a, FormBody("1000", "100"));
    const TResponse rb = Call("POST", b, FormBody("500", "50"));
    EXPECT_EQ(MemoText(ra.Body).rfind("Planetary levels in the range: 900.00  1100.00", 0), 0u);
    EXPECT_EQ(MemoText(rb.Body).rfind("Planetary levels in the range: 450.00  550.00", 0), 0u);
    // Reads the first session again after the second has posted, so a value shared between them
    // would show up as 500.
    const TResponse pa = Call("GET", Action(ra.Body));
    EXPECT_EQ(EditValue(pa.Body, "IWEdit1"), "1000");
    EXPECT_EQ(MemoText(pa.Body), MemoText(ra.Body));
    const TResponse pb = Call("GET", Action(rb.Body));
    EXPECT_EQ(EditValue(pb.Body, "IWEdit1"), "500");
}

TEST_F(ModuleTest, SessionBoundDisplacesSessionsThatNeverPosted)
{
    // The sessions of earlier tests end first.
    SetTimeouts(1e-6, 0.01);
    // The timeout is 60 microseconds and the sweep runs every 10 ms, so 300 ms leaves room for
    // many sweeps. Sessions left over would otherwise count towards the bound of 3.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SetTimeouts(10, 60, 3);

    // This session is the oldest of all, but it has posted, and that is what protects it when room
    // is needed.
    const std::string kept = StartSession();
    ASSERT_EQ(Call("POST", kept, FormBody("1000", "100")).Status, 200);
    // The order of creation matters: with the bound reached by these two and the kept session, the
    // fourth must displace the first one that never posted.
    const std::string oldest = StartSession();
    const std::string newer = StartSession();
    // At the bound: the oldest session that never posted makes room.
    const std::string newest = StartSession();
    EXPECT_EQ(Call("GET", oldest).Status, 404);
    EXPECT_EQ(Call("GET", newer).Status, 200);
    EXPECT_EQ(Call("GET", newest).Status, 200);
    // The first 8 characters are "/EXEC/1/" and the rest is the session id. The kept session has
    // posted once, so its current page is number 2.
    const std::string next = "/EXEC/2/" + kept.substr(8);
    EXPECT_EQ(Call("POST", next, FormBody("1000", "100")).Status, 200);

    // When every session has posted, new visitors are refused.
    ASSERT_EQ(Call("POST", newer, FormBody("1000", "100")).Status, 200);
    // Now the three sessions have all posted and none may be displaced, so a visitor gets 503 and
    // no existing session is lost.
    ASSERT_EQ(Call("POST", newest, FormBody("1000", "100")).Status, 200);
    const TResponse refused = Call("GET", "/");
    EXPECT_EQ(refused.Status, 503);
    EXPECT_NE(refused.Body.find("limit of open sessions"), std::string::npos);
}

TEST_F(ModuleTest, SessionMemoryBudgetFromTheVersionRecord)
{
    // The sessions of earlier tests end first.
    SetTimeouts(1e-6, 0.01);
    // Memory held by old sessions would count against the budget and blur which session has to go.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // 1 MiB holds one report that lists every level (about 0.6 MiB), not two.
    SetTimeouts(10, 60, 0, 1);
    const std::string first = StartSession();
    const std::string second = StartSession();
    for (const std::string& page : {first, second}) {
        // The range "x" is no number, and together with the extra box it yields the full report of
        // 12936 levels. Two such reports need about 1.2 MiB, more than the budget of 1 MiB.
        const TResponse r = Call("POST", page, FormBody("1000", "x") + "&IWCheckBox2=on");
        ASSERT_EQ(r.Status, 200);
        EXPECT_NE(MemoText(r.Body).find("\n12936 levels analysed. 12936 levels are important:"),
                  std::string::npos);
    }
    // Under the memory budget a session that has posted can be dropped, unlike under the bound on
    // their number. The earlier session goes and the one just served stays, now at page 2.
    EXPECT_EQ(Call("GET", first).Status, 404);  // made room for the second
    EXPECT_EQ(Call("GET", "/EXEC/2/" + second.substr(8)).Status, 200);
}
