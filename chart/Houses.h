#pragma once
// House systems: the twelve house cusps of a chart in one of twelve systems,
// the polar-latitude rule with its question to the user, and the house that
// holds an ecliptic longitude.
//
// Angles are degrees unless a routine says radians. The settings read here
// (HouseSystem, PolarHouseMode, PolarLatitudeLimit, HouseMembershipMode) are
// module-wide: every routine of this unit runs under the engine lock held by
// the caller of the chart computation and takes no lock itself.

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "chart/ChartRecord.h"

// Names of the house systems 0..11 (the values of HouseSystem).
inline constexpr std::array<std::string_view, 12> HouseSystemNames{
    "TOPOCENTR", "PLACIDUS", "REGIMONT", "CAMPANUS", "KOCH",
    "EQUAL HOUSES ASC", "EQUAL HOUSES MC", "SOLAR", "30-EP",
    "1 DAY - 12 EP", "MORINUS", "WHOLE HOUSE"};

// Twelve house cusps in degrees, index 0..11 for cusps 1..12.
using TCuspArray = std::array<double, 12>;

// House cusps of a chart in the current HouseSystem, after the polar rule:
// when |chart.Moment.Latitude| as stored (D.MMSS) exceeds PolarLatitudeLimit
// and the system is not one of 5..11, PolarHouseMode 0 asks the user
// (AskPolarHouseSystem) and reads HouseSystem again, 1 uses system 9 for this
// call only, any other value keeps the system.
// Given: chart (read: Moment, Longitude[0] for SOLAR); T chart time (Julian
// centuries from 1900 January 0.5, UT); longitude (degrees, east positive);
// latitude (degrees, north positive).
// Returned: cusps 1..12. Entries may lie at 360 or beyond (the caller reduces
// them). A system number above 11 leaves the array as passed in.
void HouseCusps(const TChartRecord& chart, TCuspArray& cusps, double T,
                double longitude, double latitude);

// The cusps of one house system from the prepared angles (the last step of
// HouseCusps, which passes RAMC = 15 LocalSiderealTime(T, 0) + longitude,
// eps = TrueObliquity(T) and the latitude brought into -90..90).
// Given: system 0..11; chart (Moment for systems 8 and 9, Longitude[0] for
// system 7); T; longitude (degrees east, system 6); RAMC, eps, phi (degrees).
// Returned: cusps as HouseCusps; a system above 11 writes nothing.
void CuspsOfSystem(uint8_t system, const TChartRecord& chart, TCuspArray& cusps,
                   double T, double longitude, double RAMC, double eps,
                   double phi);

// Root of g(x) = q sin(f x + RAMC) + cos x (degrees), stepping upward from
// start by 10 degrees and halving the step at each sign change until it is
// below 0.0005: the lower end of a bracket of width 10 / 2^14 degrees.
// A product of exactly 0 moves on without halving. The search gives up when
// x passes start + 1080 (three turns, the period of g for every fraction f
// that HouseCusps passes). With |q| < 1 a root lies below 180; beyond that a
// root may lie anywhere in the three turns, and only with f = 0 (the cusp
// 10, whose longitude does not depend on x) can g keep one sign. Then the
// result is the semi-arc of the clamped equation
// x = arccos(max(-1, min(1, -q sin(f x + RAMC)))) in 0..180 (a point that
// never sets counts a semi-arc of 180, one that never rises 0), found by
// bisection of 0..180 to full precision.
// Given: start, RAMC (degrees); f fraction of the semi-arc; q.
// Returned: x, degrees.
double PlacidusSemiArc(double start, double RAMC, double f, double q);

// Cusp k of the Topocentric system, from the house circle whose pole lies
// 30 (k - 1) degrees from the zenith towards the east point and whose pole
// tangent is tan phi (1 - (k - 1) / 3).
// Given: k 1..6; phi latitude, eps obliquity, RAMC (radians).
// Returned: cusp, ecliptic longitude in radians 0..2 pi (cusp 1 is the
// Ascendant, cusp 4 the IC).
void TopocentricCusp(uint8_t k, double& cusp, double phi, double eps,
                     double RAMC);

// House angle of house k: 30 k + 60 degrees (k = 1 gives 90, k = 10 gives 360).
double HouseAngle(uint8_t k);

// True when none of the chart's cusp longitudes (points 18..29) equals
// NotComputed.
bool CuspsKnown(const TChartRecord& chart);

// House 1..12 that holds the longitude x (degrees), by HouseMembershipMode:
// 0: the first house i whose shorter arc from cusp i to cusp i + 1 holds
// x mod 360, ends included; 1: the first house whose cusp lies in the zodiac
// sign of x (x not reduced). Returned 0 when a cusp is NotComputed, for any
// other mode, or when no house matches.
uint8_t HouseOfLongitude(const TChartRecord& chart, double x);

// ---- The polar question -----------------------------------------------------
//
// At polar latitudes HouseCusps may ask the user for a house system. There is
// no desktop on the server: the question goes to a replaceable chooser, and
// the notification of a confirmed choice to a replaceable notifier that walks
// the host's open forms. Both are module-wide, set while no chart is being
// computed (or under the engine lock). A chooser must not wait for a person
// while the engine lock is held; the default answers at once as a cancel.

// Texts of the question.
inline constexpr std::string_view PolarQuestionCaption = "House System";
inline constexpr std::string_view PolarQuestionPrompt =
    "For high latitudes (near the Polar circle) we recommend to use one of "
    "these house system :";

// Message sent to the open forms after a confirmed choice.
inline constexpr int32_t PolarChoiceMessage = 2193;

// The question put to the chooser: caption, prompt, the items of the list
// (names of the systems 5..10 in order) and the preselected item (4,
// "1 DAY - 12 EP").
struct TPolarQuestion {
    std::string_view Caption;
    std::string_view Prompt;
    std::vector<std::string_view> Items;
    int32_t Selected = -1;
};

// The chooser's answer: Ok false is a cancel; Selected is the chosen item
// 0..5, or -1 when OK was given with no item selected.
struct TPolarAnswer {
    bool Ok = false;
    int32_t Selected = -1;
};

using TPolarChooser = std::function<TPolarAnswer(const TPolarQuestion&)>;

// The default chooser: answers at once as a cancel.
TPolarAnswer CancelPolarQuestion(const TPolarQuestion& question);

// Installs the chooser; an empty function restores the default.
void SetPolarChooser(TPolarChooser chooser);

// The host's open forms as BroadcastToForms walks them: the number of
// components the host owns, whether component i (0-based) is a form, and
// synchronous delivery of a message with its two parameters to component i.
// Unset members count as no components.
struct TFormNotifier {
    std::function<int32_t()> ComponentCount;
    std::function<bool(int32_t)> IsForm;
    std::function<void(int32_t, int32_t, uint16_t, int32_t)> Deliver;
};

// Installs the notifier; the default has no components.
void SetFormNotifier(TFormNotifier notifier);

// Asks for a house system for a polar chart: offers the systems 5..10 with
// "1 DAY - 12 EP" preselected. OK with item i selected sets HouseSystem to
// i + 5; OK, selected or not, then sends BroadcastToForms(2193, 0, 0). A
// cancel changes nothing. An item outside 0..5 counts as none selected.
void AskPolarHouseSystem();

// Delivers a message with two parameters synchronously to every open form
// of the host, in component order. The component count is noted first and
// compared before each component and after each delivery; when it has
// changed, the walk starts again from the first component with the new count.
void BroadcastToForms(int32_t message, uint16_t p1, int32_t p2);
