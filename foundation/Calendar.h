#pragma once
// Calendar, Delta T and sidereal time.
//
// Chart time T: Julian centuries of 36525 days from JD 2415020.0
// (1900 January 0.5), Universal Time. Years are historical: year 1 follows
// year -1 (1 BC); year 0 is accepted on input and means -1.

#include <cstdint>
#include <string>

#include "foundation/MomentPlace.h"

// One second in Julian centuries (OneDayInCenturies / 86400).
inline constexpr double OneSecondInCenturies = 3.16880878125e-10;

// Chart time T of a calendar date and a time of day in decimal hours of
// Universal Time. Julian calendar before 1582 October 15, Gregorian from
// then on.
double CalendarToT(int32_t year, int32_t month, int32_t day, double hours);

// Calendar date and time of day of chart time T.
// Returned: year, month, day; hours (decimal); hms (hours in H.MMSS).
// T = NotComputed gives 1 January of year 1 at 0 h.
void TToCalendar(double T, int32_t& year, int32_t& month, int32_t& day, double& hours, double& hms);

// Delta T (ephemeris time minus Universal Time) at chart time T, in Julian
// centuries: a table for 1900..1981, a parabola outside it.
// The value of the last T is kept per thread (foundation/LastValueMemo.h).
double DeltaT(double T);

// T' = T + DeltaT(T) when DeltaTMode is 1, else T.
double ApplyDeltaT(double T);

// Chart time T (UT) of a chart's local moment (date, H.MMSS time and zone).
double ChartUT(const TMomentPlace& moment);

// Latitude of a chart's place in decimal degrees, north positive.
double ChartLatitude(const TMomentPlace& moment);

// Longitude of a chart's place in decimal degrees, east positive.
double ChartLongitude(const TMomentPlace& moment);

// Local sidereal time in hours, 0..24, at chart time T and a geographic
// longitude in degrees east.
double LocalSiderealTime(double T, double longitude);

// Date text of a chart's moment (at most 90 characters). kind 0: numeric date
// "." time; 1: month-name date " " time; 10: numeric date; 11: month-name
// date; other kinds the empty text. DateOrder picks day or month first.
// A month outside 1..12 is written as its number in place of the name.
std::string DateTimeText(const TMomentPlace& moment, uint8_t kind);
