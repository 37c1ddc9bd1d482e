/*
 * Draws the dragons and lets the player choose, view and hatch them. Each cell shows one dragon
 * and redraws its frame on selection events; a tap on a plain cell changes the dragon system's
 * selection at once, while a tap on a popup cell changes only the table's pending choice, which
 * the selection popup's OK button commits. The selected-dragon display and the hatching scene each
 * hold one model built from a prefab and remove it before building another. The unlock popup marks
 * its dragon as seen on entry and then runs the hatching under a screen lock.
 */
#include "game/economy/dragon/dragon_screens.h"

#include <fmt/format.h>

#include <cctype>
#include <stdexcept>

#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/dragon/dragon_selection_table.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/cancellation.h"
#include "host/core/log.h"
#include "host/input/input.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"

namespace game {

namespace {

constexpr const char* kLog = "Dragon";

// The dragon system's selection event, as a subscription that ends with its holder.
host::Subscription OnSelection(std::function<void(DragonInfo&)> handler) {
    return DragonSystemHelper::AddOnSelected(std::move(handler));
}

// The light tick of choosing among cells.
void SelectionHaptic() {
    ui::HapticHelper::Play(0.25f, 0.7f);
}

// Ties the screen lock to a scope, so that it is lifted on every way out, including a coroutine
// frame destroyed while it is suspended. Copying is deleted because a copy would unlock a second
// time for a single lock.
struct ScreenLockHold {
    ScreenLockHold() { foundation::ScreenMultiLock::Lock(); }
    ~ScreenLockHold() { foundation::ScreenMultiLock::Unlock(); }
    ScreenLockHold(const ScreenLockHold&) = delete;
    ScreenLockHold& operator=(const ScreenLockHold&) = delete;
};

}  // namespace

// ---- DragonDisplayHandler

std::string DragonDisplayHandler::HasSeenKey(DragonType type) {
    // The type's name is part of the stored key, so renaming a type would lose the flag and show
    // the badge again.
    return fmt::format("Dragon{}_Has_Seen", DragonTypeName(type));
}

void DragonDisplayHandler::OnEnable() {
    // Falls back to a button on the cell's own node when none was set; with neither, the cell
    // still draws but takes no taps.
    if (!btnBody)
        btnBody = host::Handle<host::controls::Button>(GetNode().GetComponent<host::controls::Button>());
    if (btnBody) clicked_ = btnBody->onClick.Connect([this] { OnClickSelectDragon(); });
    selected_ = OnSelection([this](DragonInfo& selectedDragon) { RedrawFrame(selectedDragon); });
}

void DragonDisplayHandler::OnDisable() {
    clicked_.Reset();
    selected_.Reset();
}

// Fills the cell for a dragon. isNested has to be set first, since the body and the badge both
// read it. A null dragon leaves the body as it was and hides the frame, the check and the badge.
void DragonDisplayHandler::Init(const std::shared_ptr<DragonInfo>& dragonInfo, bool isFirstTabFocused) {
    dragon = dragonInfo;
    isNested = dragon && DragonSystemHelper::IsBreeding(*dragon);
    DrawBody();
    RedrawFrame(DragonSystemHelper::SelectedDragon());
    DrawNewBadge(isFirstTabFocused);
}

void DragonDisplayHandler::DrawBody() {
    if (!dragon) return;
    const bool nil = dragon->Type == DragonType::NONE;
    if (isNested) {
        SetSprite(imgDragonFace, FindSprite(dragon->FaceSpriteName));
        SetShown(goLockRoot, false);
        SetShown(goConingSoonRoot, false);
        return;
    }
    // A locked dragon shows its face dimmed under the lock; the nil row its own picture.
    SetSprite(imgDragonFace, FindSprite(dragon->FaceSpriteName));
    // Exactly one of the two roots is shown for a row that is not nested: the lock for a real
    // dragon, the other for the nil row.
    SetShown(goLockRoot, !nil);
    SetShown(goConingSoonRoot, nil);
    if (txtLockDesc) txtLockDesc->SetText(DragonSystemHelper::GetUnlockDescText(*dragon));
}

// Takes the selection as an argument so that the same drawing serves the dragon system's selection
// and the popup's pending choice. NONE never matches, so the nil row stays unframed while nothing
// is selected.
void DragonDisplayHandler::RedrawFrame(const DragonInfo& selectedDragon) {
    const bool selected =
        dragon && selectedDragon.Type != DragonType::NONE && selectedDragon.Type == dragon->Type;
    SetShown(imgSelectedFrame, selected);
    SetShown(imgSelectedCheck, selected);
}

// Asks the dragon system itself, where RedrawFrame trusts the dragon it is given; in a popup cell
// this would therefore ignore the pending choice.
void DragonDisplayHandler::DrawFrame() {
    const bool selected = dragon && DragonSystemHelper::IsSelectedDragon(*dragon);
    SetShown(imgSelectedFrame, selected);
    SetShown(imgSelectedCheck, selected);
}

void DragonDisplayHandler::DrawNewBadge(bool isFirstTabFocused) {
    if (!dragon || !isNested) {
        SetShown(trNewBadge, false);
        return;
    }
    foundation::IntPlayerPrefs seen{HasSeenKey(dragon->Type)};
    // The flag is read and used up only when the first tab has the focus. The first such filling
    // finds no 1, stores it and shows the badge; the next finds 1 and hides it. A filling without
    // the focus leaves the badge for later.
    const bool show = isFirstTabFocused && seen.Get() != 1;
    if (show) seen.Set(1);  // shown on this one filling only
    SetShown(trNewBadge, show);
}

// Answers true when a tap must go no further: there is no dragon, or the dragon system reported
// one that is not nested, in which case a toast has told the player why. Both click handlers rely
// on the null case being caught here, as they dereference the dragon right after.
bool DragonDisplayHandler::ToastWhenUnnested() {
    if (!dragon) return true;
    bool unnested = false;
    DragonSystemHelper::FindUnnestedDragonType(*dragon, [&](DragonType type, const std::string&) {
        unnested = true;
        if (type == DragonType::NONE) {
            ShowToast("Which dragon will be next?");
        } else {
            ShowToast(fmt::format("Clear level {}\nto Unlock!", DragonSystemHelper::GetUnlockLevelOf(type)));
        }
    });
    return unnested;
}

void DragonDisplayHandler::OnClickSelectDragon() {
    if (ToastWhenUnnested()) return;
    PlaySound("btn_click");
    SelectionHaptic();
    // The cell is a toggle: tapping the chosen dragon again clears the choice. Nothing is redrawn
    // here; that is left to the selection event each enabled cell listens to.
    if (DragonSystemHelper::IsSelectedDragon(*dragon)) {
        DragonSystemHelper::DeselectDragon();
    } else {
        DragonSystemHelper::SelectDragon(*dragon);
    }
}

// ---- PopupDragonDisplayHandler

namespace {
// One signal for the whole app, shared by the popup cells: the tapped cell emits its dragon, and
// every listening cell compares itself with it, so the old frame goes off as the new one comes on.
struct PopupDragonSignals {
    host::Signal<const DragonInfo&> onSelectedDragon;
};
}  // namespace

host::Signal<const DragonInfo&>& PopupDragonDisplayHandler::OnSelectedDragon() {
    return host::App::Get().Service<PopupDragonSignals>().onSelectedDragon;
}

void PopupDragonDisplayHandler::Init(const std::shared_ptr<DragonInfo>& dragonInfo) {
    DragonDisplayHandler::Init(dragonInfo, false);
    const bool real = dragon && dragon->Type != DragonType::NONE && isNested;
    SetShown(abilityRoot, real);
    if (dragon) {
        SetSprite(imgAbility, FindSprite(dragon->TypeSpriteName));
        SetText(txtAbility, dragon->Ability().description_short);
    }
    // The frames follow the popup's pending choice, not the dragon system's selection.
    if (table) RedrawFrame(*table->GetSelectedDragon());
    // OnDisable drops this subscription and OnEnable does not renew it, so a cell that is enabled
    // again follows the pending choice only after another Init.
    pending_ = OnSelectedDragon().Connect([this](const DragonInfo& pending) { RedrawFrame(pending); });
}

void PopupDragonDisplayHandler::OnDisable() {
    DragonDisplayHandler::OnDisable();
    pending_.Reset();
}

void PopupDragonDisplayHandler::OnClickSelectDragon() {
    if (ToastWhenUnnested()) return;
    PlaySound("btn_click");
    SelectionHaptic();
    if (!table) return;
    const auto& pending = table->GetSelectedDragon();
    // Unlike a plain cell, a second tap on the pending dragon changes nothing: here a choice can
    // be replaced but not cleared.
    if (pending && pending->Type == dragon->Type) return;
    // The table is updated before the signal goes out, so a handler that asks the table finds the
    // new choice.
    table->SetSelectedDragon(dragon);
    OnSelectedDragon().Emit(*dragon);
}

// ---- DragonHandler

std::string DragonHandler::PrefabOf(const std::string& modelPath) {
    // Lowers each capital and puts an underscore before it, unless it opens the path or follows a
    // slash. Models/RedDragon becomes models/red_dragon, and a run of capitals is split letter by
    // letter, so AB becomes a_b.
    std::string prefab;
    for (std::size_t i = 0; i < modelPath.size(); ++i) {
        const char c = modelPath[i];
        // The cast is needed because isupper and tolower are undefined for negative values, which
        // a plain char may hold for bytes above 127.
        if (std::isupper(static_cast<unsigned char>(c))) {
            if (i > 0 && modelPath[i - 1] != '/') prefab += '_';
            prefab += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            prefab += c;
        }
    }
    return prefab;
}

// Builds the model of a dragon under the given parent. Callers must expect null, which comes back
// when no node was built or when its root has no DragonHandler. Prefab errors are logged but do
// not by themselves withhold the model.
DragonHandler* DragonHandler::Instantiate(const DragonInfo& dragonInfo, host::Node* parent) {
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    std::string prefab = PrefabOf(dragonInfo.ModelPath);
    if (!library.Contains(prefab)) {
        host::LogWarning(kLog, "No dragon model at {}: the Dovurid stands in", dragonInfo.ModelPath);
        prefab = PrefabOf(kFallbackModelPath);
    }
    std::vector<host::prefab::PrefabError> errors;
    host::Ref<host::Node> node = library.Instantiate(prefab, parent, &errors);
    for (const auto& error : errors)
        host::LogError(kLog, "{}", error.ToString());
    return node ? node->GetComponent<DragonHandler>() : nullptr;
}

void DragonHandler::PlayNestIdle() {
    if (animator) animator->Play("nestIdle");
}

void DragonHandler::PlayReadyOn() {
    if (animator) animator->Play("readyOn");
}

// ---- SelectedDragonDisplayHandler

void SelectedDragonDisplayHandler::OnWillLoad() {
    Init(DragonSystemHelper::Model().SelectedDragon);
}

void SelectedDragonDisplayHandler::OnEnable() {
    // On the first enabling there may be no dragon yet, and OnWillLoad does the filling. On a
    // later one this catches up with a choice made while the display was off and renews the
    // subscription that OnDisable dropped.
    if (dragon) Init(DragonSystemHelper::Model().SelectedDragon);
    // A developer's look at each model: 6, 7 and 8 show (not choose) the three dragons.
    keys_ =
        host::App::Get().Service<host::input::InputSystem>().onText.Connect([this](const std::string& typed) {
            if (foundation::ScreenMultiLock::IsLock()) return;
            const DragonType type = typed == "6"   ? DragonType::Dovurid
                                    : typed == "7" ? DragonType::Zavuvudi
                                    : typed == "8" ? DragonType::Vodevivo
                                                   : DragonType::NONE;
            if (type == DragonType::NONE) return;
            // The dragon system's selection is untouched, so the next selection event or Init
            // brings the chosen dragon back.
            dragon = DragonSystemHelper::GetDragonInfo(type);
            Redraw();
        });
}

void SelectedDragonDisplayHandler::OnDisable() {
    selected_.Reset();
    keys_.Reset();
}

void SelectedDragonDisplayHandler::OnDestroy() {
    ReleaseDragon();
}

void SelectedDragonDisplayHandler::Init(const std::shared_ptr<DragonInfo>& selected) {
    dragon = selected;
    Redraw();
    // The handler reads the model's shared pointer and not its argument, because the display keeps
    // shared ownership of its dragon and the event hands over only a reference.
    selected_ = OnSelection([this](DragonInfo&) {
        dragon = DragonSystemHelper::Model().SelectedDragon;
        Redraw();
    });
}

void SelectedDragonDisplayHandler::Redraw() {
    if (!dragon) return;
    LoadDragon();
    const bool nil = dragon->Type == DragonType::NONE;
    SetText(txtDragonName, nil ? std::string("NONE") : dragon->GetTypeString());
    SetSprite(imgAbilityType, FindSprite(dragon->TypeSpriteName));
    // The gift's row, icon and text, is left out for no dragon.
    if (imgAbilityType) {
        // The icon's parent stands for the whole row; an icon without a parent is hidden alone.
        host::Node& icon = imgAbilityType->GetNode();
        (icon.Parent() ? *icon.Parent() : icon).SetActive(!nil);
    }
    SetText(txtAbility, dragon->Ability().description);
    prevDragon = dragon;
}

// Brings the model in line with the dragon, which must not be null; Redraw checks that first. A
// model that already reports the right type is kept, so a redraw does not restart its idle
// animation. Another type is released before the new one is built, and NONE leaves no model at
// all.
void SelectedDragonDisplayHandler::LoadDragon() {
    if (dragon->Type == DragonType::NONE) {
        ReleaseDragon();
        return;
    }
    if (dragonHandler && dragonHandler->GetDragonType() != dragon->Type) ReleaseDragon();
    if (dragonHandler) return;
    DragonHandler* model = DragonHandler::Instantiate(*dragon, dragonRoot.Get());
    // The handle stays empty after a failed build, so the next redraw tries again.
    if (!model) return;
    host::Node& node = model->GetNode();
    node.SetLocalPosition({0, 0, 0});
    node.SetLocalScale({1, 1, 1});
    model->PlayNestIdle();
    dragonHandler = host::Handle<DragonHandler>(model);
}

// The handle is cleared at once because LoadDragon tests it straight afterwards to decide whether
// to build a new model.
void SelectedDragonDisplayHandler::ReleaseDragon() {
    if (DragonHandler* model = dragonHandler.Get()) model->GetNode().Destroy();
    dragonHandler = {};
}

// ---- DragonOpenHandler

std::string DragonOpenHandler::NameText(DragonType type) {
    // Only the three real dragons have a hatching name. NONE or an unknown value throws, so
    // PlayAsync may run only when the last nested dragon is a real one.
    switch (type) {
        case DragonType::Vodevivo:
            return "<color=#9C21F2>Vodevivo</color>";
        case DragonType::Zavuvudi:
            return "<color=#FF517A>Zavuvudi</color>";
        case DragonType::Dovurid:
            return "<color=#FB3829>Dovurid</color>";
        default:
            throw std::out_of_range(fmt::format("no dragon to hatch of type {}", static_cast<int>(type)));
    }
}

void DragonOpenHandler::OnDestroy() {
    events_.Reset();
}

// Plays the hatching of the last nested dragon. The model is built unseen, and the open
// animation's events then grow it and send it flying. The end position is stored because the
// flight starts later, from such an event. The task ends after the unlock popup's fixed show time
// or through the token; it does not wait for the animation or the flight to finish.
host::Task<> DragonOpenHandler::PlayAsync(host::CancellationToken cancelToken, glm::vec3 endPosition) {
    endDragonPosition = endPosition;
    if (animator) animator->Play("ready");
    const std::shared_ptr<DragonInfo> last = DragonSystemHelper::LastNestedDragon();
    if (DragonHandler* old = dragonHandler.Get()) old->GetNode().Destroy();
    dragonHandler = {};
    if (DragonHandler* model = DragonHandler::Instantiate(*last, dragonPivot.Get())) {
        model->GetNode().SetLocalPosition({0, 0, 0});
        // Zero scale keeps the model unseen until the OnScaleUpDragon event grows it to 1.
        model->GetNode().SetLocalScale(glm::vec3(0));
        model->PlayNestIdle();
        dragonHandler = host::Handle<DragonHandler>(model);
    }
    SetText(nameText, NameText(last->Type));
    // Connected once and kept for later plays, since a second handler would run each event's sound
    // and tween twice. This has to come before the open animation starts, so that its events find
    // a listener.
    if (animator && animator->GetAnimator() && !events_.IsConnected()) {
        events_ = animator->GetAnimator()->onEvent.Connect([this](const std::string& name) {
            if (name == "OnScaleUpDragon") OnScaleUpDragon();
            if (name == "OnMoveDragon") OnMoveDragon();
        });
    }
    if (animator) animator->Play("open");
    PlaySound("reward_appear");
    if (host::Node* pivot = eggPivot.Get()) {
        // The pivot starts at the end position and slides to its own origin in 0.3 seconds; the
        // dragon later flies back to that same point.
        pivot->SetWorldPosition(endPosition);
        host::Tween::LocalMove(*pivot, {0, 0, 0}, 0.3).Ease(host::Ease::Linear).Target(*pivot);
    }
    co_await host::Delay(DragonUnlockPopup::kShowSeconds, host::TimeKind::Scaled, cancelToken);
}

void DragonOpenHandler::OnScaleUpDragon() {
    PlaySound("weekend_unlock");
    if (DragonHandler* model = dragonHandler.Get())
        host::Tween::Scale(model->GetNode(), 1.0f, 0.5).Ease(host::Ease::OutBack).Target(model->GetNode());
}

void DragonOpenHandler::OnMoveDragon() {
    DragonHandler* model = dragonHandler.Get();
    if (!model) return;
    host::Node& node = model->GetNode();
    // A flight from x 0, y 1 to x 4, y 6 gets a control point at x 2, halfway across, and y 6 + 1
    // + 0.2 * 5 = 8, higher than both ends.
    const glm::vec3 start = node.WorldPosition();
    const glm::vec3 end = endDragonPosition;
    // One cubic segment whose first control point lifts the flight above both ends.
    const glm::vec3 control1{start.x + (end.x - start.x) / 2, end.y + start.y + 0.2f * (end.y - start.y),
                             end.z};
    host::Sequence flight;
    flight.Insert(
        0,
        host::Tween::Path(node, {end, control1, end}, 0.8, host::PathSpace::World).Ease(host::Ease::InSine));
    // Starting at 0.2 and lasting 0.6, the shrinking ends at 0.8 together with the flight.
    flight.Insert(0.2, host::Tween::Scale(node, 0.2f, 0.6).Ease(host::Ease::InSine));
    // The completion callback runs later and tests this handle, because the node may have been
    // destroyed by then. The model is only hidden on landing; the next PlayAsync destroys it.
    host::Handle<host::Node> flyer(&node);
    flight.OnComplete([flyer] {
        PlaySound("all_collect");
        ui::HapticHelper::Play(0.3f, 0.5f);
        if (flyer) flyer->SetActive(false);
    });
    flight.Target(node);
}

// ---- DragonSelectionPopup

void DragonSelectionPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    if (!selectionTable) return;
    // The handler holds its own copy of the table's handle and tests it on each event, so it
    // depends neither on this popup nor on the table still being there.
    selected_ = OnSelection([table = selectionTable](DragonInfo&) {
        if (table) table->OnWillLoad();
    });
    selectionTable->Initialize();
    selectionTable->OnWillLoad();
}

void DragonSelectionPopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    selected_.Reset();
}

void DragonSelectionPopup::OnClickQuit() {
    PlaySound("btn_click");
    ui::HapticHelper::PlayButton();
    ui::PopupManager::Instance().CloseByName(kName);
}

// Commits the pending choice. Until this point taps in the popup's cells have changed only the
// table, so leaving through OnClickQuit alone keeps the previous selection. An empty or NONE
// choice clears the selection.
void DragonSelectionPopup::OnClickOK() {
    if (selectionTable) {
        const std::shared_ptr<DragonInfo> choice = selectionTable->GetSelectedDragon();
        if (!choice || choice->Type == DragonType::NONE) {
            DragonSystemHelper::DeselectDragon();
        } else {
            DragonSystemHelper::SelectDragon(*choice);
        }
    }
    OnClickQuit();
}

// ---- DragonUnlockPopup

std::string DragonUnlockPopup::ShownKey(DragonType type) {
    return fmt::format("DragonUnlockPopupShown_{}", DragonTypeName(type));
}

bool DragonUnlockPopup::HasSeenLastDragonPopup() {
    return foundation::StoredPreferences().HasKey(ShownKey(DragonSystemHelper::LastNestedDragon()->Type));
}

void DragonUnlockPopup::SetHasSeenLastDragonPopup(bool value) {
    SetDragonUnlockPopupShow(DragonSystemHelper::LastNestedDragon()->Type, value);
}

