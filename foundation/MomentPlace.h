#pragma once
// The moment and place of a chart and the mark of a value that was not
// computed: the two things of the chart record that every floor of the engine
// reads (the calendar's accessors and date text, the body drivers, the chart).

#include <cstdint>

// Marks a position, cusp, angle or time that was not computed. Every output
// array is preset to it; readers compare for equality before use.
inline constexpr double NotComputed = 1e10;

// Moment and place of a chart.
struct TMomentPlace {
    int32_t Year = 0;        // local calendar year (historical: -1 is 1 BC)
    int32_t Month = 0;       // local month 1..12
    int32_t Day = 0;         // local day of the month
    double LocalTime = 0.0;  // local clock time, H.MMSS, 24-hour
    double Zone = 0.0;       // zone offset, H.MMSS hours, east positive
                             // (Universal Time = local time - Zone)
    double Latitude = 0.0;   // geographic latitude, D.MMSS, north positive
    double Longitude = 0.0;  // geographic longitude, D.MMSS, east positive
};
