#pragma once
// Checks of the fuzz targets: a broken property prints what was given, what
// came out and what was expected, then aborts, which the fuzzer records as a
// crash with its input.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzcheck {

// s with every byte outside printable ASCII written as \xHH, in quotes.
inline std::string Quoted(std::string_view s)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (c >= 32 && c < 127) {
            out.push_back(ch);
        } else {
            out += "\\x";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    out.push_back('"');
    return out;
}

[[noreturn]] inline void Fail(std::string_view what, std::string_view input,
                              std::string_view actual, std::string_view expected)
{
    std::fprintf(stderr,
                 "\n*** property broken: %.*s\n  input:    %s\n  actual:   %.*s\n"
                 "  expected: %.*s\n",
                 static_cast<int>(what.size()), what.data(), Quoted(input).c_str(),
                 static_cast<int>(actual.size()), actual.data(), static_cast<int>(expected.size()),
                 expected.data());
    std::abort();
}

// A real in its shortest round-trip form, "." whatever the locale.
inline std::string Real(double x)
{
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

}  // namespace fuzzcheck
