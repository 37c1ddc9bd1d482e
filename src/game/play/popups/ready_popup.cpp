/*
 * Draws the ready popup from a level index and hands the player's choice back through its close
 * result. Show queues it with that index; OnWillEnter draws everything for the level, OnDidEnter
 * decides on the tutorial card and runs the registered offers, and OnDidLeave lets the board go.
 * levelIndex_ and level_ carry the level between these steps, so UpdatePopup has to come first.
 * The level itself starts in the close callback, which calls GoToLevel when the result asks for
 * it.
 */
#include "game/play/popups/ready_popup.h"

#include "custom/view/play/game_end_result.h"
#include "game/economy/booster/booster_data.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/economy/popups/popup_names.h"
#include "game/economy/popups/popup_parts.h"
#include "game/play/booster/booster_holder.h"
#include "game/play/page/level_data_loader.h"
#include "game/play/page/play_page.h"
#include "game/play/popups/missions_holder.h"
#include "game/play/popups/play_button_result.h"
#include "game/play/popups/play_buttons_holder.h"
#include "game/seams/level_start.h"
#include "game/seams/main_page_tabs.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/play_game_controller.h"
#include "ui/page/page_utility.h"
#include "ui/popup/popup_manager.h"
#include "ui/theme/theme.h"
#include "ui/theme/title_holder.h"

namespace game {
namespace {

struct BadgeTexts {
    const char* title;
    const char* desc;
    const char* descA;
};

// The difficulty badge's texts; a normal level shows no badge.
const BadgeTexts* BadgeFor(ui::Difficulty difficulty) {
    // Function statics keep their address for the whole run, so the returned pointer stays valid
    // after the call.
    static const BadgeTexts hard{"Hard", "Coin X2", "+100"};
    static const BadgeTexts veryHard{"Super Hard", "Coin X3", "+150"};
    switch (difficulty) {
        case ui::Difficulty::HARD:
            return &hard;
        case ui::Difficulty::VERY_HARD:
            return &veryHard;
        default:
            return nullptr;
    }
}

}  // namespace

// Defaulted here because the header only forward-declares the board type that level_ holds; this
// file has the full type.
ReadyPopup::ReadyPopup() = default;
ReadyPopup::~ReadyPopup() = default;

void ReadyPopup::Show(int levelIndex) {
    ui::PopupManager::Instance().Queue(kName, levelIndex, [](const ui::HandlerParam& result) {
        const auto* play = std::any_cast<PlayButtonResult>(&result);
        if (play && play->goToLevel) GoToLevel(play->levelIndex, false, false);
    });
}

void ReadyPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    const int* index = std::any_cast<int>(&param);
    // A parameter that is not an int falls back to level 0.
    UpdatePopup(index ? *index : 0);
}

void ReadyPopup::UpdatePopup(int levelIndex) {
    levelIndex_ = levelIndex;
    // Loaded before the missions are drawn, since UpdateMissions is handed this board. level_
    // holds on to it until OnDidLeave.
    level_ = LevelDataLoader::GetLevelData(levelIndex);
    if (titleHolder) titleHolder->UpdateLevelTitle(levelIndex, false, false);
    const ui::Theme* theme = ui::ThemeHelper::GetTheme(levelIndex);
    if (missionsHolder) missionsHolder->UpdateMissions(level_.Get(), theme);
    if (boosterHolder) boosterHolder->UpdateBoosters(levelIndex, true);
    if (playButtonsHolder) playButtonsHolder->Init(levelIndex);
    DrawDragonBadge(DragonSystemHelper::SelectedDragon());
    SetupTheme(theme);
}

void ReadyPopup::OnEnable() {
    // The callback captures this, so the subscription is held only while the popup is enabled;
    // OnDisable replaces it with an empty one.
    dragonSelected_ = DragonSystemHelper::AddOnSelected([this](DragonInfo& info) { DrawDragonBadge(info); });
}

void ReadyPopup::OnDisable() {
    dragonSelected_ = {};
}

void ReadyPopup::DrawDragonBadge(const DragonInfo& info) {
    if (DragonSystemHelper::IsDragonDeselected()) {
        SetShown(dragonBadge, false);
        return;
    }
    // Hiding the badge leaves the cached type alone. Choosing the same dragon again after
    // deselecting it still gets past this check, because the badge is hidden, and draws it anew.
    if (IsShown(dragonBadge) && info.Type == drawDragonTypeCached_) return;
    // Read before the cache is overwritten. With NONE cached the badge slides in; a change from
    // one dragon to another finds a type there and swaps the pictures in place.
    const bool first = drawDragonTypeCached_ == DragonType::NONE;
    drawDragonTypeCached_ = info.Type;
    SetShown(dragonBadge, true);
    // The dragons' pictures come with their own art; until then the badge keeps its own.
    SetSprite(dragonAbilityImage, FindSprite(info.TypeSpriteName));
    SetSprite(dragonThumbImage, FindSprite(info.FaceSpriteName));
    SetText(dragonAbilityText, info.Ability().description_short);
    AnimateDragonBadge(first);
}

