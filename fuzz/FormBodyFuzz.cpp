// Fuzz target of the framework's readers of what a browser sends: the
// urlencoded form body (ParseFormUrlEncoded, UrlDecode), the posted values
// of a combo box and of a memo, and the browser check of a user agent.
//
// Input: any bytes, taken as a form body; its decoded values are also
// posted into a combo box and a memo, and the whole input is also taken as
// a user agent.
//
// Properties, beyond running clean under the sanitizers:
// - the fields agree with a second, plain reading of the body: pairs split
//   at "&", a pair at its first "=", "+" a blank, "%" and two hexadecimal
//   digits the byte, any other "%" itself, pairs with an empty name skipped,
//   the first of a name kept;
// - the fields, encoded again with every byte outside letters and digits
//   as "%XX", read back as the same fields;
// - a combo box of twelve items takes a posted value of 1 to 9 decimal
//   digits naming one of its items as that item, anything else as no
//   selection;
// - a memo's lines, joined with line feeds, are the posted text with CR LF
//   and CR as line feeds, less one final line break; no line holds a CR or LF;
// - BrowserSupported admits exactly the agents with "MSIE " and a major
//   version above 3 (for brIE) or with "Gecko" (for brNetscape6).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "fuzz/FuzzCheck.h"
#include "web/framework/HtmlText.h"
#include "web/framework/IWControls.h"
#include "web/framework/IWServerControllerBase.h"

using fuzzcheck::Fail;
using fuzzcheck::Quoted;

namespace {

int Hex(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Decode(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
            out += static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::unordered_map<std::string, std::string> Fields(std::string_view body)
{
    std::unordered_map<std::string, std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t amp = body.find('&', start);
        const std::string_view pair = body.substr(
            start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            const std::string name = Decode(pair.substr(0, eq));
            const std::string value =
                eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1));
            if (!name.empty()) fields.emplace(name, value);  // keeps the first
        }
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return fields;
}

std::string Encode(std::string_view s)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Describe(const std::unordered_map<std::string, std::string>& fields)
{
    std::string s = std::to_string(fields.size()) + " fields:";
    for (const auto& [name, value] : fields) s += " " + Quoted(name) + "=" + Quoted(value);
    return s;
}

void CheckFields(std::string_view body)
{
    const TPostedFields fields = ParseFormUrlEncoded(body);
    const auto expected = Fields(body);
    std::unordered_map<std::string, std::string> actual(fields.begin(), fields.end());
    if (actual != expected) Fail("form fields", body, Describe(actual), Describe(expected));

    std::string again;
    for (const auto& [name, value] : fields) {
        if (!again.empty()) again += '&';
        again += Encode(name) + "=" + Encode(value);
    }
    const TPostedFields back = ParseFormUrlEncoded(again);
    std::unordered_map<std::string, std::string> backMap(back.begin(), back.end());
    if (backMap != actual)
        Fail("fields encoded again read back", again, Describe(backMap), Describe(actual));
}

void CheckCombo(const std::string& value)
{
    TIWComboBox combo("IWComboBox1", 0, 0, 10, 10, 0);
    combo.Items = {"Jan", "Feb", "Mar", "Apr", "May", "June",
                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    combo.ItemIndex = 3;
    combo.SetPostedValue(&value);
    int32_t expected = -1;
    if (!value.empty() && value.size() <= 9 &&
        value.find_first_not_of("0123456789") == std::string::npos) {
        const long n = std::stol(value);
        if (n < 12) expected = static_cast<int32_t>(n);
    }
    if (combo.ItemIndex != expected)
        Fail("combo box selection", value, std::to_string(combo.ItemIndex),
             std::to_string(expected));
    combo.SetPostedValue(nullptr);
    if (combo.ItemIndex != -1)
        Fail("absent combo field", value, std::to_string(combo.ItemIndex), "-1");
}

void CheckMemo(const std::string& value)
{
    TIWMemo memo("IWMemo1", 0, 0, 10, 10, 0);
    memo.Lines = {"old"};
    memo.SetPostedValue(&value);
    std::string joined;
    for (std::size_t i = 0; i < memo.Lines.Count(); ++i) {
        if (memo.Lines[i].find_first_of("\r\n") != std::string::npos)
            Fail("memo line without line breaks", value, Quoted(std::string(memo.Lines[i])),
                 "no CR or LF");
        if (i > 0) joined += '\n';
        joined += memo.Lines[i];
    }
    std::string expected;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\r') {
            expected += '\n';
            if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
        } else {
            expected += value[i];
        }
    }
    if (!expected.empty() && expected.back() == '\n') expected.pop_back();
    if (joined != expected) Fail("memo lines", value, Quoted(joined), Quoted(expected));
    memo.SetPostedValue(nullptr);
    if (!memo.Lines.Empty()) Fail("absent memo field", value, "lines", "none");
}

bool ExpectedBrowser(TIWBrowsers browsers, std::string_view agent)
{
    if (browsers & brIE) {
        for (std::size_t pos = agent.find("MSIE "); pos != std::string_view::npos;
             pos = agent.find("MSIE ", pos + 1)) {
            std::size_t i = pos + 5;
            std::size_t start = i;
            while (i < agent.size() && agent[i] >= '0' && agent[i] <= '9') ++i;
            const std::string_view digits = agent.substr(start, i - start);
            const std::size_t nz = digits.find_first_not_of('0');
            if (nz != std::string_view::npos && (digits.size() - nz > 1 || digits[nz] > '3'))
                return true;
        }
    }
    return (browsers & brNetscape6) && agent.find("Gecko") != std::string_view::npos;
}

void CheckBrowser(std::string_view agent)
{
    for (const TIWBrowsers set : {TIWBrowsers(0), TIWBrowsers(brIE), TIWBrowsers(brNetscape6),
                                  TIWBrowsers(brIE | brNetscape6)}) {
        const bool got = BrowserSupported(set, agent);
        if (got != ExpectedBrowser(set, agent))
            Fail("BrowserSupported (set " + std::to_string(set) + ")", agent,
                 got ? "true" : "false", got ? "false" : "true");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    CheckFields(body);
    for (const auto& [name, value] : ParseFormUrlEncoded(body)) {
        CheckCombo(value);
        CheckMemo(value);
    }
    CheckBrowser(body);
    return 0;
}
