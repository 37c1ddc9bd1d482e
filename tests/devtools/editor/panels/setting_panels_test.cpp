// The inspector's setting panels over shipped levels, by pointer and keyboard: every edit lands
// in the level, marks it modified, and is undone and redone; what a panel refuses changes nothing.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

#include "devtools/editor/editor_popups.h"
#include "devtools/editor/panels/level_panels.h"
#include "devtools/editor/panels/mission_panels.h"
#include "devtools/editor/panels/piece_panels.h"
#include "host/controls/selectable.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/rules/missions/missions.h"
#include "panel_fixture.h"

namespace {

using host::controls::TextField;
using kestrova::GlobalSettingIndex;
using panels_test::PanelFixture;

// A missing field gives a text naming the path, so a comparison fails with a readable message
// instead of dereferencing null.
std::string FieldText(PanelFixture& f, const std::string& path) {
    auto* field = f.Get<TextField>(path);
    return field ? field->Text() : "(no field " + path + ")";
}

std::string LabelText(PanelFixture& f, const std::string& path) {
    auto* label = f.Get<host::text::Label>(path);
    return label ? label->GetText() : "(no label " + path + ")";
}

// A node that does not exist and one hidden by itself or by a parent both count as not shown.
bool Shown(PanelFixture& f, const std::string& path) {
    auto* node = f.Find(path);
    return node && node->IsActiveInHierarchy();
}

// Gives -1 for an empty slot, for a mission without a parameter and for a parameter that has no
// goal, so a test can pass in a slot's content without checking it first.
int GoalOf(const kestrova::Mission* mission) {
    const auto* goal = mission ? dynamic_cast<const kestrova::IGoal*>(mission->GetParameter()) : nullptr;
    return goal ? goal->Goal() : -1;
}

bool AutoOf(const kestrova::Mission* mission) {
    const auto* goal = mission ? dynamic_cast<const kestrova::IGoal*>(mission->GetParameter()) : nullptr;
    return goal && goal->AutoCalculated();
}

// The history grows by exactly four edits: moves to 25, a mission chosen, its goal set to 12, and
// the automatic goal switched on. The refused inputs in between must add nothing, or the undos at
// the end would step back through the wrong states.
TEST(SettingPanels, MovesAndMissionsAreTypedAndChosenAndEveryEditUndoes) {
    PanelFixture f;
    ASSERT_TRUE(f.Open(1));
    auto& level = *f.controller;
    const std::string moves = "ClearInfoComponent/Moves/Field";
    ASSERT_EQ(FieldText(f, moves), "17");
    EXPECT_FALSE(f.inspector->Modified());

    ASSERT_TRUE(f.TypeInto(moves, "25")) << f.error;
    EXPECT_EQ(level.GetAllowedMove(), 25);
    EXPECT_TRUE(f.inspector->Modified());
    EXPECT_EQ(f.Edits(), 1u);
    // Text that is no number, or the same number, is no edit; the field shows the moves again.
    ASSERT_TRUE(f.TypeInto(moves, "2x")) << f.error;
    // The refused text is replaced by the value in the level, so the field and the level agree
    // again.
    EXPECT_EQ(FieldText(f, moves), "25");
    ASSERT_TRUE(f.TypeInto(moves, "25")) << f.error;
    EXPECT_EQ(f.Edits(), 1u);

    // The second slot is empty: its goal areas are hidden until a mission is chosen.
    const std::string slot = "ClearInfoComponent/Mission2/";
    EXPECT_FALSE(Shown(f, slot + "Goal"));
    // Row 1 stands for entry 1 of the initializer's mission list, which the comparison below
    // confirms; row 0 is the empty choice.
    ASSERT_TRUE(f.Choose(slot + "Kind", 1)) << f.error;
    auto* mission = level.Missions().at(1).Get();
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->CompareTo(level.Initializer().Missions()[1].second.Get()), 0);
    EXPECT_TRUE(Shown(f, slot + "Goal"));
    EXPECT_FALSE(Shown(f, slot + "Left"));

    ASSERT_TRUE(f.TypeInto(slot + "Goal/Field", "12")) << f.error;
    EXPECT_EQ(GoalOf(level.Missions()[1].Get()), 12);
    // Worked out from the board: the red pieces of level 1.
    ASSERT_TRUE(f.Tap(slot + "Goal/Auto")) << f.error;
    auto* drawer = f.Get<devtools::MissionDrawer>("ClearInfoComponent/Mission2");
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(AutoOf(level.Missions()[1].Get()));
    // The count is read from the level rather than written here as a number. The test asks only
    // that it is positive and that the field shows the same value.
    const int computed = GoalOf(level.Missions()[1].Get());
    EXPECT_GT(computed, 0);
    EXPECT_EQ(FieldText(f, slot + "Goal/Field"), std::to_string(computed));
    // While it is worked out, a typed goal changes nothing.
    ASSERT_TRUE(f.TypeInto(slot + "Goal/Field", "3")) << f.error;
    EXPECT_EQ(GoalOf(level.Missions()[1].Get()), computed);
    // Moves, kind, goal and automatic make four; \"2x\", the repeated 25 and the goal of 3 left no
    // trace.
    EXPECT_EQ(f.Edits(), 4u);

