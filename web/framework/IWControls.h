#pragma once
// The page framework's controls: edits, combo boxes, check boxes, buttons,
// the memo, labels, rectangles and links, and the application form that
// holds them. Each control keeps the state the form's code reads and writes
// (texts, selections, lines) and renders itself as HTML at its position.
// Nothing here knows of sockets or HTTP: posted values arrive as texts.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Root of the framework's classes.
class TObject {
public:
    virtual ~TObject() = default;
};

// ---- Memory the framework's objects hold, for the sessions' budget.

// Bytes the allocator takes for a block of size bytes: the block with its
// header rounded up to 16 bytes (32 at least); a block of 128 KiB or more
// has pages of its own (the host program fixes that threshold), rounded up
// to whole pages.
constexpr std::size_t AllocationBytes(std::size_t size)
{
    if (size == 0) return 0;
    if (size >= (128u << 10)) return (size + 16 + 4095) / 4096 * 4096;
    const std::size_t chunk = (size + 8 + 15) / 16 * 16;
    return chunk < 32 ? 32 : chunk;
}

// Bytes a text holds outside its own object (none while it is short enough
// to be kept inside it).
inline std::size_t HeapBytes(const std::string& s)
{
    const char* data = s.data();
    const char* object = reinterpret_cast<const char*>(&s);
    if (data >= object && data < object + sizeof s) return 0;
    return AllocationBytes(s.capacity() + 1);
}

template <class T>
std::size_t HeapBytes(const std::vector<T>& v)
{
    return AllocationBytes(v.capacity() * sizeof(T));
}

// Colour: 0x00BBGGRR for a plain colour; clNone (no colour set: the
// browser's default) and clBtnFace (the system's button face) are special.
using TIWColor = int32_t;
inline constexpr TIWColor clNone = 0x1FFFFFFF;
inline constexpr TIWColor clBtnFace = -2147483633;  // 0x8000000F
inline constexpr TIWColor clBlack = 0x000000;
inline constexpr TIWColor clRed = 0x0000FF;
inline constexpr TIWColor clBlue = 0xFF0000;

// Plain colour from red, green and blue 0..255.
constexpr TIWColor RGBColor(int red, int green, int blue)
{
    return (blue << 16) | (green << 8) | red;
}

// Font of a control: size in points, style and colour.
struct TIWFont {
    int Size = 10;
    bool Bold = true;
    bool Italic = false;
    TIWColor Color = clNone;
};

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TIWVertAlignment : uint8_t { vaTop, vaMiddle, vaBottom };
enum TIWButtonType : uint8_t { btSubmit, btReset, btButton };

class TIWAppForm;

// Base of all controls: name, place (pixels), tab stop and font.
class TIWControl : public TObject {
public:
    TIWControl(const char* name, int left, int top, int width, int height, int tabOrder = -1);

    const char* Name;  // the control's name; also the name of its field
    int Left, Top, Width, Height;
    int TabOrder;  // 0.. in the order of tab stops; -1 no tab stop
    TIWFont Font;
    TIWColor Color = clNone;  // background
    std::string Hint;
    bool ShowHint = false;
    // The field's name for assistive technology (aria-label), for a field
    // that has no label of its own on the page; none when null.
    const char* AccessibleName = nullptr;

    // Appends the control's HTML, absolutely placed, to out.
    virtual void RenderHTML(std::string& out) const = 0;

    // True for controls whose value a post carries.
    virtual bool IsInput() const { return false; }

    // Takes the value a post carried for this control's field; value is
    // nullptr when the post does not carry the field.
    virtual void SetPostedValue(const std::string* value) { (void)value; }

    // Bytes of memory the control holds outside its own object (its texts,
    // items and lines).
    virtual std::size_t MemoryUsed() const { return HeapBytes(Hint); }

protected:
    // Appends ' style="position:absolute;left:..;top:..;width:..;height:..;
    // font and colours"' (the opening blank included) to out.
    void RenderStyle(std::string& out, std::string_view extra = {}) const;
    // Appends ' tabindex="n"' for a control with a tab stop.
    void RenderTabIndex(std::string& out) const;
    // Appends ' aria-label="..."' for a control with an AccessibleName.
    void RenderAccessibleName(std::string& out) const;
};

// Single-line text field; posts its text.
class TIWEdit : public TIWControl {
public:
    using TIWControl::TIWControl;
    std::string Text;
    bool Required = false;
    int MaxLength = 0;  // 0: any length

    void RenderHTML(std::string& out) const override;
    bool IsInput() const override { return true; }
    // An absent field leaves the text empty.
    void SetPostedValue(const std::string* value) override;
    std::size_t MemoryUsed() const override;
};

// Drop-down list; posts the index of its selected item as decimal digits.
class TIWComboBox : public TIWControl {
public:
    using TIWControl::TIWControl;
    std::vector<std::string> Items;
    int32_t ItemIndex = -1;        // selected item, -1: no selection
    bool RequireSelection = true;  // no empty choice offered
    std::string NoSelectionText = "-- No Selection --";

