/*
 * Converts text on its way into and out of web pages. The two escapers append to the caller's
 * string, so a page can be built up in one buffer. For input, ParseFormUrlEncoded cuts the body at
 * its separators first and only then passes names and values to UrlDecode. None of the functions
 * keeps state between calls.
 */
#include "web/framework/HtmlText.h"

#include <array>

namespace {

// The bytes that AppendHtmlEscaped writes as references.
constexpr std::array<bool, 256> HtmlSpecial = [] {
    std::array<bool, 256> special{};
    for (unsigned char c : {'&', '<', '>', '"', '\'', '\0'}) special[c] = true;
    return special;
}();

}  // namespace

void AppendHtmlEscaped(std::string& out, std::string_view s)
{
    // Ordinary bytes are copied in whole runs: "a<b" appends "a", then "&lt;", then "b" after the
    // loop.
    const char* run = s.data();  // start of the bytes not yet appended
    const char* const end = s.data() + s.size();
    for (const char* p = run; p != end; ++p) {
        if (!HtmlSpecial[static_cast<unsigned char>(*p)]) continue;
        const char* ref;
        switch (*p) {
        case '&':
            ref = "&amp;";
            break;
        case '<':
            ref = "&lt;";
            break;
        case '>':
            ref = "&gt;";
            break;
        case '"':
            ref = "&quot;";
            break;
        case '\'':
            ref = "&#39;";
            break;
        default:
            // The UTF-8 bytes of U+FFFD.
            ref = "\xEF\xBF\xBD";
            break;  // byte 0
        }
        out.append(run, static_cast<std::size_t>(p - run));
        out.append(ref);
        run = p + 1;
    }
    out.append(run, static_cast<std::size_t>(end - run));
}

void AppendScriptString(std::string& out, std::string_view s)
{
    static constexpr char hex[] = "0123456789abcdef";
    auto escape = [&out](unsigned code) {
        out.append("\\u");
        out.push_back(hex[(code >> 12) & 15]);
        out.push_back(hex[(code >> 8) & 15]);
        out.push_back(hex[(code >> 4) & 15]);
        out.push_back(hex[code & 15]);
    };
    out.push_back('"');
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Unsigned, because a signed char would make UTF-8 bytes negative and so below 0x20.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' ||
            c == '&' || c == '/') {
            escape(c);
        } else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
            escape(static_cast<unsigned char>(s[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
            // The loop's own step passes the third byte of the sequence.
            i += 2;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

static int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string UrlDecode(std::string_view s)
{
    std::string out;
    // Decoding never lengthens the text, so this is room enough.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 &&
                   HexDigit(s[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, 'A'. The result is not scanned again, so "%2B" stays a
            // plus.
            out.push_back(static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

TPostedFields ParseFormUrlEncoded(std::string_view body)
{
    TPostedFields fields;
    std::size_t pos = 0;
    // At pos == size the pair is empty and skipped, which covers an empty body and a trailing "&".
    while (pos <= body.size()) {
        std::size_t end = body.find('&', pos);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(pos, end - pos);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            // Decoding after the split keeps an encoded "%26" or "%3D" as data. Without "=", eq is
            // npos and the whole pair is the name.
            std::string name = UrlDecode(pair.substr(0, eq));
            if (!name.empty()) {
                std::string_view raw =
                    eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
                // "a=1&a=2" keeps "1".
                if (fields.find(name) == fields.end())
                    fields.emplace(std::move(name), UrlDecode(raw));
            }
        }
        pos = end + 1;
    }
    return fields;
}
