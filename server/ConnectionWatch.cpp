#include "server/ConnectionWatch.h"

#include <sys/socket.h>

struct TConnectionWatch::TEntry {
    int Fd;
    bool Armed;  // a deadline runs
    bool Cut;    // shut down already
    TClock::time_point Deadline;
};

void TConnectionWatch::Start(TClock::duration requestTime, TClock::duration sendTime)
{
    FRequestTime = requestTime;
    FSendTime = sendTime;
    FStopping = false;
    FThread = std::thread([this] { Watch(); });
}

void TConnectionWatch::Stop()
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStopping = true;
    }
    FWake.notify_all();
    if (FThread.joinable()) FThread.join();
}

TConnectionWatch::TEntry* TConnectionWatch::Opened(int fd)
{
    auto* entry = new TEntry{fd, true, false, TClock::now() + FRequestTime};
    std::lock_guard<std::mutex> lock(FLock);
    FEntries.insert(entry);
    return entry;
}

void TConnectionWatch::Closed(TEntry* entry)
{
    if (!entry) return;
    {
        std::lock_guard<std::mutex> lock(FLock);
        FEntries.erase(entry);
    }
    delete entry;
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
}

void TConnectionWatch::Sending(TEntry* entry)
{
    Arm(entry, FSendTime);
}

void TConnectionWatch::Waiting(TEntry* entry)
{
    Arm(entry, FRequestTime);
}

void TConnectionWatch::Watch()
{
    std::unique_lock<std::mutex> lock(FLock);
    while (!FStopping) {
        FWake.wait_for(lock, Tick);
        const TClock::time_point now = TClock::now();
        for (TEntry* entry : FEntries) {
            if (!entry->Armed || entry->Cut || entry->Deadline > now) continue;
            entry->Cut = true;
            shutdown(entry->Fd, SHUT_RDWR);
        }
    }
}
