// pricelevels_clickload: clicks per second through a running server.
//
// Each client opens its own session over one kept-alive connection (GET of
// "/", then of the page it is sent to) and then presses "Calculate!" again
// and again for the given time, with the fields a new visitor posts and the
// day of the month advancing with every click so that no chart repeats the
// one before. A request refused at the server's limit of requests at once
// (503) is counted and sent again a millisecond later. At the end it prints
// the clicks served, the refusals, the clicks per second and the latency
// quantiles of a served click, the failures by status, and, when the session
// ids carry routes, the sessions each route's process made.
//
// The port may be a server's or a reverse proxy's in front of one or more
// servers (docs/nginx/): every client keeps its one connection to it, as a
// browser does.
//
// Usage: pricelevels_clickload --port N [--clients N] [--seconds S] [--range TEXT]
//                         [--address A]
//
// Traffic goes to the loopback range only: --address must be an IPv4 address
// of 127.0.0.0/8 (default 127.0.0.1). Clients at most 1024, seconds at most
// 600.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

struct TOptions {
    std::string Address = "127.0.0.1";
    int Port = 0;
    int Clients = 64;
    double Seconds = 10;
    std::string Range = "2";
};

constexpr const char* UserAgent = "Mozilla/5.0 (X11; Linux x86_64) Gecko/20100101 Firefox/128.0";

// One kept-alive connection to the server.
class TConnection {
public:
    explicit TConnection(const TOptions& options) : FOptions(options) {}
    ~TConnection() { Close(); }

    // Sends one request and reads its answer; false on any failure of the
    // connection or of the answer's framing.
    bool Exchange(const std::string& method, const std::string& path, const std::string& body,
                  int& status, std::string& location, std::string& answer)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (FSocket < 0 && !Open()) return false;
            std::string request = method + " " + path + " HTTP/1.1\r\nHost: " + FOptions.Address +
                                  "\r\nUser-Agent: " + UserAgent + "\r\n";
            if (method == "POST")
                request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n";
            request += "\r\n" + body;
            if (SendAll(request) && ReadAnswer(status, location, answer)) return true;
            Close();  // a connection the server closed: one new attempt
        }
        return false;
    }

