#pragma once
// Small pieces of the board's view layer: a pooled one-shot effect, level files for the editor,
// and a marker that mission prefabs carry.

#include <glm/vec3.hpp>
#include <string>

#include "host/core/handle.h"
#include "host/scene/component.h"
#include "kestrova/contracts/fwd.h"

namespace host::animation {
class AnimatorComponent;
}

namespace kestrova::view {

// An effect taken from the pool by name, played once, and given back after `animationSecond`.
class DefaultEffect : public host::Component {
  public:
    host::Handle<host::animation::AnimatorComponent> animator;  // the node's own when not bound
    double animationSecond = 1;

    // Plays the animator's state "play".
    void Play();
    // The pooled effect of that name at a world position, playing; null when the pool has none.
    static DefaultEffect* Play(const std::string& effectName, glm::vec3 effectPosition);

  protected:
    void Awake() override;
};

struct LevelFile {
    // The editor's level as JSON text in the file, replacing what it held; false when it cannot
    // be written.
    static bool SaveLevelToJsonFile(IEditGameController& gameEditor, const std::string& filename);
    // The file's JSON text loaded into the editor's controller; false when it cannot be read.
    static bool LoadLevelFromJsonFile(IEditGameController& gameEditor, const std::string& filename);
};

// Marks the mission view of a destroy-by-colour goal for the game's views.
class DestroyEntityByColorMissionView : public host::Component {};

}  // namespace kestrova::view
