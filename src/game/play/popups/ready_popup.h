#pragma once
// The popup before a level: its number in a title dressed by the level's difficulty, its goals,
// the ready boosters to take in, and the play button. Play closes it with a PlayButtonResult
// whose flag is set, and its close callback then starts the level on the play page; every other
// way out (the close button, the back key, the curtain) leaves the player where they were.
//
//   game::ReadyPopup::Show(progress.HighestClearedLevelIndex());

#include <string>

#include "host/animation/tween.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}
namespace kestrova {
class IGameController;
}
namespace ui {
class TitleHolder;
struct Theme;
}  // namespace ui

namespace game {

class BoosterHolder;
class DragonInfo;
enum class DragonType;
class MissionsHolder;
class PlayButtonsHolder;

class ReadyPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "ReadyPopup";
    // Handed to every level start as its fixed difficulty; no setting changes it.
    static constexpr int kFixedDifficulty = 0;

    host::Handle<MissionsHolder> missionsHolder;
    host::Handle<PlayButtonsHolder> playButtonsHolder;
    host::Handle<ui::TitleHolder> titleHolder;
    host::Handle<host::Node> goTutorial;
    host::Handle<BoosterHolder> boosterHolder;
    // The difficulty badge.
    host::Handle<host::Node> popupBadgeA;
    host::Handle<host::render::UiImage> popupBadge;
    host::Handle<host::text::Label> popupBadgeTitleText;
    host::Handle<host::text::Label> popupBadgeDescText;
    host::Handle<host::text::Label> popupBadgeDescAText;
    // The badge of the chosen dragon, with its face, its ability's icon and what the ability does.
    host::Handle<host::Node> dragonBadge;
    host::Handle<host::render::UiImage> dragonThumbImage;
    host::Handle<host::render::UiImage> dragonAbilityImage;
    host::Handle<host::text::Label> dragonAbilityText;
    host::Handle<host::render::UiImage> popupBG;
    host::Handle<host::render::UiImage> popupInnerBG01;
    host::Handle<host::render::UiImage> popupInnerBG02;
    host::Handle<host::render::UiImage> closeButton;
    // Under the panel for a hard level with its bundle on offer; made the first time one is.

    // Queues the popup for the level; its close starts the level when the player pressed play.
    static void Show(int levelIndex);
    // Loads the level's file and changes to the play page with it; nothing when it will not load.
    static void GoToLevel(int levelIndex, bool isSolver, bool isSkipShowAnimation);

    ReadyPopup();
    ~ReadyPopup() override;

    std::string ClassName() const override { return kName; }
    int LevelIndex() const noexcept { return levelIndex_; }

    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;
    // While the tutorial card is up it is what the player sees on top: the key puts the card
    // away and leaves the popup open.
    void OnEscape() override;

    void UpdatePopup(int levelIndex);
    void SetupTheme(const ui::Theme* theme);
    bool CanShowTutorial(int levelIndex) const;
    void ShowTutorial();
    void OnClickTutorialDone();
    // The close button, and a tap that an object under the popup forwards.
    void OnClickQuit();
    void OnClickObject() { OnClickQuit(); }

    // Hidden with no dragon chosen; a dragon other than the one shown is drawn, sliding in from
    // above when it is the first of this showing.
    void DrawDragonBadge(const DragonInfo& info);
    void AnimateDragonBadge(bool withAnimation);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int levelIndex_ = 0;
    // The level's board as its file builds it, headless: the goals listed come from it.
    host::Ref<kestrova::IGameController> level_;
    DragonType drawDragonTypeCached_{};  // NONE until the first draw
    host::Subscription dragonSelected_;
    host::Tween badgeSlide_;
};

}  // namespace game
