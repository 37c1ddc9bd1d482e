#pragma once
// The herbology classroom, the scene of episode 5: it is drawn from a fixed table by task rather
// than object by task. Its story steps name its objects by their place under the scene's object
// root and the states they play; the scene's own animator has the looks "meta01" to "meta03".
// Objects fade in and out as the story moves from one to the next, and an object's clip event
// "OnAnimationEvent" moves the kept scene on by the task it stands at.

#include <set>
#include <string>

#include "game/episodes/renovation_scene.h"

namespace game::episode {

class RenovationEpisode5ObjectHandler : public RenovationObjectHandler {
  public:
    static constexpr float kFadeInSeconds = 0.7f;
    static constexpr float kFadeOutSeconds = 0.3f;
    static constexpr double kHoldSeconds = 1.0;

    void Draw(int episodeIndex, const std::string& stateName) override;
    host::Task<> DrawAsync(int episodeIndex, std::string stateName) override;
    host::Task<> ShowAnimation() override { co_return; }
    void HideByRenderTexture() override {}
    host::Task<> Hide(bool immediately) override;
    void OnAnimationEvent() override;

    host::Task<> FadeIn(bool immediately) { return Fade(true, kFadeInSeconds, immediately); }
    host::Task<> FadeOut(bool immediately) { return Fade(false, kFadeOutSeconds, immediately); }
    host::Task<> Fade(bool fadeIn, float duration, bool immediately);
};

class RenovationEpisode5Handler : public RenovationHandler {
  public:
    static constexpr double kMetaHoldSeconds = 0.1;
    // The states that belong to the scene's animator rather than to an object.
    const std::set<std::string> metaStateNames{"open",       "meta01",     "meta02",    "meta03",
                                               "meta01idle", "meta02idle", "meta03idle"};

    void DrawObject() override;
    host::Task<> ShowObjectAnimation(int taskIndex, std::optional<std::string> stateName,
                                     bool immediately) override;

  private:
    RenovationEpisode5ObjectHandler* Object(int position) const;
};

}  // namespace game::episode