    // Back, one edit at a time, each marking the level again; then forward once.
    f.inspector->SetModified(false);
    // Takes back the automatic goal. The typed 12 has to return, so the edit must remember the
    // goal that the computed one replaced. The modified flag was cleared just before, so it can
    // only be set again by the undo.
    f.Undo();
    EXPECT_FALSE(AutoOf(level.Missions()[1].Get()));
    EXPECT_EQ(GoalOf(level.Missions()[1].Get()), 12);
    EXPECT_EQ(FieldText(f, slot + "Goal/Field"), "12");
    EXPECT_TRUE(f.inspector->Modified());
    f.Undo();
    // With the typed 12 undone, the mission has the goal it came with from the initializer's list.
    EXPECT_EQ(GoalOf(level.Missions()[1].Get()), GoalOf(level.Initializer().Missions()[1].second.Get()));
    f.Undo();
    // Undoing the choice leaves a null slot again, and the goal area hides with it.
    EXPECT_EQ(level.Missions()[1], nullptr);
    EXPECT_FALSE(Shown(f, slot + "Goal"));
    f.Undo();
    EXPECT_EQ(level.GetAllowedMove(), 17);
    EXPECT_EQ(FieldText(f, moves), "17");
    // One step forward restores only the oldest edit, the moves; the mission edits stay undone.
    f.Redo();
    EXPECT_EQ(level.GetAllowedMove(), 25);
    EXPECT_EQ(FieldText(f, moves), "25");
}

// Slot 1 of this level already holds the mission behind row 1, with a goal of 30. Choosing that
// row again must neither enter the history nor mark the level; choosing row 0 must set the slot to
// null.
TEST(SettingPanels, ChoosingTheFirstEntryEmptiesASlotAndTheSameMissionIsNoEdit) {
    PanelFixture f;
    ASSERT_TRUE(f.Open(1));
    const std::string slot = "ClearInfoComponent/Mission1/";
    ASSERT_NE(f.controller->Missions().at(0), nullptr);
    EXPECT_TRUE(Shown(f, slot + "Goal"));
    ASSERT_TRUE(f.Choose(slot + "Kind", 1)) << f.error;  // the red pieces it already counts
    EXPECT_EQ(f.Edits(), 0u);
    EXPECT_FALSE(f.inspector->Modified());
    ASSERT_TRUE(f.Choose(slot + "Kind", 0)) << f.error;
    EXPECT_EQ(f.controller->Missions()[0], nullptr);
    EXPECT_FALSE(Shown(f, slot + "Goal"));
    EXPECT_FALSE(Shown(f, slot + "Left"));
    f.Undo();
    // The undo brings back the mission together with its goal, not just its kind.
    EXPECT_EQ(GoalOf(f.controller->Missions()[0].Get()), 30);
    EXPECT_EQ(FieldText(f, slot + "Goal/Field"), "30");
}

