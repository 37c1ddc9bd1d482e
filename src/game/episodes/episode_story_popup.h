#pragma once
// The story's two popups.
//
// "EpisodeStoryPopup", opened with a dialogue key "episode/group": the group's lines as a growing
// chat, speech bubbles left and right with their speakers, and full-width pictures. The first
// line shows once the curtain has faded in; each tap reveals the current line whole, or adds the
// next one; the last line needs no tap, and the continue button pops up after it. The skip and
// continue buttons close the popup, and the line loop ends with it wherever it stands.
//
// "EpisodeStoryEffectPopup", opened with an `EpisodeStoryEffectParameter`: one animated effect,
// played for at least a second and until its state has run once, that may ask the renovation
// scene to play or redraw its objects. The close button or the back key ends it early.

#include <glm/vec2.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/data/data_tables.h"
#include "host/core/cancellation.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace host {
class Node;
}
namespace host::animation {
class AnimatorComponent;
}
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}
namespace ui {
class TableView;
}

namespace game::episode {

class EpisodeAnimationEventHandler;

using StoryLine = foundation::EpisodeStoryInfo;

// One bubble box: name plate, speaker name and message.
class EpisodeStoryDialogue : public host::Component {
  public:
    host::Handle<host::render::UiImage> nameHolder;
    host::Handle<host::text::Label> nameText;
    host::Handle<host::text::Label> messageText;

    float SetData(const StoryLine& info);
    // The name plate's sprite for the line's speaker and box style; empty for an unknown speaker.
    static std::string GetNameHolderSpriteName(const StoryLine& info);
    // The box's size for `info`: its layout height, grown by what the message needs past the
    // style's allowance.
    glm::vec2 CalculateSize(const StoryLine& info);

  private:
    glm::vec2 initialSize_{0, 0};
};

// One side's bubble with its characters, each an animator named by its speaker.
class EpisodeStoryDialogueItem : public host::Component {
  public:
    bool isLeft = true;
    host::Handle<EpisodeStoryDialogue> dialogue1;  // "talk_1"
    host::Handle<EpisodeStoryDialogue> dialogue2;  // every other bubble
    host::Handle<host::Node> characterRoot;        // the animators are its children

    float SetData(const StoryLine& info, int index);
    glm::vec2 CalculateSize(const StoryLine& info);
    // Pops the bubble in and sets its speaker talking.
    void Show(const StoryLine& info);
    EpisodeStoryDialogue* BoxFor(const StoryLine& info) const;

  protected:
    void OnEnable() override;

  private:
    host::animation::AnimatorComponent* Character(const std::string& key);
    host::Task<> SetAnimatorSpeed(host::Handle<host::animation::AnimatorComponent> animator);
    std::optional<StoryLine> info_;
    int index_ = 0;
    std::map<std::string, host::Handle<host::animation::AnimatorComponent>> characterAnimatorCache_;
};

// A full-width picture from the episode's atlas, with an optional effect over it.
class EpisodeStoryIllustItem : public host::Component {
  public:
    host::Handle<host::render::UiImage> image;

    float SetData(const StoryLine& info);
    glm::vec2 CalculateSize(const StoryLine& info);
    void Show();

  protected:
    void OnDisable() override;

  private:
    host::Handle<host::Node> effect_;
};

// A cell of the story list.
class EpisodeStoryItem : public host::Component {
  public:
    host::Handle<EpisodeStoryDialogueItem> left;
    host::Handle<EpisodeStoryDialogueItem> right;
    host::Handle<EpisodeStoryIllustItem> illust;

    void SetData(const StoryLine& info, int index);
    glm::vec2 CalculateSize(const StoryLine& info);
    // Shows the line as the newest of its side; answers the bubble's message label, if any.
    host::text::Label* Show(const StoryLine& info, int index);

    // The newest line shown on each side: older speakers stand still.
    static int CurrentLeftIndex();
    static int CurrentRightIndex();
    static void ResetCurrentIndexes();
};

class EpisodeStoryPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "EpisodeStoryPopup";
    static constexpr const char* kItem = "EpisodeStoryItem";
    static constexpr const char* kItemPrefab = "episodes/episode_story_item";

    host::Handle<host::render::UiImage> curtain;
    host::Handle<ui::TableView> tableView;
    host::Handle<host::Node> continueButton;
    host::Handle<host::Node> tabToContinueButton;
    host::Handle<EpisodeStoryItem> storyItem;  // measures the cells, never shown

    std::string ClassName() const override { return kName; }
    bool AutoSetSortingOrder() const override { return false; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;

    // The lines of "episode/group"; throws for a malformed key or one with no lines.
    static std::vector<StoryLine> GetStoryInfos(const std::string& path);
    host::Task<> ShowStoryAsync(std::vector<StoryLine> storyInfos);
    host::Task<> ShowCurtain();
    void ShowContinueButton();

    // A tap anywhere: shows the line being written whole, or asks for the next one.
    void OnClickNext();
    void OnClickSkip();
    void OnClickContinue();

    const std::vector<StoryLine>& DisplayStoryInfos() const noexcept { return displayStoryInfos_; }
    // Whether the newest line is still being written out.
    bool IsRevealing() const noexcept { return reveal_.has_value(); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Task<> Run(std::optional<std::string> path);
    host::Task<> Reveal(host::Handle<host::text::Label> label, std::string text);
    void Bind();
    void Unbind();

    bool isNext_ = false;
    bool isSkip_ = false;
    std::vector<StoryLine> displayStoryInfos_;
    std::optional<host::CancellationSource> reveal_;
    host::Subscription release_;
};

class EpisodeStoryEffectPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "EpisodeStoryEffectPopup";
    static constexpr double kMinimumSeconds = 1.0;

    host::Handle<host::Node> effectRoot;

    std::string ClassName() const override { return kName; }
    bool AutoSetSortingOrder() const override { return false; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;
    void OnEscape() override;
    void OnClickClose() override;
    // The effect's call to the renovation scene: play `stateName` on the current task's object,
    // or redraw the scene when there is none. Only while the renovation page is current.
    void OnRenovationHandle(const std::optional<std::string>& stateName);

    // The prefab that an effect's resource path names.
    static std::string EffectPrefab(const std::string& path);
    host::animation::AnimatorComponent* Animator() const { return animator_.Get(); }

  private:
    host::Task<> Play(std::string path, std::string stateName);

    host::Handle<host::animation::AnimatorComponent> animator_;
    host::Handle<EpisodeAnimationEventHandler> eventHandler_;
    host::Subscription renovationEvent_;
    std::optional<host::CancellationSource> cts_;
};

}  // namespace game::episode
