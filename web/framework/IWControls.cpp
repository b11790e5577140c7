/*
 * Renders the page's controls as HTML and takes their values back from a post. RenderHTML appends
 * a control's markup to the caller's string with shared helpers for name and id, tab index,
 * accessible name and style. A posted field returns under the same Name to SetPostedValue, where
 * input controls replace their state, a missing field included. MemoryUsed adds up the heap blocks
 * behind texts and lists, and TIWAppForm walks its Controls to render, find and measure them.
 */
#include "web/framework/IWControls.h"

#include <cstdint>
#include <stdexcept>

#include "foundation/TextUtils.h"
#include "web/framework/HtmlText.h"
#include "web/framework/IsapiInterface.h"

namespace {

// Font family of every control.
constexpr std::string_view FontFamily = "Arial,Helvetica,sans-serif";

// Appends a colour as CSS: "#RRGGBB" or the system's button face.
void AppendColor(std::string& out, TIWColor color)
{
    // Has to come before the channel split: clBtnFace is a negative special value, not 0x00BBGGRR.
    // clNone has no case here, so callers test for it first.
    if (color == clBtnFace) {
        out.append("ButtonFace");
        return;
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    // Red sits in the low byte: clBlue, 0xFF0000, gives red 0, green 0, blue 255 and comes out as
    // #0000FF.
    const int red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
    out.push_back('#');
    for (int v : {red, green, blue}) {
        out.push_back(hex[v >> 4]);
        out.push_back(hex[v & 15]);
    }
}

// A browser posts a field only when it has a name, so withName decides whether the element takes
// part in the post. The name is appended without escaping and must hold no character special to
// HTML.
void AppendNameAndId(std::string& out, const char* name, bool withName)
{
    if (withName) {
        out.append(" name=\"");
        out.append(name);
        out.push_back('"');
    }
    out.append(" id=\"");
    out.append(name);
    out.push_back('"');
}

}  // namespace

// Keeps the pointer, not a copy of the text, so name must outlive the control; a string literal
// does.
TIWControl::TIWControl(const char* name, int left, int top, int width, int height, int tabOrder)
    : Name(name), Left(left), Top(top), Width(width), Height(height), TabOrder(tabOrder)
{
}

// extra holds further CSS declarations, without a leading semicolon and without double quotes, as
// it lands inside the quoted attribute. It comes last, so it wins over an earlier declaration of
// the same property.
void TIWControl::RenderStyle(std::string& out, std::string_view extra) const
{
    out.append(" style=\"position:absolute;left:");
    AppendDecimal(out, Left);
    out.append("px;top:");
    AppendDecimal(out, Top);
    out.append("px;width:");
    AppendDecimal(out, Width);
    out.append("px;height:");
    AppendDecimal(out, Height);
    out.append("px;font:");
    if (Font.Italic) out.append("italic ");
    out.append(Font.Bold ? "bold " : "normal ");
    AppendDecimal(out, Font.Size);
    out.append("pt ");
    out.append(FontFamily);
    if (Font.Color != clNone) {
        out.append(";color:");
        AppendColor(out, Font.Color);
    }
    if (Color != clNone) {
        out.append(";background-color:");
        AppendColor(out, Color);
    }
    if (!extra.empty()) {
        out.push_back(';');
        out.append(extra);
    }
    out.push_back('"');
    if (ShowHint && !Hint.empty()) {
        out.append(" title=\"");
        AppendHtmlEscaped(out, Hint);
        out.push_back('"');
    }
}

void TIWControl::RenderTabIndex(std::string& out) const
{
    if (TabOrder < 0) return;
    out.append(" tabindex=\"");
    // HTML visits positive tabindex values first, in rising order, and puts 0 after them, so
    // TabOrder 0 becomes 1 and 1 becomes 2.
    AppendDecimal(out, TabOrder + 1);
    out.push_back('"');
}

void TIWControl::RenderAccessibleName(std::string& out) const
{
    if (!AccessibleName) return;
    out.append(" aria-label=\"");
    AppendHtmlEscaped(out, AccessibleName);
    out.push_back('"');
}

// ---- TIWEdit

void TIWEdit::RenderHTML(std::string& out) const
{
    out.append("<input type=\"text\"");
    AppendNameAndId(out, Name, true);
    out.append(" value=\"");
    AppendHtmlEscaped(out, Text);
    out.push_back('"');
    if (MaxLength > 0) {
        out.append(" maxlength=\"");
        AppendDecimal(out, MaxLength);
        out.push_back('"');
    }
    if (Required) out.append(" required");
    RenderTabIndex(out);
    RenderAccessibleName(out);
    RenderStyle(out);
    out.append(">\n");
}

void TIWEdit::SetPostedValue(const std::string* value)
{
    if (value)
        Text = *value;
    else
        Text.clear();
}

std::size_t TIWEdit::MemoryUsed() const
{
    return TIWControl::MemoryUsed() + HeapBytes(Text);
}

// ---- TIWComboBox

void TIWComboBox::RenderHTML(std::string& out) const
{
    out.append("<select");
    AppendNameAndId(out, Name, true);
    RenderTabIndex(out);
    RenderAccessibleName(out);
    RenderStyle(out);
    out.append(">");
    // The value -1 fails SetPostedValue's digit test, so posting this entry gives ItemIndex -1
    // again. It is marked selected for an index past the end of Items too, as no item's option
    // would be.
    if (!RequireSelection) {
        out.append("<option value=\"-1\"");
        if (ItemIndex < 0 || ItemIndex >= static_cast<int32_t>(Items.size()))
            out.append(" selected");
        out.push_back('>');
        AppendHtmlEscaped(out, NoSelectionText);
        out.append("</option>");
    }
    for (std::size_t i = 0; i < Items.size(); ++i) {
        out.append("<option value=\"");
        AppendDecimal(out, static_cast<int>(i));
        out.push_back('"');
        if (static_cast<int32_t>(i) == ItemIndex) out.append(" selected");
        out.push_back('>');
        AppendHtmlEscaped(out, Items[i]);
        out.append("</option>");
    }
    out.append("</select>\n");
}

void TIWComboBox::SetPostedValue(const std::string* value)
{
    // Starts from no selection, so that the early returns leave -1. Nine digits at most keep index
    // within int32_t. "12" gives 1, then 1 * 10 + 2 = 12, and is taken when Items has at least 13
    // entries.
    ItemIndex = -1;
    if (!value || value->empty() || value->size() > 9) return;
    int32_t index = 0;
    for (char c : *value) {
        if (c < '0' || c > '9') return;
        index = index * 10 + (c - '0');
    }
    if (index < static_cast<int32_t>(Items.size())) ItemIndex = index;
}

std::size_t TIWComboBox::MemoryUsed() const
{
    // The vector's block holds the string objects themselves; the loop adds the texts too long to
    // be kept inside them.
    std::size_t bytes = TIWControl::MemoryUsed() + HeapBytes(Items) + HeapBytes(NoSelectionText);
    for (const std::string& item : Items) bytes += HeapBytes(item);
    return bytes;
}

// ---- TIWCheckBox

void TIWCheckBox::RenderHTML(std::string& out) const
{
    out.append("<span");
    // The style goes on the span, so that box and caption are placed as one unit. The label's for
    // matches the input's id, which lets a click on the caption toggle the box.
    RenderStyle(out, "white-space:nowrap");
    out.append("><input type=\"checkbox\"");
    AppendNameAndId(out, Name, true);
    out.append(" value=\"on\"");
    if (Checked) out.append(" checked");
    RenderTabIndex(out);
    out.append("><label for=\"");
    out.append(Name);
    out.append("\">");
    AppendHtmlEscaped(out, Caption);
    out.append("</label></span>\n");
}

void TIWCheckBox::SetPostedValue(const std::string* value)
{
    Checked = value != nullptr;
}

std::size_t TIWCheckBox::MemoryUsed() const
{
    return TIWControl::MemoryUsed() + HeapBytes(Caption);
}

// ---- TIWButton

void TIWButton::RenderHTML(std::string& out) const
{
    // Every button submits the page, so that its click reaches the server.
    out.append("<input type=\"submit\"");
    // A browser posts the name of the clicked button and of no other button, which is how
    // TIWServer::ServeSession finds whose OnClick to run.
    AppendNameAndId(out, Name, true);
    out.append(" value=\"");
    AppendHtmlEscaped(out, Caption);
    out.push_back('"');
    RenderTabIndex(out);
    RenderStyle(out);
    out.append(">\n");
}

std::size_t TIWButton::MemoryUsed() const
{
    return TIWControl::MemoryUsed() + HeapBytes(Caption);
}

// ---- TIWLines

TIWLines::TIWLines(std::initializer_list<std::string_view> lines)
{
    std::size_t characters = 0;
    for (std::string_view line : lines) characters += line.size();
    Reserve(lines.size(), characters);
    for (std::string_view line : lines) Add(line);
}

std::string_view TIWLines::operator[](std::size_t i) const
{
    const std::size_t start = i == 0 ? 0 : FEnds[i - 1];
    return std::string_view(FText).substr(start, FEnds[i] - start);
}

void TIWLines::Add(std::string_view line)
{
    // The ends are 32-bit, and this test keeps FText.size() within them. Subtracting avoids the
    // overflow that adding the sizes could bring, and testing before the append leaves the lines
    // unchanged when it throws.
    if (line.size() > UINT32_MAX - FText.size())
        throw std::length_error("text box lines of 4 GiB or more");
    FText.append(line);
    FEnds.push_back(static_cast<uint32_t>(FText.size()));
}

void TIWLines::Reserve(std::size_t lines, std::size_t characters)
{
    FText.reserve(FText.size() + characters);
    FEnds.reserve(FEnds.size() + lines);
}

void TIWLines::Clear()
{
    // clear() would keep the capacity, which HeapBytes counts; swapping with an empty temporary
    // gives the blocks back.
    std::string().swap(FText);
    std::vector<uint32_t>().swap(FEnds);
}

std::size_t TIWLines::MemoryUsed() const
{
    return HeapBytes(FText) + HeapBytes(FEnds);
}

// ---- TIWMemo

void TIWMemo::RenderHTML(std::string& out) const
{
    out.append("<textarea");
    AppendNameAndId(out, Name, PostsText);
    if (!Editable) out.append(" readonly");
    RenderTabIndex(out);
    if (!WantReturns) out.append(" onkeydown=\"" HSE_EDIT_KEY_HANDLER "\"");
    RenderStyle(out, "resize:none;white-space:pre;overflow:auto");
    // A line break right after the start tag is dropped by the browser, so
    // one is written to keep a first empty line.
    out.append(">\n");
    for (std::size_t i = 0; i < Lines.Count(); ++i) {
        if (i > 0) out.push_back('\n');
        AppendHtmlEscaped(out, Lines[i]);
    }
    out.append("</textarea>\n");
}

void TIWMemo::SetPostedValue(const std::string* value)
{
    if (!PostsText) return;
    Lines.Clear();
    if (!value) return;
    const std::string_view text = *value;
    Lines.Reserve(0, text.size());
    std::size_t start = 0;
    // The text a CR LF LF b gives the lines "a", "" and "b": the CR ends the first and skips its
    // LF, and the second LF ends an empty line. start is the beginning of the line not yet added.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            Lines.Add(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) Lines.Add(text.substr(start));
}

std::size_t TIWMemo::MemoryUsed() const
{
    return TIWControl::MemoryUsed() + Lines.MemoryUsed();
}

// ---- TIWLabel

void TIWLabel::RenderHTML(std::string& out) const
{
    out.append("<span");
    AppendNameAndId(out, Name, false);
    RenderStyle(out, "white-space:nowrap");
    out.push_back('>');
    AppendHtmlEscaped(out, Caption);
    out.append("</span>\n");
}

std::size_t TIWLabel::MemoryUsed() const
{
    return TIWControl::MemoryUsed() + HeapBytes(Caption);
}

// ---- TIWRectangle

void TIWRectangle::RenderHTML(std::string& out) const
{
    std::string_view extra;
    // display:flex places the text inside the box as aligned.
    static constexpr std::string_view styles[3][3] = {
        {"display:flex;overflow:hidden;justify-content:flex-start;align-items:flex-start",
         "display:flex;overflow:hidden;justify-content:flex-start;align-items:center",
         "display:flex;overflow:hidden;justify-content:flex-start;align-items:flex-end"},
        {"display:flex;overflow:hidden;justify-content:flex-end;align-items:flex-start",
         "display:flex;overflow:hidden;justify-content:flex-end;align-items:center",
         "display:flex;overflow:hidden;justify-content:flex-end;align-items:flex-end"},
        {"display:flex;overflow:hidden;justify-content:center;align-items:flex-start",
         "display:flex;overflow:hidden;justify-content:center;align-items:center",
         "display:flex;overflow:hidden;justify-content:center;align-items:flex-end"}};
    // The rows follow TAlignment (left, right, centre) and the columns TIWVertAlignment (top,
    // middle, bottom), so reordering either enum means reordering the table. taRightJustify with
    // vaMiddle is styles[1][1]: flex-end across, center down.
    extra = styles[Alignment][VAlign];
    out.append("<div");
    AppendNameAndId(out, Name, false);
    RenderStyle(out, extra);
    out.push_back('>');
    AppendHtmlEscaped(out, Text);
    out.append("</div>\n");
}

std::size_t TIWRectangle::MemoryUsed() const
{
    return TIWControl::MemoryUsed() + HeapBytes(Text);
}

// ---- TIWURL

void TIWURL::RenderHTML(std::string& out) const
{
    out.append("<a");
    AppendNameAndId(out, Name, false);
    out.append(" href=\"");
    AppendHtmlEscaped(out, URL);
    out.append("\" target=\"_blank\" rel=\"noopener noreferrer\"");
    RenderStyle(out, "white-space:nowrap");
    out.push_back('>');
    AppendHtmlEscaped(out, Text);
    out.append("</a>\n");
}

std::size_t TIWURL::MemoryUsed() const
{
    return TIWControl::MemoryUsed() + HeapBytes(Text) + HeapBytes(URL);
}

// ---- TIWAppForm

TIWControl* TIWAppForm::FindControl(std::string_view name) const
{
    // Names are compared exactly, case included; of two controls with the same name the first in
    // Controls is found.
    for (TIWControl* c : Controls)
        if (name == c->Name) return c;
    return nullptr;
}

void TIWAppForm::RenderControls(std::string& out) const
{
    // With absolute placing, a later control is painted over an earlier one it overlaps, so the
    // order of Controls also sets the stacking.
    for (const TIWControl* c : Controls) c->RenderHTML(out);
}

std::size_t TIWAppForm::MemoryUsed() const
{
    std::size_t bytes = HeapBytes(Title) + HeapBytes(Controls);
    for (const TIWControl* c : Controls) bytes += c->MemoryUsed();
    return bytes;
}