// Goes through three panels in turn, taking back the edits of one before the next begins, so the
// number of undos in a block equals the number of accepted edits in it.
TEST(SettingPanels, StarScoresDifficultyAndColoursAreSetAndUndone) {
    PanelFixture f;
    ASSERT_TRUE(f.Open(1));
    auto& level = *f.controller;
    auto* score = level.GetGlobalSetting<kestrova::ScoreGlobalSetting>(GlobalSettingIndex::SCORE);
    ASSERT_TRUE(score && score->parameter);
    // A copy, not a reference: the edits below change the scores in place, and the last undo is
    // compared with these first values.
    const auto scores = score->parameter->scores;

    ASSERT_TRUE(f.TypeInto("ScoreComponent/Score2/Field", "6000")) << f.error;
    EXPECT_EQ(score->GetScore(2), 6000);
    ASSERT_TRUE(f.Tap("ScoreComponent/Auto/Toggle")) << f.error;
    EXPECT_TRUE(score->parameter->isAuto);
    EXPECT_NE(score->GetScore(2), 6000) << "the scores are worked out again";
    EXPECT_EQ(FieldText(f, "ScoreComponent/Score2/Field"), std::to_string(score->GetScore(2)));
    // With automatic scores on, a typed score is put back.
    ASSERT_TRUE(f.TypeInto("ScoreComponent/Score1/Field", "5")) << f.error;
    // The typed 5 is gone from the field, which shows the computed score.
    EXPECT_EQ(FieldText(f, "ScoreComponent/Score1/Field"), std::to_string(score->GetScore(1)));
    // The refused 5 is not in the history, so this first undo switches automatic scoring off and
    // brings back the typed 6000. The second returns to the copied scores.
    f.Undo();
    EXPECT_FALSE(score->parameter->isAuto);
    EXPECT_EQ(score->GetScore(2), 6000);
    f.Undo();
    EXPECT_EQ(score->parameter->scores, scores);

    auto* difficulty =
        level.GetGlobalSetting<kestrova::DifficultyGlobalSetting>(GlobalSettingIndex::DIFFICULTY);
    ASSERT_TRUE(difficulty && difficulty->parameter);
    ASSERT_TRUE(f.Tap("DifficultyComponent/Hard/Toggle")) << f.error;
    EXPECT_TRUE(difficulty->parameter->hard);
    ASSERT_TRUE(f.Tap("DifficultyComponent/Normal/Toggle")) << f.error;
    EXPECT_TRUE(difficulty->parameter->isTutorial);
    ASSERT_TRUE(f.TypeInto("DifficultyComponent/ExpectedFail/Field", "2.5")) << f.error;
    EXPECT_FLOAT_EQ(difficulty->ExpectedFailCount(), 2.5f);
    // Three accepted edits, taken back from the newest: the expected fails, the tutorial mark,
    // then the hard mark.
    f.Undo();
    f.Undo();
    f.Undo();
    EXPECT_FALSE(difficulty->parameter->hard);
    EXPECT_FALSE(difficulty->parameter->isTutorial);
    EXPECT_FLOAT_EQ(difficulty->ExpectedFailCount(), 0);
    auto* hard = f.Get<host::controls::Toggle>("DifficultyComponent/Hard/Toggle");
    ASSERT_NE(hard, nullptr);
    EXPECT_FALSE(hard->IsOn()) << "the undo shows in the panel";

    // Level 1 plays three colours at LOW: each has a third of the new pieces.
    auto* colours = f.Get<devtools::ColorComponent>("ColorComponent");
    ASSERT_NE(colours, nullptr);
    ASSERT_EQ(colours->drawers.size(), 6u);
    // Three colours of equal priority share 100 percent, shown with two decimals: 100 / 3 gives
    // 33.33. The path names no index and reaches the first drawer, which belongs to priority 0.
    EXPECT_EQ(LabelText(f, "ColorComponent/Rows/ColorDrawer/Share"), "33.33");
    auto* normal =
        level.GetGlobalSetting<kestrova::NormalPieceGlobalSetting>(GlobalSettingIndex::NORMAL_PIECE);
    // Row 0 is NONE, which takes the colour out of the draw. Its share falls to 0.00 while the
    // shares of the six together must still come to 100.
    ASSERT_TRUE(f.Choose("ColorComponent/Rows/ColorDrawer/Priority", 0)) << f.error;
    EXPECT_EQ(normal->ColorPriorities()[0], kestrova::NormalPieceColorPriority::NONE);
    float total = 0;
    for (int c = 0; c < 6; ++c)
        total += colours->Percent(c);
    // The shares are floats added one after another, so the sum is compared with a small
    // tolerance.
    EXPECT_NEAR(total, 100, 0.01);
    EXPECT_EQ(LabelText(f, "ColorComponent/Rows/ColorDrawer/Share"), "0.00");
    f.Undo();
    EXPECT_EQ(normal->ColorPriorities()[0], kestrova::NormalPieceColorPriority::LOW);
}

// Three accepted edits are made here, one to the author and two to the description, so three undos
// lead back to the texts the level was loaded with.
TEST(SettingPanels, TheOverviewKeepsThreeLinesOfNoteAndGoesToAnotherLevelAfterAsking) {
    PanelFixture f;
    ASSERT_TRUE(f.Open(1));
    ASSERT_TRUE(f.TypeInto("OverviewComponent/Author/Field", "moss")) << f.error;
    EXPECT_EQ(f.controller->Author(), "moss");
    auto* overview = f.Get<devtools::OverviewComponent>("OverviewComponent");
    ASSERT_NE(overview, nullptr);
    // The text is handed to the panel in one call, line breaks included. Of its four lines the
    // first three are kept and the fourth is dropped.
    overview->DescriptionInput("one\ntwo\nthree\nfour");
    EXPECT_EQ(f.controller->Description(), "one\ntwo\nthree");
    overview->DescriptionInput("one\ntwo");
    EXPECT_EQ(f.controller->Description(), "one\ntwo");
    f.Undo();
    f.Undo();
    f.Undo();
    EXPECT_EQ(f.controller->Author(), "glimmerfall");
    EXPECT_EQ(f.controller->Description(), "First light");

    // The same number, or none, goes nowhere.
    ASSERT_TRUE(f.TypeInto("OverviewComponent/Number/Index/Field", "1")) << f.error;
    // The number typed is that of the open level, so Go leaves the inspector where it is and no
    // message box needs an answer.
    ASSERT_TRUE(f.Tap("OverviewComponent/Number/Go")) << f.error;
    EXPECT_EQ(f.inspector->LevelIndex(), 1);
}

// A folder longer than its field shows its end after an ellipsis, inside the field's frame; the
// field keeps the whole path.
TEST(SettingPanels, AFolderTooLongForItsFieldShowsItsEnd) {
    PanelFixture f;
    ASSERT_TRUE(f.Open(1));
    const std::string folder = f.levels.String() + "/a/folder/deep/enough/to/run/past/its/field/MASTER";
    const std::string path = "OverviewComponent/SavePath/Field";
    ASSERT_TRUE(f.TypeInto(path, folder)) << f.error;
    // The save path is static and stays changed after this test; the next fixture sets it to its
    // own folder when it is built.
    EXPECT_EQ(devtools::EditInspector::SavePath(), folder);
    // The field gives back the full path. Only the label below it, read next, is shortened.
    EXPECT_EQ(FieldText(f, path), folder);
    auto* shown = f.Get<host::text::Label>(path + "/Text");
    ASSERT_NE(shown, nullptr);
    const std::string text = shown->GetText();
    EXPECT_TRUE(text.starts_with("\u2026")) << text;
    // The ellipsis takes three bytes in UTF-8. Cutting them off leaves the visible part, which
    // must be the tail of the folder path.
    EXPECT_TRUE(folder.ends_with(text.substr(3))) << text;
    EXPECT_FALSE(shown->Layout().overflows) << text;
}

