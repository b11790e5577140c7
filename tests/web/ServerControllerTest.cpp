// Tests of the calculator's server controller on the page framework: a new
// session gets its session object before its form, and its form is the
// calculator form.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/web/framework/PageText.h"
#include "web/FormMain.h"
#include "web/ServerController.h"
#include "web/framework/IWServer.h"

namespace {

// Forms created, and of those the ones whose session already held its
// session object.
int FormsCreated = 0;
int FormsAfterTheSessionObject = 0;

TIWAppForm* NewCalculatorForm(TObject* owner)
{
    ++FormsCreated;
    const auto* session = dynamic_cast<TIWApplication*>(owner);
    if (session && dynamic_cast<TUserSession*>(session->Data.get())) ++FormsAfterTheSessionObject;
    return new TformMain(owner);
}

class TCapture : public TWebResponseSink {
public:
    void Send(const TWebResponse& response) override { Response = response; }
    TWebResponse Response;
};

TWebResponse Get(TIWServer& server, std::string_view path)
{
    TWebRequest request;
    request.Method = "GET";
    request.Path = path;
    request.UserAgent = "Mozilla/4.0 (compatible; MSIE 4.01; Windows 98)";
    TCapture sink;
    server.HandleRequest(request, sink);
    return sink.Response;
}

std::string Header(const TWebResponse& r, const std::string& name)
{
    for (const auto& [n, v] : r.Headers)
        if (n == name) return v;
    return {};
}

} // namespace

TEST(ServerController, NewSessionAttachesTheSessionObjectAndLeavesTheFormToTheFramework)
{
    TIWServerController c;
    TIWApplication session;
    TIWAppForm* mainForm = nullptr;
    ASSERT_TRUE(c.OnNewSession);
    c.OnNewSession(&session, mainForm);
    EXPECT_EQ(mainForm, nullptr);
    ASSERT_NE(session.Data, nullptr);
    EXPECT_NE(dynamic_cast<TUserSession*>(session.Data.get()), nullptr);
}

TEST(ServerController, SessionsOfTheCalculatorOnTheFramework)
{
    FormsCreated = 0;
    FormsAfterTheSessionObject = 0;
    TIWServer server(std::make_unique<TIWServerController>(), &NewCalculatorForm);

    // The session travels in the page address, under the command "EXEC".
    const TWebResponse start = Get(server, "/");
    ASSERT_EQ(start.Status, 302);
    const std::string page = Header(start, "Location");
    EXPECT_TRUE(IsPageAddress(page, 1)) << page;
    EXPECT_EQ(Header(start, "Set-Cookie"), "");

    // The framework made the main form after the new-session event had
    // attached the session object.
    EXPECT_EQ(FormsCreated, 1);
    EXPECT_EQ(FormsAfterTheSessionObject, 1);
    const TWebResponse shown = Get(server, page);
    ASSERT_EQ(shown.Status, 200);
    EXPECT_NE(shown.Body.find("<title>Possible support/resistance levels calculator</title>"),
              std::string::npos);
    EXPECT_EQ(EditValue(shown.Body, "IWEdit1"), "1000");
    EXPECT_EQ(server.SessionCount(), 1u);
}
