// Tests of the result list: adding and reading items, ownership of the
// items' objects, and the sort (order and progress positions), compared on
// random lists with the exchange sort over adjacent items.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "web/ResultList.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Progress indicator that records every position it is given.
class TRecordingProgress : public TProgressIndicator {
public:
    std::vector<int32_t> Positions;
    void SetPosition(int32_t position) override { Positions.push_back(position); }
};

// Object that writes its number into a log when it is destroyed.
class TLoggedObject : public TObject {
public:
    TLoggedObject(std::vector<int>& log, int id) : Log(log), Id(id) {}
    ~TLoggedObject() override { Log.push_back(Id); }
    std::vector<int>& Log;
    int Id;
};

std::string Texts(const TCorvDoubleAndStringList& list)
{
    std::string s;
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (i > 0) s += ',';
        s += list.Items(i).Text;
    }
    return s;
}

void Fill(TCorvDoubleAndStringList& list, const std::vector<double>& keys)
{
    for (std::size_t i = 0; i < keys.size(); ++i)
        list.Add(std::to_string(i), static_cast<int32_t>(i), keys[i], 0, nullptr);
}

// The exchange sort over adjacent items as the list defines it: n passes,
// each comparing the positions 0..n-2 in turn; ascending exchanges when the
// later key is less or the comparison is unordered, descending when the later
// key is greater. Returned: the order of the item numbers and the progress
// positions after each pass (pass * 100 / (n - 1) to the nearest, halves to
// even; 0 for one item).
struct TReferenceResult {
    std::vector<int> Order;
    std::vector<int32_t> Progress;
};

TReferenceResult ReferenceExchangeSort(const std::vector<double>& keys, uint8_t direction)
{
    struct Entry {
        double Key;
        int Id;
    };
    std::vector<Entry> a;
    for (std::size_t i = 0; i < keys.size(); ++i) a.push_back({keys[i], static_cast<int>(i)});
    TReferenceResult r;
    const std::size_t n = a.size();
    if (n > 0 && (direction == 255 || direction == 1)) {
        for (std::size_t pass = 0; pass < n; ++pass) {
            for (std::size_t i = 0; i + 1 < n; ++i) {
                const double x = a[i].Key, y = a[i + 1].Key;
                const bool exchange = direction == 255 ? !(y >= x) : (y > x);
                if (exchange) std::swap(a[i], a[i + 1]);
            }
            r.Progress.push_back(
                n == 1 ? 0
                       : static_cast<int32_t>(std::nearbyint(static_cast<double>(pass) * 100.0 /
                                                             static_cast<double>(n - 1))));
        }
    }
    for (const Entry& e : a) r.Order.push_back(e.Id);
    return r;
}

std::vector<int> Order(const TCorvDoubleAndStringList& list)
{
    std::vector<int> ids;
    for (int32_t i = 0; i < list.Count(); ++i) ids.push_back(list.Items(i).Tag1);
    return ids;
}

std::string KeysText(const std::vector<double>& keys)
{
    std::string s;
    for (double k : keys) s += std::to_string(k) + ' ';
    return s;
}

}  // namespace

TEST(ResultList, NewItemIsEmpty)
{
    TDoubleAndString item;
    EXPECT_EQ(item.Text, "");
    EXPECT_EQ(item.Key, 0.0);
    EXPECT_EQ(item.Tag1, 0);
    EXPECT_EQ(item.Tag2, 0);
    EXPECT_EQ(item.Data, nullptr);
}

TEST(ResultList, AddKeepsTheFiveValuesInOrder)
{
    std::vector<int> log;
    TCorvDoubleAndStringList list;
    EXPECT_EQ(list.Count(), 0);
    list.Add("first", 7, 2.5, -3, nullptr);
    list.Add("second", -1, -0.25, 9, std::make_unique<TLoggedObject>(log, 1));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0).Text, "first");
    EXPECT_EQ(list.Items(0).Tag1, 7);
    EXPECT_EQ(list.Items(0).Key, 2.5);
    EXPECT_EQ(list.Items(0).Tag2, -3);
    EXPECT_EQ(list.Items(0).Data, nullptr);
    EXPECT_EQ(list.Items(1).Text, "second");
    EXPECT_EQ(list.Items(1).Tag1, -1);
    EXPECT_EQ(list.Items(1).Key, -0.25);
    EXPECT_EQ(list.Items(1).Tag2, 9);
    EXPECT_NE(list.Items(1).Data, nullptr);
    EXPECT_TRUE(log.empty());
}

