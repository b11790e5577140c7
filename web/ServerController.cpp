/*
 * Fills in the settings the controller inherits and routes the new-session event to a member
 * function, which gives the starting session its own user-data object.
 */
#include "web/ServerController.h"

#include "web/framework/IWServer.h"

TIWServerController::TIWServerController()
{
    AppName = "MyIWApp";
    Description = "My Intraweb Application";
    ComInitialization = ciNone;
    SessionTrackingMethod = tmURL;
    DestinationDevice = ddWeb;
    ExceptionDisplayMode = smAlert;
    ExecCmd = "EXEC";
    HistoryEnabled = false;
    Port = 0;
    SSLPort = 0;
    RestrictIPs = false;
    ShowResyncWarning = true;
    SessionTimeout = 10;
    SupportedBrowsers = brIE | brNetscape6;
    // The lambda holds a bare pointer to this controller, so the controller must outlive every
    // call of the event.
    OnNewSession = [this](TIWApplication* ASession, TIWAppForm*& VMainForm) {
        IWServerControllerBaseNewSession(ASession, VMainForm);
    };
}

void TIWServerController::IWServerControllerBaseNewSession(TIWApplication* ASession,
                                                           TIWAppForm*& VMainForm)
{
    (void)VMainForm;
    // Reads through ASession unchecked, so it must not be null.
    ASession->Data = std::make_unique<TUserSession>(ASession);
}
