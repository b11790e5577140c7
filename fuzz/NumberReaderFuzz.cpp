// Fuzz target of the number reader: ShortStrToReal and ParseReal on any
// text.
//
// Properties, beyond running clean under the sanitizers:
// - both agree with a second, plain reading of the grammar (fuzz/
//   ReferenceNumber.h): the same texts are numbers, the values agree within
//   a few units of the last place (zeros with their sign), and
//   ShortStrToReal's failure value is the same position;
// - ShortStrToReal's failure value is a whole position 1..length + 1 of the
//   text it read (at most 255 bytes, trailing blanks removed);
// - ParseReal's value is the default, bit for bit, whenever it returns false;
// - a text whose first 255 bytes hold a character outside the grammar's
//   (blank, signs, digits, ".", "E", "e", and "," which may become ".") is no
//   number for either reader;
// - a value read is finite.
//
// Values at the very edge of the range of doubles may round either way in
// the reader's extended-precision scaling; there either outcome is taken.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/TextUtils.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ReferenceNumber.h"

using fuzzcheck::Fail;
using fuzzcheck::Real;

namespace {

// A default for ParseReal that varies with the input (NaNs included), so
// that "the default, bit for bit" is tested on many values.
double DefaultOf(std::string_view s)
{
    uint64_t h = 1469598103934665603ull;
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    double d;
    std::memcpy(&d, &h, sizeof d);
    return d;
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool OutsideGrammar(std::string_view s)
{
    for (const char c : s) {
        if (c == ' ' || c == '+' || c == '-' || c == '.' || c == ',' || c == 'E' || c == 'e' ||
            (c >= '0' && c <= '9'))
            continue;
        return true;
    }
    return false;
}

void CheckValue(const char* who, std::string_view s, double value, const fuzzref::TReadResult& ref)
{
    if (!std::isfinite(value)) Fail(who, s, Real(value), "a finite value");
    if (!fuzzref::Close(value, ref.Value)) Fail(who, s, Real(value), Real(ref.Value));
    if (value == 0 && std::signbit(value) != std::signbit(ref.Value))
        Fail(who, s, Real(value), Real(ref.Value));
}

void CheckParseReal(std::string_view s)
{
    const double def = DefaultOf(s);
    double value = 12345.0;
    const bool ok = ParseReal(s, value, def);
    if (!ok && !SameBits(value, def))
        Fail("ParseReal: false gives the default", s, Real(value), Real(def));
    if (ok && OutsideGrammar(fuzzref::Short(s)))
        Fail("ParseReal: a character outside the grammar", s, "true", "false");

    const fuzzref::TReadResult ref = fuzzref::ReadVisitorText(s);
    if (ref.Borderline) {
        if (ok && !(std::isfinite(value) && std::fabs(value) > 1.7e308))
            Fail("ParseReal at the edge of the range", s, Real(value), "the largest double");
        return;
    }
    if (ok != ref.IsNumber)
        Fail("ParseReal: number or not", s, ok ? "true" : "false", ref.IsNumber ? "true" : "false");
    if (ok) CheckValue("ParseReal: value", s, value, ref);
}

void CheckShortStrToReal(std::string_view s)
{
    std::string t(fuzzref::Short(s));
    const std::size_t comma = t.find(',');
    if (comma != std::string::npos) t[comma] = '.';
    while (!t.empty() && t.back() == ' ') t.pop_back();

    double value = -777.0;
    const bool ok = ShortStrToReal(s, value);
    if (ok && OutsideGrammar(fuzzref::Short(s)))
        Fail("ShortStrToReal: a character outside the grammar", s, "true", "false");
    if (!ok) {
        if (!(value >= 1 && value <= static_cast<double>(t.size() + 1) &&
              value == std::floor(value)))
            Fail("ShortStrToReal: failure position within 1..length + 1", s, Real(value),
                 "1.." + std::to_string(t.size() + 1));
    }

    const fuzzref::TReadResult ref = fuzzref::Read(t);
    if (ref.Borderline) {
        if (ok && !(std::isfinite(value) && std::fabs(value) > 1.7e308))
            Fail("ShortStrToReal at the edge of the range", s, Real(value), "the largest double");
        if (!ok && ref.Overflow && value != static_cast<double>(ref.OverflowPos))
            Fail("ShortStrToReal: overflow position", s, Real(value),
                 std::to_string(ref.OverflowPos));
        return;
    }
    if (ok != ref.IsNumber)
        Fail("ShortStrToReal: number or not", s, ok ? "true" : "false",
             ref.IsNumber ? "true" : "false");
    if (ok)
        CheckValue("ShortStrToReal: value", s, value, ref);
    else if (value != static_cast<double>(ref.FailPos))
        Fail("ShortStrToReal: failure position", s, Real(value), std::to_string(ref.FailPos));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view s(reinterpret_cast<const char*>(data), size);
    CheckParseReal(s);
    CheckShortStrToReal(s);
    return 0;
}
