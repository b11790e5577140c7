// Fuzz target of ReadTimeZone on the calculator form's zone controls
// (IWEdit7, IWComboBox14).
//
// Input: the first byte picks the combo box's selection (byte mod 4, minus 1:
// none, "E", "W", or an index beyond the items); the rest is the edit's text.
//
// Properties, beyond running clean under the sanitizers:
// - the result agrees with a second reading (fuzz/ReferenceNumber.h) of the
//   text without its blanks, its first ":" as ".", cut to 255 bytes, read
//   with "." or the comma retry, 0 when it is no number, negated exactly
//   when "W" (item 1) is selected;
// - the result is finite;
// - a text without any digit gives 0.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/ReferenceNumber.h"
#include "web/CalculatorInputs.h"
#include "web/FormMain.h"

using fuzzcheck::Fail;
using fuzzcheck::Real;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static TformMain form(nullptr);
    if (size == 0) return 0;
    const int32_t item = static_cast<int32_t>(data[0] % 4) - 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    form.IWEdit7.Text.assign(text);
    form.IWComboBox14.ItemIndex = item;

    const double zone = ReadTimeZone(form.IWEdit7, form.IWComboBox14);

    std::string input = "item " + std::to_string(item) + ", text ";
    input.append(text);
    if (!std::isfinite(zone)) Fail("ReadTimeZone: a finite offset", input, Real(zone), "finite");

    std::string t;
    bool colonDone = false;
    bool anyDigit = false;
    for (const char c : text) {
        if (c == ' ') continue;
        if (c == ':' && !colonDone) {
            t.push_back('.');
            colonDone = true;
            continue;
        }
        if (c >= '0' && c <= '9') anyDigit = true;
        t.push_back(c);
    }
    if (!anyDigit && zone != 0) Fail("ReadTimeZone: no digits give 0", input, Real(zone), "0");

    const fuzzref::TReadResult ref = fuzzref::ReadVisitorText(t);
    if (ref.Borderline) {
        if (!(zone == 0 || std::fabs(zone) > 1.7e308))
            Fail("ReadTimeZone at the edge of the range", input, Real(zone),
                 "0 or the largest double");
        return 0;
    }
    double expected = ref.IsNumber ? ref.Value : 0.0;
    if (item == 1) expected = -expected;
    if (!fuzzref::Close(zone, expected) ||
        (zone == 0 && expected == 0 && std::signbit(zone) != std::signbit(expected)))
        Fail("ReadTimeZone: offset", input, Real(zone), Real(expected));
    return 0;
}
