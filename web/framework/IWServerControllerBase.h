#pragma once
// The server controller's base class: the web application's settings and its
// new-session event, as the framework's server reads them, and the browser
// check of SupportedBrowsers.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "web/framework/IWControls.h"

class TIWApplication;

enum TIWComInitialization : uint8_t { ciNone, ciNormal, ciMultiThreaded };
enum TIWSessionTrackingMethod : uint8_t { tmURL, tmCookie, tmHidden };
enum TIWDestinationDevice : uint8_t { ddWeb, ddWAP };
enum TIWShowMessageType : uint8_t { smAlert, smNewWindow, smSameWindow };

// Browser families, as bits of a set.
enum TIWBrowser : uint32_t { brIE = 1u << 0, brNetscape6 = 1u << 1 };
using TIWBrowsers = uint32_t;

// True when the user agent belongs to one of the browsers of the set:
// brIE admits "MSIE " followed by a major version above 3, brNetscape6 every
// agent that names "Gecko" (Netscape 6 and later, and the browsers that
// follow its engine's convention: Firefox, Chrome, Safari, Edge).
bool BrowserSupported(TIWBrowsers browsers, std::string_view userAgent);

// Settings and events of the web application. One instance per module.
// The framework's server reads ExecCmd (the address's first segment),
// ShowResyncWarning, SessionTimeout, SupportedBrowsers, the limits and the
// new-session event. The other settings are the application's record of how
// it was configured (its name, COM and tracking choices, ports, the pages
// left to the framework's defaults): set by the application, read by
// nothing here, kept so that the controller states its whole configuration.
class TIWServerControllerBase : public TObject {
public:
    std::string AppName;
    std::string Description;
    TIWComInitialization ComInitialization = ciNone;
    TIWSessionTrackingMethod SessionTrackingMethod = tmURL;
    TIWDestinationDevice DestinationDevice = ddWeb;
    TIWShowMessageType ExceptionDisplayMode = smAlert;
    std::string ExecCmd = "EXEC";
    bool HistoryEnabled = false;
    int32_t Port = 0;
    int32_t SSLPort = 0;
    bool RestrictIPs = false;
    bool ShowResyncWarning = true;
    double SessionTimeout = 10;  // minutes of idleness before a session is freed
    TIWBrowsers SupportedBrowsers = brIE | brNetscape6;
    std::string TimeoutURL;
    std::string InvalidCommandURL;
    std::string StartCmd;

    // Limits of the framework (how the server keeps them: TIWServer):
    // seconds between two sweeps of idle sessions; the number of live
    // sessions; the bytes of memory all live sessions may hold; and the
    // live sessions of one client address. 500 of them let an office behind
    // one address translator work (a few hundred visitors, each with a
    // page or a few, each session living 10 minutes past its last click),
    // and take a tenth of the 5000: one address alone cannot fill the
    // session list.
    double SessionSweepInterval = 60;
    int32_t MaxSessions = 5000;
    std::size_t SessionMemory = std::size_t{512} << 20;
    int32_t SessionsPerAddress = 500;
    // The process's route: when not empty, every session identifier it
    // makes ends in "." and this name (see TIWServer), so that a proxy in
    // front of several processes can send each request to the process that
    // holds its session.
    std::string Route;

    // New-session event: ASession is the new session, VMainForm its first
    // form; left nullptr, the framework creates the main form class.
    std::function<void(TIWApplication* ASession, TIWAppForm*& VMainForm)> OnNewSession;
};