void ReadyPopup::AnimateDragonBadge(bool withAnimation) {
    if (!dragonBadge || !dragonBadge->rect) return;
    host::Node& badge = *dragonBadge;
    // A slide still running is finished first, so the position read next is the resting place and
    // not a point on the way. With rest at y 40, the badge starts at 240 and takes half a second
    // to come back to 40; read in mid-slide at 100, it would settle at 100 instead.
    if (badgeSlide_.IsActive()) badgeSlide_.Complete();
    const glm::vec2 rest = badge.rect->anchoredPosition;
    if (!withAnimation) return;
    badge.rect->anchoredPosition = rest + glm::vec2(0, 200);
    badgeSlide_ = host::Tween::AnchorMove(badge, rest, 0.5).Ease(host::Ease::OutBack);
}

void ReadyPopup::SetupTheme(const ui::Theme* theme) {
    if (!theme) return;
    PopupThemeImages{popupBG, popupInnerBG01, popupInnerBG02, closeButton}.Apply(theme);
    SetSprite(popupBadge, theme->popupBadge);
    if (popupBadge) popupBadge->GetNode().SetActive(theme->difficulty != ui::Difficulty::NORMAL);
    // A hard level gets Hard, Coin X2 and +100, of which the lines below show the +100 and hide
    // the Coin X2. A normal level gets no texts, and its badge image is already off.
    if (const BadgeTexts* texts = BadgeFor(theme->difficulty)) {
        SetText(popupBadgeTitleText, texts->title);
        SetText(popupBadgeDescText, texts->desc);
        SetText(popupBadgeDescAText, texts->descA);
    }
    SetShown(popupBadgeA, true);
    if (popupBadgeDescAText) popupBadgeDescAText->GetNode().SetActive(true);
    if (popupBadgeDescText) popupBadgeDescText->GetNode().SetActive(false);
}

void ReadyPopup::OnDidEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnDidEnter(param);
    if (CanShowTutorial(levelIndex_))
        ShowTutorial();
    else
        SetShown(goTutorial, false);
    // The features' offers on the popup (the hard level's bundle banner).
    for (const ReadyOffer& offer : LevelStartSeam::Get().readyOffers.Entries())
        if (offer.entered) offer.entered(*this);
}

bool ReadyPopup::CanShowTutorial(int levelIndex) const {
    return BoosterData::IsReadyBoosterTutorialTime(levelIndex);
}

void ReadyPopup::ShowTutorial() {
    SetShown(goTutorial, true);
    BoosterData::SetReadyBoosterTutorialShown(true);
    BoosterData::CheckAndGiveFirstReadyBooster();
}

void ReadyPopup::OnClickTutorialDone() {
    SetShown(goTutorial, false);
}

void ReadyPopup::OnEscape() {
    if (!CanEscape()) return;
    if (IsShown(goTutorial)) {
        OnClickTutorialDone();
        return;
    }
    BasePopupHandler::OnEscape();
}

void ReadyPopup::OnClickQuit() {
    ButtonFeedback();
    // Both branches pass false for the play flag, so leaving this way does not start the level.
    if (playButtonsHolder)
        playButtonsHolder->ClosePopupWithPlayButtonResult(false);
    else
        ui::PopupManager::Instance().CloseByName(kName, PlayButtonResult{false, levelIndex_}, true);
}

void ReadyPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    // The missions go before the board they were drawn from. Casting an empty level_ gives null,
    // so a level that never loaded is passed over.
    if (missionsHolder) missionsHolder->DestroyMissions();
    if (auto* board = dynamic_cast<kestrova::IPlayGameController*>(level_.Get())) board->DestroySelf();
    level_ = nullptr;
}

void ReadyPopup::GoToLevel(int levelIndex, bool isSolver, bool isSkipShowAnimation) {
    // The main page's tutorial chain shows nothing more once a level is on its way.
    if (IMainPageView* page = IMainPageView::Current()) page->CancelTutorials();
    auto bytes = LevelDataLoader::LoadLevel(levelIndex, false);
    if (!bytes) return;
    custom::view::PlayPageParam param;
    param.oneBasedLevelIndex = levelIndex;
    param.levelBytes = std::move(*bytes);
    param.isSolver = isSolver;
    param.isSkipShowAnimation = isSkipShowAnimation;
    param.useFixedDifficulty = ReadyPopup::kFixedDifficulty;
    ui::PageUtility::Change(PlayPage::kPageName, std::move(param));
}

}  // namespace game
