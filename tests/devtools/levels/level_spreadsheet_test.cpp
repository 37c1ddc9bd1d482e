// The level table in the developers' spreadsheet of the services' real process: the export's
// sheet reads back as it was written, and tuned moves in its "Import" sheet come back into the
// level files.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "devtools/devtools.h"
#include "devtools/editor/edit_inspector.h"
#include "devtools/levels/level_export.h"
#include "devtools/levels/level_sheets.h"
#include "devtools/sheets/google_sheet_manager.h"
#include "devtools/support/cheat_panel.h"
#include "devtools/support/tools_run.h"
#include "foundation/config/configuration.h"
#include "ui/developer/developer_tools.h"

namespace {

// Drives the level exporter and importer through SpreadsheetSheets over GoogleSheetManager, on
// shipped level files copied into a temporary folder. Each case launches the app first, and Run
// keeps frames going until an export, import or sheet task has its answer. Sheets are checked as
// CSV text named by document and sheet, and level files as raw text, so a changed layout fails as
// surely as a changed value. The panel case has no task to wait for and watches the document
// instead.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LevelSpreadsheet : public devtools_test::ToolsRun {
  protected:
    // Runs frames until the task is done, then hands out its result. The check is an EXPECT
    // because gtest's ASSERT macros return without a value, which a function returning T cannot
    // do.
    template <class T>
    T Run(host::Task<T> task) {
        EXPECT_TRUE(FramesUntilAnswered([&] { return task.IsDone(); }, 60)) << "the run never ended";
        return task.Result();
    }

    test::TempFolder levels{"level-spreadsheet"};
};

TEST_F(LevelSpreadsheet, TheExportReadsBackAndTunedMovesComeBackIntoTheFiles) {
    ASSERT_TRUE(LaunchWithTools(false));
    const auto shipped = std::filesystem::path(GF_SOURCE_DIR) / "content" / "levels";
    for (int n = 1; n <= 6; ++n)
        std::filesystem::copy_file(shipped / fmt::format("{}.json", n), levels / fmt::format("{}.json", n));
    const std::string document = "level-table";
    auto sheets =
        host::MakeRef<devtools::SpreadsheetSheets>(host::MakeRef<devtools::GoogleSheetManager>(document));
    // The difficulty lookup answers 0 for each level, so the rows expected below are built with
    // difficulty 0 as well.
    auto exporter = host::MakeRef<devtools::CustomLevelExporter>(sheets, [](int) { return 0; });
    const auto sheet = Run(exporter->Export(levels.Path()));
    ASSERT_TRUE(sheet);

    const auto grid = devtools::csv::Read(SheetCsv(document, *sheet));
    // One header row and six levels, so grid[n] is the row of level n.
    ASSERT_EQ(grid.size(), 7u);
    // The column constant counts from 1, as SetRange's row and column do below, while the grid's
    // cells count from 0; hence the - 1 here and at the tuned cell.
    EXPECT_EQ(grid[0][devtools::kAllowedMovesColumn - 1], "Allowed Moves");
    for (int n = 1; n <= 6; ++n) {
        custom::CustomGameInitializer initializer;
        auto level = devtools::LoadLevelFile(initializer, levels / fmt::format("{}.json", n));
        ASSERT_TRUE(level);
        EXPECT_EQ(grid[static_cast<std::size_t>(n)], devtools::CustomLevelExporter::ReadRow(*level, n, 0))
            << n;
    }

    // The designer's "Import" sheet: level 2 tuned, the rest as exported.
    auto tuned = grid;
    tuned[2][devtools::kAllowedMovesColumn - 1] = "31";
    ASSERT_TRUE(Run(sheets->CreateSheet(devtools::kImportSheet)));
    ASSERT_TRUE(Run(sheets->SetRange(devtools::kImportSheet, 1, 1, tuned)));
    // The result counts the files that took a new move count, not the rows read: six rows are
    // offered, only level 2 differs, so it is 1.
    EXPECT_EQ(Run(devtools::CustomLevelImporter::Import(sheets, levels.Path(), 6)), 1);
    custom::CustomGameInitializer initializer;
    EXPECT_EQ(devtools::LoadLevelFile(initializer, levels / "2.json")->GetAllowedMove(), 31);
    for (int n : {1, 3, 4, 5, 6})
        EXPECT_EQ(ReadText(levels / fmt::format("{}.json", n)), ReadText(shipped / fmt::format("{}.json", n)))
            << n;

    // Back to the exported count: the file is the shipped one again.
    ASSERT_TRUE(Run(sheets->SetRange(devtools::kImportSheet, 1, 1, grid)));
    // The file holds 31 by now, so the exported count is again a change and the import reports one
    // file.
    EXPECT_EQ(Run(devtools::CustomLevelImporter::Import(sheets, levels.Path(), 6)), 1);
    EXPECT_EQ(ReadText(levels / "2.json"), ReadText(shipped / "2.json"));
}

// The designer leaves the editor (where the panel does not open) and exports its folder from the
// main page's cheat panel, by mouse.
TEST_F(LevelSpreadsheet, TheCheatPanelsButtonExportsTheEditorsFolder) {
    ASSERT_TRUE(LaunchWithTools(true));
    devtools::InstallDevTools(App(), true);
    const auto shipped = std::filesystem::path(GF_SOURCE_DIR) / "content" / "levels";
    for (int n = 1; n <= 2; ++n)
        std::filesystem::copy_file(shipped / fmt::format("{}.json", n), levels / fmt::format("{}.json", n));
    // The folder and the document id both have to be set before the tap, since the button's export
    // is given neither.
    devtools::EditInspector::SetSavePath(levels.String());
    foundation::Configuration::Instance().Set<std::string>("LevelSheetId", "from-button");
    ASSERT_TRUE(FramesUntilAnswered([] { return ui::CheatPadManager::Instance().HasCheatPad(); }));
    devtools_test::HoldRightButton(Driver());
    ASSERT_TRUE(devtools_test::PanelOpen());
    ASSERT_TRUE(devtools_test::TapCheat(Driver(), "Export levels to the table")) << "no export button";
    auto client = host::MakeRef<devtools::GoogleSheetManager>("from-button");
    std::optional<std::string> sheet;
    // The tap returns no task, so the document is polled until its first sheet is complete. A
    // failed listing, an empty one or a nameless first sheet just means another round, and a sheet
    // still being filled has too few lines. Three lines are the header and two levels.
    ASSERT_TRUE(FramesUntilAnswered([&] {
        auto names = Run(client->GetSheetNames());
        if (names && !names->empty() && names->front()) sheet = *names->front();
        return sheet && Lines(SheetCsv("from-button", *sheet)) == 3;
    }));
}

TEST_F(LevelSpreadsheet, WithoutTheImportSheetNothingChanges) {
    ASSERT_TRUE(LaunchWithTools(false));
    const auto shipped = std::filesystem::path(GF_SOURCE_DIR) / "content" / "levels";
    std::filesystem::copy_file(shipped / "1.json", levels / "1.json");
    auto sheets =
        host::MakeRef<devtools::SpreadsheetSheets>(host::MakeRef<devtools::GoogleSheetManager>("empty"));
    // A missing sheet gives nullopt, which stays distinct from 0, the answer for a table that
    // changes nothing.
    EXPECT_EQ(Run(devtools::CustomLevelImporter::Import(sheets, levels.Path(), 1)), std::nullopt);
    EXPECT_EQ(ReadText(levels / "1.json"), ReadText(shipped / "1.json"));
}

}  // namespace
