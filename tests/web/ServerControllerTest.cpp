// Tests of the calculator's server controller and its session object.

#include <gtest/gtest.h>

#include "web/ServerController.h"
#include "web/framework/IWServer.h"

TEST(ServerController, Settings)
{
    TIWServerController c;
    EXPECT_EQ(c.AppName, "MyIWApp");
    EXPECT_EQ(c.Description, "My Intraweb Application");
    EXPECT_EQ(c.ComInitialization, ciNone);
    EXPECT_EQ(c.SessionTrackingMethod, tmURL);
    EXPECT_EQ(c.DestinationDevice, ddWeb);
    EXPECT_EQ(c.ExceptionDisplayMode, smAlert);
    EXPECT_EQ(c.ExecCmd, "EXEC");
    EXPECT_FALSE(c.HistoryEnabled);
    EXPECT_EQ(c.Port, 0);
    EXPECT_EQ(c.SSLPort, 0);
    EXPECT_FALSE(c.RestrictIPs);
    EXPECT_TRUE(c.ShowResyncWarning);
    EXPECT_EQ(c.SessionTimeout, 10);
    EXPECT_EQ(c.SupportedBrowsers, brIE | brNetscape6);
    EXPECT_TRUE(c.TimeoutURL.empty());
    EXPECT_TRUE(c.InvalidCommandURL.empty());
    EXPECT_TRUE(c.StartCmd.empty());
    EXPECT_EQ(c.MaxSessions, 5000);
    EXPECT_EQ(c.SessionSweepInterval, 60);

    TIWApplication session;
    TIWAppForm* mainForm = nullptr;
    ASSERT_TRUE(c.OnNewSession);
    c.OnNewSession(&session, mainForm);
    EXPECT_EQ(mainForm, nullptr);
    ASSERT_NE(session.Data, nullptr);
    EXPECT_NE(dynamic_cast<TUserSession*>(session.Data.get()), nullptr);
}