TEST(ResultList, IndexOutsideTheListIsAnError)
{
    TCorvDoubleAndStringList list;
    EXPECT_THROW(list.Items(0), std::out_of_range);
    list.Add("a", 0, 1.0, 0, nullptr);
    EXPECT_NO_THROW(list.Items(0));
    EXPECT_THROW(list.Items(1), std::out_of_range);
    EXPECT_THROW(list.Items(-1), std::out_of_range);
}

TEST(ResultList, ClearAndDestructionDestroyOwnedObjectsFromTheFirstItemOn)
{
    std::vector<int> log;
    {
        TCorvDoubleAndStringList list;
        list.Add("a", 0, 3.0, 0, std::make_unique<TLoggedObject>(log, 1));
        list.Add("b", 0, 2.0, 0, nullptr);
        list.Add("c", 0, 1.0, 0, std::make_unique<TLoggedObject>(log, 3));
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(log, (std::vector<int>{1, 3}));

        // The list is usable after Clear; destruction frees what it holds,
        // in the order the items stand after sorting.
        list.Add("d", 0, 5.0, 0, std::make_unique<TLoggedObject>(log, 4));
        list.Add("e", 0, 4.0, 0, std::make_unique<TLoggedObject>(log, 5));
        list.Sort(255, nullptr);
        EXPECT_EQ(Texts(list), "e,d");
    }
    EXPECT_EQ(log, (std::vector<int>{1, 3, 5, 4}));
}

TEST(ResultList, SortKeepsTheOrderOfEqualKeys)
{
    // Keys 2, 1, 1, 0 added as a, b, c, d.
    struct Case {
        uint8_t direction;
        const char* expected;
    };
    const Case cases[] = {{255, "d,b,c,a"}, {1, "a,b,c,d"}};
    for (const Case& c : cases) {
        TCorvDoubleAndStringList list;
        list.Add("a", 0, 2.0, 0, nullptr);
        list.Add("b", 0, 1.0, 0, nullptr);
        list.Add("c", 0, 1.0, 0, nullptr);
        list.Add("d", 0, 0.0, 0, nullptr);
        list.Sort(c.direction, nullptr);
        EXPECT_EQ(Texts(list), c.expected) << "direction " << int(c.direction);
    }
}

TEST(ResultList, SortOfAnEmptyListDoesNothing)
{
    TCorvDoubleAndStringList list;
    TRecordingProgress progress;
    list.Sort(255, &progress);
    list.Sort(1, &progress);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(progress.Positions.empty());
}

TEST(ResultList, SortOfOneItemSetsProgressToZero)
{
    for (uint8_t direction : {uint8_t{255}, uint8_t{1}}) {
        TCorvDoubleAndStringList list;
        list.Add("only", 0, NaN, 0, nullptr);
        TRecordingProgress progress;
        list.Sort(direction, &progress);
        EXPECT_EQ(Texts(list), "only");
        EXPECT_EQ(progress.Positions, (std::vector<int32_t>{0})) << int(direction);
    }
}

TEST(ResultList, OtherDirectionsLeaveOrderAndProgressUntouched)
{
    for (int direction : {0, 2, 127, 254}) {
        TCorvDoubleAndStringList list;
        list.Add("a", 0, 3.0, 0, nullptr);
        list.Add("b", 0, 1.0, 0, nullptr);
        list.Add("c", 0, 2.0, 0, nullptr);
        TRecordingProgress progress;
        list.Sort(static_cast<uint8_t>(direction), &progress);
        EXPECT_EQ(Texts(list), "a,b,c") << "direction " << direction;
        EXPECT_TRUE(progress.Positions.empty()) << "direction " << direction;
    }
}

