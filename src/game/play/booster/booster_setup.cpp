/*
 * Tells the prefab system which tags build booster components and how attributes, node references
 * and click actions reach their C++ fields, then sets up the effect pools. InstallBoosters hands
 * the app's registry to RegisterBoosterComponents, then records the popup's folder and one pool
 * per effect name. AddButtonType adds what both button kinds share and returns the builder, so
 * each kind chains its own fields after it. The tag, field and action strings are what prefabs
 * refer to, so renaming one means changing the prefabs too.
 */
#include "game/play/booster/booster_setup.h"

#include "foundation/scene/asset_pool.h"
#include "game/play/booster/booster_animation.h"
#include "game/play/booster/booster_holder.h"
#include "game/play/booster/booster_store_popup.h"
#include "game/play/booster/ingame_booster_handler.h"
#include "game/play/booster/ready_booster_handler.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"

namespace game {
namespace {

using host::prefab::Attribute;

// Prefabs name the screen by these strings, so a new Zone needs a row here before a prefab can use
// it.
Zone ZoneOf(const Attribute& a) {
    return a.Enum<Zone>(
        {{"ReadyPopup", Zone::ReadyPopup}, {"FailPopup", Zone::FailPopup}, {"PlayPage", Zone::PlayPage}});
}

// The fields every booster button shares, on the tag of one kind of button.
template <class C>
host::prefab::Registry::Builder<C> AddButtonType(host::prefab::Registry& registry, const std::string& tag) {
    // The button's own type is registered, not the base, so that callers can chain members that
    // only C has.
    auto type = registry.Add<C>(tag);
    // The .template keywords are needed because the builder's type depends on C. OnClickBooster is
    // virtual, so the action runs the override of the button that was clicked.
    type.Field("boosterType", [](C& c, const Attribute& a) { c.boosterType = BoosterTypeOf(a); })
        .template Reference<host::render::UiImage>("boosterSprite", &C::boosterSprite)
        .template Reference<host::render::UiImage>("lockSprite", &C::lockSprite)
        .template Reference<host::Node>("availableRoot", &C::availableRoot)
        .template Reference<host::Node>("unavailableRoot", &C::unavailableRoot)
        .template Reference<host::Node>("unavailablePlus", &C::unavailablePlus)
        .template Reference<host::Node>("selectedRoot", &C::selectedRoot)
        .template Reference<host::Node>("infinityRoot", &C::infinityRoot)
        .template Reference<host::text::Label>("countText", &C::countText)
        .template Reference<host::render::Canvas>("canvas", &C::canvas)
        .Action("OnClickBooster", [](C& c) { c.OnClickBooster(); });
    return type;
}

// The hit animations, and the idle hints' effects.
constexpr const char* kEffects[] = {"BoosterFireball", "BoosterIceArrow", "BoosterThunderBolt",
                                    "Tornado",         "GravityArrow",    "LayerAlarm"};

void RegisterPool(const std::string& item, const std::string& prefab) {
    foundation::Pool::RegisterPrefabPool(item, prefab, "Booster");
}

}  // namespace

// NONE has no row, so it isn't a name a prefab can give. Two kinds go by direction: HORIZONTAL is
// the one titled Ice Arrow and VERTICAL the one titled Thunder Bolt.
BoosterType BoosterTypeOf(const host::prefab::Attribute& a) {
    return a.Enum<BoosterType>({{"FIREBALL", BoosterType::FIREBALL},
                                {"HORIZONTAL", BoosterType::HORIZONTAL},
                                {"VERTICAL", BoosterType::VERTICAL},
                                {"TORNADO", BoosterType::TORNADO},
                                {"ROCKET", BoosterType::ROCKET},
                                {"BOMB", BoosterType::BOMB},
                                {"SPELLBOOK", BoosterType::SPELLBOOK}});
}

// Works on the registry alone and touches no pools or popup folders, so the tags can be registered
// without the rest of InstallBoosters.
void RegisterBoosterComponents(host::prefab::Registry& registry) {
    AddButtonType<IngameBoosterHandler>(registry, "IngameBoosterHandler")
        .Reference<host::render::SortingGroup>("sortingGroup", &IngameBoosterHandler::sortingGroup);
    // The three ready backgrounds are sprites read from attributes, while buttonBackground refers
    // to an image in the prefab.
    AddButtonType<ReadyBoosterHandler>(registry, "ReadyBoosterHandler")
        .Reference<host::Node>("recommendedLabel", &ReadyBoosterHandler::recommendedLabel)
        .Reference<host::Node>("infiniteRoot", &ReadyBoosterHandler::infiniteRoot)
        .Reference<host::text::Label>("infiniteTimerText", &ReadyBoosterHandler::infiniteTimerText)
        .Reference<host::text::Label>("unavailableCountText", &ReadyBoosterHandler::unavailableCountText)
        .Reference<host::render::UiImage>("buttonBackground", &ReadyBoosterHandler::buttonBackground)
        .Reference<host::Node>("unavailableCountBackground", &ReadyBoosterHandler::unavailableCountBackground)
        .Field("readyNormalBackground",
               [](ReadyBoosterHandler& c, const Attribute& a) { c.readyNormalBackground = a.Sprite(); })
        .Field("readySelectedBackground",
               [](ReadyBoosterHandler& c, const Attribute& a) { c.readySelectedBackground = a.Sprite(); })
        .Field("readyLockedBackground",
               [](ReadyBoosterHandler& c, const Attribute& a) { c.readyLockedBackground = a.Sprite(); });
    // UpdateBoosters passes this zone to each button below, so a holder in a popup has to name its
    // own; the class default is PlayPage.
    registry.Add<BoosterHolder>("BoosterHolder").Field("zone", [](BoosterHolder& c, const Attribute& a) {
        c.zone = ZoneOf(a);
    });
    // The hit animations register a tag alone: the board and the target tiles come as arguments of
    // HandleBoosterAnimation, so there is no field for the prefab to fill.
    registry.Add<FireballAnimationHandler>("FireballAnimationHandler");
    registry.Add<IceArrowAnimationHandler>("IceArrowAnimationHandler");
    registry.Add<ThunderBoltAnimationHandler>("ThunderBoltAnimationHandler");
    registry.Add<RainbowAnimationHandler>("RainbowAnimationHandler");
    using Popup = BoosterStoreUnlockPopup;
    // The same kName is the tag here and the key for the prefab folder in InstallBoosters, so the
    // two stay in step if it changes.
    ui::AddPopupType<Popup>(registry, Popup::kName)
        .Reference<host::text::Label>("title", &Popup::title)
        .Reference<host::text::Label>("boosterUnlockDescText", &Popup::boosterUnlockDescText)
        .Reference<host::text::Label>("boosterStoreDescText", &Popup::boosterStoreDescText)
        .Reference<host::text::Label>("boosterUnlockDescTitleText", &Popup::boosterUnlockDescTitleText)
        .Reference<host::Node>("quitButton", &Popup::quitButton)
        .Reference<host::Node>("boosterGainAmount", &Popup::boosterGainAmount)
        .Reference<host::controls::Button>("buyButton", &Popup::buyButton)
        .Reference<host::text::Label>("buyButtonText", &Popup::buyButtonText)
        .Reference<host::Node>("freeButton", &Popup::freeButton)
        .Reference<host::render::UiImage>("boosterSprite", &Popup::boosterSprite)
        .Reference<host::Node>("infiniteIcon", &Popup::infiniteIcon)
        .Action("OnClickBuyBooster", [](Popup& p) { p.OnClickBuyBooster(); })
        .Action("OnClickClaim", [](Popup& p) { p.OnClickClaim(); })
        .Action("OnClickQuit", [](Popup& p) { p.OnClickQuit(); });
}

void InstallBoosters(host::App& app) {
    // The tags go in first, so they are known before the popup folder and the pools point at
    // prefabs that use them.
    RegisterBoosterComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    ui::SetPopupPrefabFolder(BoosterStoreUnlockPopup::kName, "booster");
    // The name is both the pool's key and the last part of the path: "Tornado" gives
    // "booster/effects/Tornado". A new effect needs an entry in kEffects and a prefab at that
    // path.
    for (const char* name : kEffects)
        RegisterPool(name, std::string("booster/effects/") + name);
}

}  // namespace game
