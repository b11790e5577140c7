/*
 * Blocks threads on one condition variable until a release raises a shared generation number. Each
 * waiter remembers the number it found, so a release frees those already waiting and not those
 * that come later.
 */
#include "server/HeldAnswers.h"

#include <strings.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "server/ServerOptions.h"

namespace {

std::mutex HoldLock;
std::condition_variable HoldReleased;
uint64_t HoldGeneration = 0;  // counts the releases
bool HoldsEnded = false;      // by EndHeldAnswers

}  // namespace

namespace {

bool WantsHeldAnswer(const TModuleRequest& request)
{
    for (const auto& [name, value] : request.Headers)
        if (strcasecmp(name.c_str(), "X-Test-Hold") == 0 && value == "1") return true;
    return false;
}

}  // namespace

void HoldAnswerWhenAsked(const TModuleRequest& request)
{
    if (!WantsHeldAnswer(request)) return;
    std::unique_lock<std::mutex> lock(HoldLock);
    // Read under the lock that guards its setting: a thread either sees the flag here or is
    // already waiting when the final release comes.
    if (HoldsEnded) return;
    const uint64_t generation = HoldGeneration;
    std::printf("%s: holding a response\n", ServerProgramName);
    std::fflush(stdout);
    HoldReleased.wait_for(lock, std::chrono::seconds(30),
                          [&] { return HoldGeneration != generation; });
}

void ReleaseHeldAnswers()
{
    {
        std::lock_guard<std::mutex> lock(HoldLock);
        ++HoldGeneration;
    }
    HoldReleased.notify_all();
}

void EndHeldAnswers()
{
    {
        std::lock_guard<std::mutex> lock(HoldLock);
        HoldsEnded = true;
    }
    // Called after the block, since it locks HoldLock again, and after the flag is set, so that no
    // thread can start waiting behind this release.
    ReleaseHeldAnswers();
}
