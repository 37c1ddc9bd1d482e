// The level table: CSV sheets, the export of every level's facts and the import of the move
// counts back into the level files.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/rules_data.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "devtools/levels/level_export.h"
#include "devtools/levels/level_file.h"
#include "devtools/levels/level_readers.h"
#include "host/core/app.h"
#include "host/core/json.h"
#include "support/temp_folder.h"

namespace {

using devtools::CsvSheets;
using devtools::TableGrid;

// Runs the exporter and the importer over CsvSheets, which keeps each sheet as a CSV file in a
// folder. In the LevelTable fixture, Export writes a sheet and returns its name, Sheet reads it
// into a grid, and SaveAsImport stores a grid, usually edited, under the name Import looks for.
// ChangeOf then holds a level file against the shipped one. The cases without the fixture pin down
// the CSV text, the sheet file names and the JSON layout that these round trips rest on.
std::filesystem::path ShippedLevels() {
    return std::filesystem::path(GF_SOURCE_DIR) / "content" / "levels";
}

// Binary mode keeps line ends as stored, which the exact comparisons need. A file that cannot be
// opened reads as an empty string.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the text
// can be read back at once. Earlier content is replaced.
void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The label table of the shipped levels, as the game reads it.
int ShippedDifficulty(int levelNumber) {
    // Read once and kept for later calls.
    static const std::string table =
        ReadText(std::filesystem::path(GF_SOURCE_DIR) / "content/data/MASTER/LevelsDifficulty.json");
    // The quotes around the number keep level 1 from matching the entry of level 11. A level
    // without an entry counts as 0.
    const std::regex entry(fmt::format("\"{}\"\\s*:\\s*(\\d)", levelNumber));
    std::smatch match;
    return std::regex_search(table, match, entry) ? std::stoi(match[1]) : 0;
}

// Empty when the files read alike, else the first line that differs in each, so that a failure
// stays short.
std::string Difference(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::istringstream left(ReadText(a)), right(ReadText(b));
    std::string l, r;
    for (int line = 1;; ++line) {
        const bool more = static_cast<bool>(std::getline(left, l));
        const bool moreRight = static_cast<bool>(std::getline(right, r));
        if (!more && !moreRight) return {};
        // The first test catches a file that ends early, even when all lines before that agree.
        if (more != moreRight || l != r)
            return fmt::format("line {}:\n{}\n{}", line, l.substr(0, 300), r.substr(0, 300));
    }
}

class LevelTable : public testing::Test {
  protected:
    LevelTable() { custom::LoadRulesTables(); }

    // Copies shipped levels into the work folder under their numbers.
    void CopyLevels(const std::vector<int>& numbers) {
        // The folder may exist already, but copy_file throws when the target file does, so a test
        // can copy each number only once.
        std::filesystem::create_directories(levels_);
        for (int n : numbers)
            std::filesystem::copy_file(ShippedLevels() / fmt::format("{}.json", n),
                                       levels_ / fmt::format("{}.json", n));
    }
    // Both ends are included: Range(1, 4) gives 1, 2, 3, 4.
    std::vector<int> Range(int first, int last) {
        std::vector<int> numbers;
        for (int n = first; n <= last; ++n)
            numbers.push_back(n);
        return numbers;
    }

    // The work copy goes first, so in a failure message its line stands above the shipped one.
    std::string ChangeOf(int n) {
        return Difference(levels_ / fmt::format("{}.json", n), ShippedLevels() / fmt::format("{}.json", n));
    }

    // The limit of 1000 frames keeps a task that never finishes from hanging the test run.
    template <class T>
    T Run(host::Task<T> task) {
        for (int frame = 0; frame < 1000 && !task.IsDone(); ++frame)
            app_.RunFrame();
        return task.Result();
    }

