// The cheat panel's solver and play-record tabs in the running game, by taps and typing: the
// sheet name they build, a run started and stopped from the buttons, a recording switched on
// and off.

#include "devtools/solver/solver_views.h"

#include <gtest/gtest.h>

#include "devtools/cheats/cheat_pad.h"
#include "devtools/records/play_log_sender.h"
#include "devtools/records/play_record_manager.h"
#include "devtools/solver/solver_config.h"
#include "devtools/solver/solver_handler.h"
#include "devtools/solver/solver_manager.h"
#include "devtools/support/tools_run.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/text/label.h"

namespace {

using devtools::SolverManager;

// The helpers look nodes up by path afresh on each call, so they read the tab as it stands after
// the latest frame. Driver(), SheetCsv(), Lines() and FramesUntilAnswered() come from ToolsRun and
// its base.
class SolverTabs : public devtools_test::ToolsRun {
  protected:
    // Puts text into a field and ends its edit, as typing and Enter do.
    void TypeInto(const std::string& field, const std::string& text) {
        host::Node* node = Driver().Find(field);
        auto* input = node ? node->GetComponent<host::controls::TextField>() : nullptr;
        // A fatal assertion returns from this helper only; the calling test carries on after a
        // failed lookup.
        ASSERT_NE(input, nullptr) << field;
        input->SetText(text);
        // The end-of-edit callback is called by hand with the same text, and two frames pass
        // before the caller reads a label built from it.
        input->onEndEdit(text);
        Driver().Frames(2);
    }
    std::string LabelText(const std::string& path) {
        host::Node* node = Driver().Find(path);
        auto* label = node ? node->GetComponent<host::text::Label>() : nullptr;
        // "(none)" stands for a missing node or label, so a wrong path shows up in the failed
        // comparison instead of crashing.
        return label ? label->GetText() : "(none)";
    }
    bool Interactable(const std::string& path) {
        host::Node* node = Driver().Find(path);
        auto* control = node ? node->GetComponent<host::controls::Selectable>() : nullptr;
        // False also when the path finds no node or the node has no Selectable.
        return control && control->interactable;
    }
};

TEST_F(SolverTabs, TheSolverTabBuildsTheSheetNameAndStartsAndStopsARun) {
    ASSERT_TRUE(LaunchWithTools(true));
    devtools::SolverView::SetJobNumber(41);
    ASSERT_NE(Driver().Show("devtools/solver_view"), nullptr) << Driver().Error();
    Driver().Frames(3);
    const std::string card = "Canvas/SolverView/Card/";
    EXPECT_EQ(LabelText(card + "Levels/Field/Text"), "1-60");  // every level when nothing is stored
    TypeInto(card + "Label/Field", "night");
    TypeInto(card + "Operator/Field", "ops");
    // Read before Solve is tapped: the tap moves the job number on to 42, while the rows are
    // looked up under the name that carries 41.
    const std::string sheet = LabelText(card + "SheetName");
    EXPECT_EQ(sheet.substr(8), "#41&night@ops");
    // "#41" is 3 characters, "&night" 6 and "@ops" 4, which makes 13 after the date and 21 in all.
    EXPECT_EQ(sheet.size(), 8u + 13u) << "the date as eight digits first: " << sheet;

    // Levels 2 and 3, one play each, without a view: the run writes its rows and ends.
    TypeInto(card + "Levels/Field", "2-3");
    TypeInto(card + "Plays/Field", "1");
    EXPECT_FALSE(Interactable(card + "Buttons/Stop"));
    devtools::SolverConfigHelper::SetWithView(false);
    ASSERT_TRUE(Driver().Tap(card + "Buttons/Solve")) << Driver().Error();
    EXPECT_EQ(devtools::SolverView::JobNumber(), 42);
    ASSERT_TRUE(FramesUntilAnswered([] { return !SolverManager::Instance().IsActive; }, 60));
    // The manager can be idle while rows are still on their way to the services, hence a second
    // wait. Two levels with one play each give two lines, and one more line is expected besides
    // the plays.
    ASSERT_TRUE(FramesUntilAnswered([&] {
        return Lines(SheetCsv(devtools::SolverHandler::SheetId(), sheet)) == 3;
    })) << SheetCsv(devtools::SolverHandler::SheetId(), sheet);
    Driver().Frames(2);
    EXPECT_TRUE(Interactable(card + "Buttons/Solve"));
    EXPECT_FALSE(Interactable(card + "Buttons/Stop"));
}

TEST_F(SolverTabs, TheSpeedSliderSetsTheGamesTimeScaleAndShowsTheSpeedInForce) {
    ASSERT_TRUE(LaunchWithTools(true));
    auto& scheduler = host::App::Get().GetScheduler();
    // Set before the tab is shown, so that "x2.0" can only come from the scheduler's current
    // scale.
    scheduler.SetTimeScale(2);
    ASSERT_NE(Driver().Show("devtools/solver_view"), nullptr) << Driver().Error();
    Driver().Frames(3);
    const std::string speed = "Canvas/SolverView/Card/Speed/";
    EXPECT_EQ(LabelText(speed + "Value"), "x2.0");  // the speed in force when the tab shows
    ASSERT_TRUE(Driver().Tap(speed + "Slider")) << Driver().Error();
    auto* slider = Driver().Find(speed + "Slider")->GetComponent<host::controls::Slider>();
    ASSERT_NE(slider, nullptr);
    // The middle is (0.5 + 10) / 2 = 5.25; the bound of 4 leaves room for where the tap lands and
    // still lies above the starting 2.
    EXPECT_GT(slider->Value(), 4.0f) << "the middle of 0.5 to 10";
    EXPECT_FLOAT_EQ(static_cast<float>(scheduler.Time().timeScale), slider->Value());
    EXPECT_EQ(LabelText(speed + "Value"), devtools::CheatPadSliderField::ValueText(slider->Value(), false));
    scheduler.SetTimeScale(1);
}

TEST_F(SolverTabs, ThePlayRecordTabStartsAndStopsARecordingIntoItsSheet) {
    ASSERT_TRUE(LaunchWithTools(true));
    ASSERT_NE(Driver().Show("devtools/play_record_view"), nullptr) << Driver().Error();
    Driver().Frames(2);
    const std::string card = "Canvas/PlayRecordView/Card/";
    const std::string name = LabelText(card + "Sheet/Field/Text");
    EXPECT_EQ(name.find(' '), std::string::npos) << name;
    // The colon counts too, so 11 leaves ten characters for the date. Without a colon, npos wraps
    // the subtraction to size + 1: "(none)" would give 7 and fail.
    EXPECT_EQ(name.size() - name.find(':'), 11u) << "the product name, \":\" and the date: " << name;

    ASSERT_TRUE(Driver().Tap(card + "Buttons/Start")) << Driver().Error();
    EXPECT_TRUE(devtools::PlayRecordManager::Instance().IsActive);
    EXPECT_FALSE(Interactable(card + "Sheet/Field"));
    // Nothing has been played yet, so this one line comes from starting the recording alone.
    ASSERT_TRUE(FramesUntilAnswered(
        [&] { return Lines(SheetCsv(devtools::PlayRecordHander::SheetId(), name)) == 1; }));
    ASSERT_TRUE(Driver().Tap(card + "Buttons/Stop")) << Driver().Error();
    EXPECT_FALSE(devtools::PlayRecordManager::Instance().IsActive);
    // The sheet name is locked only while a recording runs.
    EXPECT_TRUE(Interactable(card + "Sheet/Field"));
}

}  // namespace