void DragonUnlockPopup::SetDragonUnlockPopupShow(DragonType type, bool value) {
    foundation::StoredPreferences().SetInt(ShownKey(type), value ? 1 : 0);
}

void DragonUnlockPopup::DeleteDragonUnlockPopupShown(DragonType type) {
    foundation::StoredPreferences().DeleteKey(ShownKey(type));
}

bool DragonUnlockPopup::IsDue() {
    // The nest's tutorial introduces the first dragon; with no tutorials in the game yet, there
    // is nothing to wait for.
    const DragonType type = DragonSystemHelper::LastNestedDragon()->Type;
    // NONE has nothing to hatch, and NameText would throw for it.
    if (type == DragonType::NONE || type == DragonType::Dovurid) return false;
    return PlayerInfo::HighestClearedLevelIndex() >= DragonSystemHelper::GetUnlockLevelOf(type) &&
           !HasSeenLastDragonPopup();
}

void DragonUnlockPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    LiftNestButton(true);
    // Marked on entry and not after the hatching, so IsDue already answers no for this dragon
    // while the scene plays, however it ends.
    SetHasSeenLastDragonPopup(true);
}

void DragonUnlockPopup::OnDidEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnDidEnter(param);
    StartRoutine(Hatch());
}

void DragonUnlockPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    LiftNestButton(false);
}