// Another number with unsaved changes asks first: a save the level checks refuse keeps the level
// and its changes open; NO lets the changes go and opens the other level, the file untouched.
TEST(SettingPanels, GoingToAnotherLevelAsksFirstAndOnlyARefusedSaveStays) {
    PanelFixture f;
    // Opening level 2 first puts its file in the temporary folder, where Go will look for it
    // later. Level 1 is opened last, so it is the one being edited.
    ASSERT_TRUE(f.Open(2));
    ASSERT_TRUE(f.Open(1));
    const auto file = f.levels / "1.json";
    // Taken after the copy, so any later write to the file by a save would show as a different
    // time.
    const auto saved = std::filesystem::last_write_time(file);
    // Presses a button of the message box now open. It runs two frames before looking, so that the
    // box can appear, and two after, so that the answer takes effect. The result is false when the
    // current popup is no message box or the tap fails.
    const auto answer = [&f](const char* button) {
        f.driver.Frames(2);
        auto* box =
            dynamic_cast<devtools::MessageBoxPopup*>(devtools::PopupUtility::Instance().CurrentPopup());
        const bool tapped = box && f.driver.Tap("Canvas/MessageBoxPopup/Root/" + std::string(button));
        f.driver.Frames(2);
        return tapped;
    };
    // Three scores of 0 make a level the checks refuse.
    for (const char* star : {"Score1", "Score2", "Score3"})
        ASSERT_TRUE(f.TypeInto(fmt::format("ScoreComponent/{}/Field", star), "0")) << f.error;
    ASSERT_TRUE(f.TypeInto("OverviewComponent/Number/Index/Field", "2")) << f.error;
    ASSERT_TRUE(f.Tap("OverviewComponent/Number/Go")) << f.error;
    ASSERT_TRUE(answer("Ok"));  // YES: the save is tried and refused
    ASSERT_TRUE(answer("Ok"));  // the checks' message
    // The refused save must cancel the move as well: the level stays open, still marked, with its
    // scores still 0.
    EXPECT_EQ(f.inspector->LevelIndex(), 1);
    EXPECT_TRUE(f.inspector->Modified());
    EXPECT_EQ(
        f.controller->GetGlobalSetting<kestrova::ScoreGlobalSetting>(GlobalSettingIndex::SCORE)->GetScore(3),
        0);

    // The number is not typed again: the field still holds the 2 from before, so Go asks the same
    // question once more.
    ASSERT_TRUE(f.Tap("OverviewComponent/Number/Go")) << f.error;
    ASSERT_TRUE(answer("Cancel"));  // NO
    EXPECT_EQ(f.inspector->LevelIndex(), 2);
    EXPECT_FALSE(f.inspector->Modified());
    EXPECT_EQ(FieldText(f, "OverviewComponent/Number/Index/Field"), "2");
    // Covers both answers: neither the refused save nor NO has written to level 1's file.
    EXPECT_EQ(std::filesystem::last_write_time(file), saved);
}

