// Tests of the calculator's server controller on the page framework: a new
// session gets its session object before its form, and its form is the
// calculator form.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/web/framework/PageText.h"
#include "tests/web/framework/ServerRequests.h"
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

}  // namespace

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
    const TWebResponse start = Request(server, "GET", "/");
    ASSERT_EQ(start.Status, 302);
    const std::string page = Header(start, "Location");
    EXPECT_TRUE(IsPageAddress(page, 1)) << page;
    EXPECT_EQ(Header(start, "Set-Cookie"), "");

    // The framework made the main form after the new-session event had
    // attached the session object.
    EXPECT_EQ(FormsCreated, 1);
    EXPECT_EQ(FormsAfterTheSessionObject, 1);
    const TWebResponse shown = Request(server, "GET", page);
    ASSERT_EQ(shown.Status, 200);
    EXPECT_NE(shown.Body.find("<title>Possible support/resistance levels calculator</title>"),
              std::string::npos);
    EXPECT_EQ(EditValue(shown.Body, "IWEdit1"), "1000");
    EXPECT_EQ(server.SessionCount(), 1u);
}
