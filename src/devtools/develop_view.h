#pragma once
// Developer-only objects in the game's screens.
//
// DevelopObject switches its node on only in the kinds of run its flags name; in this game's
// builds only the cheat flag can (developer mode), so a run without it never shows the object.
// DevelopGameView is the play page's small overlay for testers: level, data set, fail count, the
// dynamic difficulty now and for the next level, the play time and the current game state.
// Left Alt + S fades it out and in.

#include <cstdint>
#include <string>
#include <vector>

#include "host/animation/tween.h"
#include "host/core/handle.h"
#include "host/scene/component.h"
#include "ui/developer/developer_tools.h"

namespace host::text {
class Label;
}
namespace host::render {
class CanvasGroup;
}
namespace custom {
class CustomPlayGameController;
}
namespace host::prefab {
class Registry;
}

namespace devtools {

class DevelopObject : public host::Component {
  public:
    enum Type : std::uint32_t { EDITOR = 1, CHEAT = 2, DEVELOP = 4, ALL = 7 };
    std::uint32_t type = ALL;
    // Whether an object of these flags is switched on in this run.
    static bool IsOn(std::uint32_t flags);

  protected:
    void Start() override;
};

class DevelopGameView : public host::Component {
  public:
    static constexpr const char* kPrefab = "devtools/develop_game_view";

    host::Handle<host::render::CanvasGroup> canvasGroup;
    host::Handle<host::text::Label> levelText;
    host::Handle<host::text::Label> dataSetText1;
    host::Handle<host::text::Label> dataSetText2;
    host::Handle<host::text::Label> failCountText;
    host::Handle<host::text::Label> difficultyText;
    host::Handle<host::text::Label> nextDifficultyText;
    host::Handle<host::text::Label> playTimeText;
    host::Handle<host::text::Label> gameStateText;

    static const std::vector<ui::DeveloperCommand<DevelopGameView>>& DeveloperCommands();

    // A level starts (or starts again) on the play page.
    void Initialize(custom::CustomPlayGameController& controller);
    // After every move: the next level's difficulty follows the moves left.
    void OnMove();
    // Fades the overlay out when it is fully shown, else in.
    void OnClickShow();
    bool IsInitialized() const { return static_cast<bool>(controller_); }

    // "PlayTime: 3" for 3.4 s: halves go to the even number.
    static std::string PlayTimeLine(double seconds);

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void RefreshNextDifficulty();
    host::Handle<custom::CustomPlayGameController> controller_;
    double startTime_ = 0;
    int failCount_ = 0;
    host::Tween fade_;
};

void RegisterDevelopViews(host::prefab::Registry& registry);

}  // namespace devtools
