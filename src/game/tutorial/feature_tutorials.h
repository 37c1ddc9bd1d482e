#pragma once
// The teams' tutorial, "TeamTutorialPopup": points at the Team tab's button, then, inside the
// tab, at the join button; it closes itself on its last tap. The main page's chain opens it once
// teams are open, from the team feature's step. (Each live event keeps its own tutorial in its
// folder.)

#include <string>

#include "game/play/tutorial/feature_tutorial.h"
#include "host/core/handle.h"

namespace host::render {
class SpriteRenderer;
}

namespace game {

class TutorialButtonAssignor;

class TeamTutorialPopup : public BaseTutorialPopup {
  public:
    static constexpr const char* kName = "TeamTutorialPopup";
    static constexpr const char* kClearKey = "team_tutorial_clear";
    static constexpr double kTabComeInSeconds = 0.7;
    static constexpr float kJoinHandDrop = 0.353f;  // world units below the join marker

    host::Handle<host::render::SpriteRenderer> maskRoot;  // the join button moves under it
    // The markers of the Team tab's button and of the join button inside the tab are the
    // TutorialButtonAssignors of types TeamTab and JoinButton.

    static bool IsClear();
    static void SetIsClear(bool clear);

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickTeamTab();
    void OnClickJoinButton();

  private:
    void Step1();
    host::Task<> Step2();
    // A target that is not there: the tutorial counts as done and closes.
    void GiveUp(const char* target);
};

void RegisterFeatureTutorials(host::prefab::Registry& registry);

}  // namespace game
