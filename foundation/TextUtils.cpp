#include "foundation/TextUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/EngineSettings.h"

namespace {

// A short text: the first 255 bytes of s.
std::string_view Short(std::string_view s)
{
    return s.substr(0, std::min(s.size(), ShortStrMax));
}

std::string CutShort(std::string s)
{
    if (s.size() > ShortStrMax) s.resize(ShortStrMax);
    return s;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Largest exponent value kept while reading: far beyond any finite double,
// small enough that no counter can overflow.
constexpr int64_t ExponentCap = 100000;

// The number reader. A number is: blanks (code 32), an optional sign, digits,
// optionally "." and digits, optionally "E"/"e", an optional sign and at
// least one digit, with nothing after it. Its value is the mantissa's digits
// read as an integer in extended precision, scaled by ten to the power of the
// exponent minus the count of digits after the point.
// Returned: true and value; or false and failPos (1-based position of the
// first character that does not fit, or length + 1 when a character is still
// required at the end). A value beyond the range of doubles is no number; its
// failure position is that of the exponent letter.
bool ReadNumber(std::string_view s, double& value, std::size_t& failPos)
{
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n && s[i] == ' ') ++i;
    if (i == n) {
        failPos = n + 1;
        return false;
    }
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
        if (i == n) {
            failPos = n + 1;
            return false;
        }
    }
    long double mantissa = 0.0L;
    int64_t fracDigits = 0;
    while (i < n && IsDigit(s[i])) {
        mantissa = mantissa * 10.0L + (s[i] - '0');
        ++i;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(s[i])) {
            mantissa = mantissa * 10.0L + (s[i] - '0');
            ++fracDigits;
            ++i;
        }
    }
    int64_t exponent = 0;
    std::size_t exponentPos = 0;
    if (i < n && (s[i] == 'E' || s[i] == 'e')) {
        exponentPos = i + 1;
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            expNegative = s[i] == '-';
            ++i;
        }
        if (i == n) {
            failPos = n + 1;
            return false;
        }
        if (!IsDigit(s[i])) {
            failPos = i + 1;
            return false;
        }
        while (i < n && IsDigit(s[i])) {
            if (exponent < ExponentCap) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (expNegative) exponent = -exponent;
    }
    if (i < n) {
        failPos = i + 1;
        return false;
    }
    long double v = 0.0L;
    if (mantissa != 0.0L) {
        const int64_t scale = exponent - fracDigits;
        if (scale >= 0)
            v = mantissa * std::pow(10.0L, static_cast<long double>(scale));
        else
            v = mantissa / std::pow(10.0L, static_cast<long double>(-scale));
    }
    const double d = static_cast<double>(v);
    if (std::isinf(d)) {
        failPos = exponentPos != 0 ? exponentPos : n + 1;
        return false;
    }
    value = negative ? -d : d;
    return true;
}

