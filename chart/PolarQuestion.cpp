// The polar question and the notice of a confirmed choice to the open forms.

#include "chart/PolarQuestion.h"

#include <utility>

#include "chart/HouseSystems.h"
#include "foundation/EngineSettings.h"

namespace {

// The layer that stands in for the desktop dialog (see PolarQuestion.h).
TPolarChooser polarChooser = CancelPolarQuestion;
// Its members stay empty until SetFormNotifier runs, so until then BroadcastToForms counts 0
// components and returns without a delivery.
TFormNotifier formNotifier;

}  // namespace

TPolarAnswer CancelPolarQuestion(const TPolarQuestion&)
{
    return {};
}

void SetPolarChooser(TPolarChooser chooser)
{
    // Calling an empty std::function throws, so the default takes its place and
    // AskPolarHouseSystem can call the chooser untested.
    polarChooser = chooser ? std::move(chooser) : TPolarChooser(CancelPolarQuestion);
}

void SetFormNotifier(TFormNotifier notifier)
{
    formNotifier = std::move(notifier);
}

void AskPolarHouseSystem()
{
    TPolarQuestion question;
    question.Caption = PolarQuestionCaption;
    question.Prompt = PolarQuestionPrompt;
    std::vector<uint8_t> offered;  // the system of each item
    for (uint8_t s = 0; s < HouseSystemCount; ++s) {
        if (!HouseSystemTable[s].PolarChoice) continue;
        // Selected is a list position, not a system number. It is read before push_back, so it
        // equals the place s is about to take: with systems 5..8 already listed, system 9 gets
        // position 4.
        if (s == PolarFallbackSystem) question.Selected = static_cast<int32_t>(offered.size());
        offered.push_back(s);
        question.Items.push_back(HouseSystemTable[s].Name);
    }
    const TPolarAnswer answer = polarChooser(question);
    if (!answer.Ok) return;
    // An answer outside the list leaves HouseSystem as it was, yet the forms are still notified.
    if (answer.Selected >= 0 && answer.Selected < static_cast<int32_t>(offered.size()))
        HouseSystem = offered[static_cast<std::size_t>(answer.Selected)];
    BroadcastToForms(PolarChoiceMessage, 0, 0);
}

void BroadcastToForms(int32_t message, uint16_t p1, int32_t p2)
{
    const TFormNotifier host = formNotifier;  // a form may replace it
    auto count = [&]() -> int32_t { return host.ComponentCount ? host.ComponentCount() : 0; };
    int32_t noted = count();
    int32_t i = 0;
    while (i < noted) {
        int32_t now = count();
        if (now != noted) {
            noted = now;
            i = 0;
            continue;
        }
        if (host.IsForm && host.IsForm(i)) {
            if (host.Deliver) host.Deliver(i, message, p1, p2);
            now = count();
            if (now != noted) {
                // Indexes may have shifted, so the walk restarts, and forms already served receive
                // the message again. With 3 components, if delivery to 1 removes one, component 0
                // is served twice.
                noted = now;
                i = 0;
                continue;
            }
        }
        ++i;
    }
}