private:
    bool Open()
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (FSocket < 0) return false;
        const int one = 1;
        ::setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        timeval timeout{30, 0};
        ::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(FSocket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(FOptions.Port));
        ::inet_pton(AF_INET, FOptions.Address.c_str(), &to.sin_addr);
        if (::connect(FSocket, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            Close();
            return false;
        }
        FBuffer.clear();
        return true;
    }

    void Close()
    {
        if (FSocket >= 0) ::close(FSocket);
        FSocket = -1;
    }

    bool SendAll(std::string_view data)
    {
        while (!data.empty()) {
            const ssize_t n = ::send(FSocket, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Reads more bytes into the buffer; false at the end of the stream.
    bool Fill()
    {
        char chunk[65536];
        const ssize_t n = ::recv(FSocket, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        FBuffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    static std::string HeaderValue(std::string_view head, std::string_view name)
    {
        std::size_t at = 0;
        while ((at = head.find("\r\n", at)) != std::string_view::npos) {
            at += 2;
            if (head.size() - at > name.size() && head[at + name.size()] == ':' &&
                strncasecmp(head.data() + at, name.data(), name.size()) == 0) {
                std::size_t from = at + name.size() + 1;
                while (from < head.size() && head[from] == ' ') ++from;
                return std::string(head.substr(from, head.find("\r\n", from) - from));
            }
        }
        return {};
    }

    bool ReadAnswer(int& status, std::string& location, std::string& answer)
    {
        std::size_t end;
        while ((end = FBuffer.find("\r\n\r\n")) == std::string::npos)
            if (!Fill()) return false;
        const std::string head = FBuffer.substr(0, end);
        FBuffer.erase(0, end + 4);
        if (head.size() < 12 || head.compare(0, 5, "HTTP/") != 0) return false;
        status = std::atoi(head.c_str() + 9);
        location = HeaderValue(head, "Location");
        answer.clear();
        if (strcasecmp(HeaderValue(head, "Transfer-Encoding").c_str(), "chunked") == 0) {
            for (;;) {
                std::size_t line;
                while ((line = FBuffer.find("\r\n")) == std::string::npos)
                    if (!Fill()) return false;
                const std::size_t size = std::strtoul(FBuffer.c_str(), nullptr, 16);
                FBuffer.erase(0, line + 2);
                while (FBuffer.size() < size + 2)
                    if (!Fill()) return false;
                answer.append(FBuffer, 0, size);
                FBuffer.erase(0, size + 2);
                if (size == 0) break;
            }
        } else {
            const std::string length = HeaderValue(head, "Content-Length");
            const std::size_t size = length.empty() ? 0 : std::strtoul(length.c_str(), nullptr, 10);
            while (FBuffer.size() < size)
                if (!Fill()) return false;
            answer.assign(FBuffer, 0, size);
            FBuffer.erase(0, size);
        }
        if (strcasecmp(HeaderValue(head, "Connection").c_str(), "close") == 0) Close();
        return true;
    }

    const TOptions& FOptions;
    int FSocket = -1;
    std::string FBuffer;
};

// The address the page's form posts to.
std::string FormAction(const std::string& page)
{
    const std::string key = "action=\"";
    const std::size_t at = page.find(key);
    if (at == std::string::npos) return {};
    const std::size_t from = at + key.size();
    return page.substr(from, page.find('"', from) - from);
}

std::string ClickBody(const std::string& range, int day)
{
    return "IWEdit2=" + std::to_string(day) +
           "&IWComboBox1=11&IWEdit3=9%3A30&IWEdit4=2026&IWComboBox8=0&IWEdit7=5"
           "&IWComboBox14=1&IWEdit1=1000&IWEdit5=" +
           range + "&IWCheckBox1=on&IWComboBox2=1&IWComboBox3=1&IWButton1=Calculate%21";
}

struct TResults {
    std::mutex Lock;
    std::vector<double> LatenciesMs;
    long Failures = 0;
    long Refusals = 0;
    std::map<int, long> FailedStatuses;  // the status of each failure, 0 for a lost connection
    std::map<std::string, long> SessionsByRoute;  // the route of each session id, "" for none
};

// The route of a session page's address (".../<32 hex digits>.<route>"),
// "" when it has none.
std::string RouteOf(const std::string& action)
{
    const std::size_t slash = action.rfind('/');
    const std::size_t dot = action.find('.', slash == std::string::npos ? 0 : slash);
    return dot == std::string::npos ? std::string() : action.substr(dot + 1);
}

void RunClient(const TOptions& options, int index, TClock::time_point start,
               TClock::time_point stop, TResults& results)
{
    TConnection connection(options);
    std::vector<double> latencies;
    long refusals = 0;
    int status = 0;
    std::string location, page;
    // One request; one refused at the limit of requests at once (503) is
    // sent again a millisecond later, until the run ends.
    auto exchange = [&](const std::string& method, const std::string& path,
                        const std::string& body) {
        for (;;) {
            if (!connection.Exchange(method, path, body, status, location, page)) {
                status = 0;
                return false;
            }
            if (status != 503 || TClock::now() >= stop) return true;
            ++refusals;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    std::string action;
    if (exchange("GET", "/", "") && status == 302) {
        const std::size_t at = location.find("/EXEC/");
        if (at != std::string::npos && exchange("GET", location.substr(at), "") && status == 200)
            action = FormAction(page);
    }
    const std::string route = RouteOf(action);
    bool failed = action.empty();
    int day = index;
    while (!failed && TClock::now() < stop) {
        const TClock::time_point sent = TClock::now();
        const bool answered = exchange("POST", action, ClickBody(options.Range, 1 + day % 28));
        if (answered && status == 503) break;  // refused to the end of the run
        ++day;
        const std::string next = answered && status == 200 ? FormAction(page) : std::string();
        if (next.empty()) {
            failed = true;
            break;
        }
        action = next;
        if (sent >= start)
            latencies.push_back(
                std::chrono::duration<double, std::milli>(TClock::now() - sent).count());
    }
    std::lock_guard<std::mutex> hold(results.Lock);
    results.LatenciesMs.insert(results.LatenciesMs.end(), latencies.begin(), latencies.end());
    results.Refusals += refusals;
    if (failed) {
        ++results.Failures;
        ++results.FailedStatuses[status];
    } else {
        ++results.SessionsByRoute[route];
    }
}

bool ParseNumber(const char* text, double low, double high, double& value)
{
    const char* end = text + std::strlen(text);
    const auto [p, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && p == end && value >= low && value <= high;
}

bool Loopback(const std::string& address)
{
    in_addr a{};
    return ::inet_pton(AF_INET, address.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

int Usage()
{
    std::fprintf(
        stderr,
        "Usage: pricelevels_clickload --port N [--clients N] [--seconds S] [--range TEXT] "
        "[--address A]\n"
        "  --port N      the server's port on the address (required)\n"
        "  --clients N   kept-alive clients, one session each (default 64, at most 1024)\n"
        "  --seconds S   measured time after one second of warm-up (default 10, at most 600)\n"
        "  --range TEXT  the range field of every click (default 2; x lists every level)\n"
        "  --address A   an address of 127.0.0.0/8 (default 127.0.0.1)\n");
    return 2;
}

double Quantile(const std::vector<double>& sorted, double q)
{
    if (sorted.empty()) return 0;
    const std::size_t i = std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()));
    return sorted[i];
}

}  // namespace

int main(int argc, char** argv)
{
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        double x = 0;
        if (arg == "--port" && ParseNumber(value, 1, 65535, x))
            options.Port = static_cast<int>(x);
        else if (arg == "--clients" && ParseNumber(value, 1, 1024, x))
            options.Clients = static_cast<int>(x);
        else if (arg == "--seconds" && ParseNumber(value, 0.1, 600, x))
            options.Seconds = x;
        else if (arg == "--range")
            options.Range = value;
        else if (arg == "--address" && Loopback(value))
            options.Address = value;
        else
            return Usage();
    }
    if (options.Port == 0) return Usage();

    const TClock::time_point start = TClock::now() + std::chrono::seconds(1);
    const TClock::time_point stop = start + std::chrono::duration_cast<TClock::duration>(
                                                std::chrono::duration<double>(options.Seconds));
    TResults results;
    std::vector<std::thread> clients;
    for (int i = 0; i < options.Clients; ++i)
        clients.emplace_back(RunClient, std::cref(options), i, start, stop, std::ref(results));
    for (std::thread& t : clients) t.join();

    std::vector<double>& l = results.LatenciesMs;
    std::sort(l.begin(), l.end());
    std::printf("clients %d  seconds %.1f  clicks %zu  refused %ld  failures %ld\n",
                options.Clients, options.Seconds, l.size(), results.Refusals, results.Failures);
    std::printf("clicks/s %.0f  latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n",
                static_cast<double>(l.size()) / options.Seconds, Quantile(l, 0.50),
                Quantile(l, 0.90), Quantile(l, 0.99), l.empty() ? 0.0 : l.back());
    if (!results.FailedStatuses.empty()) {
        std::printf("failures by status (0: connection lost):");
        for (const auto& [status, n] : results.FailedStatuses) std::printf("  %d: %ld", status, n);
        std::printf("\n");
    }
    // Behind a proxy in front of processes started with --route: the
    // sessions each process made.
    const auto& routes = results.SessionsByRoute;
    if (routes.size() > 1 || (routes.size() == 1 && !routes.begin()->first.empty())) {
        std::printf("sessions by route:");
        for (const auto& [route, n] : routes)
            std::printf("  %s: %ld", route.empty() ? "(none)" : route.c_str(), n);
        std::printf("\n");
    }
    return results.Failures == 0 && !l.empty() ? 0 : 1;
}
