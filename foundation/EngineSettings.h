#pragma once
// The engine's state, all of it, and the rules it is kept by; with the type
// of the one setting that is a formula and the engine's shared constants.
//
// The engine lock is ChartBusy (chart/ChartDriver.h, taken through
// TChartBusyLock). The state, and who writes and reads each piece:
//
//   piece                          written                  read
//   -----------------------------  -----------------------  -----------------
//   the settings below (Settings), by the calculator's       under the lock
//   except the two of the text     click, under the lock:
//                                  HouseSystem and
//                                  TopocentricMode before
//                                  each chart, HouseSystem
//                                  by the polar question
//   DateOrder, TwelveHourClock     never after load time    outside the lock
//                                  (their defaults; only    too: the report's
//                                  tests change them, with  moment text and
//                                  no chart running)        the form's clock
//   EclipseSearchWindow            by FindSolarEclipses,    under the lock
//                                  under the lock
//   EclipseShortcuts,              never in the product;    under the lock
//   NewMoonShortcuts (Switches)    tests set them only
//                                  through
//                                  TEngineSettingsGuard
//   the Sun's values of the last   by SunEphemeris, under   by PlanetEphemeris,
//   SunEphemeris call              the lock                 under the lock
//   (ephemeris/BodyDrivers.h)
//   the lunation memory of the     by the New Moon and      under the lock
//   searches                       eclipse searches, under
//   (chart/LunationMemory.h)       the lock
//   the polar chooser and the      at start-up or where no  under the lock
//   form notifier                  chart is computed
//   (chart/PolarQuestion.h)
//   the pair table MetricsTable    by LoadMetrics at the    under the lock
//   (chart/Metrics.h)              module's start and
//                                  FreeMetrics at its end
//   the one-entry memos of pure    by their own thread      by their own
//   computations (per thread;      only                     thread, no lock
//   foundation/LastValueMemo.h
//   lists them)
//
// So what a thread reads outside the lock (the two text settings) is never
// written while threads run; the tests of the web side show it
// (tests/web/SettingsContractTest.cpp) and CTest's settings_writes finds
// every write of them, and of the switches, in the sources
// (cmake/CheckSettingsWrites.cmake). The settings exist from load time on,
// with the defaults below (no start-up code). They live on the lowest floor
// because every floor reads some of them: the text helpers (TwelveHourClock),
// the calendar (DeltaTMode, DateOrder), the frames (SiderealColumn), the body
// drivers (ApparentPositionMode) and the chart engine the rest. The
// constants at the end are never written.

#include <array>
#include <cstdint>

// A point formula: a length-prefixed byte string of at most 51 tokens, read
// from Tokens[0] to Tokens[Length - 1].
//   0..39  the longitude of that chart point
//   250    sign := plus (for every following term, until the next sign)
//   251    sign := minus
//   253    opens / closes a rate literal (D.MMSS degrees per tropical year
//          counted from 2000 January 1, 0 h)
//   254    opens / closes a degree literal (D.MMSS degrees)
// Inside an open literal every other byte is a character of its text.
// Aggregate, so constant formulas can be built at compile time:
//   constexpr TPointFormula f{5, {0, 250, 1, 251, 2}};
// The chart engine reads and evaluates formulas (chart/PointFormulas.h).
struct TPointFormula {
    uint8_t Length;
    std::array<uint8_t, 51> Tokens;
};

// ---- Settings -------------------------------------------------------------

// House system of the cusps: 0 "TOPOCENTR", 1 "PLACIDUS", 2 "REGIMONT",
// 3 "CAMPANUS", 4 "KOCH", 5 "EQUAL HOUSES ASC", 6 "EQUAL HOUSES MC",
// 7 "SOLAR", 8 "30-EP", 9 "1 DAY - 12 EP", 10 "MORINUS", 11 "WHOLE HOUSE".
inline uint8_t HouseSystem = 1;

// Beyond PolarLatitudeLimit with a system other than 5..11: 0 asks the user,
// 1 uses system 9 for that computation only, any other value keeps the system.
inline uint8_t PolarHouseMode = 0;

// Polar limit, compared with |latitude| as stored (D.MMSS, not converted).
inline double PolarLatitudeLimit = 66.0;

// House of a longitude: 0 by the arcs between cusps, 1 by the zodiac sign of
// the cusp, any other value gives no house.
inline uint8_t HouseMembershipMode = 0;

// 0: geocentric positions; any other value: bodies 0..9 corrected to the place.
inline uint8_t TopocentricMode = 0;

// 0: true node (mean node - 1.6 sin(2D - 2F)); any other value: mean node.
inline uint8_t MeanNodeMode = 0;

// 1: White Moon from its own formula; any other value: opposite the Black Moon.
inline uint8_t WhiteMoonMode = 0;

// Pars points 35, 36: 0 day formulas always; 1 day or night formulas;
// any other value: not computed.
inline uint8_t ParsMode = 1;

// Heliocentric entries 18..29: 0 not computed; 1 the values 0, 30, .., 330;
// 2 copies of the geocentric cusps; any other value not computed.
inline uint8_t HelioHouseMode = 1;

// 1: apparent positions of the Sun and the planets (light time, aberration);
// 0: geometric positions.
inline uint8_t ApparentPositionMode = 1;

