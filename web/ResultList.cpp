#include "web/ResultList.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "foundation/Angles.h"

TDoubleAndString::TDoubleAndString() = default;

TDoubleAndString::~TDoubleAndString() = default;

TCorvDoubleAndStringList::TCorvDoubleAndStringList() = default;

TCorvDoubleAndStringList::~TCorvDoubleAndStringList()
{
    Clear();
}

void TCorvDoubleAndStringList::Add(std::string Text, int32_t Tag1, double Key, int32_t Tag2,
                                   std::unique_ptr<TObject> Data)
{
    auto item = std::make_unique<TDoubleAndString>();
    item->Text = std::move(Text);
    item->Key = Key;
    item->Tag1 = Tag1;
    item->Tag2 = Tag2;
    item->Data = std::move(Data);
    FList.push_back(std::move(item));
}

int32_t TCorvDoubleAndStringList::Count() const
{
    return static_cast<int32_t>(FList.size());
}

TDoubleAndString& TCorvDoubleAndStringList::Items(int32_t Index)
{
    if (Index < 0 || static_cast<std::size_t>(Index) >= FList.size())
        throw std::out_of_range("result list index out of bounds: " + std::to_string(Index));
    return *FList[static_cast<std::size_t>(Index)];
}

const TDoubleAndString& TCorvDoubleAndStringList::Items(int32_t Index) const
{
    return const_cast<TCorvDoubleAndStringList*>(this)->Items(Index);
}

void TCorvDoubleAndStringList::Clear()
{
    FList.clear();
}

namespace {

// An item's position with its key beside it, so that sorting reads the keys
// from one contiguous block.
struct TKeyedItem {
    double Key;
    std::size_t Position;
};

bool KeyBelow(const TKeyedItem& a, const TKeyedItem& b)
{
    return a.Key < b.Key;
}
bool KeyAbove(const TKeyedItem& a, const TKeyedItem& b)
{
    return a.Key > b.Key;
}

}  // namespace

void TCorvDoubleAndStringList::Sort(uint8_t Direction, TProgressIndicator* Progress)
{
    const std::size_t n = FList.size();
    if (n == 0 || (Direction != 255 && Direction != 1)) return;

    // The exchange sort makes n passes over adjacent pairs. With n passes a
    // run of ordered keys always ends fully sorted, equal keys never being
    // exchanged; items whose key is not a number behave as follows.
    //  - Ascending, an unordered comparison exchanges. A pass that starts with
    //    such an item carries it to the end and moves every other item one
    //    place back; a pass that starts with a number sorts the numbers as one
    //    bubble pass and moves every unordered item one place back. So the
    //    unordered items rotate through the list once and return to their
    //    places, and the numbers get one bubble pass for each of their own.
    //  - Descending, an unordered comparison never exchanges: such an item is
    //    a fixed wall, and each run of numbers between walls sorts on its own.
    // from[i]: the position whose item goes to position i.
    std::vector<std::size_t> from(n);
    std::vector<TKeyedItem> keyed;
    keyed.reserve(n);
    if (Direction == 255) {
        for (std::size_t i = 0; i < n; ++i)
            if (!std::isnan(FList[i]->Key)) keyed.push_back({FList[i]->Key, i});
        std::stable_sort(keyed.begin(), keyed.end(), KeyBelow);
        std::size_t next = 0;
        for (std::size_t i = 0; i < n; ++i)
            from[i] = std::isnan(FList[i]->Key) ? i : keyed[next++].Position;
    } else {
        for (std::size_t i = 0; i < n; ++i) keyed.push_back({FList[i]->Key, i});
        std::size_t runStart = 0;
        for (std::size_t i = 0; i <= n; ++i) {
            if (i == n || std::isnan(keyed[i].Key)) {
                std::stable_sort(keyed.begin() + static_cast<std::ptrdiff_t>(runStart),
                                 keyed.begin() + static_cast<std::ptrdiff_t>(i), KeyAbove);
                runStart = i + 1;
            }
        }
        for (std::size_t i = 0; i < n; ++i) from[i] = keyed[i].Position;
    }
    std::vector<std::unique_ptr<TDoubleAndString>> sorted(n);
    for (std::size_t i = 0; i < n; ++i) sorted[i] = std::move(FList[from[i]]);
    FList = std::move(sorted);

    if (Progress != nullptr) {
        const double lastPass = static_cast<double>(n - 1);
        for (std::size_t pass = 0; pass < n; ++pass)
            Progress->SetPosition(
                InterpolateInt(0, 100, 0.0, lastPass, static_cast<long double>(pass)));
    }
}
