// Tests of the host's library of module hosting: the program's folder, the
// loading of a module and its failures, and the control block in memory,
// which takes an answer by the host's rules (checked with stand-in modules
// that break them).

#include "server/ModuleHost.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Executable.h"

namespace {

// The stand-in module of a test: HttpExtensionProc runs StandIn.
std::function<uint32_t(TExtensionControlBlock*)> StandIn;

uint32_t StandInProc(TExtensionControlBlock* ecb)
{
    return StandIn(ecb);
}

const THttpHeaderField TextType[] = {{"Content-Type", "text/plain"}};

}  // namespace

TEST(ModuleHost, ExecutableFolderHoldsThisProgram)
{
    // The folder comes back absolute and with its closing slash, so a file name can be appended
    // directly, as the checks below do.
    const std::optional<std::string> folder = ExecutableFolder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->front(), '/');
    EXPECT_EQ(folder->back(), '/');
    // Ties the test to the name of its own binary: if the build target is renamed, this line and
    // the stat below must follow.
    EXPECT_EQ(*folder + "server_tests", ExecutablePath().value());
    struct stat s {};
    EXPECT_EQ(stat((*folder + "server_tests").c_str(), &s), 0);
}

TEST(ModuleHost, LoadsTheModuleAndUnloadsIt)
{
    TModuleHandle module;
    std::string error;
    ASSERT_EQ(LoadModule(PL_MODULE_PATH, module, error), TModuleLoad::Loaded) << error;
    EXPECT_NE(module.Handle, nullptr);
    EXPECT_NE(module.GetExtensionVersion, nullptr);
    EXPECT_NE(module.HttpExtensionProc, nullptr);
    EXPECT_NE(module.TerminateExtension, nullptr);
    UnloadModule(module);
    // Unloading also clears the handle and the entry points, so that no pointer into the unloaded
    // library stays behind and a second call finds nothing to do.
    EXPECT_EQ(module.Handle, nullptr);
    EXPECT_EQ(module.HttpExtensionProc, nullptr);
    UnloadModule(module);  // an empty handle: nothing to do
}

TEST(ModuleHost, LoadFailures)
{
    TModuleHandle module;
    std::string error;
    const std::string missing = std::string(PL_MODULE_PATH) + ".missing";
    EXPECT_EQ(LoadModule(missing, module, error), TModuleLoad::CannotOpen);
    // The message has to name the path that failed, so the test looks for the path and not for the
    // loader's exact wording.
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_EQ(module.Handle, nullptr);

    // A shared library without the three exports.
    error.clear();
    // The dynamic loader finds this library by its name alone, so opening succeeds and the failure
    // comes from the lookup of the exports. The handle must be empty again afterwards, as the
    // caller has nothing to unload.
    EXPECT_EQ(LoadModule("libm.so.6", module, error), TModuleLoad::NoEntryPoints);
    EXPECT_EQ(module.Handle, nullptr);
    EXPECT_EQ(module.GetExtensionVersion, nullptr);
}

TEST(ModuleHost, HandsTheRequestOver)
{
    TModuleRequest request;
    request.Method = "POST";
    request.Path = "/EXEC/2/x";
    request.Query = "a=1";
    request.Headers = {{"Host", "localhost"}, {"X-Empty", ""}};
    request.Body = "IWEdit1=5";
    for (const bool empty : {false, true}) {
        if (empty) request.Body.clear();
        StandIn = [&](TExtensionControlBlock* ecb) {
            EXPECT_EQ(ecb->cbSize, sizeof(TExtensionControlBlock));
            EXPECT_STREQ(ecb->Method, "POST");
            EXPECT_STREQ(ecb->Path, "/EXEC/2/x");
            EXPECT_STREQ(ecb->QueryString, "a=1");
            EXPECT_EQ(ecb->HeaderCount, 2u);
            EXPECT_STREQ(ecb->Headers[0].Name, "Host");
            // A header without a value arrives as an empty string and not as null.
            EXPECT_STREQ(ecb->Headers[1].Value, "");
            EXPECT_EQ(ecb->BodyLength, request.Body.size());
            // An empty body is handed over as a null pointer with length 0, so a module has to go
            // by BodyLength. The comparison of 9 bytes does not rely on a terminating zero.
            if (empty)
                EXPECT_EQ(ecb->Body, nullptr);
            else
                EXPECT_EQ(std::memcmp(ecb->Body, "IWEdit1=5", 9), 0);
            return uint32_t{HSE_STATUS_ERROR};
        };
        const TModuleAnswer a = CallModule(&StandInProc, request);
        EXPECT_EQ(a.Result, uint32_t{HSE_STATUS_ERROR});
        // The module's result and the state of the answer are separate: here it returns an error
        // without having sent anything.
        EXPECT_FALSE(a.HeadersSent);
        EXPECT_EQ(a.HeaderCalls, 0);
    }
}