// 0: solar eclipses visible at the chart's place; 1: anywhere on the Earth;
// any other value: no eclipse is found.
inline uint8_t EclipseSearchMode = 1;

// Smallest covered part of the Sun's disc (percent) for a New Moon to count
// as an eclipse; 95 or more selects the finer search grid.
inline uint8_t EclipseMinCoverage = 50;

// Column (0-based) of the sidereal offset table used by SiderealOffset.
inline int32_t SiderealColumn = 1;

// 1: Delta T is added to T before the series; 0: not added.
inline uint8_t DeltaTMode = 1;

// Order of day and month in the date text: 0 day first, 1 month first.
inline uint8_t DateOrder = 1;

// 0: 24-hour clock; any other value: 12-hour clock (AM/PM) in ToAmPm, To24h.
inline uint8_t TwelveHourClock = 1;

// Formula of chart point 34 "Picture": Sun + Moon - Mercury.
inline TPointFormula PictureFormula{5, {0, 250, 1, 251, 2}};

// ---- Working value of the eclipse search ----------------------------------

// Lunations searched on each side of the chart time; set by FindSolarEclipses
// at each call (5000 for mode 0, 200 for mode 1, unchanged otherwise).
inline int32_t EclipseSearchWindow = 35;

// ---- Switches of the searches ---------------------------------------------

// True (the default): SolarEclipseTest uses its bounds and FindSolarEclipses
// returns at once for a chart time without a lunation count. False: both do
// all the work their results are defined by (chart/Eclipses.h).
inline bool EclipseShortcuts = true;

// True (the default): PrenatalNewMoon refines only the lunations its choice
// depends on. False: it refines all four (chart/NewMoons.h).
inline bool NewMoonShortcuts = true;

// ---- The whole set at once ---------------------------------------------------

// Every setting above and the eclipse search's working window, as they stand
// when the set is made; Apply writes them all back. The switches are not in
// the set: the product never writes them, and the tests' guard keeps them. Take and apply a set
// under the engine lock, or where no chart is computed.
struct TEngineSettingsSet {
    uint8_t HouseSystem = ::HouseSystem;
    uint8_t PolarHouseMode = ::PolarHouseMode;
    double PolarLatitudeLimit = ::PolarLatitudeLimit;
    uint8_t HouseMembershipMode = ::HouseMembershipMode;
    uint8_t TopocentricMode = ::TopocentricMode;
    uint8_t MeanNodeMode = ::MeanNodeMode;
    uint8_t WhiteMoonMode = ::WhiteMoonMode;
    uint8_t ParsMode = ::ParsMode;
    uint8_t HelioHouseMode = ::HelioHouseMode;
    uint8_t ApparentPositionMode = ::ApparentPositionMode;
    uint8_t EclipseSearchMode = ::EclipseSearchMode;
    uint8_t EclipseMinCoverage = ::EclipseMinCoverage;
    int32_t SiderealColumn = ::SiderealColumn;
    uint8_t DeltaTMode = ::DeltaTMode;
    uint8_t DateOrder = ::DateOrder;
    uint8_t TwelveHourClock = ::TwelveHourClock;
    TPointFormula PictureFormula = ::PictureFormula;
    int32_t EclipseSearchWindow = ::EclipseSearchWindow;

    void Apply() const
    {
        ::HouseSystem = HouseSystem;
        ::PolarHouseMode = PolarHouseMode;
        ::PolarLatitudeLimit = PolarLatitudeLimit;
        ::HouseMembershipMode = HouseMembershipMode;
        ::TopocentricMode = TopocentricMode;
        ::MeanNodeMode = MeanNodeMode;
        ::WhiteMoonMode = WhiteMoonMode;
        ::ParsMode = ParsMode;
        ::HelioHouseMode = HelioHouseMode;
        ::ApparentPositionMode = ApparentPositionMode;
        ::EclipseSearchMode = EclipseSearchMode;
        ::EclipseMinCoverage = EclipseMinCoverage;
        ::SiderealColumn = SiderealColumn;
        ::DeltaTMode = DeltaTMode;
        ::DateOrder = DateOrder;
        ::TwelveHourClock = TwelveHourClock;
        ::PictureFormula = PictureFormula;
        ::EclipseSearchWindow = EclipseSearchWindow;
    }
};

// ---- Shared constants -----------------------------------------------------

// One day in Julian centuries: the ten-digit value, not the quotient 1/36525.
inline constexpr double OneDayInCenturies = 2.737850787e-5;

// Days of the tropical year.
inline constexpr double TropicalYearDays = 365.24219879;

// Time step of the first pass of a chart with daily speeds: 40 seconds, in
// Julian centuries.
inline constexpr double SpeedStep = 1.2675235125e-8;

// Masses in solar masses, for the direction of the barycentre: [0] the Earth
// and the Moon together, then [1..8] Mercury, Venus, Mars, Jupiter, Saturn,
// Uranus, Neptune, Pluto (the bodies 2..9).
inline constexpr std::array<long double, 9> PlanetMasses{
    1.0L / 329390.0L, 1.0L / 6023650.0L, 1.0L / 408523.0L, 1.0L / 3098710.0L, 1.0L / 1047.346L,
    1.0L / 3498.5L,   1.0L / 22869.0L,   1.0L / 19314.0L,  1.0L / 3000000.0L};
