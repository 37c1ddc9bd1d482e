#pragma once
// The cheat panel's "Solver" and "PlayRecord" tabs. The solver tab sets up a run (a sheet name
// built from the date, a job number, a label and the operator; the level list; a random
// selection; moving on after a win; plays per level; a factor on the move limits) and starts or
// stops it; every field keeps its value in the stored preferences. The play-record tab names the
// recording's sheet and starts or stops the recording.

#include <string>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"
#include "ui/developer/developer_tools.h"

namespace host {
class App;
}
namespace host::controls {
class Button;
class Slider;
class TextField;
}  // namespace host::controls
namespace host::text {
class Label;
}

namespace devtools {

class CheatPadInputField;
class CheatPadToggle;
class CheatPadSliderField;

inline const ui::CheatPadViewCreator kSolverViewCreator{"Solver", "SolverView"};
inline const ui::CheatPadViewCreator kPlayRecordViewCreator{"PlayRecord", "PlayRecordView"};

// "{date}#{job}&{label}@{operator}", rebuilt after each edit.
class SheetNameHandler : public host::Component {
  public:
    host::Handle<host::text::Label> sheetName;
    host::Handle<host::controls::TextField> date;
    host::Handle<host::controls::TextField> jobNumber;
    host::Handle<CheatPadInputField> customLabel;
    host::Handle<CheatPadInputField> operatorName;

    void UpdateSheetName();
    void OnEndEdit() { UpdateSheetName(); }
    // A whole number typed as the job becomes the stored job number.
    void OnEndEditJobNumber();
    std::string GetSheetName() const;

  protected:
    void Start() override;
    void OnEnable() override;

  private:
    // The stored job number in its field, then the name rebuilt on the next frame.
    void ShowJobNumber();
    host::Subscriptions edits_;
};

class SolverView : public host::Component {
  public:
    static constexpr const char* JobNumberKey = "SolverJobNumber";

    host::Handle<SheetNameHandler> sheetNameHandler;
    host::Handle<CheatPadInputField> customLabel;
    host::Handle<CheatPadInputField> operatorName;
    host::Handle<CheatPadInputField> levels;
    host::Handle<CheatPadToggle> randomMode;
    host::Handle<CheatPadSliderField> randomModeCount;
    host::Handle<CheatPadToggle> advanceAfterWinning;
    host::Handle<CheatPadInputField> playCountText;
    host::Handle<CheatPadSliderField> allowedMoveMultiplier;
    host::Handle<host::controls::Button> solveButton;
    host::Handle<host::controls::Button> stopButton;
    // The game's speed while the solver plays on screen; not one of the run's stored fields.
    host::Handle<host::controls::Slider> timeScale;
    host::Handle<host::text::Label> timeScaleText;

    // While a run is active the fields and the solve button are off and the stop button on.
    void UpdateUI();
    void OnClickSolve();
    void OnClickStop();
    void OnChangedTimeScale(float value);
    static int JobNumber();
    static void SetJobNumber(int value);

  protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;

  private:
    void ShowTimeScale();
    host::Subscription timeScaleChanges_;
    bool shownActive_ = false;
    bool filled_ = false;
};

class PlayRecordView : public host::Component {
  public:
    host::Handle<host::controls::TextField> sheetName;
    host::Handle<host::controls::Button> startButton;
    host::Handle<host::controls::Button> stopButton;
    host::Handle<host::text::Label> status;

    // The sheet name is editable only while no recording runs.
    void UpdateUI();
    void OnClickStartRecord();
    void OnClickStopRecord();

  protected:
    void Start() override;
    void OnEnable() override { UpdateUI(); }
};

// The tags, and both tabs among the cheat panel's first tabs.
void InstallSolverViews(host::App& app);

}  // namespace devtools
