#pragma once
// Requests to the framework's server in tests, served on the calling thread:
// the response as the server sends it, and its headers by name; and a
// control's HTML.

#include <string>
#include <string_view>

#include "web/framework/IWControls.h"
#include "web/framework/IWServer.h"

// A browser that the framework admits.
inline constexpr const char* Firefox =
    "Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0";

// Keeps the response the server sends.
class TCapture : public TWebResponseSink {
public:
    void Send(const TWebResponse& response) override { Response = response; }
    TWebResponse Response;
};

// Serves one request (from the client address given, "" for one the host
// does not know); a body is posted as a urlencoded form.
inline TWebResponse Request(TIWServer& server, std::string_view method, std::string_view path,
                            std::string_view body = {}, std::string_view agent = Firefox,
                            std::string_view address = {})
{
    TWebRequest request;
    request.Method = method;
    request.Path = path;
    request.UserAgent = agent;
    request.Body = body;
    request.ClientAddress = address;
    if (!body.empty()) request.ContentType = "application/x-www-form-urlencoded";
    TCapture sink;
    server.HandleRequest(request, sink);
    return sink.Response;
}

// Value of the response's header name, or "" when it has none.
inline std::string Header(const TWebResponse& r, const std::string& name)
{
    for (const auto& [n, v] : r.Headers)
        if (n == name) return v;
    return {};
}

// The HTML a control renders.
inline std::string Html(const TIWControl& c)
{
    std::string out;
    c.RenderHTML(out);
    return out;
}

inline bool Contains(const std::string& s, const std::string& part)
{
    return s.find(part) != std::string::npos;
}
