// The engine lock taken in turn across clients.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chart/ChartDriver.h"

namespace {

// Waits (at most 10 s) until n holders wait for their turn.
bool AwaitWaiting(std::size_t n)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ChartTurnsWaiting() < n) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST(ChartTurnLock, ClientsTakeTurnsWhateverTheirWaitersCount)
{
    std::mutex orderLock;
    std::string order;
    std::vector<std::thread> waiters;
    {
        TChartTurnLock first("flooder");
        // Five more of the flooder line up, then one of a visitor, then one of
        // a third client.
        const char* const lineUp[] = {"flooder", "flooder", "flooder", "flooder",
                                      "flooder", "visitor", "third"};
        for (const char* client : lineUp) {
            const std::size_t before = ChartTurnsWaiting();
            waiters.emplace_back([client, &orderLock, &order] {
                TChartTurnLock turn(client);
                std::lock_guard<std::mutex> lock(orderLock);
                order += client[0];
            });
            ASSERT_TRUE(AwaitWaiting(before + 1)) << client;
        }
    }
    for (std::thread& t : waiters) t.join();
    // The visitor and the third client wait behind one of the flooder's.
    EXPECT_EQ(order, "fvtffff");
    EXPECT_EQ(ChartTurnsWaiting(), 0u);
    ASSERT_TRUE(ChartBusy.try_lock()) << "the engine lock is free after the last turn";
    ChartBusy.unlock();
}
