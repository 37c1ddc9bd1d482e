// The inspector's file work on the game's own configuration: levels open and save in their JSON
// form, a shipped level saved unchanged is the same file, an unreadable file leaves the open
// level alone, and a level the checks refuse is not written and keeps the level open.

#include "devtools/editor/edit_inspector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/level_initializer.h"
#include "custom/rules/config/rules_data.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "devtools/devtools.h"
#include "devtools/editor/editor_popups.h"
#include "devtools/undo/rellun_helper.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"
#include "kestrova/serializer/json_serializer.h"
#include "support/temp_folder.h"
#include "ui/components.h"
#include "ui/developer/developer_tools.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::filesystem::path ShippedLevel(int number) {
    return std::filesystem::path(GF_SOURCE_DIR) / "content" / "levels" / (std::to_string(number) + ".json");
}

class Inspector : public ::testing::Test {
  protected:
    Inspector() {
        custom::LoadRulesTables();
        auto& library = app.Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(library.GetRegistry());
        devtools::InstallDevTools(app, true);
        host::Node& canvas = driver.Stage();
        devtools::PopupUtility::Instance().SetRoot(&canvas);
        auto node = host::Node::Create("Inspector");
        canvas.AddChild(node);
        inspector = &node->AddComponent<devtools::EditInspector>();
        controller = host::MakeRef<custom::CustomEditGameController>(initializer, nullptr);
        inspector->Initialize(*controller, levelInitializer);
        devtools::EditInspector::SetSavePath(levels.String());
        driver.Frame();
    }

    std::string ShownMessage() {
        auto* box =
            dynamic_cast<devtools::MessageBoxPopup*>(devtools::PopupUtility::Instance().CurrentPopup());
        return box && box->message ? box->message->GetText() : std::string("(no message box)");
    }
    // Answers the open message box with OK or cancel; false when none is open.
    bool Answer(bool ok) {
        auto* box =
            dynamic_cast<devtools::MessageBoxPopup*>(devtools::PopupUtility::Instance().CurrentPopup());
        if (!box) return false;
        ok ? box->OnClickOk() : box->OnClickCancel();
        driver.Frames(2);
        return true;
    }

    test::TempFolder data{"inspector-data"};
    test::TempFolder levels{"inspector-levels"};
    host::drive::Driver driver{host::AppOptions{.dataDir = data.String()}};
    host::App& app = driver.GetApp();
    custom::CustomGameInitializer initializer;
    custom::CustomLevelInitializer levelInitializer;
    host::Ref<custom::CustomEditGameController> controller;
    devtools::EditInspector* inspector = nullptr;
};

TEST_F(Inspector, AShippedLevelOpenedAndSavedUnchangedIsTheSameFile) {
    for (int number : {1, 17, 42, 60}) {
        const std::string shipped = ReadFile(ShippedLevel(number));
        WriteFile(levels / (std::to_string(number) + ".json"), shipped);
        inspector->SetLevelIndex(number);
        ASSERT_TRUE(inspector->LoadLevel(true)) << number;
        EXPECT_FALSE(inspector->Modified());
        EXPECT_EQ(inspector->Width(), controller->Width());
        std::filesystem::remove(levels / (std::to_string(number) + ".json"));
        ASSERT_TRUE(inspector->SaveLevel()) << number;
        EXPECT_EQ(ReadFile(levels / (std::to_string(number) + ".json")), shipped) << number;
    }
}

TEST_F(Inspector, AnUnreadableFileLeavesTheOpenLevelIntact) {
    WriteFile(levels / "1.json", ReadFile(ShippedLevel(1)));
    WriteFile(levels / "2.json", R"({"width": 5, "height": 5, "tiles": [{"visible": tru)");
    inspector->SetLevelIndex(1);
    ASSERT_TRUE(inspector->LoadLevel(false));
    const std::string before = kestrova::json_level::Save(*controller);
    // The next level does not read: the number steps back and the open level is untouched, so
    // a save writes the good level over its own file, not a broken one.
    inspector->Tasks().Start(inspector->MoveNextLevel());
    driver.Frames(2);
    EXPECT_TRUE(Answer(true)) << "the failed load names the file";
    EXPECT_EQ(inspector->LevelIndex(), 1);
    EXPECT_EQ(kestrova::json_level::Save(*controller), before);
    // A missing file likewise.
    WriteFile(levels / "2.json", before);
    std::filesystem::remove(levels / "2.json");
    inspector->Tasks().Start(inspector->MoveNextLevel());
    driver.Frames(2);
    EXPECT_TRUE(Answer(true));
    EXPECT_EQ(inspector->LevelIndex(), 1);
}