    void RenderHTML(std::string& out) const override;
    bool IsInput() const override { return true; }
    // An absent field, or a text that is not the index of an item, leaves
    // the box with no selection.
    void SetPostedValue(const std::string* value) override;
    std::size_t MemoryUsed() const override;
};

// Check box with a caption; posts "on" only when checked.
class TIWCheckBox : public TIWControl {
public:
    using TIWControl::TIWControl;
    std::string Caption;
    bool Checked = false;

    void RenderHTML(std::string& out) const override;
    bool IsInput() const override { return true; }
    // The field's presence checks the box, its absence unchecks it.
    void SetPostedValue(const std::string* value) override;
    std::size_t MemoryUsed() const override;
};

// Push button that submits the page; its OnClick runs on the server.
class TIWButton : public TIWControl {
public:
    using TIWControl::TIWControl;
    std::string Caption;
    TIWButtonType ButtonType = btSubmit;
    std::function<void(TObject* Sender)> OnClick;

    void RenderHTML(std::string& out) const override;
    std::size_t MemoryUsed() const override;
};

// Lines of text kept as one text with the end of each line, so that many
// short lines cost 4 bytes each beyond their characters instead of one
// allocation each. A line may hold any bytes, line breaks included.
class TIWLines {
public:
    TIWLines() = default;
    TIWLines(std::initializer_list<std::string_view> lines);

    std::size_t Count() const { return FEnds.size(); }
    bool Empty() const { return FEnds.empty(); }
    // Line i, 0 <= i < Count(); valid until the lines change.
    std::string_view operator[](std::size_t i) const;

    // Appends a line. Raises std::length_error when the lines would hold
    // 4 GiB of characters or more.
    void Add(std::string_view line);
    // Makes room for lines more lines of characters more characters in all.
    void Reserve(std::size_t lines, std::size_t characters);
    // Removes every line and releases the storage.
    void Clear();

    // Bytes of memory the lines hold (their storage as allocated).
    std::size_t MemoryUsed() const;

    bool operator==(const TIWLines& other) const = default;

private:
    std::string FText;            // the lines one after the other
    std::vector<uint32_t> FEnds;  // end of line i in FText
};

// Multi-line text box; posts its text, which becomes its lines.
class TIWMemo : public TIWControl {
public:
    using TIWControl::TIWControl;
    TIWLines Lines;
    bool Editable = true;
    bool WantReturns = true;  // False: the Enter key inserts no line break
    // False: the lines stay on the server. The box is rendered without a
    // field name, so that the browser leaves it out of the page's post, and
    // a post leaves the lines as they are (what the visitor types in the box
    // is shown until the page is rendered again).
    bool PostsText = true;

    void RenderHTML(std::string& out) const override;
    bool IsInput() const override { return PostsText; }
    // The text is split at CR LF, LF or CR; a final line break adds no
    // empty line; an absent field leaves no lines. Nothing when PostsText
    // is false.
    void SetPostedValue(const std::string* value) override;
    std::size_t MemoryUsed() const override;
};

// Static text.
class TIWLabel : public TIWControl {
public:
    using TIWControl::TIWControl;
    std::string Caption;

    void RenderHTML(std::string& out) const override;
    std::size_t MemoryUsed() const override;
};

// Box with a text, aligned inside it.
class TIWRectangle : public TIWControl {
public:
    using TIWControl::TIWControl;
    std::string Text;
    TAlignment Alignment = taLeftJustify;
    TIWVertAlignment VAlign = vaMiddle;

    void RenderHTML(std::string& out) const override;
    std::size_t MemoryUsed() const override;
};

// Link that opens its target in a new browser window; the window gets
// neither the page's address nor a handle on the page.
class TIWURL : public TIWControl {
public:
    using TIWControl::TIWControl;
    std::string Text;  // caption
    std::string URL;   // target address

    void RenderHTML(std::string& out) const override;
    std::size_t MemoryUsed() const override;
};

// Base of the framework's forms: page size, title and the controls, in the
// order they are rendered (tab stops first, in tab order).
class TIWAppForm : public TObject {
public:
    explicit TIWAppForm(TObject* owner) : Owner(owner) {}
    TIWAppForm(const TIWAppForm&) = delete;
    TIWAppForm& operator=(const TIWAppForm&) = delete;

    TObject* Owner;  // the session
    std::string Title;
    int Width = 0, Height = 0;
    std::vector<TIWControl*> Controls;
    // While a post's OnClick runs: the client that posted, as the key of
    // its address (AddressGroup of TWebRequest::ClientAddress), for the work
    // that clients take turns at; "" otherwise.
    std::string_view PostingClient;

    // Create and destroy events: the framework calls DoCreate once right
    // after construction and DoDestroy once right before destruction.
    virtual void DoCreate() {}
    virtual void DoDestroy() {}

    // Control of the given name, or nullptr.
    TIWControl* FindControl(std::string_view name) const;

    // Appends the controls' HTML (without the surrounding form element).
    void RenderControls(std::string& out) const;

    // Bytes of memory the form holds outside its own object: its title, its
    // list of controls and what each control holds. A form class adds its
    // own object and whatever else it owns.
    virtual std::size_t MemoryUsed() const;
};
