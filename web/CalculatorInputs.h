#pragma once
// The calculator's inputs: the readers of the form's field texts (year and
// day, local time, time-zone offset, price and range) with the values they
// give to texts that cannot be read, and the query of the price-level search.
// The two time readers, of the local time and of the zone, share one reading
// of an hours text. The form reads its fields with them in one step
// (ReadCalculatorInputs, web/FormMain.h).

#include <cstdint>
#include <string_view>

class TIWEdit;
class TIWComboBox;

// Value of the year, of the day and of the time when their texts cannot be
// read, and of the price and the range.
inline constexpr int32_t DefaultYear = 2006;
inline constexpr int32_t DefaultDay = 1;
inline constexpr double DefaultLocalTime = 12.0;
inline constexpr double DefaultAmount = 1e10;

// What the search reads of the form.
struct TLevelQuery {
    double Price = DefaultAmount;  // price, $
    double Range = DefaultAmount;  // half width of the window around Price, $
    bool Helio = false;            // heliocentric pass
    bool Declination = false;      // declination pass
    int32_t CombinationMode = -1;  // 0 single points, 1 single points and
                                   // pairs, any other value nothing
    int32_t SortKey = -1;          // 0 distance from the price, 1 level, any
                                   // other value: levels counted, not listed
};

// Integer of a text: leading blanks, an optional sign, then decimal digits to
// the end of the text, or hexadecimal digits after "$", "x" or "0x" (either
// case of x). An empty text, any other character or a value outside the
// signed 32-bit range gives defaultValue.
int32_t ReadIntegerText(std::string_view text, int32_t defaultValue);

// Hours of an hours text: every blank removed, the first ":" read as ".", at
// most the first 255 characters kept and read as H.MMSS hours ("." or ","
// as the decimal separator); a text that is no number gives defaultHours.
double ReadHoursText(std::string_view text, double defaultHours);

// Local time of the day of a time text (hours and minutes, "9:30") and the
// selected item of the AM/PM box (1 is PM; 0 and none are AM): the text read
// as hours (ReadHoursText; an unreadable text gives 12.0), then to the
// 24-hour clock. Returned: H.MMSS hours of the 24-hour day (not
// range-checked).
double ReadLocalTime(std::string_view text, int32_t amPmIndex);

// Time-zone offset of the chart moment from an edit holding hours (H.MMSS,
// "5:30" reads as 5.30, blanks ignored, unreadable text 0: ReadHoursText)
// and a combo box whose item 1 ("W") negates it. Returned: H.MMSS hours,
// east positive.
double ReadTimeZone(const TIWEdit& Edit, const TIWComboBox& Combo);

// Price or range of a text read as it stands ("." or "," as the decimal
// separator, no blank allowed after the number); an unreadable text gives
// 1e10.
double ReadAmountText(std::string_view text);
