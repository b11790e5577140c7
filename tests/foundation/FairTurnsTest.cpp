// Items taken in turn across their keys.

#include <gtest/gtest.h>

#include <string>

#include "foundation/FairTurns.h"

namespace {

// The items taken until none may be, as one text ("a1 b1 a2 ...").
template <class F>
std::string TakeAll(TFairTurns<std::string>& turns, F may)
{
    // Take returns false once no waiting key passes `may`, so refused items stay queued for a
    // later call.
    std::string taken, item;
    while (turns.Take(may, item)) taken += (taken.empty() ? "" : " ") + item;
    return taken;
}

const auto Anyone = [](const std::string&) { return true; };

}  // namespace

TEST(FairTurns, KeysTakeTurnsWhateverTheirItemsCount)
{
    TFairTurns<std::string> turns;
    // The item's first letter is its key: "a1" queues under "a".
    for (const char* item : {"a1", "a2", "a3", "a4", "b1", "c1", "a5", "b2"})
        turns.Push(std::string(1, item[0]), item);
    EXPECT_EQ(turns.Size(), 8u);
    EXPECT_EQ(turns.Waiting("a"), 5u);
    // The rounds are a1 b1 c1, then a2 b2, then a3 a4 a5 alone, since c and b have run out.
    EXPECT_EQ(TakeAll(turns, Anyone), "a1 b1 c1 a2 b2 a3 a4 a5");
    EXPECT_TRUE(turns.Empty());
    EXPECT_EQ(turns.Waiting("a"), 0u);
}

TEST(FairTurns, AKeyThatMayNotKeepsItsPlace)
{
    TFairTurns<std::string> turns;
    for (const char* item : {"a1", "a2", "b1", "b2", "c1"})
        turns.Push(std::string(1, item[0]), item);
    // Key a is refused on each turn, yet its two items neither block b and c nor get lost: the
    // next call takes them.
    EXPECT_EQ(TakeAll(turns, [](const std::string& key) { return key != "a"; }), "b1 c1 b2");
    EXPECT_EQ(TakeAll(turns, Anyone), "a1 a2");
}

TEST(FairTurns, RemovedItemsLeaveTheOthersInOrder)
{
    TFairTurns<std::string> turns;
    for (const char* item : {"a1", "b1", "a2", "b2", "a3"})
        turns.Push(std::string(1, item[0]), item);
    std::string removed;
    // The predicate also records what it accepts. The items b1, a2 and b2 make six characters in
    // whatever order they are visited.
    turns.RemoveIf([&](const std::string& item) {
        if (item.back() != '2' && item != "b1") return false;
        removed += item;
        return true;
    });
    EXPECT_EQ(removed.size(), 6u);
    EXPECT_EQ(turns.Waiting("b"), 0u);
    EXPECT_EQ(TakeAll(turns, Anyone), "a1 a3");
}
