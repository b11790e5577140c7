#pragma once
// A plain second reading of the number texts of the calculator, written for
// the fuzz targets to compare with: the number grammar with its failure
// position, the value through the C library's correctly rounded strtod, the
// comma retry of the visitor's texts and the tolerance of a comparison.

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzref {

// A number text read by the grammar: blanks (code 32), an optional sign,
// digits, optionally "." and digits, optionally "E"/"e", an optional sign and
// at least one digit, with at least one character after the blanks and
// nothing after the number.
struct TNumberText {
    bool IsNumber = false;
    std::size_t FailPos = 0;  // 1-based; length + 1 when a character was missing
    bool Negative = false;
    std::string Digits;  // mantissa digits, point removed
    std::size_t FracDigits = 0;
    bool HasExponent = false;
    std::size_t ExponentPos = 0;  // 1-based position of the exponent letter
    std::string ExponentText;     // sign and digits of the exponent
};

inline bool Digit(char c)
{
    return c >= '0' && c <= '9';
}

inline TNumberText ReadGrammar(std::string_view s)
{
    TNumberText r;
    const std::size_t n = s.size();
    std::size_t i = 0;
    auto fail = [&r](std::size_t pos) {
        r.IsNumber = false;
        r.FailPos = pos;
        return r;
    };
    while (i < n && s[i] == ' ') ++i;
    if (i == n) return fail(n + 1);
    if (s[i] == '+' || s[i] == '-') {
        r.Negative = s[i] == '-';
        if (++i == n) return fail(n + 1);
    }
    while (i < n && Digit(s[i])) r.Digits.push_back(s[i++]);
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && Digit(s[i])) {
            r.Digits.push_back(s[i++]);
            ++r.FracDigits;
        }
    }
    if (i < n && (s[i] == 'E' || s[i] == 'e')) {
        r.HasExponent = true;
        r.ExponentPos = i + 1;
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) r.ExponentText.push_back(s[i++]);
        if (i == n) return fail(n + 1);
        if (!Digit(s[i])) return fail(i + 1);
        while (i < n && Digit(s[i])) r.ExponentText.push_back(s[i++]);
    }
    if (i < n) return fail(i + 1);
    r.IsNumber = true;
    return r;
}

// Correctly rounded value of a number text that the grammar accepted
// (+-HUGE_VAL beyond the range of doubles, 0 or a subnormal below it).
inline double ExactValue(const TNumberText& t)
{
    std::string text = t.Negative ? "-" : "";
    if (t.Digits.empty()) {
        text += "0";
    } else {
        text += t.Digits.substr(0, t.Digits.size() - t.FracDigits);
        if (text.empty() || text == "-") text += "0";
        if (t.FracDigits > 0) text += "." + t.Digits.substr(t.Digits.size() - t.FracDigits);
    }
    if (t.HasExponent) {
        // Exponents beyond any double's reach are cut short: the value is
        // then 0 or infinite all the same.
        std::string e = t.ExponentText;
        std::string sign;
        if (!e.empty() && (e[0] == '+' || e[0] == '-')) {
            sign = e.substr(0, 1);
            e = e.substr(1);
        }
        const std::size_t nz = e.find_first_not_of('0');
        e = nz == std::string::npos ? "0" : e.substr(nz);
        if (e.size() > 6) e = "999999";
        text += "e" + sign + e;
    }
    errno = 0;
    return std::strtod(text.c_str(), nullptr);
}

// True when two reals agree within a few units of the last place (the
// reader scales in extended precision and rounds twice).
inline bool Close(double actual, double expected)
{
    if (actual == expected) return true;
    const double tol = std::fmax(std::fabs(expected) * 4 * DBL_EPSILON, 2 * DBL_TRUE_MIN);
    return std::fabs(actual - expected) <= tol;
}

// The near edge of the range of doubles, where a value may round either to
// the largest double or beyond it depending on the scaling's last bits.
inline bool NearOverflow(double exact)
{
    return std::isinf(exact) || std::fabs(exact) > 1.7976931348623e308;
}

// Outcome of reading a text: number or not, the value, the failure position.
struct TReadResult {
    bool IsNumber = false;
    double Value = 0.0;       // when IsNumber
    std::size_t FailPos = 0;  // when not
    bool Overflow = false;    // the grammar holds but the value is beyond doubles
    bool Borderline = false;  // value at the overflow edge: either outcome is right
    std::size_t OverflowPos = 0;
};

inline TReadResult Read(std::string_view s)
{
    TReadResult r;
    const TNumberText t = ReadGrammar(s);
    if (!t.IsNumber) {
        r.FailPos = t.FailPos;
        return r;
    }
    const double v = ExactValue(t);
    r.Borderline = NearOverflow(v);
    if (std::isinf(v)) {
        r.Overflow = true;
        r.OverflowPos = t.HasExponent ? t.ExponentPos : s.size() + 1;
        r.FailPos = r.OverflowPos;
        return r;
    }
    r.IsNumber = true;
    r.Value = v;
    return r;
}

// The first 255 bytes of s.
inline std::string_view Short(std::string_view s)
{
    return s.substr(0, std::min<std::size_t>(s.size(), 255));
}

// A visitor's number text: read as it stands; when that fails and it holds
// no "." but a ",", read once more with its first "," as ".".
inline TReadResult ReadVisitorText(std::string_view s)
{
    const std::string_view t = Short(s);
    TReadResult r = Read(t);
    if (r.IsNumber || r.Borderline) return r;
    if (t.find('.') == std::string_view::npos) {
        const std::size_t comma = t.find(',');
        if (comma != std::string_view::npos) {
            std::string retry(t);
            retry[comma] = '.';
            return Read(retry);
        }
    }
    return r;
}

}  // namespace fuzzref