TEST(SettingPanels, CameraStopsAreAddedEditedMovedAndRemovedAndEveryEditMarksTheLevel) {
    PanelFixture f;
    ASSERT_TRUE(f.Open(1));  // 7 columns, 9 rows
    // Level 1 has no camera setting of its own, so one is added and the panels are built again to
    // show it.
    f.AddSetting(host::MakeRef<kestrova::CameraGlobalSetting>(f.initializer));
    auto* camera = f.controller->GetGlobalSetting<kestrova::CameraGlobalSetting>(GlobalSettingIndex::CAMERA);
    ASSERT_TRUE(camera && camera->parameter);
    // Refers to the list in the setting itself, so the checks see each edit directly. Stops are
    // indexed anew at each check, since adding or moving one can shift the elements.
    auto& stops = camera->parameter->cameraDetails;

    ASSERT_TRUE(f.Tap("CameraComponent/Stops/Add")) << f.error;
    ASSERT_EQ(stops.size(), 1u);
    // A new stop covers the whole board, with both ends included: 7 columns give 0 to 6, and 9
    // rows give 0 to 8.
    EXPECT_EQ(stops[0].x, kestrova::MinMax(0, 6));
    EXPECT_EQ(stops[0].y, kestrova::MinMax(0, 8));
    EXPECT_EQ(stops[0].initialX, kestrova::MinMax(0, 6));
    EXPECT_EQ(stops[0].cameraType, kestrova::CameraType::STATIC);
    EXPECT_EQ(stops[0].searchDirection, kestrova::SearchDirection::DOWN_TO_TOP);
    EXPECT_EQ(stops[0].offset, 0);
    EXPECT_EQ(stops[0].missions.size(), 4u);
    ASSERT_TRUE(f.Tap("CameraComponent/Stops/Add")) << f.error;
    ASSERT_TRUE(f.Tap("CameraComponent/Stops/Add")) << f.error;
    ASSERT_EQ(stops.size(), 3u);
    auto* panel = f.Get<devtools::CameraComponent>("CameraComponent");
    ASSERT_EQ(panel->cameraDrawers.size(), 3u);
    // Titles count from 1, so the drawer at index 2 is called 3.
    EXPECT_EQ(panel->cameraDrawers[2]->title->GetText(), "3 Camera");

    // A rectangle stays on the board and never turns inside out.
    const std::string row = "CameraComponent/Stops/CameraDrawer/";
    int borders = 0;
    auto watch = panel->onCameraChanged.Connect([&] { ++borders; });
    ASSERT_TRUE(f.TypeInto(row + "Columns/MaxX/Field", "20")) << f.error;
    // 20 is cut to the last column, 6, which is what the stop had already.
    EXPECT_EQ(stops[0].x.max, 6);
    ASSERT_TRUE(f.TypeInto(row + "Columns/MaxX/Field", "5")) << f.error;
    ASSERT_TRUE(f.TypeInto(row + "Columns/MinX/Field", "12")) << f.error;
    // The maximum is 5 by now, so a minimum of 12 is cut to 5 and the stop is one column wide
    // instead of reversed.
    EXPECT_EQ(stops[0].x, kestrova::MinMax(5, 5));
    ASSERT_TRUE(f.TypeInto(row + "Rows/MinY/Field", "-3")) << f.error;
    EXPECT_EQ(stops[0].y.min, 0);
    // Just two of the four typed values altered the rectangle, 5 and 12; 20 and -3 were cut back
    // to what was there. At least three signals are still expected.
    EXPECT_GE(borders, 3);

    // The camera's type, search and offset are edits like any other.
    f.inspector->SetModified(false);
    ASSERT_TRUE(f.Choose(row + "Type/Choice", 1)) << f.error;
    EXPECT_EQ(stops[0].cameraType, kestrova::CameraType::CHASE_MISSION);
    EXPECT_TRUE(f.inspector->Modified());
    // The flag is cleared before each edit; otherwise the mark left by the previous one would hide
    // an edit that sets none.
    f.inspector->SetModified(false);
    ASSERT_TRUE(f.Choose(row + "Search/Choice", 2)) << f.error;
    EXPECT_EQ(stops[0].searchDirection, kestrova::SearchDirection::LEFT_TO_RIGHT);
    EXPECT_TRUE(f.inspector->Modified());
    f.inspector->SetModified(false);
    ASSERT_TRUE(f.TypeInto(row + "Offset/Field", "3")) << f.error;
    EXPECT_EQ(stops[0].offset, 3);
    EXPECT_TRUE(f.inspector->Modified());

    // The first stop cannot go up; down, it swaps with the second and the rows count again.
    const auto edits = f.Edits();
    ASSERT_TRUE(f.Tap(row + "Head/Up")) << f.error;
    // A move that cannot happen must not leave an empty step in the history.
    EXPECT_EQ(f.Edits(), edits);
    ASSERT_TRUE(f.Tap(row + "Head/Down")) << f.error;
    // The offset of 3 tells the two stops apart: it travels to index 1 with its stop, and the
    // untouched second stop comes to the front.
    EXPECT_EQ(stops[1].offset, 3);
    EXPECT_EQ(stops[0].offset, 0);
    // The panel is fetched again after the move, and the titles must follow the new positions
    // rather than the stops.
    panel = f.Get<devtools::CameraComponent>("CameraComponent");
    EXPECT_EQ(panel->cameraDrawers[0]->title->GetText(), "1 Camera");
    EXPECT_EQ(panel->cameraDrawers[1]->title->GetText(), "2 Camera");
    ASSERT_TRUE(f.Tap(row + "Head/Remove")) << f.error;
    EXPECT_EQ(stops.size(), 2u);

    // Every step undoes, back to no stop at all.
    while (f.Edits() > 0)
        f.Undo();
    // The adds were edits too, so an empty history means an empty list, and the panel must have no
    // drawers left.
    EXPECT_TRUE(stops.empty());
    EXPECT_TRUE(f.Get<devtools::CameraComponent>("CameraComponent")->cameraDrawers.empty());
}

