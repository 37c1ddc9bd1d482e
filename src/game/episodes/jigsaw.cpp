/*
 * Runs the jigsaw episodes: a grey picture whose pieces gain colour as tasks are done.
 * JigsawHandler gives each piece and its marker a place in a shuffled order, and a piece counts as
 * placed once that place is below the player's current task index. JigsawPopup drives the flow:
 * each redraw waits for popups, plays the story, updates the progress and shows the tasks, then
 * closes the episode when none are left. The newest piece flies in through a pooled
 * JigsawPieceHandler. Progress itself is read from EpisodeManager, so the views can be redrawn at
 * any time.
 */
#include "game/episodes/jigsaw.h"

#include <algorithm>
#include <numeric>

#include "foundation/scene/asset_pool.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/utility/random.h"
#include "game/economy/popups/popup_parts.h"
#include "game/episodes/episode_manager.h"
#include "game/episodes/episode_picture.h"
#include "game/episodes/episode_story.h"
#include "game/episodes/renovation_page.h"
#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/render/sprite.h"
#include "host/scene/node.h"
#include "ui/popup/popup_manager.h"

namespace game::episode {

namespace {

EpisodeManager& EM() {
    return EpisodeManager::Instance();
}

constexpr const char* kPlain = "Default";
constexpr const char* kGrey = "Greyscale";
constexpr glm::vec4 kGreyTint{0.75f, 0.75f, 0.75f, 1.0f};

}  // namespace

// ---- JigsawHandler

std::vector<int> JigsawHandler::MakeRandomIndices(int episodeIndex, int pieceCount) {
    // Seeded with the episode's index, so the order comes out the same on every visit. Any change
    // to the seed or to the number of draws would shuffle an episode in progress and show other
    // pieces as placed.
    foundation::Random random(episodeIndex);
    std::vector<std::int32_t> keys(static_cast<std::size_t>(pieceCount));
    for (auto& key : keys)
        key = random.Next();
    std::vector<int> order(static_cast<std::size_t>(pieceCount));
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable, so equal keys keep the lower index first and the result never depends on
    // the library's sort.
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
    });
    if (pieceCount > 0) {
        // The piece in the middle of the picture is always the last one placed.
        const auto last = std::find(order.begin(), order.end(), pieceCount - 1);
        // Swapping keeps the order a permutation. With 9 pieces the middle slot is 4: if task 8
        // fell to slot 1 and task 3 to slot 4, they trade, and the middle piece comes last. The
        // check for zero pieces keeps the swap off an empty list.
        std::iter_swap(order.begin() + pieceCount / 2, last);
    }
    return order;
}

void JigsawHandler::OnCreate() {
    if (backgroundImage) {
        const bool finished = episodeIndex < EM().CurrentEpisodeIndex();
        backgroundImage->material = finished ? kPlain : kGrey;
    }
    // The objects and tasks are counted and numbered only after the base class has done its own
    // set-up.
    RenovationHandler::OnCreate();
    const auto order = MakeRandomIndices(episodeIndex, static_cast<int>(objects.size()));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // A piece and its marker at the same position get the same number, so the marker belongs
        // to the piece it lies on. There may be fewer markers than pieces.
        if (objects[i]) objects[i]->Init(order[i]);
        if (i < tasks.size() && tasks[i]) tasks[i]->Init(order[i]);
    }
}

void JigsawHandler::DrawObject() {
    // In a finished episode the background alone is the whole picture, so the pieces are hidden
    // rather than drawn.
    if (episodeIndex < EM().CurrentEpisodeIndex()) {
        if (backgroundImage) backgroundImage->material = kPlain;
        if (objectRoot) objectRoot->SetActive(false);
        return;
    }
    if (!objectRoot) return;
    objectRoot->SetActive(true);
    for (const auto& piece : objects)
        if (piece) piece->Draw(episodeIndex, "");
}

host::Task<> JigsawHandler::OnClear() {
    if (backgroundImage) backgroundImage->material = kPlain;
    if (!rootCanvasGroup) co_return;
    rootCanvasGroup->alpha = 1;
    // The lock lives as long as this coroutine, so it covers the whole fade. The tween holds a
    // handle, so it stops touching the group if the scene is destroyed meanwhile.
    const auto lock = foundation::ScreenMultiLock::Hold();
    host::Handle<host::render::CanvasGroup> group = rootCanvasGroup;
    co_await host::Tween::Value(1.0f, 0.0f, kClearSeconds, [group](float alpha) {
        if (group) group->alpha = alpha;
    });
}

