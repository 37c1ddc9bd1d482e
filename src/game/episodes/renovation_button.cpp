/*
 * Draws the side bar's episode button from the episode manager's state and takes a tap to the
 * place where the current episode is played. Redraw reads everything afresh from the manager, so
 * it can run at any time: on start, on enabling, on the manager's redraw signal and after a gain
 * is booked. A gain runs from GainAnimation through the gain handler to OnComplete, which collects
 * the magic power and redraws. A tap ends in Open, which holds the button by handle because the
 * button may be gone before the routine ends.
 */
#include "game/episodes/renovation_button.h"

#include <fmt/format.h>

#include "game/economy/popups/popup_names.h"
#include "game/economy/popups/popup_parts.h"
#include "game/episodes/episode_manager.h"
#include "game/episodes/episode_story.h"
#include "game/episodes/episode_unlock.h"
#include "game/episodes/renovation_page.h"
#include "game/episodes/renovation_tutorials.h"
#include "game/seams/main_page_tabs.h"
#include "host/animation/animator_component.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/page/page_manager.h"
#include "ui/page/page_utility.h"
#include "ui/popup/popup_manager.h"

namespace game::episode {

namespace {

EpisodeManager& EM() {
    return EpisodeManager::Instance();
}

}  // namespace

// ---- RenovationGainHandler

void RenovationGainHandler::InitGainIcon() {
    // Zero scale keeps the badge out of sight until the gain animation runs; it waits 120 units to
    // the right of a left-hand icon, or to the left of a right-hand one.
    if (!gain) return;
    gain->SetLocalScale(glm::vec3(0));
    gain->EnsureRect().anchoredPosition = {isLeft ? 120.0f : -120.0f, 0};
}

host::Task<> RenovationGainHandler::GainWithAnimation() {
    co_await GainAnimation();
    // Booked after the badge has landed and before the punch, so the new count is on the button
    // while the icon moves.
    if (gainHandler) gainHandler->OnComplete();
    if (iconTr) icon = iconTr;
    IconAnimation();
    co_await host::Delay(0.5);
}

// ---- RenovationButton

bool RenovationButton::CanShow() const {
    return EM().NeedShowRenovationButton();
}

int RenovationButton::AvailableRenovationCount() {
    const auto& tasks = EM().CurrentEpisodeData().tasks;
    const int balance = EM().MagicPowerCount();
    int total = 0;
    int count = 0;
    // The index is clamped before the cast, as a negative one would become a huge unsigned number.
    // With a balance of 5 and next amounts 2, 2 and 3 the totals run 2, 4, 7, so the loop stops at
    // the third and the count is 2.
    for (auto t = static_cast<std::size_t>(std::max(EM().CurrentTaskIndex(), 0)); t < tasks.size(); ++t) {
        total += tasks[t].amount;
        if (total > balance) break;
        ++count;
    }
    return count;
}

void RenovationButton::Redraw() {
    SetShown(badge, EM().CanRenovation());
    SetText(badgeText, fmt::to_string(AvailableRenovationCount()));
    DrawNormal();
}

void RenovationButton::DrawNormal() {
    const bool unlock = EM().HasUnlockEpisode();
    SetText(titleText, unlock ? "Unlock Episode" : "Episode");
    SetSprite(background, FindSprite(unlock ? "btn_mainicon_bg02" : "btn_mainicon_bg01"));
    SetSprite(textBGImage, FindSprite(unlock ? "img_iconbar_episode_bg02" : "img_iconbar_episode_bg01"));
    SetShown(textBG, EM().CurrentEpisodeIndex() < EpisodeManager::EpisodeCount());
}

bool RenovationButton::CanAnimation() {
    return EM().CurrentMagicPowerInGame() > 0;
}

int RenovationButton::GetCurrentProgressInGame() {
    return EM().CurrentMagicPowerInGame();
}

// Returns an already finished task: the caller goes on at once while the gain plays as the
// button's own routine.
host::Task<> RenovationButton::GainAnimation() {
    Tasks().Start(GainAnimationAsync());
    return host::Task<>::Done();
}

host::Task<> RenovationButton::GainAnimationAsync() {
    if (animator) animator->SetEnabled(false);
    if (gainHandler) {
        co_await gainHandler->GainWithAnimation();
    } else {
        // With no gain handler to call back, the gain is booked here without an animation.
        OnComplete();
    }
    if (animator) animator->SetEnabled(true);
}

void RenovationButton::OnComplete() {
    EM().CollectMagicPowerInGame();
    Redraw();
}

void RenovationButton::Start() {
    RenovationButtonTutorialPopup::renovationButton = host::Handle<RenovationButton>(this);
    if (auto* button = GetNode().GetComponentInChildren<host::controls::Button>(true))
        click_ = button->onClick.Connect([this] { OnClick(); });
    if (!gainHandler) gainHandler = GetNode().GetComponent<RenovationGainHandler>();
    if (gainHandler) gainHandler->AddHandler(*this);
    redraw_ = EM().OnRedraw().Connect([this] { Redraw(); });
    Redraw();  // the first enabling came before the prefab's references were bound
}

void RenovationButton::OnEnable() {
    Redraw();
}

void RenovationButton::OnClick() {
    ButtonFeedback();
    // The main page's tutorial chain shows nothing more once the player heads for the episode.
    if (IMainPageView* page = IMainPageView::Current()) page->CancelTutorials();
    if (EM().HasUnlockEpisode()) {
        // The flag goes down with the tap, and DrawNormal puts the plain title and colours back at
        // once.
        EM().SetHasUnlockEpisode(false);
        DrawNormal();
    }
    // The app's routine: opening an episode leaves the main page, which ends the page's own.
    host::App::Get().Tasks().Start(Open(host::Handle<RenovationButton>(this)));
}

host::Task<> RenovationButton::Open(host::Handle<RenovationButton> self) {
    auto& popups = ui::PopupManager::Instance();
    bool barsHidden = false;
    if (EM().IsAvailableLevel() && EM().CurrentEpisodeIndex() == 0) {
        if (IMainPageView* page = IMainPageView::Current()) {
            page->HideBars();
            barsHidden = true;
        }
        co_await EpisodeSteps::WaitForPopups();
        co_await EpisodeStoryManager::ShowStory({});
        // The index moves on before the episode type is read below, so the first tap is routed by
        // the type of episode 1, not of the prologue.
        EM().SetCurrentEpisodeIndex(EM().CurrentEpisodeIndex() + 1);
        if (Episode1LoadingPopup::CanShow()) (void)co_await popups.ShowAsync(Episode1LoadingPopup::kName);
    }
    if (EM().CurrentEpisodeData().type != EpisodeType::Jigsaw) {
        ui::PageUtility::Change(RenovationPage::kName);
        co_return;
    }
    // The puzzle opens over the main page, which takes its bars back first.
    if (IMainPageView* page = IMainPageView::Current(); page && barsHidden) page->ShowBars();
    const ui::HandlerParam result = co_await popups.QueueAsync(kJigsawPopup);
    // A popup closed without a bool gives a null pointer here and counts as not completed, just
    // like false.
    const bool* completed = std::any_cast<bool>(&result);
    if (!completed || !*completed) co_return;
    EM().SendCompleteEpisode();
    // The button may have been destroyed while the popup was open; the unlock popup below is
    // queued either way.
    if (self) {
        self->GetNode().SetActive(self->CanShow());
        if (self->CanShow()) self->Redraw();
    }
    if (EM().NeedShowUnlockPopup() && PopupAvailable(EpisodeManager::kUnlockPopup))
        popups.Queue(EpisodeManager::kUnlockPopup);
}

}  // namespace game::episode
