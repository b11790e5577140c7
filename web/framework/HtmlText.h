#pragma once
// Texts of the web layer: HTML and script escaping, and the reading of
// application/x-www-form-urlencoded bodies.

#include <string>
#include <string_view>
#include <unordered_map>

// Appends s to out with & < > " ' written as character references, so that
// it can stand in element content and in quoted attribute values. A byte 0
// becomes U+FFFD.
void AppendHtmlEscaped(std::string& out, std::string_view s);

// Appends s to out as a double-quoted script string literal that cannot end
// the string nor the surrounding script element: quotes, backslash, <, >, &,
// control characters and the line and paragraph separators U+2028/U+2029
// are written as \uXXXX escapes; other bytes stand as they are.
void AppendScriptString(std::string& out, std::string_view s);

// Decodes one component of a urlencoded body: "+" is a blank and "%XX" with
// two hexadecimal digits the byte XX; a "%" not followed by two hexadecimal
// digits stands for itself.
std::string UrlDecode(std::string_view s);

// Fields of a urlencoded body. The body is split at "&" into pairs; a pair
// is split at its first "=" into name and value (a pair without "=" has an
// empty value); pairs with an empty name are skipped. When a name occurs
// more than once, the first pair wins.
using TPostedFields = std::unordered_map<std::string, std::string>;
TPostedFields ParseFormUrlEncoded(std::string_view body);