// Raises the nest tab's canvas above this popup, or puts it back. The lifted_ flag makes repeated
// calls harmless: a second lift would otherwise save the raised order as the original one. With
// the tab at order 5 and the popup at 100, the tab goes to 110 and later returns to 5. Without a
// button or a canvas on it, nothing happens.
void DragonUnlockPopup::LiftNestButton(bool lift) {
    host::render::Canvas* canvas =
        nestTabButton ? nestTabButton->GetComponent<host::render::Canvas>() : nullptr;
    if (!canvas) return;
    if (lift && !lifted_) {
        liftedOrder_ = canvas->sortingOrder;
        canvas->overrideSorting = true;
        if (const auto* own = Canvas()) canvas->sortingOrder = own->sortingOrder + 10;
        lifted_ = true;
    } else if (!lift && lifted_) {
        canvas->overrideSorting = false;
        canvas->sortingOrder = liftedOrder_;
        lifted_ = false;
    }
}

host::Task<> DragonUnlockPopup::Hatch() {
    // Whichever way this ends (done, or the popup destroyed and this frame dropped), the
    // screen unlocks and the popup goes.
    struct Ending {
        bool finished = false;
        ~Ending() {
            if (!finished) host::Log(host::LogLevel::Verbose, kLog, "Destroyed DragonUnlockPopup Object");
            // A destructor cannot await, and this routine is ending, so the close is handed to the
            // popup manager's own tasks. The test skips it when the popup has already left the
            // stack.
            if (IsPopupStacked(kName)) ui::PopupManager::Instance().Tasks().Start(CloseOwnPopup(kName));
        }
    } ending;
    // Declared after the ending object and so destroyed before it: the screen is unlocked first,
    // and only then is the popup closed.
    const ScreenLockHold lock;
    // The landing point is the nest tab's place when such a holder is found, otherwise the point
    // already set on the open handler, otherwise the origin.
    glm::vec3 end = dragonOpenHandler ? dragonOpenHandler->endDragonPosition : glm::vec3(0);
    IDragonTutorialHolder* holder = dynamic_cast<IDragonTutorialHolder*>(GainItemHelper::Find("NestTab"));
    if (holder) end = holder->GetDestPos();
    if (dragonOpenHandler) co_await dragonOpenHandler->PlayAsync(host::CancellationToken(), end);
    // Found again: the tab button may have gone meanwhile.
    if (auto* landing = dynamic_cast<IDragonTutorialHolder*>(GainItemHelper::Find("NestTab")))
        landing->OnWillEnd();
    // Reached only when the scene has played through; on any earlier exit the flag stays false and
    // the destructor logs it.
    ending.finished = true;
}

}  // namespace game