// ---- JigsawObjectHandler

void JigsawObjectHandler::Init(int index) {
    taskNumber = index;
    SetTaskIndex(index);
}

void JigsawObjectHandler::Draw(int episode, const std::string&) {
    episodeIndex = episode;
    if (!jigsawImage) return;
    // With current task 5, the pieces numbered 0 to 4 are placed and shown in full colour; the
    // others stay grey and faint.
    if (TaskIndex() < EM().CurrentTaskIndex()) {
        jigsawImage->material = kPlain;
        jigsawImage->SetColour({1, 1, 1, 1});
    } else {
        jigsawImage->material = kGrey;
        jigsawImage->SetColour({kGreyTint.r, kGreyTint.g, kGreyTint.b, kMissingAlpha});
    }
}

host::Task<> JigsawObjectHandler::ShowAnimation() {
    // Only the piece just earned flies: at current task 5 that is number 4. All others return at
    // once, so this can be called on every piece.
    if (EM().CurrentTaskIndex() != TaskIndex() + 1) co_return;
    host::Node& node = GetNode();
    auto* flying = foundation::Pool::GetItem<JigsawPieceHandler>(kPieceItem, node.Parent());
    if (!flying) {
        Draw(episodeIndex, "");
        co_return;
    }
    host::Ref<JigsawPieceHandler> piece(flying);
    host::Node& pieceNode = piece->GetNode();
    // The flying piece shares the parent and copies the rectangle, so the same anchored position
    // means the same spot for both. As last sibling it is drawn above the other pieces.
    pieceNode.EnsureRect() = node.EnsureRect();
    pieceNode.SetLocalScale(node.LocalScale());
    pieceNode.SetAsLastSibling();
    const glm::vec2 place = node.EnsureRect().anchoredPosition;
    co_await piece->MoveAnimation(jigsawImage ? jigsawImage->sprite : nullptr, {place.x, place.y, 0});
    // The piece in the picture is drawn before the flying one goes back to the pool, so no gap
    // shows between them.
    Draw(episodeIndex, "");
    foundation::Pool::AbandonImmediate(pieceNode);
}

// ---- JigsawPieceHandler

host::Task<> JigsawPieceHandler::MoveAnimation(const host::render::Sprite* sprite, glm::vec3 endPosition) {
    // A pooled piece may still carry the sprite and colour of its last flight, so both are set
    // anew before it moves.
    if (jigsawImage) {
        jigsawImage->sprite = sprite;
        jigsawImage->SetColour({1, 1, 1, 1});
    }
    if (shadow) shadow->sprite = sprite;
    return Fly(endPosition);
}

host::Task<> JigsawPieceHandler::Fly(glm::vec3 endPosition) {
    host::Node& node = GetNode();
    auto& random = foundation::SharedRandom();
    // The start lies up to 500 units to the right of and below the target. With rx 400 and ry
    // -200, the shadow starts at (-200, 100) from the piece, half way back towards the target, and
    // slides under it as the piece lands.
    const auto rx = static_cast<float>(random.NextDouble() * 500.0);
    const auto ry = static_cast<float>(-random.NextDouble() * 500.0);
    const auto angle = static_cast<float>(random.NextDouble() * 50.0);
    // Places are anchored positions: the piece lands where it belongs in the picture.
    node.EnsureRect().anchoredPosition = glm::vec2(endPosition) + glm::vec2(rx, ry);
    node.SetLocalScale(glm::vec3(1.2f));
    node.SetLocalEulerAngles({0, 0, angle});
    if (jigsawImage) jigsawImage->SetAlpha(0);
    if (shadow) {
        host::Node& shade = shadow->GetNode();
        shade.EnsureRect().anchoredPosition = {-rx * 0.5f, -ry * 0.5f};
        shade.SetLocalScale(glm::vec3(0.8f));
        shadow->SetColour({0, 0, 0, 0});
    }
    // Started on the app's tasks, so the sound keeps its own time beside the movement.
    host::App::Get().Tasks().Start(SoundAsync(kSoundDelaySeconds));
    const auto ease = host::Ease::OutQuart;
    if (jigsawImage) host::Tween::Fade(*jigsawImage, 1.0f, 0.3f).Ease(ease);
    if (shadow) {
        host::Node& shade = shadow->GetNode();
        host::Tween::Fade(*shadow, 0.6f, 0.6f).Ease(ease);
        host::Tween::Scale(shade, 1.0f, kMoveSeconds).Ease(ease);
        host::Tween::AnchorMove(shade, {0, 0}, kMoveSeconds).Ease(ease);
    }
    host::Tween::Scale(node, 1.0f, kMoveSeconds).Ease(ease);
    host::Tween::LocalRotateEuler(node, {0, 0, -angle}, kMoveSeconds).Ease(ease);
    // Only the move is awaited; the other tweens run beside it. Afterwards the angle is set to
    // exactly zero, so the piece lies straight.
    co_await host::Tween::AnchorMove(node, glm::vec2(endPosition), kMoveSeconds).Ease(ease);
    node.SetLocalEulerAngles({0, 0, 0});
}

