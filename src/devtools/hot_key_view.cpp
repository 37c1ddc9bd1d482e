/*
 * Shows a fading overlay that lists the registered hot keys, and supplies the table of global
 * shortcuts. Showing switches the curtain on, fills both labels from HotKeyHelper's registry and
 * fades in; hiding fades out and then switches the curtain off. Both directions go through FadeTo,
 * which lets one fade at a time drive the canvas group. The shortcuts work apart from the view, on
 * the scheduler's time scale, the stored preferences and the wallet.
 */
#include "devtools/hot_key_view.h"

#include <fmt/format.h>

#include "foundation/config/game_constants.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"
#include "host/core/app.h"
#include "host/core/preferences.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"

namespace devtools {

// ---- the list

std::string HotKeyView::Line(const ui::HotKeyBinding& binding) {
    if (binding.subKeyCodes.empty())
        return fmt::format("<color=#FAD656>{}</color>: {}", host::render::KeyName(binding.keyCode),
                           binding.comment);
    std::string subKeys;
    for (const auto key : binding.subKeyCodes) {
        // The separator goes in front of every key but the first, so two sub keys named A and B
        // give "A + B" with nothing trailing.
        if (!subKeys.empty()) subKeys += " + ";
        subKeys += host::render::KeyName(key);
    }
    return fmt::format("<color=#FAD656>{} + {}</color>: {}", subKeys, host::render::KeyName(binding.keyCode),
                       binding.comment);
}

namespace {

std::string Lines(const char* header, const std::vector<ui::HotKeyHelper::Registry>& registries,
                  bool global) {
    std::string text = header;
    for (const auto& entry : registries) {
        // An entry without a caller counts as global. The comparison picks those when `global` is
        // true and the remaining ones when it is false, so the two lists never share an entry.
        if ((entry.caller == nullptr) == global) text += "\n" + HotKeyView::Line(entry.binding);
    }
    return text;
}

}  // namespace

std::string HotKeyView::GlobalLines(const std::vector<ui::HotKeyHelper::Registry>& registries) {
    return Lines("<b>### Global Hotkeys</b>", registries, true);
}

std::string HotKeyView::LocalLines(const std::vector<ui::HotKeyHelper::Registry>& registries) {
    return Lines("<b>### Hotkeys used by this Page or Popups</b>", registries, false);
}

host::Task<> HotKeyView::ShowAsync() {
    // The curtain has to be active before the fade starts, or the rising alpha would not be seen.
    if (auto* backdrop = curtain.Get()) backdrop->SetActive(true);
    // The registry is read anew on each showing, so the list matches the keys registered at that
    // moment.
    const auto& registries = ui::HotKeyHelper::Instance().KeyRegistries();
    if (auto* label = globalHotkeyText.Get()) label->SetText(GlobalLines(registries));
    if (auto* label = localHotkeyText.Get()) label->SetText(LocalLines(registries));
    co_await FadeTo(1, kShowSeconds);
}

host::Task<> HotKeyView::HideAsync() {
    co_await FadeTo(0, kHideSeconds);
}

host::Task<> HotKeyView::FadeTo(float target, double seconds) {
    // The tween's callbacks hold this copy of the handle instead of the view, and check it on each
    // call because the group may be destroyed during the fade.
    host::Handle<host::render::CanvasGroup> group = canvasGroup;
    if (!group) co_return;
    // Stops a fade still under way, otherwise a quick show and hide would both write alpha. The
    // new fade goes on from the current alpha, so nothing jumps.
    host::Tween::KillTarget(*this);
    host::Tween tween = host::Tween::Value([group] { return group ? group->alpha : 0.0f; },
                                           [group](float alpha) {
                                               if (group) group->alpha = alpha;
                                           },
                                           target, seconds);
    // The list also serves a paused game (time scale 0).
    tween.Ease(host::Ease::Linear).Unscaled().Target(*this);
    co_await tween;
    // Reached after the fade. With target 0 the curtain goes off here, since doing it earlier
    // would cut the fade short.
    if (auto* backdrop = curtain.Get()) backdrop->SetActive(target != 0);
}

void HotKeyView::Show() {
    tasks_.Start(ShowAsync());
}

void HotKeyView::OnClickAnywhere() {
    tasks_.Start(HideAsync());
}

void HotKeyView::OnEscape() {
    tasks_.Start(HideAsync());
}

void HotKeyView::HideImmediately() {
    // Must come first: a fade still running would overwrite the zero alpha set below.
    host::Tween::KillTarget(*this);
    if (auto* group = canvasGroup.Get()) group->alpha = 0;
    if (auto* backdrop = curtain.Get()) backdrop->SetActive(false);
}

// Follows the curtain, not the alpha, so it stays true during a fade-out until the curtain is
// switched off. A view without a curtain counts as not shown.
bool HotKeyView::IsShown() const {
    const auto* backdrop = curtain.Get();
    return backdrop && backdrop->IsActiveSelf();
}

// ---- the global shortcuts

double FasterTimeScale(double scale) {
    // From 0.1 the first press gives 1 and the second 10, where it stays.
    return scale < 1 ? 1 : 10;
}

double SlowerTimeScale(double scale) {
    return scale > 1 ? 1 : 0.1;
}

double StepDownTimeScale(double scale) {
    // Repeated presses go from 10 to 1, 0.1 and 0.01, then stay there. At exactly 0.1 the second
    // test fails, which gives 0.01.
    return scale > 1 ? 1 : scale > 0.1 ? 0.1 : 0.01;
}

double StepUpTimeScale(double scale) {
    // The way back up: 0.01 becomes 0.1, then 1, then 10, which is the ceiling.
    return scale < 0.1 ? 0.1 : scale < 1 ? 1 : 10;
}

double PauseOrResumeTimeScale(double scale) {
    // Any scale other than 1 returns to 1, so at 10 the first press restores normal speed and the
    // second one pauses.
    return scale == 1 ? 0 : 1;
}

namespace {

// The returned action reads the scale when the key is pressed, not when the table is built, so
// each press steps on from the speed then in force.
std::function<void()> ChangeTimeScale(double (*step)(double)) {
    return [step] {
        auto& scheduler = host::App::Get().GetScheduler();
        scheduler.SetTimeScale(step(scheduler.Time().timeScale));
    };
}

void UseEveryItem() {
    auto* store = game::OmbrickInstance::Instance();
    if (!store) return;
    for (const auto& item : store->inventoryItems()) {
        const int held = game::Wallet::GetItemCount(item.id);
        // Uses up the whole held count in one call. Items with none held are skipped, so Use is
        // not called with zero.
        if (held > 0) game::Wallet::Use(item.id, held, "cheat");
    }
    // Saved once after the loop instead of after each item.
    game::Wallet::Save();
}

void DeleteEveryPreference() {
    auto& prefs = foundation::StoredPreferences();
    prefs.DeleteAll();
    prefs.Save();
}

}  // namespace

std::vector<ui::HotKeyBinding> GlobalHotKeys() {
    using ui::KeyCode;
    // An entry names its main key first and its sub keys second, while Line prints the sub keys in
    // front. The third field is the text shown in the list.
    return {
        {KeyCode::RightBracket, {KeyCode::LeftAlt}, "게임속도 증가", ChangeTimeScale(&FasterTimeScale)},
        {KeyCode::LeftBracket, {KeyCode::LeftAlt}, "게임속도 감소", ChangeTimeScale(&SlowerTimeScale)},
        {KeyCode::Left, {}, "게임의 속도를 원복/0.1배로 바꿉니다.", ChangeTimeScale(&StepDownTimeScale)},
        {KeyCode::Right, {}, "게임의 속도를 원복/10배로 바꿉니다.", ChangeTimeScale(&StepUpTimeScale)},
        {KeyCode::Down, {}, "게임의 속도를 원복/퍼즈합니다.", ChangeTimeScale(&PauseOrResumeTimeScale)},
        {KeyCode::Delete, {KeyCode::LeftAlt}, "모든 데이터 초기화", &DeleteEveryPreference},
        {KeyCode::Alpha0, {KeyCode::LeftAlt}, "모든 아이템을 소모합니다.", &UseEveryItem},
        {KeyCode::Alpha1,
         {KeyCode::LeftAlt},
         "코인을 1000 얻습니다.",
         [] {
             game::Wallet::Gain(std::string(foundation::catalog::kCoinItemId), 1000, "cheat");
             game::Wallet::Save();
         }},
    };
}

// The strings are the names a prefab binds by, so renaming a member leaves prefabs working but
// changing a string does not. The "ShowAsync" action calls Show, which starts the task, because a
// plain action has nothing to await it.
void RegisterHotKeyView(host::prefab::Registry& registry) {
    registry.Add<HotKeyView>("HotKeyView")
        .Reference("canvasGroup", &HotKeyView::canvasGroup)
        .Reference("curtain", &HotKeyView::curtain)
        .Reference("globalHotkeyText", &HotKeyView::globalHotkeyText)
        .Reference("localHotkeyText", &HotKeyView::localHotkeyText)
        .Action("OnClickAnywhere", [](HotKeyView& view) { view.OnClickAnywhere(); })
        .Action("ShowAsync", [](HotKeyView& view) { view.Show(); });
}

}  // namespace devtools
