#pragma once
// Result list: an owning list of text lines, each with a real sort key,
// sortable by key in either direction with the order of equal keys kept.
// The price-level search collects one item per kept level, sorts the list
// ascending and copies the texts into the page; a list lives for one click.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "web/framework/IWControls.h"

// A progress indicator: a control with an integer position 0..100.
class TProgressIndicator {
public:
    virtual ~TProgressIndicator() = default;
    // Sets the shown position (0..100).
    virtual void SetPosition(int32_t position) = 0;
};

// One item of the result list: a line of text and its sort key, two values
// of the caller carried unchanged and an optional object that the item owns
// and destroys with itself. A new item has an empty text, key 0, tags 0 and
// no object.
class TDoubleAndString : public TObject {
public:
    TDoubleAndString();
    ~TDoubleAndString() override;

    std::string Text;               // the line text
    double Key = 0.0;               // the sort key
    int32_t Tag1 = 0;               // caller's value
    int32_t Tag2 = 0;               // caller's value
    std::unique_ptr<TObject> Data;  // owned object, or none
};

// Owning list of TDoubleAndString items in insertion or sorted order.
// The items die with Clear or with the list.
class TCorvDoubleAndStringList : public TObject {
public:
    TCorvDoubleAndStringList();
    ~TCorvDoubleAndStringList() override;

    TCorvDoubleAndStringList(const TCorvDoubleAndStringList&) = delete;
    TCorvDoubleAndStringList& operator=(const TCorvDoubleAndStringList&) = delete;

    // Appends one new item holding the five values; the item takes
    // ownership of Data (which may be none).
    void Add(std::string Text, int32_t Tag1, double Key, int32_t Tag2,
             std::unique_ptr<TObject> Data);

    // Number of items.
    int32_t Count() const;

    // The item at the 0-based position Index, 0..Count - 1. Any other index
    // is an error: std::out_of_range is thrown.
    TDoubleAndString& Items(int32_t Index);
    const TDoubleAndString& Items(int32_t Index) const;

    // Destroys every item, from position 0 upward, and empties the list.
    void Clear();

    // Sorts by Key: Direction 255 ascending, 1 descending, any other value
    // leaves the order (and Progress) untouched. Items with equal keys keep
    // their order. The result is that of the exchange sort over adjacent
    // items with Count passes: ascending, an unordered comparison (a key that
    // is not a number) exchanges, so every such item ends at the position it
    // held and the numeric items are sorted into the other positions;
    // descending, an unordered comparison does not exchange, so those items
    // stay in place and each run of numeric keys between them is sorted on
    // its own.
    // Progress, when given, is set after each of the Count passes to the
    // pass number scaled from 0..Count - 1 onto 0..100 (0 for one item);
    // an empty list never touches it.
    void Sort(uint8_t Direction, TProgressIndicator* Progress = nullptr);

private:
    // The inner list of the items, which it owns.
    std::vector<std::unique_ptr<TDoubleAndString>> FList;
};
