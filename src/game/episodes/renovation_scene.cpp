/*
 * Builds an episode's scene from its prefab and keeps its objects, animator and task markers in
 * line with the paid tasks. RenovationManager::Instantiate loads the scene, lets OnCreate collect
 * its parts, hides the markers and draws the objects; the page then hands in the task data with
 * SetData and shows the current marker with ShowTasks. A click on a marker pays through the
 * episode manager and starts the page's redraw, or offers a level when the payment fails. The
 * manager keeps a handle to one scene, which others borrow by taking it under their own node and
 * give back through Abandon.
 */
#include "game/episodes/renovation_scene.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/episodes/episode_manager.h"
#include "game/episodes/renovation_page.h"
#include "game/episodes/renovation_tutorials.h"
#include "game/play/popups/ready_popup.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/sprite.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/effects/effect_handler.h"
#include "ui/popup/popup_manager.h"

namespace game::episode {

namespace {

constexpr const char* kLog = "Episode";

EpisodeManager& EM() {
    return EpisodeManager::Instance();
}

// A row outside the table counts as having no tasks.
int TaskCountOf(int row) {
    const auto& rows = Data::Episodes();
    if (row < 0 || row >= static_cast<int>(rows.size())) return 0;
    return static_cast<int>(rows[static_cast<std::size_t>(row)].tasks.size());
}

// Task 3 gives "meta_03" here, the state that plays its change, and "meta_03_idle" below, the look
// it settles in.
std::string MetaState(int taskIndex) {
    return fmt::format("meta_{:02}", taskIndex);
}
std::string MetaIdleState(int taskIndex) {
    return fmt::format("meta_{:02}_idle", taskIndex);
}

}  // namespace

// ---- BaseTaskHandler

void BaseTaskHandler::Start() {
    if (!button) button = GetNode().GetComponent<host::controls::Button>();
    if (button) click_ = button->onClick.Connect([this] { OnClick(); });
}

void BaseTaskHandler::SetData(const Task& taskData, RenovationHandler& parent) {
    handler = &parent;
    data = taskData;
    // GetSprite is virtual, so each kind of marker picks its own picture for the type.
    if (taskIcon) taskIcon->sprite = GetSprite(taskData.type);
    SetText(taskAmount, fmt::to_string(taskData.amount));
}

void BaseTaskHandler::OnClick() {
    ButtonFeedback();
    // Pays the episode's current task, whichever marker was clicked; ShowTasks therefore shows
    // only the marker of that task.
    if (EM().PayCurrentTask()) {
        Redraw();
        return;
    }
    // Runs as the app's routine, so it does not end with the marker or its page.
    host::App::Get().Tasks().Start(OfferLevels());
}

host::Task<> BaseTaskHandler::OfferLevels() {
    auto& popups = ui::PopupManager::Instance();
    co_await host::WaitUntil([&popups] { return !popups.IsChanging(); });
    const ui::HandlerParam result = co_await popups.ShowAsync(kNotEnoughPopup);
    const bool* play = std::any_cast<bool>(&result);
    // A popup closed without a bool counts as a no, the same as false.
    if (!play || !*play) co_return;
    // Clears whatever is still open, so that the start popup or the message does not come up among
    // old popups.
    popups.CloseAllImmediate();
    // With every level cleared there is no next level to start: the player hears so, as from the
    // main page's play button, instead of a start popup for a level the game does not have.
    if (PlayerInfo::CanPlayLevel())
        ReadyPopup::Show(PlayerInfo::HighestClearedLevelIndex());
    else
        ShowToast(kNoLevelMessage);
}

const host::render::Sprite* RenovationTaskHandler::GetSprite(TaskType type) {
    switch (type) {
        case TaskType::Magic:
            return FindSprite("icon_episode_wand");
        case TaskType::Hand:
            return FindSprite("icon_episode_hand");
        default:
            return FindSprite("icon_episode_hammer");
    }
}

void RenovationTaskHandler::Redraw() {
    // True makes the gauge start one task back and move on; away from the renovation page nothing
    // is redrawn.
    if (auto* page = RenovationPage::Current()) page->StartRedraw(true);
}

// ---- RenovationObjectHandler

void RenovationObjectHandler::Init(int) {
    // The position in the tree is ignored. Task numbers in the prefab start at 1 and indices at 0,
    // so number 3 becomes index 2.
    SetTaskIndex(taskNumber - 1);
}

void RenovationObjectHandler::Draw(int episodeIndex, const std::string&) {
    const bool finished = episodeIndex < EM().CurrentEpisodeIndex();
    // An object appears once its task is paid: index 2 shows from current index 3 on. In an
    // episode already left behind every object shows.
    GetNode().SetActive(finished || TaskIndex() < EM().CurrentTaskIndex());
}

host::Task<> RenovationObjectHandler::DrawAsync(int, std::string) {
    co_return;
}

host::Task<> RenovationObjectHandler::ShowAnimation() {
    // Only the object of the task just paid is revealed, index 2 when the current index is 3. The
    // others return at once, so waiting for all of them takes one reveal time.
    if (EM().CurrentTaskIndex() != TaskIndex() + 1) co_return;
    GetNode().SetActive(true);
    co_await host::Delay(kRevealSeconds);
}

void RenovationObjectHandler::HideByRenderTexture() {
    if (hideInPicture) GetNode().SetActive(false);
}

host::Task<> RenovationObjectHandler::Hide(bool) {
    co_return;
}

// ---- the office's windowed objects and the door

void RenovationEpisode2ObjectHandler::Draw(int episodeIndex, const std::string&) {
    GetNode().SetActive(false);
    int t = EM().CurrentTaskIndex();
    // A finished episode is drawn as at its last task: with five tasks t is 4.
    if (episodeIndex < EM().CurrentEpisodeIndex()) t = TaskCountOf(episodeIndex) - 1;
    // The two objects take turns: number 1 stands only while t is 1, and number 2 replaces it from
    // 2 on.
    const bool shown = (taskNumber == 2 && t >= 2) || (taskNumber == 1 && t == 1);
    if (!shown) return;
    GetNode().SetActive(true);
    // This is the member stateName; the name passed in is not used.
    if (animator) animator->Play(stateName);
}

host::Task<> RenovationEpisode2ObjectHandler::ShowAnimation() {
    if (EM().CurrentTaskIndex() != TaskIndex() + 1) {
        GetNode().SetActive(false);
        co_return;
    }
    Draw(kEpisode, "");
    co_await host::Delay(kRevealSeconds);
}

void RenovationEpisode3AnimationHandler::OnEnable() {
    // The door stands only before the first task is paid and while the current story has not been
    // shown.
    if (door) door->SetActive(EM().CurrentTaskIndex() == 0 && !EM().DidShowCurrentStory());
}

// ---- RenovationHandler

std::string RenovationHandler::PrefabOf(int episodeIndex) {
    return fmt::format("episodes/episode{}", episodeIndex);
}

// Returns null when the prefab is not in the library or carries no RenovationHandler, so callers
// have to test the result.
RenovationHandler* RenovationHandler::GetInstance(int targetIndex, host::Node* parent) {
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    const std::string prefab = PrefabOf(targetIndex);
    if (!library.Contains(prefab)) {
        host::LogError(kLog, "No scene for episode {}", targetIndex);
        return nullptr;
    }
    std::vector<host::prefab::PrefabError> errors;
    host::Ref<host::Node> node = library.Instantiate(prefab, parent, &errors);
    for (const auto& error : errors)
        host::LogError(kLog, "{}", error.ToString());
    auto* handler = node ? node->GetComponent<RenovationHandler>() : nullptr;
    if (!handler) {
        // A node without the handler is of no use and would otherwise stay under the parent.
        if (node) node->Destroy();
        return nullptr;
    }
    EpisodeManager::SetCurrentEpisodeAtlas(handler->EpisodeAtlas());
    handler->OnCreate();
    return handler;
}

host::render::SpriteAtlas* RenovationHandler::EpisodeAtlas() const {
    // The name is that of a sprite, and the atlas is the one this sprite lies in. An unknown name
    // gives null, which leaves no episode atlas set.
    const auto* sprite = FindSprite(episodeAtlas);
    return sprite ? sprite->atlas : nullptr;
}

void RenovationHandler::Release() {
    // Cleared before the node goes, so that no lookup works with the atlas of a scene being
    // destroyed.
    EpisodeManager::SetCurrentEpisodeAtlas(nullptr);
    GetNode().Destroy();
}

void RenovationHandler::OnCreate() {
    // Emptied first, so a second call does not list the same parts twice.
    tasks.clear();
    objects.clear();
    if (taskRoot) {
        int i = 0;
        for (auto* marker : taskRoot->GetComponentsInChildren<BaseTaskHandler>(true)) {
            // A marker is given its place in the tree as its index, so the order of the markers in
            // the prefab has to follow the order of the tasks.
            marker->Init(i++);
            tasks.emplace_back(marker);
        }
    }
    if (!objectRoot) return;
    int i = 0;
    for (auto* object : objectRoot->GetComponentsInChildren<RenovationObjectHandler>(true)) {
        object->Init(i++);
        objects.emplace_back(object);
    }
}

void RenovationHandler::SetData(const Episode& episodeData) {
    for (const auto& marker : tasks) {
        if (!marker) continue;
        const auto i = static_cast<std::size_t>(marker->Index());
        // Markers beyond the episode's tasks keep what they had and get no data.
        if (i < episodeData.tasks.size()) marker->SetData(episodeData.tasks[i], *this);
    }
    if (!tasks.empty() && tasks.front()) RenovationPageTutorialPopup::task1 = &tasks.front()->GetNode();
}

host::Task<> RenovationHandler::OnClear() {
    co_return;
}

void RenovationHandler::DrawObject() {
    if (objectRoot) {
        for (const auto& object : objects)
            if (object) object->Draw(episodeIndex, "");
    }
    if (!animator) return;
    const int current = EM().CurrentEpisodeIndex();
    if (episodeIndex < current) {
        PlayScene(MetaIdleState(TaskCountOf(std::max(current - 1, 0)) - 1));
        return;
    }
    int t = EM().CurrentTaskIndex();
    const int count = TaskCountOf(current);
    // Between paying the last task and moving on to the next episode the index equals the count.
    // With six tasks, 6 becomes 5 and "meta_05_idle" plays.
    if (t >= count) t = count - 1;
    if (t <= 0) {
        // Before the story has been shown no state is chosen here, so the animator is left as it
        // is.
        if (EM().DidShowCurrentStory()) PlayScene("meta_00");
        return;
    }
    PlayScene(MetaIdleState(t));
}

host::Task<> RenovationHandler::ShowObjectAnimation(int taskIndex, std::optional<std::string> stateName,
                                                    bool) {
    if (objectRoot) {
        std::vector<host::Task<>> reveals;
        for (const auto& object : objects)
            if (object) reveals.push_back(object->ShowAnimation());
        // All reveals run side by side, and the scene's own animation starts only after the last
        // of them.
        co_await host::WhenAll(std::move(reveals));
    }
    if (!animator) co_return;
    std::string state;
    // Index 0 plays "open" even when a state name was passed in.
    if (taskIndex == 0) {
        state = "open";
    } else if (stateName && !stateName->empty()) {
        state = *stateName;
    } else {
        state = MetaState(taskIndex);
    }
    co_await PlayState(std::move(state));
}

void RenovationHandler::PlayScene(const std::string& state) {
    if (!animator) return;
    // Remembered so that Update can bring the animator back to it.
    sceneState_ = state;
    animator->Play(state);
}

void RenovationHandler::Update() {
    auto* played = animator ? animator->GetAnimator() : nullptr;
    // Checked every frame: an animator found in another state is sent back to the last one chosen
    // through PlayScene. A state played on the animator directly would therefore not last.
    if (played && !sceneState_.empty() && !played->IsInState(sceneState_)) animator->Play(sceneState_);
}

host::Task<> RenovationHandler::PlayState(std::string state) {
    PlayScene(state);
    // Gives the animator time to enter the state; asked at once, it might not be playing it yet
    // and the wait would end too early.
    co_await host::Delay(kStateHoldSeconds);
    co_await host::WaitUntil([this, state] {
        auto* played = animator ? animator->GetAnimator() : nullptr;
        // The wait also ends when the animator is gone, so the caller is not held up for good.
        return !played || !ui::AnimatorExtension::IsPlaying(*played, state);
    });
}

void RenovationHandler::StartObjectAnimation(int taskIndex, std::optional<std::string> stateName) {
    Tasks().Start(ShowObjectAnimation(taskIndex, std::move(stateName), true));
}

void RenovationHandler::HideByRenderTexture() {
    if (!objectRoot) return;
    for (const auto& object : objects)
        if (object) object->HideByRenderTexture();
}

void RenovationHandler::HideTasks() {
    for (const auto& marker : tasks)
        if (marker) marker->GetNode().SetActive(false);
}

host::Task<> RenovationHandler::ShowTasks() {
    std::vector<host::Task<>> grows;
    const int current = EM().CurrentTaskIndex();
    for (const auto& marker : tasks) {
        // At most the current task's marker passes; once all tasks are paid no index matches and
        // the method returns without waiting.
        if (!marker || marker->Index() != current) continue;
        host::Node& node = marker->GetNode();
        node.SetActive(true);
        // Set in the same step as the activation, so the marker is not seen at full size before it
        // grows.
        node.SetLocalScale(glm::vec3(0));
        grows.push_back(host::Tween::Scale(node, 1.0f, kMarkerGrowSeconds).Wait());
    }
    if (grows.empty()) co_return;
    (void)co_await host::WhenAny(std::move(grows));
}

// ---- RenovationManager

namespace {
// Kept as a service of the app, so that Existing can find the manager without creating one.
struct KeptSceneOwner {
    host::Handle<RenovationManager> manager;
};
}  // namespace

RenovationManager* RenovationManager::Existing() {
    // The app is asked for first, because pages are also disabled while it is shutting down.
    return host::App::Exists() ? host::App::Get().Service<KeptSceneOwner>().manager.Get() : nullptr;
}

void RenovationManager::Init() {
    host::App::Get().Service<KeptSceneOwner>().manager = this;
    if (!root) {
        host::Ref<host::Node> made = host::Node::Create("Root", &GetNode());
        made->EnsureRect();
        root = made.Get();
    }
    // Prepares the scene of the episode before the current one, index 3 when the current is 4 and
    // 0 at the start, and leaves it inactive under the root until it is borrowed.
    if (auto* handler =
            Instantiate(std::max(EpisodeManager::Instance().CurrentEpisodeIndex() - 1, 0), root.Get()))
        handler->GetNode().SetActive(false);
}

RenovationHandler* RenovationManager::Instantiate(int targetIndex, host::Node* parent) {
    auto* handler = RenovationHandler::GetInstance(targetIndex, parent);
    // Replaces the handle without destroying the scene it pointed to, so callers release that one
    // first. After a failed load the handle is empty.
    handler_ = handler;
    if (!handler) return nullptr;
    handler->HideTasks();
    handler->DrawObject();
    return handler;
}

RenovationHandler* RenovationManager::GetRenovationHandler(host::Node* parent) {
    auto* handler = handler_.Get();
    if (!handler) return nullptr;
    host::Node& node = handler->GetNode();
    // The scene may still be inactive from Init, so it is switched on before it is drawn.
    if (!node.IsActiveSelf()) node.SetActive(true);
    handler->HideTasks();
    handler->DrawObject();
    // Position and scale are set after the change of parent, so the scene sits at the new parent's
    // origin whatever it had under the last one.
    node.SetParent(parent, false);
    node.SetLocalPosition(glm::vec3(0));
    node.SetLocalScale(glm::vec3(1));
    return handler;
}

void RenovationManager::Abandon() {
    // Only moves the scene; with no scene or no root it does nothing.
    if (auto* handler = handler_.Get(); handler && root) handler->GetNode().SetParent(root.Get(), false);
}

void RenovationManager::AbandonFrom(const host::Node& borrower) {
    auto* handler = handler_.Get();
    // A scene that has already gone to another parent stays there, so a page disabled late does
    // not take it from its next borrower.
    if (handler && handler->GetNode().IsChildOf(borrower)) Abandon();
}

void RenovationManager::Release() {
    if (auto* handler = handler_.Get()) handler->Release();
    // The handle is emptied as well, so a second call finds nothing to destroy.
    handler_.Reset();
}

}  // namespace game::episode
