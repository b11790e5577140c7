#pragma once
// Text and number utilities: reading reals with either decimal separator,
// writing integers and reals, short-text editing, packed sexagesimal values
// (D.MMSS), memory swapping and the 12-hour clock.
//
// A short text holds at most 255 bytes; results that would be longer are cut
// at 255, and the readers read the first 255 bytes of a longer text. Numbers
// are written with "." and read without the locale.

#include <cstdint>
#include <string>
#include <string_view>

// Longest short text, in bytes.
inline constexpr std::size_t ShortStrMax = 255;

// Reads a real from a short text: the first "," becomes ".", trailing blanks
// are removed, then the text must be a number (blanks, optional sign, digits,
// optional "." and digits, optional exponent).
// Returned: True and value := the number; or False and value := the 1-based
// position of the first character the reader rejected. A value beyond the
// range of doubles is no number (position: its exponent letter); one below
// it reads as 0 or a subnormal.
bool ShortStrToReal(std::string_view s, double& value);

// Decimal digits of i, "-" before negatives, no padding.
std::string IntToShortStr(int32_t i);

// Appends the decimal digits of n to out, "-" before negatives, no padding.
void AppendDecimal(std::string& out, int64_t n);

// x in fixed notation with exactly `decimals` digits after ".", halves away
// from zero, padded with blanks on the left to at least `width` characters.
// Magnitudes of 1e36 and above are written in scientific notation
// ("1.5000E+36"); NaN and infinities as "NAN", "INF", "-INF".
std::string RealToShortStr(uint8_t width, uint8_t decimals, double x);

// s without the characters of code 0..32 at both ends.
std::string TrimShortStr(std::string_view s);

// s with "\" appended unless its last character is "\", ":" or code 0;
// the empty text stays empty.
std::string IncludeBackslash(std::string_view s);

// Packed D.MMSS (or H.MMSS) value to decimal degrees (or hours). The digits
// are read by position: 0.7500 is 75 minutes = 1.25 degrees. Magnitudes from
// about 9e14 on (no minute digits left) are returned as they are.
double DmsToDeg(long double x);

// Decimal degrees (or hours) to packed D.MMSS, taken first to 0.0001 degree;
// seconds are not carried (0.9999 gives 0.5960). Magnitudes from about 9e14
// on are returned as they are.
long double DegToDms(double x);

// Exchanges the first n bytes of the blocks p and q (n = 0 changes nothing).
void SwapMem(void* p, void* q, uint16_t n);

// s without every occurrence of c.
std::string RemoveChar(std::string_view s, char c);

// s with its first occurrence of oldText replaced by newText (case-sensitive);
// s unchanged when oldText does not occur or is empty.
std::string ReplaceFirst(std::string_view oldText, std::string_view newText, std::string_view s);

// Hour of a 24-hour day (decimal or H.MMSS) to the 12-hour clock.
// Returned: pm (1 = PM, 0 = AM), h12 (with TwelveHourClock on, 0.xx -> 12.xx).
void ToAmPm(double h, uint8_t& pm, double& h12);

// 12-hour clock value h with pm (1 = PM, any other value AM) to the hour of
// the 24-hour day.
double To24h(uint8_t pm, double h);

// Reads a real from a visitor's text: s as it stands, or, when it fails and
// contains no "." but a ",", with its first "," as ".". Leading blanks are
// skipped, trailing blanks fail.
// Returned: True and value := the number; or False and value := defaultValue.
bool ParseReal(std::string_view s, double& value, double defaultValue);

// Text of a price level: below 0.1 in magnitude 5 decimals, below 10
// 4 decimals, otherwise 2 decimals; no blanks, "." as separator.
std::string FormatLevel(double x);

// Appends FormatLevel(x) to out.
void AppendLevelText(std::string& out, double x);