// A stop's rows are drawn anew after every add, move or remove; the edits made in the rows before
// still undo and redo, and the board draws its camera frames again after each change of a stop.
TEST(SettingPanels, AStopsEditsUndoAfterItsRowWasDrawnAgainAndTheBoardFollowsTheStops) {
    PanelFixture f;
    ASSERT_TRUE(f.Open(1));
    f.AddSetting(host::MakeRef<kestrova::CameraGlobalSetting>(f.initializer));
    auto& stops = f.controller->GetGlobalSetting<kestrova::CameraGlobalSetting>(GlobalSettingIndex::CAMERA)
                      ->parameter->cameraDetails;
    const std::string row = "CameraComponent/Stops/CameraDrawer/";
    ASSERT_TRUE(f.Tap("CameraComponent/Stops/Add")) << f.error;
    // The number of redraws for one edit is not fixed here. The count is kept as a baseline, and
    // later checks ask only that it has grown.
    int redraws = f.board.cameraRedraws;
    EXPECT_GT(redraws, 0) << "an added stop is framed on the board";
    ASSERT_TRUE(f.TypeInto(row + "Columns/MaxX/Field", "4")) << f.error;
    EXPECT_GT(f.board.cameraRedraws, redraws) << "a narrower stop is framed again";
    ASSERT_TRUE(f.TypeInto(row + "Offset/Field", "3")) << f.error;
    ASSERT_TRUE(f.Choose(row + "Type/Choice", 1)) << f.error;
    ASSERT_TRUE(f.Choose(row + "Mission1/Kind", 1)) << f.error;
    ASSERT_NE(stops.at(0).missions.at(0), nullptr);
    // This second add draws the rows again, so the undos below belong to edits made in rows that
    // have since been replaced.
    ASSERT_TRUE(f.Tap("CameraComponent/Stops/Add")) << f.error;
    ASSERT_EQ(stops.size(), 2u);

    // Sums up the first stop in one line: columns, offset, camera type as a number, and whether
    // the first mission slot is filled. \"0-4 3 1 true\" reads as columns 0 to 4, offset 3, type 1
    // and a mission chosen.
    const auto stopShown = [&] {
        return fmt::format("{}-{} {} {} {}", stops[0].x.min, stops[0].x.max, stops[0].offset,
                           static_cast<int>(stops[0].cameraType), stops[0].missions[0] != nullptr);
    };
    // The history holds six edits: add, column 4, offset, type, mission, add. This undo removes
    // the second stop; the next four take the first one back step by step, and its own add stays.
    f.Undo();
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stopShown(), "0-4 3 1 true");
    f.Undo();
    EXPECT_EQ(stopShown(), "0-4 3 1 false");
    f.Undo();
    EXPECT_EQ(stopShown(), "0-4 3 0 false");
    f.Undo();
    EXPECT_EQ(stopShown(), "0-4 0 0 false");
    EXPECT_EQ(FieldText(f, row + "Offset/Field"), "0");
    redraws = f.board.cameraRedraws;
    f.Undo();
    EXPECT_EQ(stopShown(), "0-6 0 0 false");
    EXPECT_EQ(FieldText(f, row + "Columns/MaxX/Field"), "6");
    EXPECT_GT(f.board.cameraRedraws, redraws);
    // Four redos repeat the column, the offset, the type and the mission, but stop short of the
    // second add. One stop is left, so the single removal below empties the list.
    for (int i = 0; i < 4; ++i)
        f.Redo();
    EXPECT_EQ(stopShown(), "0-4 3 1 true");
    EXPECT_EQ(FieldText(f, row + "Offset/Field"), "3");

    // Every stop removed: the board is told, so its last frame goes too.
    redraws = f.board.cameraRedraws;
    ASSERT_TRUE(f.Tap(row + "Head/Remove")) << f.error;
    EXPECT_TRUE(stops.empty());
    EXPECT_GT(f.board.cameraRedraws, redraws);
}

// Compares two missions of one stop: the first is worked out while the stop covers the whole
// board, the second is chosen after it has shrunk to a single row.
TEST(SettingPanels, AStopsGoalCountsOnlyTheTilesInsideIt) {
    PanelFixture f;
    ASSERT_TRUE(f.Open(1));
    f.AddSetting(host::MakeRef<kestrova::CameraGlobalSetting>(f.initializer));
    ASSERT_TRUE(f.Tap("CameraComponent/Stops/Add")) << f.error;
    const std::string row = "CameraComponent/Stops/CameraDrawer/";
    ASSERT_TRUE(f.Choose(row + "Mission1/Kind", 1)) << f.error;  // red pieces
    ASSERT_TRUE(f.Tap(row + "Mission1/Goal/Auto")) << f.error;
    // Refers to one element of the list, which holds because no stop is added, moved or removed
    // from here on.
    auto& stop = f.controller->GetGlobalSetting<kestrova::CameraGlobalSetting>(GlobalSettingIndex::CAMERA)
                     ->parameter->cameraDetails[0];
    // The full board: 7 columns times 9 rows are 63 tiles.
    EXPECT_EQ(stop.missions[0]->tiles.size(), 63u);
    // The rectangle shrinks to the bottom row; once the panel draws again, a goal chosen there
    // counts on that row's tiles alone.
    ASSERT_TRUE(f.TypeInto(row + "Rows/MaxY/Field", "0")) << f.error;
    f.column->CreateComponents();
    f.driver.Frames(2);
    ASSERT_TRUE(f.Choose(row + "Mission2/Kind", 1)) << f.error;
    const auto& tiles = stop.missions[1]->tiles;
    // One row of 7 columns, and the loop below makes sure that the seven tiles are those of row 0.
    EXPECT_EQ(tiles.size(), 7u);
    for (const auto& tile : tiles)
        EXPECT_EQ(tile->Y(), 0);
}

