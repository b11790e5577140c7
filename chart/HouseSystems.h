#pragma once
// The house systems by name: the values of the setting HouseSystem as an
// enumeration, and what the chart engine knows of each system besides its
// cusp routine (which chart/Houses.cpp keeps in the same order): its name,
// whether it serves at polar latitudes, and whether the polar question
// offers it.

#include <array>
#include <cstdint>
#include <string_view>

// The house systems, numbered as HouseSystem holds them.
enum THouseSystem : uint8_t {
    hsTopocentric = 0,
    hsPlacidus,
    hsRegiomontanus,
    hsCampanus,
    hsKoch,
    hsEqualAsc,
    hsEqualMC,
    hsSolar,
    hs30EP,
    hsOneDay12EP,
    hsMorinus,
    hsWholeHouse
};

inline constexpr int HouseSystemCount = 12;

struct THouseSystemInfo {
    std::string_view Name;
    bool PolarUsable;  // used as it is beyond PolarLatitudeLimit
    bool PolarChoice;  // offered by the polar question
};

// The house systems 0..11, indexed by THouseSystem.
inline constexpr std::array<THouseSystemInfo, HouseSystemCount> HouseSystemTable{{
    {"TOPOCENTR", false, false},
    {"PLACIDUS", false, false},
    {"REGIMONT", false, false},
    {"CAMPANUS", false, false},
    {"KOCH", false, false},
    {"EQUAL HOUSES ASC", true, true},
    {"EQUAL HOUSES MC", true, true},
    {"SOLAR", true, true},
    {"30-EP", true, true},
    {"1 DAY - 12 EP", true, true},
    {"MORINUS", true, true},
    {"WHOLE HOUSE", true, false},
}};

// Names of the house systems 0..11 (the values of HouseSystem).
inline constexpr std::array<std::string_view, HouseSystemCount> HouseSystemNames = [] {
    std::array<std::string_view, HouseSystemCount> names{};
    for (int i = 0; i < HouseSystemCount; ++i) names[i] = HouseSystemTable[i].Name;
    return names;
}();

// True for a system of the table that serves beyond PolarLatitudeLimit;
// false for the others and for numbers outside the table.
inline constexpr bool UsableAtPolarLatitudes(uint8_t system)
{
    return system < HouseSystemCount && HouseSystemTable[system].PolarUsable;
}

// The system the polar rule takes when it may not ask (PolarHouseMode 1).
inline constexpr THouseSystem PolarFallbackSystem = hsOneDay12EP;
