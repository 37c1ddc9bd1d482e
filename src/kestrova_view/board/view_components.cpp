/*
 * Plays pooled one-shot effects and moves a level between the editor's controller and a JSON file.
 * The static Play takes an item from the pool, places it, starts its animator and schedules its
 * return, so the caller has nothing to release.
 */
#include "kestrova_view/board/view_components.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "foundation/scene/asset_pool.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/log.h"
#include "kestrova/serializer/json_serializer.h"

namespace kestrova::view {

void DefaultEffect::Awake() {
    if (!animator) animator = GetNode().GetComponent<host::animation::AnimatorComponent>();
}

void DefaultEffect::Play() {
    if (auto* live = animator.Get()) live->Play("play");
}

DefaultEffect* DefaultEffect::Play(const std::string& effectName, glm::vec3 effectPosition) {
    host::Lease<foundation::Recycler> item = foundation::Pool::GetItem(effectName);
    if (!item) return nullptr;
    host::Node& node = item->GetNode();
    auto* effect = node.GetComponent<DefaultEffect>();
    if (!effect) {
        // No give-back is scheduled yet at this point, so an item without the component has to be
        // returned here.
        foundation::Pool::AbandonImmediate(node);
        return nullptr;
    }
    node.SetWorldPosition(effectPosition);
    effect->Play();
    // Tied to this use of the effect: once it is back in the pool, the give-back does nothing.
    host::Sequence wait;
    // The delay is read now, so changing animationSecond later does not affect a running effect.
    // With the default of 1, an animation lasting 1.5 seconds loses its last half second.
    wait.AppendInterval(effect->animationSecond).OnComplete([item] {
        if (item) foundation::Pool::AbandonImmediate(item->GetNode());
    });
    return effect;
}

bool LevelFile::SaveLevelToJsonFile(IEditGameController& gameEditor, const std::string& filename) {
    std::ofstream out(filename, std::ios::binary | std::ios::trunc);
    if (!out) {
        host::LogError("kestrova_view", "Cannot write the level file {}", filename);
        return false;
    }
    out << json_level::Save(gameEditor);
    return static_cast<bool>(out);
}

bool LevelFile::LoadLevelFromJsonFile(IEditGameController& gameEditor, const std::string& filename) {
    std::ifstream in(filename, std::ios::binary);
    if (!in) {
        host::LogError("kestrova_view", "Cannot read the level file {}", filename);
        return false;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json_level::Load(gameEditor, text);
    return true;
}

}  // namespace kestrova::view