// Visits several panels on one level. The edits to the mystery, spawn and boss panels are undone
// before the next panel's turn; the time bomb's count stays, so the boss undos must stop short of
// it.
TEST(SettingPanels, MysteryWeightsSpawnRulesTimeBombSpreaderAndBossAreSetAndUndone) {
    PanelFixture f;
    ASSERT_TRUE(f.Open(1));
    // A mystery table with every weight below 1 opens folded.
    auto* mysteryTitle = f.Get<devtools::GlobalSettingUITitle>("MysteryComponent/Title");
    ASSERT_NE(mysteryTitle, nullptr);
    EXPECT_TRUE(mysteryTitle->IsFolded());
    ASSERT_TRUE(f.Tap("MysteryComponent/Title/Unfold")) << f.error;
    EXPECT_TRUE(Shown(f, "MysteryComponent/Rows"));
    auto* mystery =
        f.controller->GetGlobalSetting<kestrova::MysteryGlobalSetting>(GlobalSettingIndex::MYSTERY);
    ASSERT_TRUE(mystery && mystery->parameter);
    ASSERT_TRUE(f.TypeInto("MysteryComponent/Rows/MysteryParameterDrawer/Field", "150")) << f.error;
    // The slider next to the field ends at 100, but the weight keeps the typed 150: showing a
    // value beyond its range must not write the slider's limit back into the level.
    EXPECT_EQ(mystery->parameter->generatableEntities[0].probability, 150);
    auto* slider = f.Get<host::controls::Slider>("MysteryComponent/Rows/MysteryParameterDrawer/Slider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->Value(), 100);
    f.Undo();
    EXPECT_EQ(mystery->parameter->generatableEntities[0].probability, 0);

    // The first spawn panel: whole numbers when they differ, rates always.
    auto* spawn = f.Get<devtools::SpawnPieceComponent>("SpawnPieceComponent");
    ASSERT_NE(spawn, nullptr);
    auto* spawnSetting = spawn->Setting();
    // Leaves the panel open whichever way it started. If the tap on Unfold works, it is open now.
    // If it does not, the tap on Fold closes it, and the next line finds the contents hidden and
    // unfolds them.
    ASSERT_TRUE(f.Tap("SpawnPieceComponent/Title/Unfold") || f.Tap("SpawnPieceComponent/Title/Fold"));
    if (!Shown(f, "SpawnPieceComponent/MinCount")) ASSERT_TRUE(f.Tap("SpawnPieceComponent/Title/Unfold"));
    ASSERT_TRUE(f.TypeInto("SpawnPieceComponent/MaxCount/Field", "7")) << f.error;
    EXPECT_EQ(spawnSetting->parameter->maxCount, 7);
    const auto edits = f.Edits();
    ASSERT_TRUE(f.TypeInto("SpawnPieceComponent/MaxCount/Field", "7")) << f.error;
    // Typing 7 over 7 is no edit for a whole number. The rate below behaves differently: handing
    // it its present value still adds one.
    EXPECT_EQ(f.Edits(), edits);
    spawn->SpawnProbability(spawnSetting->parameter->spawnProbability);
    EXPECT_EQ(f.Edits(), edits + 1) << "a rate is written on every change";
    // Two undos, one for the rate and one for the count, which goes back to 100.
    f.Undo();
    f.Undo();
    EXPECT_EQ(spawnSetting->parameter->maxCount, 100);

    f.AddSetting(host::MakeRef<kestrova::TimeBombGlobalSetting>(f.initializer));
    auto* bomb =
        f.controller->GetGlobalSetting<kestrova::TimeBombGlobalSetting>(GlobalSettingIndex::TIME_BOMB);
    ASSERT_TRUE(f.TypeInto("TimeBombComponent/Count/Field", "abc")) << f.error;
    // Text that is no number is replaced by the count in the setting, which is still 0.
    EXPECT_EQ(FieldText(f, "TimeBombComponent/Count/Field"), "0");
    ASSERT_TRUE(f.TypeInto("TimeBombComponent/Count/Field", "4")) << f.error;
    EXPECT_EQ(bomb->parameter->creationTimeCount, 4);

    // No boss goal and no spreader on the board: both open folded.
    f.AddSetting(host::MakeRef<kestrova::BossGlobalSetting>(f.initializer));
    auto* boss = f.controller->GetGlobalSetting<kestrova::BossGlobalSetting>(GlobalSettingIndex::BOSS);
    EXPECT_TRUE(f.Get<devtools::GlobalSettingUITitle>("BossComponent/Title")->IsFolded());
    ASSERT_TRUE(f.Tap("BossComponent/Title/Unfold")) << f.error;
    ASSERT_TRUE(f.TypeInto("BossComponent/Health/Field", "25")) << f.error;
    EXPECT_EQ(boss->parameter->health, 25);
    ASSERT_TRUE(f.Choose("BossComponent/Side/Choice", 0)) << f.error;
    EXPECT_EQ(boss->parameter->spawnDirection, kestrova::Direction::UP);
    ASSERT_TRUE(f.Tap("BossComponent/SpawnAlways/Toggle")) << f.error;
    EXPECT_TRUE(boss->parameter->spawnEvenIfNotInMission);
    // Takes back the toggle, the side and the health, in that order, to the values a new boss
    // setting starts with.
    f.Undo();
    f.Undo();
    f.Undo();
    EXPECT_EQ(boss->parameter->health, 10);
    EXPECT_EQ(boss->parameter->spawnDirection, kestrova::Direction::LEFT);
    EXPECT_FALSE(boss->parameter->spawnEvenIfNotInMission);

    f.AddSetting(host::MakeRef<kestrova::SpreaderGlobalSetting>(f.initializer));
    auto* spreader = f.Get<devtools::PieceSpreaderComponent>("PieceSpreaderComponent");
    ASSERT_NE(spreader, nullptr);
    EXPECT_TRUE(f.Get<devtools::GlobalSettingUITitle>("PieceSpreaderComponent/Title")->IsFolded());
    auto* spreaderSetting =
        f.controller->GetGlobalSetting<kestrova::SpreaderGlobalSetting>(GlobalSettingIndex::PIECE_SPREADER);
    // Entry 0 is used right below, so an empty list has to stop the test here.
    ASSERT_FALSE(spreader->details.empty());
    const auto before = f.Edits();
    spreader->EntityIndex(0);  // the entity it already throws
    EXPECT_EQ(f.Edits(), before);
    // The colour is checked only when the thrown entity has one. The last of the available colours
    // is RANDOM, hence the size minus one.
    if (auto* coloured = dynamic_cast<kestrova::IColor*>(spreaderSetting->parameter->entity.Get())) {
        spreader->Color(static_cast<int>(spreader->availableColors.size()) - 1);
        EXPECT_EQ(coloured->GetColor(), kestrova::ColorIndex::RANDOM);
        EXPECT_EQ(f.Get<host::controls::Dropdown>("PieceSpreaderComponent/Colour/Choice")->caption->GetText(),
                  "Random");
    }
}

TEST(SettingPanels, FoldingAPanelHidesItsContentsAndTheColumnClosesUp) {
    PanelFixture f;
    ASSERT_TRUE(f.Open(1));
    auto* panel = f.Find("OverviewComponent");
    auto* next = f.Find("ResizeComponent");
    // The lambda below dereferences both nodes, so both must exist before it is called.
    ASSERT_TRUE(panel && next);
    // The distance between two panels is measured rather than a position, because each tap may
    // scroll the whole column. Scrolling moves both panels alike and leaves the distance
    // unchanged.
    auto gap = [&] { return f.driver.ScreenPoint(*next).y - f.driver.ScreenPoint(*panel).y; };
    const float before = gap();
    ASSERT_TRUE(f.Tap("OverviewComponent/Title/Fold")) << f.error;
    EXPECT_FALSE(Shown(f, "OverviewComponent/Author"));
    // The title stays visible while the panel is folded; its Unfold button is the way back.
    EXPECT_TRUE(Shown(f, "OverviewComponent/Title/Unfold"));
    EXPECT_LT(gap(), before - 100) << "the panel below moved up at once";
    ASSERT_TRUE(f.Tap("OverviewComponent/Title/Unfold")) << f.error;
    EXPECT_TRUE(Shown(f, "OverviewComponent/Author"));
}

}  // namespace

