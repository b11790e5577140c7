/*
 * Decides from the user-agent text alone whether a browser belongs to the given set, trying each
 * "MSIE " in turn until one qualifies.
 */
#include "web/framework/IWServerControllerBase.h"

bool BrowserSupported(TIWBrowsers browsers, std::string_view userAgent)
{
    if ((browsers & brIE) != 0) {
        for (std::size_t pos = userAgent.find("MSIE "); pos != std::string_view::npos;
             pos = userAgent.find("MSIE ", pos + 1)) {
            std::size_t i = pos + 5;
            int major = 0;
            bool digits = false;
            while (i < userAgent.size() && userAgent[i] >= '0' && userAgent[i] <= '9') {
                // Growth stops once the value reaches 1000, so a long run of digits cannot
                // overflow the int.
                if (major < 1000) major = major * 10 + (userAgent[i] - '0');
                digits = true;
                ++i;
            }
            if (digits && major > 3) return true;
        }
    }
    if ((browsers & brNetscape6) != 0 && userAgent.find("Gecko") != std::string_view::npos)
        return true;
    return false;
}
