#pragma once
// The chart record: one chart (moment, place, point switches and the arrays
// the engine fills), the numbering of the forty chart points and their names.

#include <array>
#include <cstdint>
#include <string_view>

#include "foundation/MomentPlace.h"  // NotComputed, TMomentPlace

// Number of chart points and of bodies (Sun to Pluto, points 0..9).
inline constexpr int ChartPointCount = 40;
inline constexpr int BodyCount = 10;

// The chart points 0..39. Points 0..9 are the bodies (the per-body arrays use
// the same numbers); points 18..29 are house cusps 1..12 (cusp k is 17 + k).
enum ChartPoint : uint8_t {
    cpSun = 0,
    cpMoon,
    cpMercury,
    cpVenus,
    cpMars,
    cpJupiter,
    cpSaturn,
    cpUranus,
    cpNeptune,
    cpPluto,  // 0..9
    cpChiron,
    cpCeres,
    cpJuno,
    cpPallas,
    cpVesta,  // 10..14
    cpEclipse,
    cpEclipseNext,
    cpNewMoon,  // 15..17
    cpAsc,
    cpHouse2,
    cpHouse3,
    cpIC,
    cpHouse5,
    cpHouse6,  // 18..23
    cpDsc,
    cpHouse8,
    cpHouse9,
    cpMC,
    cpHouse11,
    cpHouse12,  // 24..29
    cpNorthNode,
    cpSouthNode,
    cpWhiteMoon,
    cpBlackMoon,
    cpPicture,  // 30..34
    cpParsFortune,
    cpParsSaturn,
    cpProserpine,
    cpEastPoint,
    cpVertex  // 35..39
};

// Names of the chart points, indexed by point number (at most 14 characters).
inline constexpr std::array<std::string_view, ChartPointCount> PointNames{
    "Sun",        "Moon",       "Mercury",    "Venus",      "Mars",         "Jupiter",
    "Saturn",     "Uranus",     "Neptune",    "Pluto",      "Chiron",       "Ceres",
    "Juno",       "Pallas",     "Vesta",      "Eclipse",    "Eclipse Next", "New Moon",
    "Asc",        "2-H",        "3- H",       "IC",         "5- H",         "6- H",
    "DSC",        "8- H",       "9- H",       "MC",         "11- H",        "12- H",
    "North Node", "South Node", "White Moon", "Black Moon", "Picture",      "Prs Fortune",
    "Prs Saturn", "Proserpine", "Ep",         "Vx"};

// Chart point of each house cusp, indexed by the cusp number 1..12:
// CuspPoints[k] = 17 + k. Element 0 is not a cusp and holds 0.
inline constexpr std::array<uint8_t, 13> CuspPoints{0,  18, 19, 20, 21, 22, 23,
                                                    24, 25, 26, 27, 28, 29};

using TPointArray = std::array<double, ChartPointCount>;
using TBodyArray = std::array<double, BodyCount>;

// One chart. Arrays of 40 are indexed by ChartPoint, arrays of 10 by the body
// number 0..9. Angles in degrees, distances in AU, T in Julian centuries from
// 1900 January 0.5 (UT). The ...Next arrays hold the same quantity at
// T + SpeedStep.
struct TChartRecord {
    double T = 0.0;                                  // chart time of the pass
    TMomentPlace Moment;                             // moment and place
    std::array<int16_t, ChartPointCount> PointOn{};  // 0 off, other values on
    TPointArray Longitude{};                         // ecliptic longitude of date
    TPointArray LongitudeNext{};
    TPointArray HelioLongitude{};     // heliocentric longitude ([0] Earth)
    TPointArray SiderealLongitude{};  // Longitude + SiderealCorrection
    TPointArray SiderealLongitudeNext{};
    TPointArray NodeLongitude{};  // Longitude - North Node, mod 360
    TPointArray NodeLongitudeNext{};
    TPointArray DeclLongitude{};  // longitude of equal declination
    TPointArray DeclLongitudeNext{};
    TPointArray Declination{};  // declination of date
    TPointArray DeclinationNext{};
    TBodyArray Latitude{};        // ecliptic latitude of date
    TBodyArray RightAscension{};  // right ascension of date
    TBodyArray Distance{};        // geocentric distance, AU
    TBodyArray HelioLatitude{};   // heliocentric latitude ([0] Earth)
    TBodyArray HelioDistance{};   // distance from the Sun ([0] Earth)
    TBodyArray HousePosition{};   // position in Topocentric houses
    TBodyArray Speed{};           // degrees per day, < 0 retrograde
    TBodyArray Altitude{};        // altitude above the horizon
    TBodyArray Phase{};           // phase angle 0..360 ([0] is 0)
    TBodyArray PhaseNext{};
    double MoonTopoLongitude = 0.0;   // the Moon's topocentric longitude
    double MoonTopoLatitude = 0.0;    // the Moon's topocentric latitude
    double SiderealCorrection = 0.0;  // minus SiderealOffset(T)
    double PrevEclipseT = 0.0;        // solar eclipse at or before T
    double NextEclipseT = 0.0;        // solar eclipse at or after T
};
