/*
 * Shuts down sockets that are past a deadline, or that can be spared when many are open, from one
 * thread that looks about every Tick. The notices from the connections only change an entry's
 * deadline and use under FLock, and the thread acts on them in its next round. A cut entry stays
 * in FEntries, counted in FCut, until Closed removes it, so FEntries.size() - FCut is the number
 * of live connections.
 */
#include "server/ConnectionWatch.h"

#include <sys/socket.h>

#include <algorithm>
#include <vector>

// What a connection is doing, for the pressure.
enum class TUse {
    Fresh,      // opened, no request yet
    Idle,       // between an answer and the next request
    Receiving,  // a request is coming
    Busy,       // its request is answered or its answer sent
};

struct TConnectionWatch::TEntry {
    int Fd;
    bool Armed;  // a deadline runs
    bool Cut;    // shut down already
    TClock::time_point Deadline;
    TUse Use;
    TClock::time_point Since;  // of Use
};

TConnectionWatch::TConnectionWatch() = default;
TConnectionWatch::~TConnectionWatch() = default;

void TConnectionWatch::Start(TClock::duration requestTime, TClock::duration sendTime,
                             unsigned maxConnections)
{
    FRequestTime = requestTime;
    FSendTime = sendTime;
    // Nine tenths, rounded down: 1000 gives 900. A maximum of 1 would give 0, at which the
    // pressure would never end, hence the floor of 1.
    FPressure = std::max<std::size_t>(1, std::size_t{maxConnections} * 9 / 10);
    FCut = 0;
    FStopping = false;
    FThread = std::thread([this] { Watch(); });
}

void TConnectionWatch::Stop()
{
    {
        // The lock is let go before the join, because Watch must take it again to see the flag and
        // end.
        std::lock_guard<std::mutex> lock(FLock);
        FStopping = true;
    }
    FWake.notify_all();
    if (FThread.joinable()) FThread.join();
}

TConnectionWatch::TEntry* TConnectionWatch::Opened(int fd)
{
    const TClock::time_point now = TClock::now();
    auto owned =
        std::make_unique<TEntry>(TEntry{fd, true, false, now + FRequestTime, TUse::Fresh, now});
    TEntry* entry = owned.get();
    std::lock_guard<std::mutex> lock(FLock);
    FEntries.emplace(entry, std::move(owned));
    return entry;
}

void TConnectionWatch::Closed(TEntry* entry)
{
    if (!entry) return;
    std::unique_ptr<TEntry> owned;  // freed once the lock is let go
    std::lock_guard<std::mutex> lock(FLock);
    const auto it = FEntries.find(entry);
    if (it == FEntries.end()) return;
    owned = std::move(it->second);
    FEntries.erase(it);
    // owned still holds the entry after the erase, so Cut can be read here.
    if (entry->Cut) --FCut;
}

void TConnectionWatch::Receiving(TEntry* entry)
{
    if (!entry) return;
    std::lock_guard<std::mutex> lock(FLock);
    // A fresh connection keeps Fresh and its Since, so its grace runs from the opening. The
    // deadline is not moved either: starting a request gains no time.
    if (entry->Use == TUse::Idle) {
        entry->Use = TUse::Receiving;
        entry->Since = TClock::now();
    }
}

void TConnectionWatch::Arm(TEntry* entry, TClock::duration time)
{
    if (!entry) return;
    std::lock_guard<std::mutex> lock(FLock);
    entry->Armed = true;
    entry->Deadline = TClock::now() + time;
}

void TConnectionWatch::Working(TEntry* entry)
{
    if (!entry) return;
    std::lock_guard<std::mutex> lock(FLock);
    entry->Armed = false;
    entry->Use = TUse::Busy;
}

void TConnectionWatch::Sending(TEntry* entry)
{
    Arm(entry, FSendTime);
    if (!entry) return;
    // Arm takes and releases FLock itself; the mutex is not recursive, so it is locked only after
    // that call.
    std::lock_guard<std::mutex> lock(FLock);
    entry->Use = TUse::Busy;
}

void TConnectionWatch::Waiting(TEntry* entry)
{
    Arm(entry, FRequestTime);
    if (!entry) return;
    std::lock_guard<std::mutex> lock(FLock);
    entry->Use = TUse::Idle;
    entry->Since = TClock::now();
}

// The caller holds FLock. Cuts the spare connections longest in their use first, until fewer than
// FPressure are live: with FPressure 90 and 92 live, up to three go, leaving 89.
void TConnectionWatch::RelievePressure(TClock::time_point now)
{
    if (FEntries.size() - FCut < FPressure) return;
    std::vector<TEntry*> spare;
    for (const auto& [entry, owned] : FEntries) {
        if (entry->Cut || entry->Use == TUse::Busy) continue;
        // An idle connection is spare at once, a fresh or receiving one only after PressureGrace.
        if (entry->Use == TUse::Idle || now - entry->Since >= PressureGrace) spare.push_back(entry);
    }
    std::sort(spare.begin(), spare.end(),
              [](const TEntry* a, const TEntry* b) { return a->Since < b->Since; });
    for (TEntry* entry : spare) {
        if (FEntries.size() - FCut < FPressure) break;
        entry->Cut = true;
        ++FCut;
        shutdown(entry->Fd, SHUT_RDWR);
    }
}

void TConnectionWatch::Watch()
{
    std::unique_lock<std::mutex> lock(FLock);
    while (!FStopping) {
        // The wait releases FLock, which lets the other methods in; the rest of the round runs
        // with it held.
        FWake.wait_for(lock, Tick);
        const TClock::time_point now = TClock::now();
        for (const auto& [entry, owned] : FEntries) {
            // Skipping cut entries keeps FCut from counting one twice.
            if (!entry->Armed || entry->Cut || entry->Deadline > now) continue;
            entry->Cut = true;
            ++FCut;
            shutdown(entry->Fd, SHUT_RDWR);
        }
        RelievePressure(now);
    }
}
