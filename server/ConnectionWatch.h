#pragma once
// Deadlines of the host's connections. A connection has RequestTime from its
// opening, or from the end of its previous answer, to send one whole request
// (request line, headers and body), however slowly or steadily its bytes
// come, and SendTime to take an answer once it is queued. A connection past
// its deadline has its socket shut down for reading and writing, upon which
// libmicrohttpd closes it and frees what it holds. A request being answered
// inside the module has no deadline here.
//
// Opened and Closed are called from libmicrohttpd's connection notices: a
// connection's socket stays open until Closed has returned, so the watch
// never shuts a socket that another connection has since been given.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

class TConnectionWatch {
public:
    using TClock = std::chrono::steady_clock;
    struct TEntry;

    TConnectionWatch();
    ~TConnectionWatch();  // frees the entries still open

    // Starts the thread that shuts connections past their deadline, and
    // under pressure of maxConnections; it looks every Tick.
    void Start(TClock::duration requestTime, TClock::duration sendTime, unsigned maxConnections);
    // Ends the thread; connections still open keep their sockets.
    void Stop();

    // A new connection on socket fd, awaiting its first request.
    TEntry* Opened(int fd);
    void Closed(TEntry* entry);
    // The first line of a request has come.
    void Receiving(TEntry* entry);
    // The whole request has come and is handed to the module: no deadline.
    void Working(TEntry* entry);
    // An answer is queued: SendTime from now.
    void Sending(TEntry* entry);
    // The answer is sent: RequestTime from now for the next request.
    void Waiting(TEntry* entry);

    static constexpr TClock::duration Tick = std::chrono::milliseconds(100);
    static constexpr TClock::duration PressureGrace = std::chrono::seconds(2);

private:
    void Arm(TEntry* entry, TClock::duration time);
    void RelievePressure(TClock::time_point now);
    void Watch();

    std::mutex FLock;
    std::condition_variable FWake;
    std::unordered_map<TEntry*, std::unique_ptr<TEntry>> FEntries;  // each owned here
    TClock::duration FRequestTime{}, FSendTime{};
    std::size_t FPressure = 0;  // open connections at which the pressure begins
    std::size_t FCut = 0;       // connections shut and not yet closed
    bool FStopping = false;
    std::thread FThread;
};
