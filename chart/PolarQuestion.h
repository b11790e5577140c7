#pragma once
// The polar question: at polar latitudes HouseCusps may ask the user for a
// house system. There is no desktop on the server: the question goes to a
// replaceable chooser, and the notification of a confirmed choice to a
// replaceable notifier that walks the host's open forms. Both are
// module-wide, set while no chart is being computed (or under the engine
// lock). A chooser must not wait for a person while the engine lock is held;
// the default answers at once as a cancel.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// Texts of the question.
inline constexpr std::string_view PolarQuestionCaption = "House System";
inline constexpr std::string_view PolarQuestionPrompt =
    "For high latitudes (near the Polar circle) we recommend to use one of "
    "these house system :";

// Message sent to the open forms after a confirmed choice.
inline constexpr int32_t PolarChoiceMessage = 2193;

// The question put to the chooser: caption, prompt, the items of the list
// (names of the systems 5..10 in order: those that HouseSystemTable marks
// PolarChoice) and the preselected item (4,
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

// Asks for a house system for a polar chart: offers the systems 5..10 (the
// PolarChoice systems) with
// "1 DAY - 12 EP" preselected. OK with item i selected sets HouseSystem to
// i + 5; OK, selected or not, then sends BroadcastToForms(2193, 0, 0). A
// cancel changes nothing. An item outside 0..5 counts as none selected.
void AskPolarHouseSystem();

// Delivers a message with two parameters synchronously to every open form
// of the host, in component order. The component count is noted first and
// compared before each component and after each delivery; when it has
// changed, the walk starts again from the first component with the new count.
void BroadcastToForms(int32_t message, uint16_t p1, int32_t p2);