namespace {

// With GF_SCREENSHOT_DIR set, the column of level 1's panels is captured a screen at a time.
TEST(SettingPanelsSheet, TheColumnIsCapturedScreenByScreen) {
    const char* folder = std::getenv("GF_SCREENSHOT_DIR");
    // The skip comes before the fixture is built, so a normal run opens no window for this test.
    if (!folder) GTEST_SKIP() << "GF_SCREENSHOT_DIR is not set";
    // Capturing needs the offscreen window, which the other tests here do without.
    PanelFixture f(true);
    ASSERT_TRUE(f.Open(1));
    int shot = 0;
    // The camera and boss panels appear only once the level has their settings. Mystery and boss
    // also open folded, so they are unfolded below to have contents in the picture.
    f.AddSetting(host::MakeRef<kestrova::CameraGlobalSetting>(f.initializer));
    f.AddSetting(host::MakeRef<kestrova::BossGlobalSetting>(f.initializer));
    ASSERT_TRUE(f.Tap("CameraComponent/Stops/Add")) << f.error;
    ASSERT_TRUE(f.Choose("CameraComponent/Stops/CameraDrawer/Mission1/Kind", 2)) << f.error;
    ASSERT_TRUE(f.Tap("MysteryComponent/Title/Unfold")) << f.error;
    ASSERT_TRUE(f.Tap("BossComponent/Title/Unfold")) << f.error;
    for (const char* panel : {"OverviewComponent", "ClearInfoComponent", "DifficultyComponent",
                              "MysteryComponent", "ColorComponent", "CameraComponent", "BossComponent"}) {
        ASSERT_TRUE(f.Reveal(panel)) << f.error;
        f.driver.Frames(2);
        // The number goes up whether or not the capture succeeds, so a picture's number always
        // matches the panel's place in the list, from 0 for the overview to 6 for the boss. A
        // failed capture is reported and the remaining panels are still tried.
        EXPECT_TRUE(f.driver.Screenshot(fmt::format("{}/panels_{}.png", folder, shot++))) << f.driver.Error();
    }
}

}  // namespace
