#pragma once
// The home tab's play button: "Level N" for the player's next level, in that level's theme (its
// button picture and flames for hard levels). A tap checks for a life, then queues the ready
// popup of the next level, whose play button starts it. Once every level is cleared the button
// shows its disabled picture and a tap says that new levels are coming.
//
// While it is shown it is where gains that have no other destination fly to ("PlayButton"); an
// arrival plays the flare and a short bounce.

#include <glm/vec3.hpp>

#include "game/economy/progress/player_info.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host::controls {
class Button;
}
namespace host::render {
class ParticleSystem;
class UiImage;
struct Sprite;
}  // namespace host::render
namespace host::text {
class Label;
}
namespace ui {
class ButtonTweener;
class FireHolder;
struct Theme;
}  // namespace ui

namespace game {

class DoubleScoreHolder;

class MainPlayButtonHolder : public host::Component, public IGainAnimatable {
  public:
    static constexpr const char* GainAnimatableKey = "PlayButton";
    static constexpr const char* kNoLevelMessage = game::kNoLevelMessage;
    static constexpr double kCoinJarBlockSeconds = 1.0;

    host::Handle<host::text::Label> levelTitle;
    host::Handle<host::render::ParticleSystem> buttonFlare;
    host::Handle<host::controls::Button> playButton;
    host::Handle<host::render::UiImage> playButtonImage;
    host::Handle<ui::ButtonTweener> playButtonTweener;
    const host::render::Sprite* disableButtonSprite = nullptr;
    host::Handle<DoubleScoreHolder> doubleScoreHolder;
    host::Handle<ui::FireHolder> fireHolder;

    int CurrentLevelIndex() const noexcept { return currentLevelIndex_; }
    bool CanPlayLevel() const noexcept { return canPlayLevel_; }

    // Binds the button to a zero-based level and draws it.
    void Init(int levelIndex);
    // Whether the button's picture takes taps.
    void SetInteractable(bool interactable);
    // The tap: feedback, then the life check, then Play.
    void OnClickPlay();
    // Without a life: says when the next one comes (the life shop is not in the game yet).
    void ShowHeartStorePopup();
    // The ready popup of the next level, or the word that there is none yet.
    void Play();
    void SetupTheme(const ui::Theme* theme);

    host::Node& sceneObject() override { return GetNode(); }
    void GainItem(const RewardInfo*) override {}
    void OnArrived(const RewardInfo* rewardInfo = nullptr) override;
    glm::vec3 GetDestPos(const RewardInfo* rewardInfo = nullptr) override;
    glm::vec3 GetDestScale() override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Task<> BlockWhileCoinJarBreaks();
    void Bounce();

    int currentLevelIndex_ = 0;
    bool canPlayLevel_ = true;
};

}  // namespace game
