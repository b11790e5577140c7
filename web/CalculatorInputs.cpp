/*
 * Turns the texts of the form's fields into numbers, with a fallback value in place of an error
 * when a text cannot be read. Integers are parsed here digit by digit, while hours and amounts go
 * through ParseReal after different preparation. Both time readers build on ReadHoursText and then
 * apply the choice of a combo box.
 */
#include "web/CalculatorInputs.h"

#include <string>

#include "foundation/TextUtils.h"
#include "web/framework/IWControls.h"

int32_t ReadIntegerText(std::string_view text, int32_t defaultValue)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The sign comes before the base prefix, so "-$1F" gives -31.
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing is left here for an empty text, a lone sign or a bare prefix such as "$".
    if (i == text.size()) return defaultValue;

    // Magnitude limit: 2^31 - 1, or 2^31 for a negative value.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return defaultValue;
        magnitude = magnitude * base + digit;
        // Testing after each digit keeps magnitude within 2^31 before the next multiplication, so
        // the 64-bit product cannot overflow however long the text is.
        if (magnitude > limit) return defaultValue;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

double ReadHoursText(std::string_view text, double defaultHours)
{
    std::string t = ReplaceFirst(":", ".", RemoveChar(text, ' '));
    if (t.size() > ShortStrMax) t.resize(ShortStrMax);
    double hours;
    ParseReal(t, hours, defaultHours);
    return hours;
}

double ReadLocalTime(std::string_view text, int32_t amPmIndex)
{
    return To24h(amPmIndex == 1 ? 1 : 0, ReadHoursText(text, DefaultLocalTime));
}

double ReadTimeZone(const TIWEdit& Edit, const TIWComboBox& Combo)
{
    double zone = ReadHoursText(Edit.Text, 0.0);
    // An entered minus is turned as well: "-3" with "W" gives 3.
    if (Combo.ItemIndex == 1) zone = -zone;
    return zone;
}

double ReadAmountText(std::string_view text)
{
    double value;
    ParseReal(text.substr(0, ShortStrMax), value, DefaultAmount);
    return value;
}
