/*
 * Registers the tutorial popup's type, with its named references and actions, in the app's prefab
 * registry, then sets that popup's prefab folder. The feature and event tutorials are afterwards
 * added to the same registry through their own functions.
 */
#include "game/tutorial/tutorial_setup.h"

#include "game/play/tutorial/tutorial_popup.h"
#include "game/tutorial/event_tutorials.h"
#include "game/tutorial/feature_tutorials.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"

namespace game {

void InstallTutorials(host::App& app) {
    using host::Node;
    using host::prefab::Attribute;
    // Bound by reference, so that the registrations below all reach the app's own library.
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    // The names are plain strings, so renaming a member or method of the popup leaves its string
    // here as it was. The actions capture nothing and work on the popup handed to them, so none
    // has to exist yet.
    ui::AddPopupType<TutorialPopup>(library.GetRegistry(), TutorialPopup::kName)
        .Reference<host::render::UiImage>("maskBackground", &TutorialPopup::maskBackground)
        .Reference<Node>("maskRoot", &TutorialPopup::maskRoot)
        .Reference<Node>("boundRoot", &TutorialPopup::boundRoot)
        .Reference<Node>("descriptionBox", &TutorialPopup::descriptionBox)
        .Reference<host::text::Label>("description", &TutorialPopup::description)
        .Reference<Node>("continueButton", &TutorialPopup::continueButton)
        .Reference<host::text::Label>("continueLabel", &TutorialPopup::continueLabel)
        .Reference<Node>("tapArea", &TutorialPopup::tapArea)
        .Reference<Node>("tapHint", &TutorialPopup::tapHint)
        .Reference<Node>("hand", &TutorialPopup::hand)
        .Action("ShowNextTutorial", [](TutorialPopup& c) { c.ShowNextTutorial(); })
        .Action("OnClickSkip", [](TutorialPopup& c) { c.OnClickSkip(); })
        .Action("OnClickContinue", [](TutorialPopup& c) { c.OnClickContinue(); });
    // Uses the same kName as the type registration above; the two must stay on one key.
    ui::SetPopupPrefabFolder(TutorialPopup::kName, "tutorial");
    RegisterFeatureTutorials(library.GetRegistry());
    RegisterEventTutorials(library.GetRegistry());
}

}  // namespace game