// Each case: what the stand-in module calls, the calls' results and what
// the answer holds.
TEST(ModuleHost, TakesTheAnswerByTheHostsRules)
{
    // In Results, 1 is a call the host took and 0 one it refused. HeaderCalls counts refused
    // header calls too, while Status, HeaderCount and Body hold just what was taken.
    struct TCase {
        const char* What;
        std::function<std::vector<int>(TExtensionControlBlock*)> Module;
        std::vector<int> Results;
        bool HeadersSent;
        int Status;
        std::size_t HeaderCount;
        std::string Body;
        int HeaderCalls;
        bool WroteBeforeHeaders;
        std::size_t NullHeaderFields;
    };
    auto headers = [](TExtensionControlBlock* e, int status) {
        return e->SendResponseHeaders(e, status, TextType, 1);
    };
    auto write = [](TExtensionControlBlock* e, const char* text) {
        return e->WriteClient(e, text, std::strlen(text));
    };
    const TCase cases[] = {
        {"headers, then the body in two parts",
         [&](TExtensionControlBlock* e) {
             // The elements of a braced list are evaluated from left to right, so the calls reach
             // the host in the order written. As arguments of an ordinary function call they would
             // have no fixed order.
             return std::vector<int>{headers(e, 200), write(e, "ab"), write(e, "c")};
         },
         {1, 1, 1},
         true,
         200,
         1,
         "abc",
         1,
         false,
         0},
        {"the body before the headers",
         [&](TExtensionControlBlock* e) {
             // The early "x" is refused and lost, and the body ends as "y". WroteBeforeHeaders
             // stays true although the headers follow.
             return std::vector<int>{write(e, "x"), headers(e, 404), write(e, "y")};
         },
         {0, 1, 1},
         true,
         404,
         1,
         "y",
         1,
         true,
         0},
        {"the headers twice",
         [&](TExtensionControlBlock* e) {
             // The first headers win: the status stays 302, yet HeaderCalls is 2.
             return std::vector<int>{headers(e, 302), headers(e, 200)};
         },
         {1, 0},
         true,
         302,
         1,
         "",
         2,
         false,
         0},
        {"statuses beyond 100..999",
         [&](TExtensionControlBlock* e) {
             // 99 and 1000 are the nearest values outside the range. A refused status does not
             // count as headers sent, so "z" is refused as well, and the later 999 is still taken.
             return std::vector<int>{headers(e, 99), headers(e, 1000), write(e, "z"),
                                     headers(e, 999)};
         },
         {0, 0, 0, 1},
         true,
         999,
         1,
         "",
         3,
         true,
         0},
        {"header fields with a null name or value",
         [&](TExtensionControlBlock* e) {
             // Null fields are dropped one by one and do not fail the call: of four fields two are
             // kept and two are counted in NullHeaderFields.
             const THttpHeaderField fields[] = {
                 {"Content-Type", "text/html"}, {nullptr, "v"}, {"Name", nullptr}, {"A", "b"}};
             return std::vector<int>{e->SendResponseHeaders(e, 200, fields, 4)};
         },
         {1},
         true,
         200,
         2,
         "",
         1,
         false,
         2},
    };
    for (const TCase& c : cases) {
        std::vector<int> results;
        // Keeps the results of the calls in a local, so they are compared after the module has
        // returned.
        StandIn = [&](TExtensionControlBlock* ecb) {
            results = c.Module(ecb);
            return uint32_t{HSE_STATUS_SUCCESS};
        };
        const TModuleAnswer a = CallModule(&StandInProc, TModuleRequest{});
        EXPECT_EQ(results, c.Results) << c.What;
        EXPECT_EQ(a.Result, uint32_t{HSE_STATUS_SUCCESS}) << c.What;
        EXPECT_EQ(a.HeadersSent, c.HeadersSent) << c.What;
        EXPECT_EQ(a.Status, c.Status) << c.What;
        EXPECT_EQ(a.Headers.size(), c.HeaderCount) << c.What;
        EXPECT_EQ(a.Body, c.Body) << c.What;
        EXPECT_EQ(a.HeaderCalls, c.HeaderCalls) << c.What;
        EXPECT_EQ(a.WroteBeforeHeaders, c.WroteBeforeHeaders) << c.What;
        EXPECT_EQ(a.NullHeaderFields, c.NullHeaderFields) << c.What;
    }
}

TEST(ModuleHost, HooksSeeTheHeadersBeforeTheyAreTakenAndEachPartOfTheBody)
{
    // This overload fills an answer that the caller owns, which lets the hooks look at it while
    // the module is still running.
    TModuleAnswer answer;
    std::vector<std::string> seen;
    TAnswerHooks hooks;
    hooks.BeforeHeaders = [&] {
        seen.push_back(answer.HeadersSent ? "headers taken" : "headers waiting");
    };
    hooks.Written = [&](std::size_t length) { seen.push_back("wrote " + std::to_string(length)); };
    StandIn = [](TExtensionControlBlock* e) {
        e->SendResponseHeaders(e, 99, TextType, 1);  // refused: no hook
        e->SendResponseHeaders(e, 200, TextType, 1);
        e->WriteClient(e, "abc", 3);
        e->WriteClient(e, "de", 2);
        return uint32_t{HSE_STATUS_SUCCESS};
    };
    CallModule(&StandInProc, TModuleRequest{}, answer, hooks);
    // Four calls leave three entries: nothing for the refused status 99, then the headers while
    // HeadersSent is still false, then the two parts with their lengths.
    EXPECT_EQ(seen, (std::vector<std::string>{"headers waiting", "wrote 3", "wrote 2"}));
    // The lookup ignores the case of the name. A header that was not sent reads as empty text, so
    // this call cannot tell a missing header from an empty one.
    EXPECT_EQ(answer.Header("content-type"), "text/plain");
    EXPECT_EQ(answer.Header("Content-Length"), "");
}