host::Task<> JigsawPieceHandler::SoundAsync(double delay) {
    co_await host::Delay(delay);
    PlaySound("mushroom_2");
}

// ---- JigsawTaskHandler

const host::render::Sprite* JigsawTaskHandler::GetSprite(TaskType) {
    return FindSprite("icon_episode_puzzle");
}

void JigsawTaskHandler::Redraw() {
    if (auto* popup = JigsawPopup::Current()) popup->StartRedraw(true);
}

// ---- JigsawPopup

JigsawPopup* JigsawPopup::Current() {
    // Null when no popup is open or another kind is on top, in which case a marker's redraw does
    // nothing.
    return dynamic_cast<JigsawPopup*>(ui::PopupManager::Instance().CurrentPopup());
}

void JigsawPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // Progress may have moved to a new episode since the last one shown, so the reset comes before
    // the scene and its data are fetched.
    if (EM().LastShownEpisodeIndex() < EM().CurrentEpisodeIndex()) EM().ResetEpisode();
    renovationHandler = RenovationHandler::GetInstance(EM().CurrentEpisodeIndex(), jigsawRoot.Get());
    if (renovationHandler) {
        renovationHandler->HideTasks();
        renovationHandler->DrawObject();
        renovationHandler->SetData(EM().CurrentEpisodeData());
    }
    StartRedraw(false);
}

void JigsawPopup::StartRedraw(bool isTaskAnimation) {
    StartRoutine(Redraw(isTaskAnimation));
}

host::Task<> JigsawPopup::Redraw(bool isTaskAnimation) {
    // Counts this redraw as running for as long as the coroutine lives, whichever way it ends.
    const EpisodeSteps::Running running(redraws_);
    // The popup cannot be left until the steps below are through. On the path that completes the
    // episode this stays false, and the code closes the popup itself.
    canEscape_ = false;
    if (status) status->Setup(isTaskAnimation);
    InitUI();
    if (renovationHandler) renovationHandler->HideTasks();

    co_await EpisodeSteps::WaitForPopups();
    co_await EpisodeStoryManager::ShowStory(renovationHandler);
    ShowUI();
    co_await EpisodeSteps::UpdateProgress(status);
    co_await EpisodeSteps::GainReward("Renovation");
    if (renovationHandler) co_await renovationHandler->ShowTasks();

    if (EM().CurrentTaskIndex() >= static_cast<int>(EM().CurrentEpisodeData().tasks.size())) {
        // The episode moves on first, so the finished one is now the current index minus 1, which
        // is the picture drawn below. That drawing is started, not awaited, while the completion
        // steps run.
        EM().AdvanceToNextEpisode();
        if (renovationHandler) co_await renovationHandler->OnClear();
        host::App::Get().Tasks().Start(EpisodeRenderTextureGenerator::Draw(EM().CurrentEpisodeIndex() - 1));
        co_await EpisodeSteps::ShowCompletion();
        EM().ResetEpisode();
        ui::PopupManager::Instance().CloseByName(kName, true);
        co_return;
    }
    canEscape_ = true;
    EM().SendRedraw();
}

bool JigsawPopup::CanEscape() const {
    return canEscape_ && BasePopupHandler::CanEscape();
}

void JigsawPopup::InitUI() {
    SetShown(closeButton, false);
}

// Brings the close button back after the story, growing from nothing in 0.2 seconds. InitUI hides
// it again at the start of each redraw.
void JigsawPopup::ShowUI() {
    if (!closeButton) return;
    closeButton->SetActive(true);
    closeButton->SetLocalScale(glm::vec3(0));
    host::Tween::Scale(*closeButton, 1.0f, 0.2f);
}

void JigsawPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    renovationHandler.Reset();
}

}  // namespace game::episode