TEST_F(Inspector, ARefusedSaveWritesNothingAndKeepsTheLevelOpen) {
    const std::string shipped = ReadFile(ShippedLevel(3));
    WriteFile(levels / "3.json", shipped);
    inspector->SetLevelIndex(3);
    ASSERT_TRUE(inspector->LoadLevel(false));
    // An edit that makes the level unsound: star scores that do not rise.
    auto* score =
        controller->GetGlobalSetting<kestrova::ScoreGlobalSetting>(kestrova::GlobalSettingIndex::SCORE);
    ASSERT_TRUE(score && score->parameter);
    const auto scores = score->parameter->scores;
    inspector->Edit([score] { score->parameter->scores = {500, 500, 500}; },
                    [score, scores] { score->parameter->scores = scores; });
    ASSERT_TRUE(inspector->Modified());
    EXPECT_FALSE(inspector->SaveLevel());
    EXPECT_EQ(ShownMessage(), "스코어세팅이 증가하지 않음");
    EXPECT_TRUE(Answer(true)) << "the refusal shows the checks' message";
    EXPECT_EQ(ReadFile(levels / "3.json"), shipped);
    EXPECT_TRUE(inspector->Modified());

    // Asked before the level changes, YES tries the save; the refusal keeps the level open.
    inspector->Tasks().Start(inspector->MoveNextLevel());
    driver.Frames(2);
    EXPECT_TRUE(Answer(true)) << "the unsaved-changes question";
    driver.Frames(2);
    Answer(true);  // the checks' message
    EXPECT_EQ(inspector->LevelIndex(), 3);
    EXPECT_EQ(score->parameter->scores, (std::vector<std::int32_t>{500, 500, 500}))
        << "the edits are still open";
    EXPECT_EQ(ReadFile(levels / "3.json"), shipped);
}

TEST_F(Inspector, ANewLevelTakesTheFirstFreeNumberAfterTheOpenOne) {
    for (int number : {1, 2, 3, 4, 5, 7})
        WriteFile(levels / (std::to_string(number) + ".json"), "{}");
    inspector->SetLevelIndex(3);
    EXPECT_EQ(inspector->FindEmptyIndex(), 6);
    inspector->CreateNewLevel();
    EXPECT_EQ(inspector->LevelIndex(), 6);
    // A new level scores automatically, and its stars are still 0: the checks refuse its save
    // until the scores are set, and the file stays free.
    EXPECT_EQ(ShownMessage(), "스코어가 모두 0임 (미션: NORMAL_PIECE)");
    EXPECT_EQ(controller->Width(), 9);
    EXPECT_EQ(controller->Height(), 10);
    EXPECT_EQ(controller->Tiles().size(), 90u);
    EXPECT_FALSE(std::filesystem::exists(levels / "6.json"));
}

TEST_F(Inspector, AnotherLevelOpenedTakesNoUndoOfTheLastOne) {
    WriteFile(levels / "1.json", ReadFile(ShippedLevel(1)));
    WriteFile(levels / "2.json", ReadFile(ShippedLevel(2)));
    inspector->SetLevelIndex(1);
    ASSERT_TRUE(inspector->LoadLevel(false));
    const int firstMoves = controller->GetAllowedMove();
    host::Ref<kestrova::IEditGameController> level(controller.Get());
    inspector->Edit([level] { level->SetAllowedMove(7); },
                    [level, firstMoves] { level->SetAllowedMove(firstMoves); });
    ASSERT_TRUE(inspector->SaveLevel());
    // The history belonged to level 1: undone on level 2 it would write level 1's moves there.
    inspector->SetLevelIndex(2);
    ASSERT_TRUE(inspector->LoadLevel(false));
    const std::string second = kestrova::json_level::Save(*controller);
    devtools::RellunHelper::Instance().Undo();
    EXPECT_EQ(kestrova::json_level::Save(*controller), second);
    EXPECT_FALSE(inspector->Modified());
    // Likewise after a reset, which builds the board anew.
    inspector->Edit([level] { level->SetAllowedMove(9); }, [level] { level->SetAllowedMove(3); });
    inspector->Tasks().Start(inspector->InitializeLevel(false));
    const int resetMoves = controller->GetAllowedMove();
    devtools::RellunHelper::Instance().Undo();
    EXPECT_EQ(controller->GetAllowedMove(), resetMoves);
    EXPECT_FALSE(inspector->Modified());
}

}  // namespace