TEST(ResultList, ProgressRunsFromZeroToHundredOverThePasses)
{
    struct Case {
        int n;
        std::vector<int32_t> positions;
    };
    const Case cases[] = {
        {2, {0, 100}},
        {3, {0, 50, 100}},
        {4, {0, 33, 67, 100}},
        // 12.5, 37.5, 62.5 and 87.5 round half to even.
        {9, {0, 12, 25, 38, 50, 62, 75, 88, 100}},
    };
    for (const Case& c : cases) {
        for (uint8_t direction : {uint8_t{255}, uint8_t{1}}) {
            TCorvDoubleAndStringList list;
            for (int i = 0; i < c.n; ++i) list.Add("x", 0, double(i % 3), 0, nullptr);
            TRecordingProgress progress;
            list.Sort(direction, &progress);
            EXPECT_EQ(progress.Positions, c.positions)
                << "n " << c.n << " direction " << int(direction);
        }
    }
}

TEST(ResultList, KeysThatAreNoNumbers)
{
    // Ascending, an unordered comparison exchanges: such items end where
    // they stood and the numbers are sorted into the other places.
    // Descending, it does not: such items stay and part the list into runs
    // sorted on their own.
    struct Case {
        uint8_t direction;
        std::vector<double> keys;
        std::vector<int> order;
    };
    const Case cases[] = {
        {255, {3.0, NaN, 1.0, 2.0}, {2, 1, 3, 0}},
        {255, {NaN, 2.0, 1.0, NaN, 0.0}, {0, 4, 2, 3, 1}},
        {255, {NaN, NaN, NaN}, {0, 1, 2}},
        {1, {1.0, 3.0, NaN, 0.0, 5.0, 5.0}, {1, 0, 2, 4, 5, 3}},
        {1, {NaN, 1.0, 2.0}, {0, 2, 1}},
        // Zeros of either sign are equal keys; infinities are ordered.
        {255, {0.0, -0.0, -Inf, Inf, 0.0}, {2, 0, 1, 4, 3}},
        {1, {-0.0, 0.0, Inf, -Inf}, {2, 0, 1, 3}},
    };
    for (const Case& c : cases) {
        TCorvDoubleAndStringList list;
        Fill(list, c.keys);
        list.Sort(c.direction, nullptr);
        EXPECT_EQ(Order(list), c.order)
            << "keys " << KeysText(c.keys) << " direction " << int(c.direction);
        EXPECT_EQ(ReferenceExchangeSort(c.keys, c.direction).Order, c.order)
            << "reference, keys " << KeysText(c.keys);
    }
}

TEST(ResultList, SortEqualsTheExchangeSortOnRandomLists)
{
    // Keys from a small pool, so that ties are frequent, with NaNs, zeros of
    // both signs and infinities; lists up to 70 items, NaN shares 0 to 100 %.
    const double pool[] = {-2.5, -1.0, -0.0, 0.0, 0.5, 1.0, 1.0 + 1e-15, 3.0, 1e10, Inf, -Inf};
    std::mt19937 rng(20240611);
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = static_cast<int>(rng() % 71);
        const double nanShare = static_cast<double>(rng() % 5) / 4.0;
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<double> keys;
        for (int i = 0; i < n; ++i)
            keys.push_back(unit(rng) < nanShare ? NaN : pool[rng() % std::size(pool)]);
        const uint8_t directions[] = {255, 1, static_cast<uint8_t>(rng() % 256)};
        for (uint8_t direction : directions) {
            TCorvDoubleAndStringList list;
            Fill(list, keys);
            TRecordingProgress progress;
            list.Sort(direction, &progress);
            const TReferenceResult expected = ReferenceExchangeSort(keys, direction);
            ASSERT_EQ(Order(list), expected.Order) << "trial " << trial << " direction "
                                                   << int(direction) << " keys " << KeysText(keys);
            ASSERT_EQ(progress.Positions, expected.Progress)
                << "trial " << trial << " direction " << int(direction) << " n " << n;
        }
    }
}

TEST(ResultList, SortEqualsTheExchangeSortOnLongRandomLists)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 20; ++trial) {
        const int n = 300 + static_cast<int>(rng() % 400);
        std::vector<double> keys;
        for (int i = 0; i < n; ++i) {
            const unsigned r = rng() % 100;
            keys.push_back(r < 3 ? NaN : static_cast<double>(rng() % 50) / 4.0);
        }
        for (uint8_t direction : {uint8_t{255}, uint8_t{1}}) {
            TCorvDoubleAndStringList list;
            Fill(list, keys);
            list.Sort(direction, nullptr);
            ASSERT_EQ(Order(list), ReferenceExchangeSort(keys, direction).Order)
                << "trial " << trial << " n " << n << " direction " << int(direction);
        }
    }
}