constexpr std::array<uint64_t, 20> PowersOfTen = [] {
    std::array<uint64_t, 20> powers{};
    uint64_t p = 1;
    for (uint64_t& power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();

// The 18 significant digits of a finite |x| correctly rounded (ties to
// even), as std::to_chars writes them in scientific form with 17 decimals,
// and the decimal exponent of the first. From 1e-4 to below 1e17 they are
// found in 128-bit integer arithmetic from the exact binary value (m 10^p
// stays below 2^127 for every p the exponent's first guess and its
// correction give); elsewhere from the text of std::to_chars.
void SignificantDigits(double x, char (&digits)[18], int& exp10)
{
    const double a = std::fabs(x);
    if (a >= 1e-4 && a < 1e17) {
        int binaryExponent;
        const double fraction = std::frexp(a, &binaryExponent);  // a = fraction 2^binaryExponent
        const uint64_t m = static_cast<uint64_t>(std::ldexp(fraction, 53));  // a = m 2^e
        const int e = binaryExponent - 53;
        // floor(log10 a) or one less: a lies in [2^(b-1), 2^b).
        int guess = ((binaryExponent - 1) * 78913) >> 18;
        for (;;) {
            // D = a 10^(17 - guess), rounded half to even.
            const int p = 17 - guess;
            unsigned __int128 n = static_cast<unsigned __int128>(m) * PowersOfTen[std::min(p, 19)];
            if (p > 19) n *= PowersOfTen[p - 19];
            unsigned __int128 d;
            if (e >= 0) {
                d = n << e;
            } else {
                const int shift = -e;
                d = n >> shift;
                const unsigned __int128 rest = n - (d << shift);
                const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
                if (rest > half || (rest == half && (d & 1) != 0)) ++d;
            }
            constexpr uint64_t Low = 100000000000000000ULL;  // 10^17
            if (d < Low) {
                --guess;
            } else if (d >= 10 * static_cast<unsigned __int128>(Low)) {
                ++guess;
            } else {
                uint64_t v = static_cast<uint64_t>(d);
                for (int i = 17; i >= 0; --i) {
                    digits[i] = static_cast<char>('0' + v % 10);
                    v /= 10;
                }
                exp10 = guess;
                return;
            }
        }
    }
    // d.ddddddddddddddddde[+-]x
    char sci[64];
    const char* const sciEnd =
        std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 17).ptr;
    int digitCount = 0;
    const char* c = sci;
    for (; c < sciEnd && *c != 'e'; ++c)
        if (IsDigit(*c)) digits[digitCount++] = *c;
    exp10 = 0;
    for (const char* d = c + 2; d < sciEnd; ++d) exp10 = exp10 * 10 + (*d - '0');
    if (c[1] == '-') exp10 = -exp10;
}

// Appends the decimal digits of |x| (below 1e36) rounded to `decimals`
// places, halves away from zero, the decision taken on the first 18
// significant digits: the integer digits without leading zeros (at least
// one), then, for decimals above 0, "." and the fraction digits.
void AppendFixedDigits(std::string& out, double x, int decimals)
{
    char digits[18];
    int exp10;
    SignificantDigits(x, digits, exp10);
    const int digitCount = 18;

    // The value is 0.digits * 10^(exp10 + 1). Keep the digits down to the
    // asked decimal place; kept[-1] is room for a carry out of the first.
    const int pointPos = exp10 + 1;        // digits before the point
    const int keep = pointPos + decimals;  // digits kept of `digits`
    char buffer[1 + 40 + 256];
    char* kept = buffer + 1;
    int keptCount;
    int intDigits = pointPos;  // digits of `kept` before the point
    if (keep < 0) {
        keptCount = decimals;
        std::memset(kept, '0', static_cast<std::size_t>(keptCount));
        intDigits = 0;
    } else {
        keptCount = keep;
        const int copied = std::min(keep, digitCount);
        std::memcpy(kept, digits, static_cast<std::size_t>(copied));
        std::memset(kept + copied, '0', static_cast<std::size_t>(keep - copied));
        if (keep < digitCount && digits[keep] >= '5') {
            int k = keptCount - 1;
            while (k >= 0 && kept[k] == '9') kept[k--] = '0';
            if (k >= 0) {
                ++kept[k];
            } else {
                *--kept = '1';
                ++keptCount;
                ++intDigits;
            }
        }
    }
    // A value below 10^-1 has zeros between the point and its first kept digit.
    int leadingZeros = 0;
    if (intDigits < 0) {
        leadingZeros = -intDigits;
        intDigits = 0;
    }
    int first = 0;
    while (first < intDigits && kept[first] == '0') ++first;
    if (first == intDigits)
        out += '0';
    else
        out.append(kept + first, static_cast<std::size_t>(intDigits - first));
    if (decimals > 0) {
        out += '.';
        out.append(static_cast<std::size_t>(leadingZeros), '0');
        out.append(kept + intDigits, static_cast<std::size_t>(keptCount - intDigits));
    }
}

// Appends x in fixed notation (scientific from 1e36 on), without padding.
void AppendUnpaddedReal(std::string& out, uint8_t decimals, double x)
{
    if (std::isnan(x)) {
        out += "NAN";
    } else if (std::isinf(x)) {
        out += x < 0 ? "-INF" : "INF";
    } else if (std::fabs(x) >= 1e36) {
        // d.ddddE+xx with the asked decimals (at most 17).
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific,
                                       std::min<int>(decimals, 17));
        for (char* c = buf; c < res.ptr; ++c) out += *c == 'e' ? 'E' : *c;
    } else {
        if (x < 0) out += '-';
        AppendFixedDigits(out, x, decimals);
    }
}

}  // namespace

bool ShortStrToReal(std::string_view s, double& value)
{
    std::string t(Short(s));
    const auto comma = t.find(',');
    if (comma != std::string::npos) t[comma] = '.';
    while (!t.empty() && t.back() == ' ') t.pop_back();
    double v = 0.0;
    std::size_t failPos = 0;
    if (ReadNumber(t, v, failPos)) {
        value = v;
        return true;
    }
    value = static_cast<double>(failPos);
    return false;
}

