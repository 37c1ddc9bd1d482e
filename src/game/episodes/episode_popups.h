#pragma once
// The small popups around an episode:
// - "RenovationNotEnoughPopup": a task the balance does not cover; its play button answers true
//   (the marker then opens the next level's ready popup), any other way out answers nothing.
// - "RenovationRewardChestPopup": the chest of a reached reward step, opened with the step's
//   rewards; its claim is the only way out and answers them (the caller grants).
// - "EpisodeCompletePopup": the ribbon of a finished episode, gone when its animation ends.
// - "EpisodeCompletePicturePopup": the finished episode's picture (episode_picture.h) in a frame. Opened with
// no
//   parameter it flashes in like a photograph and leaves the fly-in due; opened with true (the
//   main page does, once it shows again) the picture flies into the main page's episode button.
// - "HowToPlayEpisodePopup": how levels, magic power and tasks rebuild an episode, opened by the
//   renovation page's and the jigsaw popup's help buttons.

#include <string>
#include <vector>

#include "game/economy/reward_popup/reward_chest.h"
#include "game/play/tutorial/feature_tutorial.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}

namespace game::episode {

class RenovationHandler;

class RenovationNotEnoughPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "RenovationNotEnoughPopup";
    std::string ClassName() const override { return kName; }
    void OnClickPlay();
};

class RenovationRewardChestPopup : public RewardChestPopup {
  public:
    static constexpr const char* kName = "RenovationRewardChestPopup";
    // The chest's sprites for reward steps 1, 2 and 3, each in the order of `chestImagePaths`.
    std::vector<std::vector<std::string>> rewardChests;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    bool CanEscape() const override { return false; }
};

class EpisodeCompletePopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "EpisodeCompletePopup";
    host::Handle<host::animation::AnimatorComponent> animator;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnCompleteAnimation();

  private:
    host::Task<> Play();
};

class EpisodeCompletePicturePopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "EpisodeCompletePicturePopup";

    host::Handle<host::text::Label> episodeNumberText;
    host::Handle<host::text::Label> episodeTitleText;
    host::Handle<host::Node> root;  // the frame that moves
    host::Handle<host::render::UiImage> backCurtain;
    host::Handle<host::render::UiImage> frontCurtain;
    float curtainInDuration = 0.15f;
    float curtainOutDuration = 0.45f;

    // Where the fly-in ends: the main page's episode button, set while it is shown.
    static void SetEpisodeTab(host::Node* target);
    static host::Node* EpisodeTab();
    // The fly-in is still to be shown on the main page (for this run).
    static bool NeedShowMainPage();
    static void SetNeedShowMainPage(bool value);

    std::string ClassName() const override { return kName; }
    bool CanEscape() const override { return false; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void SetData(int index);
    host::Task<> PictureAnimation();
    host::Task<> MoveEpisodeTab();

  private:
    host::Task<> Run(bool flyIn);
};

class HowToPlayEpisodePopup : public BaseHowToPlayPopup {
  public:
    static constexpr const char* kName = "HowToPlayEpisodePopup";
    std::string ClassName() const override { return kName; }
    // A help button's tap: the click's feedback, then the popup.
    static void Open();
};

}  // namespace game::episode
