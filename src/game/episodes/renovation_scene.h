#pragma once
// An episode's scene: the picture of the place being restored, the marker of the next task, the
// objects that come back as tasks are paid, and an animator whose states show the scene at each
// task ("open", "meta_00", "meta_NN" to reveal task NN, "meta_NN_idle" to stand at it). Scenes
// are the prefabs `episodes/episode<N>`, each with a RenovationHandler on its root.
//
// The RenovationManager keeps one loaded scene for the whole run (it is a singleton kept across
// scene loads) and lends it: the home tab shows the previous episode's scene behind the play
// button and the renovation page the current one. A borrower gives the scene back (`Abandon`)
// when it leaves and also when it is disabled or destroyed, so a page that the page changer
// destroys never takes the kept scene with it.

#include <optional>
#include <string>
#include <vector>

#include "foundation/scene/singleton_component.h"
#include "game/episodes/episode_data.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::controls {
class Button;
}
namespace host::render {
struct Sprite;
class SpriteAtlas;
class UiImage;
}  // namespace host::render
namespace host::text {
class Label;
}

namespace game::episode {

class RenovationHandler;

// A task marker: the task type's icon and its cost. A tap pays the current task from the
// wallet, or offers the way back to the levels when the balance is short.
class BaseTaskHandler : public host::Component {
  public:
    static constexpr const char* kNotEnoughPopup = "RenovationNotEnoughPopup";

    host::Handle<host::render::UiImage> taskIcon;
    host::Handle<host::text::Label> taskAmount;
    host::Handle<host::controls::Button> button;

    int Index() const noexcept { return index_; }
    void Init(int index) { index_ = index; }
    virtual void SetData(const Task& taskData, RenovationHandler& parent);
    virtual const host::render::Sprite* GetSprite(TaskType type) = 0;
    // Redraws whatever shows the scene after a payment.
    virtual void Redraw() = 0;
    virtual void OnClick();
    const Task& TaskData() const noexcept { return data; }

  protected:
    void Start() override;

    Task data;
    host::Handle<RenovationHandler> handler;

  private:
    static host::Task<> OfferLevels();
    host::Subscription click_;
    int index_ = 0;
};

// The marker of a renovation scene; after a payment it redraws the renovation page.
class RenovationTaskHandler : public BaseTaskHandler {
  public:
    const host::render::Sprite* GetSprite(TaskType type) override;
    void Redraw() override;
};

// One object of a scene, tied to the task (1-based `taskNumber`) that brings it back.
class RenovationObjectHandler : public host::Component {
  public:
    static constexpr double kRevealSeconds = 0.3;

    int taskNumber = 0;
    std::string stateName = "on";
    // Left out of the episode's picture (a helper drawn over the scene, not part of the place).
    // Off by default: the scenes' objects are what the finished place is made of.
    bool hideInPicture = false;
    host::Handle<host::animation::AnimatorComponent> animator;  // optional

    int TaskIndex() const noexcept { return taskIndex_; }
    void SetTaskIndex(int index) noexcept { taskIndex_ = index; }

    virtual void Init(int index);
    // Stands when its episode is finished or its task is paid.
    virtual void Draw(int episodeIndex, const std::string& stateName);
    virtual host::Task<> DrawAsync(int episodeIndex, std::string stateName);
    // The object of the task just paid comes in.
    virtual host::Task<> ShowAnimation();
    // Leaves the object out of the episode's picture when it is marked so.
    virtual void HideByRenderTexture();
    virtual host::Task<> Hide(bool immediately);
    virtual void OnComplete() {}
    virtual void OnAnimationEvent() {}

  private:
    int taskIndex_ = 0;
};

// An object of the principal's office that stands for a window of tasks: the object of the
// first task only until the second is paid, the object of the second from then on (the tilted
// bookshelf and the bookshelf put right).
class RenovationEpisode2ObjectHandler : public RenovationObjectHandler {
  public:
    static constexpr int kEpisode = 2;
    static constexpr double kRevealSeconds = 0.5;
    void Draw(int episodeIndex, const std::string& stateName) override;
    host::Task<> ShowAnimation() override;
};

// The door of a scene that stands only before the episode's first story.
class RenovationEpisode3AnimationHandler : public host::Component {
  public:
    host::Handle<host::Node> door;

  protected:
    void OnEnable() override;
};

class RenovationHandler : public host::Component {
  public:
    static constexpr double kStateHoldSeconds = 1.0;
    static constexpr float kMarkerGrowSeconds = 0.3f;

    int episodeIndex = 0;
    host::Handle<host::Node> taskRoot;
    host::Handle<host::Node> objectRoot;                        // optional
    host::Handle<host::animation::AnimatorComponent> animator;  // optional
    std::string episodeAtlas;                                   // the atlas of the scene's own pictures

    std::vector<host::Handle<RenovationObjectHandler>> objects;
    std::vector<host::Handle<BaseTaskHandler>> tasks;

    // The prefab of an episode's scene.
    static std::string PrefabOf(int episodeIndex);
    // A new copy of episode `targetIndex`'s scene under `parent`, made and collected; null when
    // the game has no scene for it.
    static RenovationHandler* GetInstance(int targetIndex, host::Node* parent);
    // The copy's atlas stops being the current one and the copy goes.
    void Release();
    void SetData(const Episode& episodeData);

    // Collects the markers and objects, once the copy is whole.
    virtual void OnCreate();
    virtual host::Task<> OnClear();
    // The scene as the stored progress stands, without animation.
    virtual void DrawObject();
    // Reveals what a task brought (`stateName` may be absent or empty: the task's own state).
    virtual host::Task<> ShowObjectAnimation(int taskIndex, std::optional<std::string> stateName,
                                             bool instantly);
    // The same as a routine of the scene's own that nothing waits for.
    void StartObjectAnimation(int taskIndex, std::optional<std::string> stateName);
    void HideByRenderTexture();
    void HideTasks();
    // The next task's marker grows in; at once when every task is paid.
    host::Task<> ShowTasks();

    host::render::SpriteAtlas* EpisodeAtlas() const;

  protected:
    host::Task<> PlayState(std::string state);
    // Plays a look of the scene's animator and keeps it: the animator starts over from its default
    // state whenever it is enabled again (the kept scene moving between screens), so the scene
    // plays its look again then.
    void PlayScene(const std::string& state);
    void Update() override;

  private:
    std::string sceneState_;
};

class RenovationManager : public foundation::SingletonComponent<RenovationManager> {
  public:
    host::Handle<host::Node> root;  // where the kept scene waits while nobody shows it

    // The manager when one was made, without making one.
    static RenovationManager* Existing();
    RenovationHandler* Handler() const { return handler_.Get(); }

    RenovationHandler* Instantiate(int targetIndex, host::Node* parent);
    // The kept scene, shown and drawn, under `parent`.
    RenovationHandler* GetRenovationHandler(host::Node* parent);
    // Back under the manager's root.
    void Abandon();
    // Gives the scene back only while it still stands under `borrower`.
    void AbandonFrom(const host::Node& borrower);
    void Release();

  protected:
    void Init() override;

  private:
    host::Handle<RenovationHandler> handler_;
};

}  // namespace game::episode
