/*
 * Draws the herbology classroom and plays its story steps. The player's task index picks an object
 * and a state from a fixed table when the scene is drawn, while a story step names its object and
 * state itself. Object states go to one object's animator, which fades in as the others fade out;
 * the "meta" states go to the scene's own animator. An object's clip event leads back to the scene
 * through RenovationManager. Positions in these tables are indices into the scene's list of
 * objects, so reordering the objects in the prefab changes what is shown.
 */
#include "game/episodes/herbology_class.h"

#include <vector>

#include "game/episodes/episode_manager.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "ui/effects/effect_handler.h"

namespace game::episode {

namespace {

EpisodeManager& EM() {
    return EpisodeManager::Instance();
}

// Gives 0 for a row outside the data, so a caller that subtracts 1 gets -1, which Object answers
// with null.
int TaskCountOf(int row) {
    const auto& rows = Data::Episodes();
    if (row < 0 || row >= static_cast<int>(rows.size())) return 0;
    return static_cast<int>(rows[static_cast<std::size_t>(row)].tasks.size());
}

// Ends when the state is no longer playing, and also when the animator has gone, so a destroyed
// object cannot hold up the story. A state that has not begun counts as over too, which is why
// callers wait a short fixed time first.
host::Task<> WaitForState(host::Handle<host::animation::AnimatorComponent> animator, std::string state) {
    co_await host::WaitUntil([animator, state] {
        auto* played = animator ? animator->GetAnimator() : nullptr;
        return !played || !ui::AnimatorExtension::IsPlaying(*played, state);
    });
}

// Each fade gives its image its own colour back at the end, so a hidden object is whole again
// when it next shows.
host::Task<> RestoreAfter(host::Tween tween, host::Handle<host::render::UiImage> image, glm::vec4 colour) {
    co_await tween;
    if (image) image->SetColour(colour);
}

}  // namespace

// ---- RenovationEpisode5ObjectHandler

void RenovationEpisode5ObjectHandler::Draw(int, const std::string& stateName) {
    // An object already on show is completed at once instead of fading in again. A hidden one is
    // switched on, and fades in only while the current story has not been shown yet; on a later
    // visit it simply stands there.
    host::Node& node = GetNode();
    if (node.IsActiveSelf()) {
        Tasks().Start(FadeIn(true));
    } else {
        node.SetActive(true);
        if (!EM().DidShowCurrentStory()) Tasks().Start(FadeIn(false));
    }
    if (animator) animator->Play(stateName);
}

// Takes at least kHoldSeconds, even for an object without a state. With a state it then waits for
// that clip to end, so the next story step does not cut it off.
host::Task<> RenovationEpisode5ObjectHandler::DrawAsync(int episodeIndex, std::string stateName) {
    Draw(episodeIndex, stateName);
    co_await host::Delay(kHoldSeconds);
    if (!stateName.empty() && animator) co_await WaitForState(animator, stateName);
}

// The node is switched off only after the fade, since an inactive object would vanish at once. One
// that is already hidden costs no time.
host::Task<> RenovationEpisode5ObjectHandler::Hide(bool immediately) {
    if (!GetNode().IsActiveSelf()) co_return;
    co_await FadeOut(immediately);
    GetNode().SetActive(false);
}

host::Task<> RenovationEpisode5ObjectHandler::Fade(bool fadeIn, float duration, bool immediately) {
    std::vector<host::Task<>> fades;
    std::vector<host::Tween> tweens;
    for (auto* image : GetNode().GetComponentsInChildren<host::render::UiImage>()) {
        // The colour is noted before the alpha is touched, as it is both the target of a fade in
        // and the value put back afterwards. An image with alpha 0.5 fades from 0 to 0.5, not to
        // 1.
        const glm::vec4 colour = image->GetColour();
        if (fadeIn) image->SetAlpha(0);
        auto tween = host::Tween::Fade(*image, fadeIn ? colour.a : 0.0f, duration);
        tweens.push_back(tween);
        fades.push_back(RestoreAfter(tween, host::Handle<host::render::UiImage>(image), colour));
    }
    // The instant case takes the same path with its tweens finished early, so the colours are
    // restored in the same way.
    if (immediately) {
        for (auto& tween : tweens)
            tween.Complete();
    }
    co_await host::WhenAll(std::move(fades));
}

// The event carries no data, so the task index alone says what comes next. Tasks 9 to 12 all move
// object 8 on: at task 10 it plays "02move", at 11 and 12 "03move". Other tasks ignore the event.
void RenovationEpisode5ObjectHandler::OnAnimationEvent() {
    const int t = EM().CurrentTaskIndex();
    int taskIndex = -1;
    std::string state;
    switch (t) {
        case 0:
            taskIndex = 0, state = "meta01";
            break;
        case 2:
            taskIndex = 2, state = "meta02";
            break;
        case 6:
            taskIndex = 6, state = "move";
            break;
        case 9:
            taskIndex = 8, state = "01move";
            break;
        case 10:
            taskIndex = 8, state = "02move";
            break;
        case 11:
        case 12:
            taskIndex = 8, state = "03move";
            break;
        default:
            return;
    }
    auto* manager = RenovationManager::Existing();
    if (auto* scene = manager ? manager->Handler() : nullptr) scene->StartObjectAnimation(taskIndex, state);
}

// ---- RenovationEpisode5Handler

RenovationEpisode5ObjectHandler* RenovationEpisode5Handler::Object(int position) const {
    if (position < 0 || position >= static_cast<int>(objects.size())) return nullptr;
    return dynamic_cast<RenovationEpisode5ObjectHandler*>(objects[static_cast<std::size_t>(position)].Get());
}

void RenovationEpisode5Handler::DrawObject() {
    // Everything is hidden first, so only what the table below switches on remains visible.
    for (const auto& object : objects)
        if (object) object->GetNode().SetActive(false);
    const int current = EM().CurrentEpisodeIndex();
    if (episodeIndex < current) {
        PlayScene("meta03idle");
        if (auto* last = Object(TaskCountOf(std::max(current - 1, 0)) - 1)) last->GetNode().SetActive(true);
        return;
    }
    const int t = EM().CurrentTaskIndex();
    const bool shown = EM().DidShowCurrentStory();
    // Before the story of this task has been shown, objects stay hidden and the story brings them
    // in. The scene's own looks are not held back by this; where it matters, the cases check
    // `shown` themselves.
    const auto draw = [&](int position, const std::string& state) {
        if (!shown) return;
        if (auto* object = Object(position)) object->Draw(current, state);
    };
    switch (t) {
        case 0:
            if (shown) PlayScene("meta01idle");
            draw(2, "body");
            break;
        case 1:
            PlayScene("meta01idle"), draw(3, "off");
            break;
        case 2:
            PlayScene(shown ? "meta02idle" : "meta01idle"), draw(4, "Episode_03_05");
            break;
        case 3:
            draw(5, "off");
            break;
        case 5:
            draw(6, "02idle");
            break;
        case 6:
            draw(6, "03idle");
            break;
        case 7:
            draw(7, "off");
            break;
        case 8:
            draw(8, "00");
            break;
        case 9:
        case 10:
        case 11:
            draw(8, "01idle");
            break;
        case 12:
        case 13:
            draw(10, "00");
            break;
        case 14:
            draw(13, "");
            break;
        case 15:
            draw(14, "");
            break;
        default:
            break;
    }
    // From task 3 on the room keeps its last look, whichever object the table has drawn.
    if (t >= 3) PlayScene("meta03idle");
}

host::Task<> RenovationEpisode5Handler::ShowObjectAnimation(int taskIndex,
                                                            std::optional<std::string> stateName,
                                                            bool immediately) {
    const std::string state = stateName.value_or("");
    // A scene state leaves the objects alone and ignores taskIndex. The short delay lets the state
    // begin before its end is awaited.
    if (metaStateNames.contains(state)) {
        PlayScene(state);
        co_await host::Delay(kMetaHoldSeconds);
        if (animator) co_await WaitForState(animator, state);
        co_return;
    }
    if (state == "hide") {
        // Each object fades on its own tasks and nothing waits for it, so the story goes straight
        // on. The branch below does wait for its fades.
        for (const auto& object : objects)
            if (object) object->Tasks().Start(object->Hide(immediately));
        co_return;
    }
    std::vector<host::Task<>> hides;
    for (int i = 0; i < static_cast<int>(objects.size()); ++i)
        if (i != taskIndex && objects[static_cast<std::size_t>(i)])
            hides.push_back(objects[static_cast<std::size_t>(i)]->Hide(immediately));
    // The old objects are gone before the new one appears, so two never overlap here. An index
    // that names no object therefore just clears the scene.
    co_await host::WhenAll(std::move(hides));
    auto* object = Object(taskIndex);
    if (!object) co_return;
    // Switching the node on first sends Draw down its branch for visible objects, which completes
    // the fade at once.
    if (immediately) object->GetNode().SetActive(true);
    co_await object->DrawAsync(EM().CurrentEpisodeIndex(), state);
}

}  // namespace game::episode
