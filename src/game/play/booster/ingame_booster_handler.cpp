/*
 * Taps on the bar arm, disarm or offer a booster, and a later shot on the board spends one and
 * waits for its hit. The buttons share one BarState service, so the static functions and the
 * instances see the same selection, chosen kind and animating flag. OnClickBooster goes through
 * SelectPlayBooster or DeselectPlayBooster, which keep the mask, the armed ability and the
 * selection in step and raise the signal last. ConsumeBooster spends the item and releases the bar
 * before PlayBoosterAnimation starts, and taps are refused while that runs.
 */
#include "game/play/booster/ingame_booster_handler.h"

#include <fmt/format.h>

#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/custom_play_game_view.h"
#include "foundation/scene/asset_pool.h"
#include "game/play/booster/booster_animation.h"
#include "game/play/page/current_game_data.h"
#include "game/play/tutorial/tutorial_popup.h"
#include "host/core/app.h"
#include "host/core/completion.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/screen/mask_handler.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/toast/toast.h"

namespace game {
namespace {

// The bar's one selection, for the app's run.
struct BarState {
    host::Handle<IngameBoosterHandler> selected;
    bool animating = false;
    // A tap writes it and DeselectPlayBooster clears it. SelectPlayBooster leaves it alone, so
    // arming a button directly does not shut out the other kinds.
    BoosterType chosen = BoosterType::NONE;
    host::Signal<> onSelect;
};

BarState& Bar() {
    return host::App::Get().Service<BarState>();
}

// Sets the animating flag for as long as it lives.
class AnimatingHold {
  public:
    // The flag is a bool and not a count, so two holds must not overlap: the first to end would
    // clear it for both.
    AnimatingHold() { Bar().animating = true; }
    // A copy would clear the flag when it died, while the first hold still lived.
    AnimatingHold(const AnimatingHold&) = delete;
    AnimatingHold& operator=(const AnimatingHold&) = delete;
    ~AnimatingHold() {
        // A coroutine frame may be destroyed while the app shuts down, when there is no service
        // left to reach.
        if (host::App::Exists()) Bar().animating = false;
    }
};

void SetActive(const host::Handle<host::Node>& node, bool active) {
    if (node) node->SetActive(active);
}

// Wraps the delay in a Task so that it can stand beside the animation in the list given to
// WhenAny.
host::Task<> Wait(double seconds) {
    co_await host::Delay(seconds);
}

bool IsActive(const host::Handle<host::Node>& node) {
    return node && node->IsActiveSelf();
}

// A screen without the booster mask simply shows none.
void ToggleMask(BoosterType kind) {
    if (ui::MaskHandler::CurrentMaskHandler()) ui::MaskHandler::ToggleBoosterMask(kind, false);
}

// Rises just above the tapped booster, clear of the bar and short of the board's middle.
constexpr float kUnlockToastAbove = 150;

void ShowUnlockToast(BoosterType type, const host::Node& booster) {
    if (auto* toast = ui::ToastMessageSystem::Instance())
        toast->ShowMessageAt(fmt::format("It will open at Level {}", BoosterData::GetBoosterMinLevel(type)),
                             booster, kUnlockToastAbove);
}

}  // namespace

IngameBoosterHandler* IngameBoosterHandler::SelectedIngameBooster() {
    return Bar().selected.Get();
}
bool IngameBoosterHandler::IsBoosterAnimating() {
    return Bar().animating;
}
BoosterType IngameBoosterHandler::ChosenIngameBoosterNow() {
    return Bar().chosen;
}
host::Signal<>& IngameBoosterHandler::OnSelectPlayBooster() {
    return Bar().onSelect;
}

// Reads the drawn node and not the booster data, so the answer is as fresh as the last
// UpdateBoosterStatus.
bool IngameBoosterHandler::IsInfinityShown() const {
    return IsActive(infinityRoot);
}

// Switches the roots off, then builds the picture again from count, lock and unlimited use. The
// available root is laid over the unavailable one: an unlocked booster with a count of 2 has both
// on and no plus, while with a count of 0 it has the unavailable root and the plus.
void IngameBoosterHandler::UpdateBoosterStatus() {
    const int count = Count();
    const bool unlocked = BoosterData::HasBoosterUnlocked(boosterType, levelIndex);
    const bool infinite = BoosterData::IsInfiniteBooster(boosterType, levelIndex);
    SetActive(availableRoot, false);
    SetActive(unavailableRoot, false);
    if (lockSprite) lockSprite->GetNode().SetActive(false);
    SetActive(infinityRoot, false);
    if (unlocked && infinite) {
        SetActive(infinityRoot, true);
    } else {
        SetActive(unavailableRoot, true);
        if (!unlocked && lockSprite) lockSprite->GetNode().SetActive(true);
    }
    // The plus offers a purchase, which a locked booster does not take.
    SetActive(unavailablePlus, unlocked && count < 1);
    SetActive(availableRoot, count > 0);
    if (countText) countText->SetText(fmt::to_string(count));
}

void IngameBoosterHandler::UpdateBoosterSelection() {
    // An unlimited booster keeps its frame on even when another button is the selected one.
    SetActive(selectedRoot, IsInfinityShown() || SelectedIngameBooster() == this);
}

void IngameBoosterHandler::OnClickBooster() {
    auto* controller = CurrentGameData::Get().PlayController();
    // Taps count only when the board is ready for a move and takes input, and a button without an
    // item id does nothing.
    if (!controller || controller->GetCurrentStateIndex() != kestrova::GameStateIndex::READY ||
        controller->IsLockedInput() || boosterItemId.empty())
        return;
    const auto chosen = ChosenIngameBoosterNow();
    // With one kind armed, a tap on another kind stops here, while a tap on the same kind goes on
    // and disarms it below.
    if ((chosen != BoosterType::NONE && chosen != boosterType) || IsBoosterAnimating()) return;
    // While a level tutorial runs, only the booster it shows answers.
    if (TutorialPopup::IsProcessingTutorial() && !TutorialPopup::IsTargetBooster(boosterType)) return;
    if (!BoosterData::IsBoosterUnlocked(boosterType, levelIndex)) {
        ShowUnlockToast(boosterType, GetNode());
        return;
    }
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    // This comes before the usable test, so a second tap disarms the booster even when its count
    // would no longer allow arming it.
    if (BoosterData::IsAbilityUsing(boosterType)) {
        DeselectPlayBooster();
    } else if (IsInfinityShown() || BoosterData::IsBoosterUsable(boosterType, levelIndex)) {
        SelectPlayBooster(this);
        // From here on the other kinds are refused until DeselectPlayBooster resets this to NONE.
        Bar().chosen = boosterType;
    } else {
        // The store answers later, perhaps after the button is gone, so the callback holds a
        // handle and tests it.
        host::Handle<IngameBoosterHandler> self(this);
        OpenBoosterStorePopup(boosterType, false, [self](bool) {
            if (self) self->UpdateBooster();
        });
    }
    UpdateBooster();
}

// A null button counts as kind NONE and leaves nothing selected. The selection is stored before
// the redraw because UpdateBoosterSelection compares the button with it.
void IngameBoosterHandler::SelectPlayBooster(IngameBoosterHandler* newSelectedBooster) {
    const auto kind = newSelectedBooster ? newSelectedBooster->boosterType : BoosterType::NONE;
    ToggleMask(kind);
    auto& bar = Bar();
    bar.selected = newSelectedBooster;
    // An in-level kind's button redraws as its ability arms.
    if (auto* button = BoosterData::IsIngameboosterType(kind) ? BoundButton(kind) : nullptr)
        button->UpdateBooster();
    BoosterData::SelectAbility(kind);
    bar.onSelect.Emit();
}

void IngameBoosterHandler::DeselectPlayBooster() {
    ToggleMask(BoosterType::NONE);
    BoosterData::DeselectAbility(BoosterType::NONE);
    auto& bar = Bar();
    // Kept aside because the bar's handle is cleared first; the old button must already find
    // itself unselected when it redraws.
    auto previous = bar.selected;
    bar.selected = nullptr;
    // Released with the selection, whoever deselects: a chosen kind left behind would refuse every
    // other booster, in later levels too.
    bar.chosen = BoosterType::NONE;
    if (previous) previous->UpdateBooster();
    bar.onSelect.Emit();
}

host::Task<> IngameBoosterHandler::ConsumeBooster(host::Ref<kestrova::Ability> usedAbility,
                                                  custom::view::CustomPlayGameView& view,
                                                  kestrova::TileList tiles) {
    auto* info = BoosterData::GetIngameBoosterInfo(usedAbility.Get());
    auto* button = info ? dynamic_cast<IngameBoosterHandler*>(BoundButton(info->boosterType)) : nullptr;
    // An ability without an in-level button spends nothing and leaves the selection as it is.
    if (!button) co_return;
    // Keeps the button through the wait below, which runs one of its own members.
    host::Ref<IngameBoosterHandler> hold(button);
    // Spent before the animation, so a timeout or a cancelled level does not bring the item back.
    // The unlimited state is read before the deselection redraws the button.
    if (!button->IsInfinityShown()) BoosterData::UseBoosterItem(info->inventoryItemId);
    DeselectPlayBooster();
    button->UpdateBooster();
    co_await button->PlayBoosterAnimation(view, std::move(tiles));
}

host::Task<> IngameBoosterHandler::PlayBoosterAnimation(custom::view::CustomPlayGameView& view,
                                                        kestrova::TileList tiles) {
    // Both holds end with this frame, whether the hit comes, the animation fails, or the level's
    // cancellation destroys it.
    const AnimatingHold animating;
    // Optional because there may be no controller to lock; the current game's controller is
    // preferred to the view's.
    std::optional<custom::InputLockHold> inputLock;
    if (auto* controller = CurrentGameData::Get().PlayController())
        inputLock.emplace(*controller);
    else if (auto* shown = view.Controller())
        inputLock.emplace(*shown);
    auto* info = dynamic_cast<IngameBoosterInfo*>(boosterInfo);
    // Without an effect name there is nothing to wait for, and both holds end at once.
    if (!info || info->effectName.empty()) co_return;
    auto item = foundation::Pool::GetItem(info->effectName);
    auto* handler = item ? item->GetNode().GetComponent<BoosterAnimationHandler>() : nullptr;
    if (!handler) {
        host::LogError("Booster", "No hit animation \"{}\" for {}", info->effectName,
                       BoosterTypeName(boosterType));
        if (item) foundation::Pool::Abandon(item->GetNode());
        co_return;
    }
    host::Ref<BoosterAnimationHandler> animation(handler);
    std::vector<host::Task<>> waits;
    waits.push_back(animation->HandleBoosterAnimation(view, std::move(tiles)));
    waits.push_back(Wait(kHitTimeoutSeconds));
    // WhenAny gives the index of the first to finish: 0 is the animation, 1 the timeout. Either
    // way the caller goes on, so a hit that never comes cannot block the board.
    if (co_await host::WhenAny(std::move(waits)) != 0)
        host::LogWarning("Booster", "The hit animation of {} never reached its hit",
                         BoosterTypeName(boosterType));
}

void IngameBoosterHandler::SetSortingOrderToDefault() {
    BoosterHandler::SetSortingOrderToDefault();
    if (sortingGroup) {
        sortingGroup->sortingLayer = host::render::SortingLayer::GameFront;
        sortingGroup->sortingOrder = -9999;
    }
}

void IngameBoosterHandler::SetSortingOrder(const std::string& layerName, int sortingOrder) {
    // Needs both parts, so a button without a sorting group keeps its order.
    if (!canvas || !sortingGroup) return;
    canvas->overrideSorting = true;
    const auto layer = host::render::SortingLayerByName(layerName);
    canvas->sortingLayer = layer;
    sortingGroup->sortingLayer = layer;
    canvas->sortingOrder = sortingOrder;
    // One above the canvas: an order of 10 gives the canvas 10 and the group 11.
    sortingGroup->sortingOrder = sortingOrder + 1;
}

// Changes only the frame and not the selection; the next UpdateBoosterSelection draws over it.
void IngameBoosterHandler::SetSelectAnimation(bool value) {
    SetActive(selectedRoot, value);
}

void IngameBoosterHandler::OnDestroy() {
    // Compared first, so destroying one button does not drop the selection of another.
    if (host::App::Exists() && Bar().selected.Get() == this) Bar().selected = nullptr;
}

}  // namespace game