std::string IntToShortStr(int32_t i)
{
    std::string text;
    AppendDecimal(text, i);
    return text;
}

void AppendDecimal(std::string& out, int64_t n)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, res.ptr);
}

std::string RealToShortStr(uint8_t width, uint8_t decimals, double x)
{
    std::string text;
    AppendUnpaddedReal(text, decimals, x);
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return CutShort(std::move(text));
}

std::string TrimShortStr(std::string_view s)
{
    std::string_view t = Short(s);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32) t.remove_suffix(1);
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= 32) t.remove_prefix(1);
    return std::string(t);
}

std::string IncludeBackslash(std::string_view s)
{
    std::string t(Short(s));
    if (t.empty()) return t;
    const char last = t.back();
    if (last != '\\' && last != ':' && last != '\0') t += '\\';
    return CutShort(std::move(t));
}

double DmsToDeg(long double x)
{
    const long double scaled = std::nearbyint(x * 10000.0L);
    if (!(std::fabs(scaled) < 9.2e18L)) return static_cast<double>(x);  // no D.MMSS digits left
    const int64_t n = static_cast<int64_t>(scaled);
    const long double sign = n < 0 ? -1.0L : 1.0L;
    const int64_t a = n < 0 ? -n : n;
    const int64_t d = a / 10000;
    const int64_t m = (a % 10000) / 100;
    const int64_t s = a % 100;
    return static_cast<double>(sign * (static_cast<long double>(d) + m / 60.0L + s / 3600.0L));
}

long double DegToDms(double x)
{
    const long double scaled = std::nearbyint(static_cast<long double>(x) * 10000.0L);
    if (!(std::fabs(scaled) < 9.2e18L)) return x;  // no minutes or seconds left
    const int64_t n = static_cast<int64_t>(scaled);
    const long double sign = n < 0 ? -1.0L : 1.0L;
    const int64_t a = n < 0 ? -n : n;
    const int64_t d = a / 10000;
    const int64_t f = a % 10000;
    const int64_t m = (60 * f) / 10000;
    const long double s = std::nearbyint(0.36L * f - 60.0L * m);
    return sign * (static_cast<long double>(d) + m / 100.0L + s / 10000.0L);
}

void SwapMem(void* p, void* q, uint16_t n)
{
    if (n == 0) return;
    std::vector<unsigned char> buffer(n);
    std::memcpy(buffer.data(), p, n);
    std::memmove(p, q, n);
    std::memcpy(q, buffer.data(), n);
}

std::string RemoveChar(std::string_view s, char c)
{
    std::string result;
    result.reserve(s.size());
    for (char ch : s)
        if (ch != c) result.push_back(ch);
    return result;
}

std::string ReplaceFirst(std::string_view oldText, std::string_view newText, std::string_view s)
{
    std::string result(s);
    if (oldText.empty()) return result;
    const auto pos = result.find(oldText);
    if (pos != std::string::npos) result.replace(pos, oldText.size(), newText);
    return result;
}

void ToAmPm(double h, uint8_t& pm, double& h12)
{
    if (h >= 12.0) {
        pm = 1;
        h12 = h - 12.0;
    } else {
        pm = 0;
        h12 = h;
    }
    if (TwelveHourClock != 0 && h12 < 1.0) h12 += 12.0;
}

double To24h(uint8_t pm, double h)
{
    if (TwelveHourClock != 0 && h >= 12.0) h -= 12.0;
    if (pm == 1) h += 12.0;
    return h;
}

bool ParseReal(std::string_view s, double& value, double defaultValue)
{
    const std::string_view t = Short(s);
    double v = 0.0;
    std::size_t failPos = 0;
    if (ReadNumber(t, v, failPos)) {
        value = v;
        return true;
    }
    if (t.find('.') == std::string_view::npos) {
        const auto comma = t.find(',');
        if (comma != std::string_view::npos) {
            std::string retry(t);
            retry[comma] = '.';
            if (ReadNumber(retry, v, failPos)) {
                value = v;
                return true;
            }
        }
    }
    value = defaultValue;
    return false;
}

void AppendLevelText(std::string& out, double x)
{
    // The fixed text of RealToShortStr, whose padding the trim removes again
    // and which holds no blank and no comma.
    const long double a = std::fabs(static_cast<long double>(x));
    AppendUnpaddedReal(out, a < 0.1L ? 5 : a < 10.0L ? 4 : 2, x);
}

std::string FormatLevel(double x)
{
    std::string text;
    AppendLevelText(text, x);
    return text;
}
