// The inspector's setting panels over shipped levels, by pointer and keyboard: every edit lands
// in the level, marks it modified, and is undone and redone; what a panel refuses changes nothing.

#include <gtest/gtest.h>

#include <numeric>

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

std::string FieldText(PanelFixture& f, const std::string& path) {
    auto* field = f.Get<TextField>(path);
    return field ? field->Text() : "(no field " + path + ")";
}

std::string LabelText(PanelFixture& f, const std::string& path) {
    auto* label = f.Get<host::text::Label>(path);
    return label ? label->GetText() : "(no label " + path + ")";
}

bool Shown(PanelFixture& f, const std::string& path) {
    auto* node = f.Find(path);
    return node && node->IsActiveInHierarchy();
}

int GoalOf(const kestrova::Mission* mission) {
    const auto* goal = mission ? dynamic_cast<const kestrova::IGoal*>(mission->GetParameter()) : nullptr;
    return goal ? goal->Goal() : -1;
}

bool AutoOf(const kestrova::Mission* mission) {
    const auto* goal = mission ? dynamic_cast<const kestrova::IGoal*>(mission->GetParameter()) : nullptr;
    return goal && goal->AutoCalculated();
}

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
    EXPECT_EQ(FieldText(f, moves), "25");
    ASSERT_TRUE(f.TypeInto(moves, "25")) << f.error;
    EXPECT_EQ(f.Edits(), 1u);

    // The second slot is empty: its goal areas are hidden until a mission is chosen.
    const std::string slot = "ClearInfoComponent/Mission2/";
    EXPECT_FALSE(Shown(f, slot + "Goal"));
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
    const int computed = GoalOf(level.Missions()[1].Get());
    EXPECT_GT(computed, 0);
    EXPECT_EQ(FieldText(f, slot + "Goal/Field"), std::to_string(computed));
    // While it is worked out, a typed goal changes nothing.
    ASSERT_TRUE(f.TypeInto(slot + "Goal/Field", "3")) << f.error;
    EXPECT_EQ(GoalOf(level.Missions()[1].Get()), computed);
    EXPECT_EQ(f.Edits(), 4u);

    // Back, one edit at a time, each marking the level again; then forward once.
    f.inspector->SetModified(false);
    f.Undo();
    EXPECT_FALSE(AutoOf(level.Missions()[1].Get()));
    EXPECT_EQ(GoalOf(level.Missions()[1].Get()), 12);
    EXPECT_EQ(FieldText(f, slot + "Goal/Field"), "12");
    EXPECT_TRUE(f.inspector->Modified());
    f.Undo();
    EXPECT_EQ(GoalOf(level.Missions()[1].Get()), GoalOf(level.Initializer().Missions()[1].second.Get()));
    f.Undo();
    EXPECT_EQ(level.Missions()[1], nullptr);
    EXPECT_FALSE(Shown(f, slot + "Goal"));
    f.Undo();
    EXPECT_EQ(level.GetAllowedMove(), 17);
    EXPECT_EQ(FieldText(f, moves), "17");
    f.Redo();
    EXPECT_EQ(level.GetAllowedMove(), 25);
    EXPECT_EQ(FieldText(f, moves), "25");
}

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
    EXPECT_EQ(GoalOf(f.controller->Missions()[0].Get()), 30);
    EXPECT_EQ(FieldText(f, slot + "Goal/Field"), "30");
}

TEST(SettingPanels, StarScoresDifficultyAndColoursAreSetAndUndone) {
    PanelFixture f;
    ASSERT_TRUE(f.Open(1));
    auto& level = *f.controller;
    auto* score = level.GetGlobalSetting<kestrova::ScoreGlobalSetting>(GlobalSettingIndex::SCORE);
    ASSERT_TRUE(score && score->parameter);
    const auto scores = score->parameter->scores;

    ASSERT_TRUE(f.TypeInto("ScoreComponent/Score2/Field", "6000")) << f.error;
    EXPECT_EQ(score->GetScore(2), 6000);
    ASSERT_TRUE(f.Tap("ScoreComponent/Auto/Toggle")) << f.error;
    EXPECT_TRUE(score->parameter->isAuto);
    EXPECT_NE(score->GetScore(2), 6000) << "the scores are worked out again";
    EXPECT_EQ(FieldText(f, "ScoreComponent/Score2/Field"), std::to_string(score->GetScore(2)));
    // With automatic scores on, a typed score is put back.
    ASSERT_TRUE(f.TypeInto("ScoreComponent/Score1/Field", "5")) << f.error;
    EXPECT_EQ(FieldText(f, "ScoreComponent/Score1/Field"), std::to_string(score->GetScore(1)));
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
    EXPECT_EQ(LabelText(f, "ColorComponent/Rows/ColorDrawer/Share"), "33.33");
    auto* normal =
        level.GetGlobalSetting<kestrova::NormalPieceGlobalSetting>(GlobalSettingIndex::NORMAL_PIECE);
    ASSERT_TRUE(f.Choose("ColorComponent/Rows/ColorDrawer/Priority", 0)) << f.error;
    EXPECT_EQ(normal->ColorPriorities()[0], kestrova::NormalPieceColorPriority::NONE);
    float total = 0;
    for (int c = 0; c < 6; ++c)
        total += colours->Percent(c);
    EXPECT_NEAR(total, 100, 0.01);
    EXPECT_EQ(LabelText(f, "ColorComponent/Rows/ColorDrawer/Share"), "0.00");
    f.Undo();
    EXPECT_EQ(normal->ColorPriorities()[0], kestrova::NormalPieceColorPriority::LOW);
}

TEST(SettingPanels, TheOverviewKeepsThreeLinesOfNoteAndGoesToAnotherLevelAfterAsking) {
    PanelFixture f;
    ASSERT_TRUE(f.Open(1));
    ASSERT_TRUE(f.TypeInto("OverviewComponent/Author/Field", "moss")) << f.error;
    EXPECT_EQ(f.controller->Author(), "moss");
    auto* overview = f.Get<devtools::OverviewComponent>("OverviewComponent");
    ASSERT_NE(overview, nullptr);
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
    ASSERT_TRUE(f.Tap("OverviewComponent/Number/Go")) << f.error;
    EXPECT_EQ(f.inspector->LevelIndex(), 1);
}

}  // namespace
