#pragma once
// The calculator's server controller: its settings and its new-session
// event, and the per-session user-data object.

#include "web/framework/IWServerControllerBase.h"

// The calculator's server controller.
class TIWServerController : public TIWServerControllerBase {
public:
    // Loads the controller's settings.
    TIWServerController();

    // OnNewSession: attaches one TUserSession to the session; leaves
    // VMainForm unset.
    void IWServerControllerBaseNewSession(TIWApplication* ASession, TIWAppForm*& VMainForm);
};

// The session's user-data object; it holds nothing. The session owns it.
class TUserSession : public TObject {
public:
    explicit TUserSession(TObject* owner) { (void)owner; }
};