    // The local reference holds the exporter until Run has returned, so it outlives its own task.
    std::optional<std::string> Export() {
        auto exporter = host::MakeRef<devtools::CustomLevelExporter>(sheets_, ShippedDifficulty);
        return Run(exporter->Export(levels_));
    }
    std::optional<int> Import(int levelCount = 60) {
        return Run(devtools::CustomLevelImporter::Import(sheets_, levels_, levelCount));
    }
    TableGrid Sheet(const std::string& name) { return devtools::csv::Read(ReadText(sheets_->FileOf(name))); }
    // The folder is created here because a test may save an import sheet without having exported
    // before.
    void SaveAsImport(const TableGrid& grid) {
        std::filesystem::create_directories(work_ / "sheets");
        WriteText(sheets_->FileOf("Import"), devtools::csv::Write(grid));
    }

    host::App app_{{.virtualClock = true}};
    // Has to be declared before levels_ and sheets_, whose initial values are paths built from it.
    test::TempFolder work_{"level-table"};
    std::filesystem::path levels_ = work_ / "levels";
    host::Ref<CsvSheets> sheets_ = host::MakeRef<CsvSheets>(work_ / "sheets");
};

TEST(CsvSheetsTest, CellsWithSeparatorsQuotesAndLineBreaksReadBackAsWritten) {
    const TableGrid grid{{"plain", "a,b", "say \"hi\"", ""}, {"two\nlines", "", "x"}, {}};
    const auto text = devtools::csv::Write(grid);
    // Only cells with a comma, quote or line break are quoted, and a quote inside is doubled. Rows
    // end in CRLF, and the row without cells leaves just its line end.
    EXPECT_EQ(text, "plain,\"a,b\",\"say \"\"hi\"\"\",\r\n\"two\nlines\",,x\r\n\r\n");
    // That bare line reads back as a row with one empty cell, so an empty row is the one thing
    // here that does not return exactly as written.
    EXPECT_EQ(devtools::csv::Read(text),
              (TableGrid{{"plain", "a,b", "say \"hi\"", ""}, {"two\nlines", "", "x"}, {""}}));
    // A table saved by another program, with LF line ends and no end of line at the last row.
    EXPECT_EQ(devtools::csv::Read("a,b\n1,2"), (TableGrid{{"a", "b"}, {"1", "2"}}));
}

// Slashes and colons turn into dashes, and a name that starts with a dot gets a dash in front:
// ".." becomes "-..", and with the extension "-...csv".
TEST(CsvSheetsTest, ASheetNameNeverLeavesTheFolder) {
    const CsvSheets sheets("/tables");
    EXPECT_EQ(sheets.FileOf("Import"), "/tables/Import.csv");
    EXPECT_EQ(sheets.FileOf("12/29/2026 18:40:02"), "/tables/12-29-2026 18-40-02.csv");
    EXPECT_EQ(sheets.FileOf("../../etc/passwd"), "/tables/-..-..-etc-passwd.csv");
    EXPECT_EQ(sheets.FileOf(".."), "/tables/-...csv");
}

TEST(LevelFileTest, TheFileLayoutOfEveryShippedLevelIsItsFile) {
    for (int n = 1; n <= 60; ++n) {
        const auto text = ReadText(ShippedLevels() / fmt::format("{}.json", n));
        // Parsing, dumping and laying out again must give the same text, or an import that sets
        // one number would alter other lines of the file too.
        EXPECT_EQ(devtools::LevelFileLayout(host::json::Dump(host::json::ParseOrThrow(text))), text) << n;
    }
    EXPECT_EQ(devtools::LevelFileLayout(R"({"width":1,"tiles":[],"missions":null})"),
              "{\n \"width\": 1,\n \"tiles\": [],\n \"missions\": null\n}\n");
}

TEST_F(LevelTable, ExportsARowPerLevelWithTheMovesUnderTheirHeading) {
    CopyLevels(Range(1, 60));
    const auto sheet = Export();
    ASSERT_TRUE(sheet);
    const auto grid = Sheet(*sheet);
    ASSERT_EQ(grid.size(), 61u);
    EXPECT_EQ(grid[0][devtools::kAllowedMovesColumn - 1], "Allowed Moves");
    // The expected count is taken from the file's text and not through the loader, so a misreading
    // shared by loader and exporter would still show.
    const std::regex moves("\"allowedMove\": (\\d+)");
    for (int n = 1; n <= 60; ++n) {
        SCOPED_TRACE(n);
        const auto& row = grid[static_cast<std::size_t>(n)];
        std::smatch match;
        // The text needs a name of its own: the match holds iterators into it, and they are used
        // further down.
        const auto text = ReadText(levels_ / fmt::format("{}.json", n));
        ASSERT_TRUE(std::regex_search(text, match, moves));
        EXPECT_EQ(row[0], std::to_string(n));
        // Indexed by the difficulty digit: 0 is NORMAL, 1 HARD, 2 VERY_HARD.
        const std::array<std::string, 3> labels{"NORMAL", "HARD", "VERY_HARD"};
        EXPECT_EQ(row[1], labels[static_cast<std::size_t>(ShippedDifficulty(n))]);
        EXPECT_EQ(row[devtools::kAllowedMovesColumn - 1], match[1].str());
        EXPECT_NE(row[5], "NONE");  // every shipped goal is one of the game's missions
    }
}

TEST_F(LevelTable, ARowWithoutAMissionIsTwoCellsShorter) {
    custom::CustomGameInitializer initializer;
    auto level = devtools::LoadLevelFile(initializer, ShippedLevels() / "1.json");
    ASSERT_TRUE(level);
    const auto row = devtools::CustomLevelExporter::ReadRow(*level, 1, 0);
    EXPECT_EQ(row.size(), 43u);
    // Clears the missions of the loaded level only; the shipped file is not written.
    level->Missions().clear();
    auto shorter = devtools::CustomLevelExporter::ReadRow(*level, 1, 0);
    ASSERT_EQ(shorter.size(), 41u);
    // Putting cells 5 and 6 of the full row back restores all 43, so those two are what is left
    // out and the later cells move left. The move count at index 4 stands before the gap and keeps
    // its place.
    shorter.insert(shorter.begin() + 5, row.begin() + 5, row.begin() + 7);
    EXPECT_EQ(shorter, row);
}

TEST_F(LevelTable, AnUnchangedTableLeavesEveryFileAsItWasAndTunedMovesComeBack) {
    CopyLevels(Range(1, 60));
    const auto sheet = Export();
    ASSERT_TRUE(sheet);
    auto grid = Sheet(*sheet);
    SaveAsImport(grid);
    EXPECT_EQ(Import(), 0);
    for (int n = 1; n <= 60; ++n)
        EXPECT_EQ(ChangeOf(n), "") << n;

    // The designer tunes two levels in the table.
    auto& moves3 = grid[3][devtools::kAllowedMovesColumn - 1];
    // A reference into the grid, so assigning to it edits the table that is saved next. It holds
    // only while the grid is not resized.
    auto& moves42 = grid[42][devtools::kAllowedMovesColumn - 1];
    // Plain auto drops the reference, so these are copies that survive the edits below.
    const auto original3 = moves3, original42 = moves42;
    moves3 = "7";
    moves42 = "55";
    SaveAsImport(grid);
    EXPECT_EQ(Import(), 2);
    custom::CustomGameInitializer initializer;
    for (int n = 1; n <= 60; ++n) {
        auto level = devtools::LoadLevelFile(initializer, levels_ / fmt::format("{}.json", n));
        ASSERT_TRUE(level) << n;
        // Levels 3 and 42 have their tuned counts, the others what the export wrote in the moves
        // cell, index 4.
        const int expected = n == 3 ? 7 : n == 42 ? 55 : std::stoi(grid[static_cast<std::size_t>(n)][4]);
        EXPECT_EQ(level->GetAllowedMove(), expected) << n;
    }
    // Only the move count changed: putting it back gives the shipped file byte for byte.
    moves3 = original3;
    moves42 = original42;
    SaveAsImport(grid);
    EXPECT_EQ(Import(), 2);
    for (int n : {3, 42})
        EXPECT_EQ(ChangeOf(n), "") << n;
}

TEST_F(LevelTable, AMissingLevelEndsTheExportAndTheImport) {
    CopyLevels({1, 2, 3, 4, 5, 7});
    const auto sheet = Export();
    ASSERT_TRUE(sheet);
    auto grid = Sheet(*sheet);
    // The export stops at the gap: a header and levels 1 to 5, though file 7 is there.
    EXPECT_EQ(grid.size(), 6u);

    // Copies of level 1's row fill indexes 6 and 7, so the import cannot stop for want of rows.
    grid.resize(8, grid[1]);  // rows for levels 6 and 7 too
    for (std::size_t r = 1; r < grid.size(); ++r)
        grid[r][4] = "99";
    SaveAsImport(grid);
    // Levels 1 to 5 take the 99, then missing file 6 ends the run. Level 7 has a row and a file
    // and still keeps its count.
    EXPECT_EQ(Import(7), 5);
    EXPECT_EQ(ChangeOf(7), "");
}

TEST_F(LevelTable, AnEmptyFolderGivesTheHeaderAlone) {
    std::filesystem::create_directories(levels_);
    const auto sheet = Export();
    ASSERT_TRUE(sheet);
    // With level 1 missing the export still succeeds and leaves a sheet with nothing but its
    // headings.
    EXPECT_EQ(Sheet(*sheet), TableGrid{devtools::CustomLevelExporter::Header()});
}

TEST_F(LevelTable, ACellThatIsNoNumberStopsTheImportThereAndKeepsWhatCameBefore) {
    CopyLevels(Range(1, 4));
    // Rows may end at the moves cell, the fifth; the import needs nothing after it.
    SaveAsImport({devtools::CustomLevelExporter::Header(),
                  {"1", "", "", "", "11"},
                  {"2", "", "", "", "twelve"},
                  {"3", "", "", "", "13"}});
    // The answer is nullopt although level 1 has been written by then: a failed import does not
    // undo its earlier files. Level 3 has a good number but comes after the bad cell.
    EXPECT_EQ(Import(4), std::nullopt);
    custom::CustomGameInitializer initializer;
    EXPECT_EQ(devtools::LoadLevelFile(initializer, levels_ / "1.json")->GetAllowedMove(), 11);
    EXPECT_EQ(ChangeOf(2), "");
    EXPECT_EQ(ChangeOf(3), "");
}

TEST_F(LevelTable, WithoutAnImportSheetNoFileChanges) {
    CopyLevels(Range(1, 2));
    EXPECT_EQ(Import(2), std::nullopt);
    EXPECT_EQ(ChangeOf(1), "");
}

// A file whose move count is missing, or spelled in another case (the loader reads both), takes
// the tuned count all the same.
TEST_F(LevelTable, TheImportSetsTheMoveCountTheLoaderReadsWhereverTheFileKeepsIt) {
    CopyLevels(Range(1, 2));
    // Takes the comma and line break along with the entry, so what remains is still valid JSON.
    const std::regex moves("\"allowedMove\": \\d+,\n");
    WriteText(levels_ / "1.json", std::regex_replace(ReadText(levels_ / "1.json"), moves, ""));
    WriteText(levels_ / "2.json", std::regex_replace(ReadText(levels_ / "2.json"),
                                                     std::regex("\"allowedMove\""), "\"AllowedMove\""));
    SaveAsImport({devtools::CustomLevelExporter::Header(), {"1", "", "", "", "20"}, {"2", "", "", "", "21"}});
    EXPECT_EQ(Import(2), 2);
    custom::CustomGameInitializer initializer;
    for (const int n : {1, 2}) {
        auto level = devtools::LoadLevelFile(initializer, levels_ / fmt::format("{}.json", n));
        ASSERT_TRUE(level) << n;
        // Level 1 expects 20 and level 2 expects 21, as in the sheet.
        EXPECT_EQ(level->GetAllowedMove(), 19 + n) << n;
    }
}

}  // namespace
