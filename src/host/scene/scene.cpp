/*
 * Runs scenes through their life and drives their components each frame. A load builds its scene
 * at once and waits in `pending_`; the end-of-frame step moves the scene to `scenes_`, wakes its
 * roots and completes the load. Components enter and leave `live_` through Track and Untrack, and
 * the update passes walk that list by index. Destroyed nodes and components collect in `doomed_`,
 * which is flushed before waiting scenes activate. Loops that call out to components or listeners
 * work on copies or held Refs, because those calls may change the lists.
 */
#include "host/scene/scene.h"

#include <algorithm>
#include <stdexcept>

#include "host/core/app.h"
#include "host/core/log.h"

namespace host {

// ---- Scene

Scene::~Scene() {
    // Roots may outlive the scene through Refs held elsewhere, so their back pointer is cleared
    // rather than left dangling.
    for (auto& root : roots_)
        root->scene_ = nullptr;
}

std::vector<Node*> Scene::Roots() const {
    std::vector<Node*> roots;
    roots.reserve(roots_.size());
    for (const auto& root : roots_) {
        if (!root->IsExpired()) roots.push_back(root.Get());
    }
    return roots;
}

void Scene::AddRoot(Node& node) {
    if (node.scene_ == this && !node.parent_) return;
    node.MoveTo(nullptr, this, true);
}

Ref<Node> Scene::CreateRoot(std::string name) {
    auto node = MakeRef<Node>(std::move(name));
    node->Link(nullptr, this, roots_.size());
    return node;
}

Node* Scene::Find(std::string_view path) const {
    // For "Root/A/B", `first` is "Root" and "A/B" goes to Node::Find. Root names may repeat, so
    // when the rest of the path fails under one match, the next root of that name is tried.
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    if (first.empty()) return nullptr;
    for (const auto& root : roots_) {
        if (root->IsExpired() || root->name != first) continue;
        if (slash == std::string_view::npos) return root.Get();
        if (Node* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void Scene::Broadcast(std::string_view message) {
    // The copy keeps the walk valid if a handler adds, moves or destroys roots; a root that has
    // left the scene by its turn is skipped.
    const std::vector<Ref<Node>> roots = roots_;
    for (const auto& root : roots) {
        if (root->scene_ == this) root->BroadcastMessage(message);
    }
}

// ---- SceneManager

SceneManager::SceneManager() {
    if (!App::Exists()) return;
    App& app = App::Get();
    frameSlots_ += app.OnFrame(FrameSlot::Update, [this] { RunUpdate(); });
    frameSlots_ += app.OnFrame(FrameSlot::LateUpdate, [this] { RunLateUpdate(); });
    frameSlots_ += app.OnFrame(FrameSlot::EndOfFrame, [this] { RunEndOfFrame(); });
}

SceneManager::~SceneManager() {
    // The app is going away: let go without calling components, whose services may be gone.
    for (auto& component : live_) {
        // Cuts the raw pointer back to this manager, which a component held elsewhere may outlive.
        if (component) component->tracker_ = nullptr;
    }
    live_.clear();
    pending_.clear();
    doomed_.clear();
    scenes_.clear();
    persistent_.Reset();
}

SceneManager* SceneManager::Current() {
    return App::Exists() ? &App::Get().Service<SceneManager>() : nullptr;
}

void SceneManager::Register(std::string name, Factory build) {
    for (auto& [known, factory] : factories_) {
        if (known == name) {
            factory = std::move(build);
            return;
        }
    }
    factories_.emplace_back(std::move(name), std::move(build));
}

bool SceneManager::IsRegistered(std::string_view name) const {
    return std::any_of(factories_.begin(), factories_.end(),
                       [&](const auto& entry) { return entry.first == name; });
}

Ref<SceneLoad> SceneManager::Load(std::string_view name, LoadMode mode) {
    auto load = MakeRef<SceneLoad>();
    load->sceneName_ = std::string(name);
    load->additive_ = mode == LoadMode::Additive;
    // A failed load counts as done, so Progress() gives 1 and IsFailed() tells it apart. It never
    // enters `pending_`, and Wait() ends with the error.
    auto fail = [&](const std::string& reason) {
        LogError("Scene", "cannot load scene '{}': {}", name, reason);
        load->failed_ = true;
        load->done_ = true;
        load->completion_.TrySetError(std::make_exception_ptr(std::runtime_error(reason)));
        return load;
    };
    auto it = std::find_if(factories_.begin(), factories_.end(),
                           [&](const auto& entry) { return entry.first == name; });
    if (it == factories_.end()) return fail("no scene of that name is registered");

    auto scene = MakeRef<Scene>(std::string(name));
    try {
        // A copy runs because Register may replace the stored function or make `factories_`
        // reallocate, either of which would destroy it in mid-call.
        Factory build = it->second;  // the factory may register others
        build(*scene);
    } catch (const std::exception& e) {
        // Nothing in the scene has woken yet, so it goes without callbacks.
        return fail(e.what());
    }
    load->scene_ = scene;
    load->built_ = true;
    pending_.push_back(load);
    return load;
}

void SceneManager::Unload(Scene& scene) {
    if (&scene == persistent_.Get()) {
        LogError("Scene", "the persistent scene is never unloaded");
        return;
    }
    Ref<Scene> keep = RefOf(scene);
    auto it = std::find(scenes_.begin(), scenes_.end(), &scene);
    if (it == scenes_.end() || scene.unloaded_) return;
    // Set before any root is destroyed, so a second Unload from a callback returns early and
    // IsLoaded() is already false.
    scene.unloaded_ = true;
    scenes_.erase(it);
    for (Node* root : scene.Roots())
        root->Destroy();
    // Losing the active scene hands the role to the one activated last: with A, B and C loaded and
    // B active, unloading B makes C active.
    if (active_ == Handle<Scene>(&scene) || !active_) {
        active_ = scenes_.empty() ? Handle<Scene>() : Handle<Scene>(scenes_.back());
    }
    onSceneUnloaded.Emit(scene);
}

Scene* SceneManager::ActiveScene() const noexcept {
    if (Scene* scene = active_.Get(); scene && scene->IsLoaded()) return scene;
    return scenes_.empty() ? nullptr : scenes_.back().Get();
}

bool SceneManager::SetActiveScene(Scene& scene) {
    if (!scene.IsLoaded() || &scene == persistent_.Get()) return false;
    active_ = Handle<Scene>(&scene);
    return true;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> loaded;
    for (const auto& scene : scenes_)
        loaded.push_back(scene.Get());
    return loaded;
}

std::vector<Scene*> SceneManager::AllScenes() const {
    std::vector<Scene*> all = LoadedScenes();
    if (persistent_) all.push_back(persistent_.Get());
    return all;
}

Scene* SceneManager::FindScene(std::string_view name) const {
    for (Scene* scene : AllScenes()) {
        if (scene->Name() == name) return scene;
    }
    return nullptr;
}

namespace {
Node* FindActiveByName(Node& node, std::string_view name) {
    // Testing the node's own flag is enough: the descent starts at a root and stops at inactive
    // nodes, so the ancestors have already passed.
    if (node.IsExpired() || !node.IsActiveSelf()) return nullptr;
    if (node.name == name) return &node;
    for (const auto& child : node.Children()) {
        if (Node* found = FindActiveByName(*child, name)) return found;
    }
    return nullptr;
}
}  // namespace

Node* SceneManager::FindNode(std::string_view pathOrName) const {
    if (pathOrName.empty()) return nullptr;
    const bool isPath = pathOrName.find('/') != std::string_view::npos;
    for (Scene* scene : AllScenes()) {
        if (isPath) {
            Node* found = scene->Find(pathOrName);
            if (found && found->IsActiveInHierarchy()) return found;
            continue;
        }
        for (Node* root : scene->Roots()) {
            if (Node* found = FindActiveByName(*root, pathOrName)) return found;
        }
    }
    return nullptr;
}

Scene& SceneManager::PersistentScene() {
    if (!persistent_) {
        persistent_ = MakeRef<Scene>("Persistent");
        // Set by hand because this scene does not pass through Activate. It also stays out of
        // `scenes_`, which is why a single load leaves it alone.
        persistent_->activated_ = true;
    }
    return *persistent_;
}

void SceneManager::KeepAcrossLoads(Node& node) {
    PersistentScene().AddRoot(node);
}

void SceneManager::Broadcast(std::string_view message) {
    std::vector<Ref<Scene>> scenes;
    for (Scene* scene : AllScenes())
        scenes.push_back(RefOf(*scene));
    for (const auto& scene : scenes) {
        if (!scene->unloaded_) scene->Broadcast(message);
    }
}

// ---- frame work

void SceneManager::RunUpdate() {
    ++walking_;
    // Components that go live during the walk are appended past `count` and wait for the next
    // frame. The first loop finishes its Start calls before any Update, and a nonzero `walking_`
    // holds Compact off so that indexes stay valid.
    const std::size_t count = live_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Ref<Component> component = live_[i];
        if (!component || !component->IsActiveAndEnabled() || component->started_) continue;
        component->started_ = true;
        component->Call(&Component::Start, "Start");
    }
    for (std::size_t i = 0; i < count; ++i) {
        Ref<Component> component = live_[i];
        if (!component || !component->IsActiveAndEnabled() || !component->started_) continue;
        component->Call(&Component::Update, "Update");
    }
    --walking_;
    Compact();
}

void SceneManager::RunLateUpdate() {
    ++walking_;
    const std::size_t count = live_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Ref<Component> component = live_[i];
        if (!component || !component->IsActiveAndEnabled() || !component->started_) continue;
        component->Call(&Component::LateUpdate, "LateUpdate");
    }
    --walking_;
    Compact();
}

void SceneManager::FlushDestroyed() {
    // OnDestroy may destroy more, which then goes in this same pass.
    for (std::size_t i = 0; i < doomed_.size(); ++i) {
        // Moved out first, since a callback can queue more and make `doomed_` reallocate.
        Doomed item = std::move(doomed_[i]);
        if (item.node) {
            item.node->TearDown();
        } else {
            item.component->DestroyNow();
        }
    }
    doomed_.clear();
}

void SceneManager::RunEndOfFrame() {
    FlushDestroyed();
    for (std::size_t i = 0; i < pending_.size();) {
        Ref<SceneLoad> load = pending_[i];
        if (!load->allowActivation) {
            ++i;
            continue;
        }
        // Leaves the queue before activating, so callbacks may queue further loads. With A held
        // back and B and C ready, `i` is 1 when B is erased; C slides into slot 1, so `i` must not
        // advance.
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        Activate(*load);
        FlushDestroyed();
    }
}

void SceneManager::Activate(SceneLoad& load) {
    Ref<Scene> scene = load.scene_;
    if (!load.additive_) {
        const std::vector<Ref<Scene>> previous = scenes_;
        for (const auto& old : previous)
            Unload(*old);
        FlushDestroyed();  // the old scenes go before the new one wakes
    }
    scenes_.push_back(scene);
    scene->activated_ = true;
    // Flag and active scene are set before the roots wake, so their callbacks already see the
    // final state. An additive load takes the active role only when no earlier scene holds it.
    if (!load.additive_ || !ActiveScene() || ActiveScene() == scene.Get()) active_ = Handle<Scene>(scene);
    const std::vector<Ref<Node>> roots = scene->roots_;
    for (const auto& root : roots) {
        if (root->scene_ == scene.Get()) root->RefreshSubtree();
    }
    load.done_ = true;
    onSceneActivated.Emit(*scene);
    load.completion_.TrySetResult();
}

void SceneManager::Track(Component& component) {
    if (component.tracker_ == this) return;
    component.tracker_ = this;
    // Lets Untrack reach the slot without a search, so it must be rewritten whenever `live_` is
    // rearranged.
    component.trackIndex_ = live_.size();
    live_.push_back(RefOf(component));
}

void SceneManager::Untrack(Component& component) noexcept {
    if (component.tracker_ != this) return;
    component.tracker_ = nullptr;
    // Released on return, once `component` is no longer touched.
    Ref<Component> released = std::move(live_[component.trackIndex_]);
    // The emptied slot stays in the list, so a walk in progress keeps its indexes.
    ++holes_;
}

void SceneManager::Compact() {
    // Waits until at least half the slots are empty: of 10 slots, 4 holes give 8 < 10 and return,
    // while 5 go on. The erase keeps the order of the rest, which is the order they are called in.
    if (walking_ != 0 || holes_ * 2 < live_.size()) return;
    std::erase_if(live_, [](const Ref<Component>& component) { return !component; });
    for (std::size_t i = 0; i < live_.size(); ++i)
        live_[i]->trackIndex_ = i;
    holes_ = 0;
}

void SceneManager::QueueDestroy(Ref<Node> node) {
    doomed_.push_back({std::move(node), nullptr});
}

void SceneManager::QueueDestroy(Ref<Component> component) {
    doomed_.push_back({nullptr, std::move(component)});
}

std::size_t SceneManager::LiveComponentCount() const noexcept {
    return live_.size() - holes_;
}

}  // namespace host
