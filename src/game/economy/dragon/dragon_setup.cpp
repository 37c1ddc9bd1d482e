/*
 * Ties the dragon screens' C++ components to the tag and attribute names that prefabs use, so that
 * a loaded prefab can fill their members. RegisterDragonComponents needs no more than a registry,
 * and describes cells, displays, the nest tab and two popups. InstallDragonScreens hands it the
 * running app's registry, then tells the popup system which folder holds the two popups' prefabs.
 * The quoted names are a contract with the prefab data: renaming one here without changing the
 * prefabs breaks the link, while the C++ members can be renamed freely.
 */
#include "game/economy/dragon/dragon_setup.h"

#include <string>

#include "game/economy/dragon/dragon_screens.h"
#include "game/economy/dragon/dragon_selection_table.h"
#include "game/economy/dragon/nest_tab.h"
#include "host/animation/animator_component.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "ui/list/table_view.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"

namespace game {

namespace {

using host::prefab::Attribute;
using host::prefab::Registry;

// Shared by both dragon popups; InstallDragonScreens pairs it with each popup's name.
constexpr const char* kPopupFolder = "dragon";

// Binds the references that the plain cell and the popup cell have in common. It is a template
// over the component type because each builder takes member pointers of its own class C, so a
// field added here must exist under the same name in both handlers.
template <class C>
void AddCellFields(Registry::Builder<C>& type) {
    // The template keyword is required: type depends on C, and without it the compiler would read
    // the < after Reference as a comparison.
    type.template Reference<host::render::UiImage>("imgDragonFace", &C::imgDragonFace)
        .template Reference<host::Node>("imgSelectedFrame", &C::imgSelectedFrame)
        .template Reference<host::Node>("imgSelectedCheck", &C::imgSelectedCheck)
        .template Reference<host::Node>("trNewBadge", &C::trNewBadge)
        .template Reference<host::Node>("goLockRoot", &C::goLockRoot)
        .template Reference<host::text::Label>("txtLockDesc", &C::txtLockDesc)
        .template Reference<host::Node>("goConingSoonRoot", &C::goConingSoonRoot)
        .template Reference<host::controls::Button>("btnBody", &C::btnBody);
}

// Maps the text of a prefab attribute to a dragon type. The spellings match those of
// DragonTypeName, but this table is separate, so a new dragon has to be added in both places.
DragonType ParseType(const Attribute& a) {
    return a.Enum<DragonType>({{"NONE", DragonType::NONE},
                               {"Dovurid", DragonType::Dovurid},
                               {"Zavuvudi", DragonType::Zavuvudi},
                               {"Vodevivo", DragonType::Vodevivo}});
}

}  // namespace

// Adds every dragon tag to the registry in one go. The single lookup of "DragonHandler" stands for
// the whole set, so a second call with the same registry returns before adding anything, and that
// tag must stay among those registered here.
void RegisterDragonComponents(Registry& registry) {
    if (registry.Find("DragonHandler")) return;  // once per registry
    auto cell = registry.Add<DragonDisplayHandler>("DragonDisplayHandler");
    AddCellFields(cell);
    auto popupCell = registry.Add<PopupDragonDisplayHandler>("PopupDragonDisplayHandler");
    AddCellFields(popupCell);
    // The popup cell carries the shared fields plus three for showing the dragon's ability.
    popupCell.Reference<host::Node>("abilityRoot", &PopupDragonDisplayHandler::abilityRoot)
        .Reference<host::render::UiImage>("imgAbility", &PopupDragonDisplayHandler::imgAbility)
        .Reference<host::text::Label>("txtAbility", &PopupDragonDisplayHandler::txtAbility);
    // "type" is plain data rather than a link to another node, so it goes through a setter that
    // parses the attribute.
    registry.Add<DragonHandler>("DragonHandler")
        .Field("type", [](DragonHandler& c, const Attribute& a) { c.type = ParseType(a); })
        .Reference<host::animation::AnimatorComponent>("animator", &DragonHandler::animator);
    registry.Add<SelectedDragonDisplayHandler>("SelectedDragonDisplayHandler")
        .Reference<host::Node>("dragonRoot", &SelectedDragonDisplayHandler::dragonRoot)
        .Reference<host::render::UiImage>("imgAbilityType", &SelectedDragonDisplayHandler::imgAbilityType)
        .Reference<host::text::Label>("txtAbility", &SelectedDragonDisplayHandler::txtAbility)
        .Reference<host::text::Label>("txtDragonName", &SelectedDragonDisplayHandler::txtDragonName);
    // Six members are filled here; endDragonPosition is read as a three-part vector, the other
    // five are references.
    registry.Add<DragonOpenHandler>("DragonOpenHandler")
        .Reference<host::animation::AnimatorComponent>("animator", &DragonOpenHandler::animator)
        .Reference<host::text::Label>("nameText", &DragonOpenHandler::nameText)
        .Reference<host::Node>("dragonPivot", &DragonOpenHandler::dragonPivot)
        .Reference<host::Node>("eggRoot", &DragonOpenHandler::eggRoot)
        .Reference<host::Node>("eggPivot", &DragonOpenHandler::eggPivot)
        .Field("endDragonPosition",
               [](DragonOpenHandler& c, const Attribute& a) { c.endDragonPosition = a.Vec3(); });
    // The three object bases are kept as text; only the table view is bound as a reference.
    registry.Add<DragonSelectionTableHandler>("DragonSelectionTableHandler")
        .Reference<ui::TableView>("tableScrollRect", &DragonSelectionTableHandler::tableScrollRect)
        .Field("dragonPageObjectBase",
               [](DragonSelectionTableHandler& c, const Attribute& a) { c.dragonPageObjectBase = a.Text(); })
        .Field("dragonPopupObjectBase",
               [](DragonSelectionTableHandler& c, const Attribute& a) { c.dragonPopupObjectBase = a.Text(); })
        .Field("tutorialDragonObjectBase", [](DragonSelectionTableHandler& c, const Attribute& a) {
            c.tutorialDragonObjectBase = a.Text();
        });
    // NestTab tests each of these five for null before using it, so a prefab may leave some out.
    registry.Add<NestTab>("NestTab")
        .Reference<DragonSelectionTableHandler>("dragonTable", &NestTab::dragonTable)
        .Reference<SelectedDragonDisplayHandler>("dragonDisplay", &NestTab::dragonDisplay)
        .Reference<host::Node>("lockDisplay", &NestTab::lockDisplay)
        .Reference<host::animation::AnimatorComponent>("lightAnimator", &NestTab::lightAnimator)
        .Reference<host::text::Label>("unlockDescText", &NestTab::unlockDescText);
    // Popups go through ui::AddPopupType under their kName, the same constant InstallDragonScreens
    // uses for the folder. The actions give prefab buttons a name to call.
    ui::AddPopupType<DragonSelectionPopup>(registry, DragonSelectionPopup::kName)
        .Reference<DragonSelectionTableHandler>("selectionTable", &DragonSelectionPopup::selectionTable)
        .Action("OnClickQuit", [](DragonSelectionPopup& c) { c.OnClickQuit(); })
        .Action("OnClickOK", [](DragonSelectionPopup& c) { c.OnClickOK(); });
    ui::AddPopupType<DragonUnlockPopup>(registry, DragonUnlockPopup::kName)
        .Reference<DragonOpenHandler>("dragonOpenHandler", &DragonUnlockPopup::dragonOpenHandler)
        .Reference<host::Node>("nestTabButton", &DragonUnlockPopup::nestTabButton);
}

void InstallDragonScreens(host::App& app) {
    // Uses the registry owned by the app's prefab library, so the tags are known to prefabs loaded
    // through it.
    RegisterDragonComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    for (const char* popup : {DragonSelectionPopup::kName, DragonUnlockPopup::kName})
        ui::SetPopupPrefabFolder(popup, kPopupFolder);
}

}  // namespace game
