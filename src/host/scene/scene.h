#pragma once
// Scenes and the scene manager.
//
// A scene owns its root nodes. Scenes are built by factories registered by name; loading one
// builds it at once but holds its activation back (its nodes are inactive, progress stays at 0.9)
// until `allowActivation` is set, then activates it at the end of a frame. A single load then
// unloads every other scene except the one that holds the nodes kept across loads.
//
// The manager is an app service. It runs components in the app's frame slots: Start and Update in
// Update, LateUpdate in LateUpdate, and destruction and scene activation in EndOfFrame. Nothing
// here draws, so scenes run the same with no renderer.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/completion.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/node.h"

namespace host {

class SceneManager;

class Scene : public Counted {
  public:
    explicit Scene(std::string sceneName) : name_(std::move(sceneName)) {}
    ~Scene() override;

    const std::string& Name() const noexcept { return name_; }
    // Activated and not unloaded.
    bool IsLoaded() const noexcept { return activated_ && !unloaded_; }
    bool IsActivated() const noexcept { return activated_; }

    // Root nodes in order, without destroyed ones.
    std::vector<Node*> Roots() const;
    std::size_t RootCount() const noexcept { return roots_.size(); }
    // Makes `node` a root of this scene, keeping its world placement.
    void AddRoot(Node& node);
    Ref<Node> CreateRoot(std::string name = "Node");

    // A node by a path of names from a root, "Root/A/B".
    Node* Find(std::string_view path) const;
    // OnMessage(message) for every component of every active root and its active descendants.
    void Broadcast(std::string_view message);

  private:
    friend class Node;
    friend class SceneManager;

    std::string name_;
    std::vector<Ref<Node>> roots_;
    bool activated_ = false;
    bool unloaded_ = false;
};

// The progress of one scene load.
class SceneLoad : public Counted {
  public:
    // Activation waits while this is false.
    bool allowActivation = true;

    const std::string& SceneName() const noexcept { return sceneName_; }
    // 0.9 once built and waiting for activation, 1 when done.
    float Progress() const noexcept { return done_ ? 1.0f : built_ ? 0.9f : 0.0f; }
    bool IsDone() const noexcept { return done_; }
    bool IsFailed() const noexcept { return failed_; }
    Scene* GetScene() const noexcept { return scene_.Get(); }
    // Finishes when the scene is active; fails when the scene could not be built.
    Task<> Wait() const { return completion_.GetTask(); }

  private:
    friend class SceneManager;
    std::string sceneName_;
    Ref<Scene> scene_;
    bool additive_ = false;
    bool built_ = false;
    bool done_ = false;
    bool failed_ = false;
    CompletionSource<> completion_;
};

enum class LoadMode { Single, Additive };

class SceneManager {
  public:
    // Connects to the frame slots of the running app (made as its service, see Current()).
    SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    ~SceneManager();

    // The running app's manager, or null with no app.
    static SceneManager* Current();

    using Factory = std::function<void(Scene&)>;
    void Register(std::string name, Factory build);
    bool IsRegistered(std::string_view name) const;

    // Builds the named scene now; it activates at the end of a frame once `allowActivation` holds.
    // An unknown name or a failing factory gives a failed load, with the error logged.
    Ref<SceneLoad> Load(std::string_view name, LoadMode mode = LoadMode::Single);
    // Destroys the scene's roots (freed at the end of the frame) and forgets the scene.
    void Unload(Scene& scene);

    // The scene that new content goes to by default: the last one activated, unless set.
    Scene* ActiveScene() const noexcept;
    bool SetActiveScene(Scene& scene);
    // Loaded scenes in the order they were activated, not counting the persistent one.
    std::vector<Scene*> LoadedScenes() const;
    Scene* FindScene(std::string_view name) const;

    // The scene that no load unloads, made on first use.
    Scene& PersistentScene();
    // Makes `node` a root of the persistent scene, so that it survives scene changes.
    void KeepAcrossLoads(Node& node);

    // An active node of the loaded scenes: by a path from a root ("Root/A/B"), or for a plain name
    // the first match depth first.
    Node* FindNode(std::string_view pathOrName) const;

    // OnMessage(message) for every active node of every loaded scene, the persistent one last.
    void Broadcast(std::string_view message);
    // The first live component of type T in the loaded scenes.
    template <class T>
    T* FindComponent() const {
        for (Scene* scene : AllScenes()) {
            for (Node* root : scene->Roots()) {
                if (T* found = root->GetComponentInChildren<T>()) return found;
            }
        }
        return nullptr;
    }

    // Frame work, called from the app's slots.
    void RunUpdate();
    void RunLateUpdate();
    void RunEndOfFrame();

    std::size_t LiveComponentCount() const noexcept;
    Signal<Scene&> onSceneActivated;
    Signal<Scene&> onSceneUnloaded;

  private:
    friend class Component;
    friend class Node;

    void Track(Component& component);
    void Untrack(Component& component) noexcept;
    void QueueDestroy(Ref<Node> node);
    void QueueDestroy(Ref<Component> component);
    void Activate(SceneLoad& load);
    void Compact();
    void FlushDestroyed();
    std::vector<Scene*> AllScenes() const;

    std::vector<std::pair<std::string, Factory>> factories_;
    std::vector<Ref<Scene>> scenes_;  // activated, in order
    Ref<Scene> persistent_;
    Handle<Scene> active_;
    std::vector<Ref<SceneLoad>> pending_;
    std::vector<Ref<Component>> live_;  // in the order they became live; null where removed
    std::size_t holes_ = 0;
    int walking_ = 0;
    struct Doomed {
        Ref<Node> node;
        Ref<Component> component;
    };
    std::vector<Doomed> doomed_;  // in the order Destroy was called
    Subscriptions frameSlots_;
};

}  // namespace host
