#pragma once
// Reading a rendered page in tests: the form's action, control values,
// the calculator memo's text; and a text box's lines as a list of texts.

#include <string>
#include <vector>

#include "web/framework/IWControls.h"

// The lines of a text box, each as a text of its own.
inline std::vector<std::string> LinesOf(const TIWLines& lines)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.Count(); ++i) out.emplace_back(lines[i]);
    return out;
}

// The form's action address, or "" when the page has none.
inline std::string Action(const std::string& page)
{
    const std::string key = "action=\"";
    const std::size_t start = page.find(key);
    if (start == std::string::npos) return {};
    const std::size_t end = page.find('"', start + key.size());
    return page.substr(start + key.size(), end - start - key.size());
}

// True when path is "/EXEC/<page>/<32 lowercase hex digits>".
inline bool IsPageAddress(const std::string& path, unsigned pageNumber)
{
    const std::string head = "/EXEC/" + std::to_string(pageNumber) + "/";
    if (path.compare(0, head.size(), head) != 0 || path.size() != head.size() + 32) return false;
    return path.find_first_not_of("0123456789abcdef", head.size()) == std::string::npos;
}

// Value of the text input named name, or "(no edit)".
inline std::string EditValue(const std::string& page, const std::string& name)
{
    const std::string key = "name=\"" + name + "\" id=\"" + name + "\" value=\"";
    const std::size_t start = page.find(key);
    if (start == std::string::npos) return "(no edit)";
    const std::size_t end = page.find('"', start + key.size());
    return page.substr(start + key.size(), end - start - key.size());
}

// Text of the memo IWMemo1, or "(no memo)".
inline std::string MemoText(const std::string& page)
{
    const std::size_t start = page.find("<textarea id=\"IWMemo1\"");
    if (start == std::string::npos) return "(no memo)";
    const std::size_t open = page.find(">\n", start);
    const std::size_t close = page.find("</textarea>", start);
    return page.substr(open + 2, close - open - 2);
}
