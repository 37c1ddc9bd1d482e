#pragma once
// The cheat panel's "SolverConfig" tab: the solver choices as three pairs of toggles (scoring,
// when to move, how to pick), the numbers each choice needs, shown only when it is chosen, and
// whether runs are shown on screen. The tab holds no copy: it reads the choices whenever it shows.

#include "host/controls/selectable.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"
#include "host/text/label.h"
#include "ui/developer/developer_tools.h"

namespace host {
class App;
}

namespace devtools {

inline const ui::CheatPadViewCreator kSolverConfigCreator{"SolverConfig", "SolverConfigView"};

class SolverConfigView : public host::Component {
  public:
    host::Handle<host::Node> dimensionGo, meanGo, distGo;
    host::Handle<host::text::Label> meanText, deviText, dimensionText;
    host::Handle<host::controls::Toggle> hintBasedStrategyToggle, simulationStrategyToggle;
    host::Handle<host::controls::Toggle> moveWhenReadyStrategyToggle, moveAnytimeStrategyToggle;
    host::Handle<host::controls::Toggle> pickBestStrategyToggle, pickWithTableStrategyToggle;
    host::Handle<host::controls::Slider> meanSlider, devSlider, dimensionSlider;
    host::Handle<host::controls::Toggle> withViewToggle;

    // Turning a toggle on chooses its strategy; turning it off chooses nothing.
    void IsScoreHint(bool on);
    void IsScoreSimulation1(bool on);
    void IsMoveReady(bool on);
    void IsMoveAny(bool on);
    void IsPickBest(bool on);
    void IsPickAI(bool on);
    void MeanSlider(float value);
    void DefSlider(float value);
    void DimensionSlider(float value);
    void WithView(bool on);
    // Writes the stored choices into the controls.
    void Draw();

  protected:
    void OnEnable() override;
    void Start() override;

  private:
    host::Subscriptions controls_;
    bool drawing_ = false;
};

// The tab's tag, and the tab among the cheat panel's first tabs.
void InstallSolverConfigView(host::App& app);

}  // namespace devtools
