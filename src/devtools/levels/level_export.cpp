/*
 * Turns a folder of numbered level files into a table and carries edited move counts back into the
 * files. The export loads files into editor boards, reads the cells from each board and sends
 * header and rows through LevelSheets; the import fetches one column and patches the files' text.
 * Level n sits in table row n + 1 both ways, so the row the export starts at and the row the
 * import starts at must change together. Both runs are coroutines that build one initializer for
 * their boards and report failure as an empty result. The cheat buttons start them in a task scope
 * held by an app service.
 */
#include "devtools/levels/level_export.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "devtools/editor/edit_inspector.h"
#include "devtools/levels/level_file.h"
#include "devtools/levels/level_readers.h"
#include "devtools/sheets/google_sheet_manager.h"
#include "devtools/text_numbers.h"
#include "foundation/config/configuration.h"
#include "foundation/diagnostics/debugger.h"
#include "game/play/difficulty/level_difficulty.h"
#include "game/play/page/level_data_loader.h"
#include "host/core/app.h"
#include "host/core/date_time.h"
#include "host/core/json.h"
#include "host/core/scheduler.h"
#include "kestrova/entities/blockers/colour_blockers.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/blockers/locks.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/serializer/json_serializer.h"
#include "ui/developer/developer_tools.h"

namespace devtools {

namespace {

using foundation::Debugger;
using kestrova::GlobalSettingIndex;

// Binary mode keeps the bytes as they are, line ends included. A file that cannot be opened gives
// none, while an empty one gives an empty string.
std::optional<std::string> ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The level text with only its move count changed: what else the file holds stays as the
// designer wrote it, settings the board adds on loading included. The count is the member the
// level loader reads (its name in any case); a file without one gets it.
std::string WithAllowedMoves(const std::string& text, int moves) {
    constexpr std::string_view kMember = "allowedMove";
    auto level = host::json::ParseOrThrow(text);
    // FindAnyCase answers a pointer into level, so comparing addresses picks out that very member
    // whatever the case of its name. The key keeps its spelling; only the value is replaced.
    if (const auto* read = level.FindAnyCase(kMember)) {
        for (auto& member : level.Members())
            if (&member.value == read) member.value = host::json::Value(moves);
    } else {
        level.Insert(std::string(kMember), host::json::Value(moves));
    }
    // The dump is laid out again so that a patched file has the same line structure as a saved
    // one.
    return LevelFileLayout(host::json::Dump(level));
}

// Numbers other than 1 and 2 read as NORMAL, 0 and unknown ones alike, so a new label needs its
// own case or the table shows it as NORMAL.
const char* DifficultyName(int difficulty) {
    switch (difficulty) {
        case 1:
            return "HARD";
        case 2:
            return "VERY_HARD";
        default:
            return "NORMAL";
    }
}

// The name the initializer lists the level's first mission under, or "NONE".
std::string MissionName(kestrova::IGameInitializer& initializer, const kestrova::Mission& mission) {
    // The first template that compares equal gives the name, and null templates are passed over. A
    // mission without a match only logs a warning, so the export goes on.
    for (const auto& [name, mission_template] : initializer.Missions())
        if (mission_template && mission_template->CompareTo(&mission) == 0) return name;
    Debugger::Warning("<color=yellow>Mission Not Found: {}</color>", mission.ToString());
    return "NONE";
}

}  // namespace

// Numbers are not padded: level 7 is 7.json and level 12 is 12.json.
std::filesystem::path LevelFile(const std::filesystem::path& folder, int levelNumber) {
    return folder / fmt::format("{}.json", levelNumber);
}

// A file that cannot be opened ends quietly, whereas one that opens but fails to load logs the
// reason. Export and Import take the null as the end of the levels, so a broken file 7 also keeps
// 8 and above out of the run.
host::Ref<custom::CustomEditGameController> LoadLevelFile(kestrova::IGameInitializer& initializer,
                                                          const std::filesystem::path& file) {
    const auto text = ReadText(file);
    if (!text) return {};
    auto level = host::MakeRef<custom::CustomEditGameController>(initializer, nullptr);
    try {
        kestrova::json_level::Load(*level, *text);
    } catch (const std::exception& error) {
        Debugger::Warning("{}: not a level: {}", file.string(), error.what());
        return {};
    }
    return level;
}

CustomLevelExporter::CustomLevelExporter(host::Ref<LevelSheets> sheets, LevelDifficultyLookup difficulty)
    : sheets_(std::move(sheets)), difficulty_(std::move(difficulty)) {
    // Calling an empty std::function throws, so the default lookup is put in before Export can
    // call it.
    if (!difficulty_) {
        difficulty_ = [](int levelNumber) {
            return static_cast<int>(game::LevelDifficultyHelper::Instance().GetLevelDifficulty(levelNumber));
        };
    }
}

TableRow CustomLevelExporter::Header() {
    return {"Index", "Difficulty", "width", "height", "Allowed Moves", "Mission", "Goal"};
}

// The row's length depends on the level: five leading cells, two more for a mission, then 36 that
// every level gets, since each reader writes a fixed number of cells. That makes 43 cells with a
// mission and 41 without. Adding, removing or reordering a call moves the cells after it, and the
// allowed moves must stay fifth to match kAllowedMovesColumn.
TableRow CustomLevelExporter::ReadRow(custom::CustomEditGameController& level, int levelNumber,
                                      int difficulty) {
    using namespace kestrova;
    TableRow row;
    row.push_back(std::to_string(levelNumber));
    row.push_back(DifficultyName(difficulty));
    row.push_back(std::to_string(level.Width()));
    row.push_back(std::to_string(level.Height()));
    row.push_back(std::to_string(level.GetAllowedMove()));
    if (!level.Missions().empty()) {
        // Only the first mission is listed. A null one still fills both cells, so the later cells
        // stay where they are for any level with a mission.
        if (auto& first = level.Missions().front()) {
            row.push_back(MissionName(level.Initializer(), *first));
            row.push_back(std::to_string(first->GetRemainCount(level)));
        } else {
            Debugger::Error("mission[0] is null");
            row.push_back("null");
            row.push_back("null");
        }
    }
    // Counts the priorities that are not NONE: two NONE and three others give 3. A level without
    // the setting gets 0.
    int colours = 0;
    if (auto* normal = level.GetGlobalSetting<NormalPieceGlobalSetting>(GlobalSettingIndex::NORMAL_PIECE)) {
        for (auto priority : normal->ColorPriorities())
            if (priority != NormalPieceColorPriority::NONE) ++colours;
    }
    row.push_back(std::to_string(colours));
    // The last argument is the number of cells: 6 gives one each for durabilities 1 to 6, and a
    // tile with a higher durability appears in none of them.
    CustomDurabilityReader<CaptureLock>::Read(row, level, 6);
    CustomDurabilityReader<BlockerLock>::Read(row, level, 6);
    CustomDurabilityReader<FixedBlockerPiece>::Read(row, level, 5);
    CustomCountReader<LineResistancePiece>::Read(row, level);
    CustomCountReader<FixedMatchLock>::Read(row, level);
    CustomCountReader<LineResistancePiece>::Read(row, level);
    CustomCountReader<TopWall, RightWall>::Read(row, level);
    CustomDurabilityReader<FixedSpecialBlockerPiece>::Read(row, level, 2);
    CustomDurabilityReader<MovableCaptureLock>::Read(row, level, 4);
    CustomCountReader<EntrancePortal>::Read(row, level);
    CustomCountReader<LinePiece>::Read(row, level);
    CustomCountReader<BombPiece>::Read(row, level);
    CustomCountReader<RainbowPiece>::Read(row, level);
    CustomCountReader<FlyAwayPiece>::Read(row, level);
    if (auto* score = level.GetGlobalSetting<ScoreGlobalSetting>(GlobalSettingIndex::SCORE)) {
        for (int star = 1; star <= 3; ++star)
            row.push_back(std::to_string(score->GetScore(star)));
    } else {
        // Placeholders fill the three star cells when there is no score setting, so the row keeps
        // its length.
        row.insert(row.end(), {"X", "X", "X"});
    }
    return row;
}

host::Task<std::optional<std::string>> CustomLevelExporter::Export(std::filesystem::path folder) {
    Debugger::Info("<color=lime>EXPORT START</color>");
    const std::string sheet = host::DateTime::Now().ToString();
    // The sheet is created before any level is loaded, so a refusal here costs no file work.
    if (!co_await sheets_->CreateSheet(sheet)) co_return std::nullopt;

    // One initializer serves all the boards; declared outside the loop, it outlives each of them.
    const auto initializer = std::make_unique<custom::CustomGameInitializer>();
    TableGrid grid;
    std::size_t longest = 0;
    // The first number whose file gives no board ends the loop: files 1, 2 and 4 yield two rows.
    for (int levelNumber = 1;; ++levelNumber) {
        const auto file = LevelFile(folder, levelNumber);
        auto level = LoadLevelFile(*initializer, file);
        if (!level) break;
        Debugger::Info("File loaded: {}", file.string());
        grid.push_back(ReadRow(*level, levelNumber, difficulty_(levelNumber)));
        longest = std::max(longest, grid.back().size());
    }
    // Rows of 41 and 43 cells can meet in one grid; the shorter ones get empty cells at their end,
    // which makes the range a rectangle.
    for (auto& row : grid)
        row.resize(longest);

    // From here on a refused write answers none but leaves the created sheet in place.
    if (!co_await sheets_->SetRow(sheet, 1, 1, Header())) co_return std::nullopt;
    if (!co_await sheets_->SetRange(sheet, 2, 1, std::move(grid))) co_return std::nullopt;
    Debugger::Info("<color=lime>EXPORT END</color>");
    co_return sheet;
}

// The parameters are taken by value, so the coroutine's frame keeps the sheets and the folder
// alive across its waits.
host::Task<std::optional<int>> CustomLevelImporter::Import(host::Ref<LevelSheets> sheets,
                                                           std::filesystem::path folder, int levelCount) {
    Debugger::Info("<color=lime>Import START</color>");
    if (levelCount <= 0) levelCount = game::LevelDataLoader::MaxLevel();
    // Reading starts at row 2, past the header, so moves[0] belongs to level 1 and moves[4] to
    // level 5.
    const auto moves = co_await sheets->GetColumn(kImportSheet, 2, kAllowedMovesColumn, levelCount);
    if (!moves) {
        Debugger::Error("CustomLevelImporter::Import: no sheet \"{}\"", kImportSheet);
        co_return std::nullopt;
    }
    const auto initializer = std::make_unique<custom::CustomGameInitializer>();
    int rewritten = 0;
    for (int levelNumber = 1; levelNumber <= static_cast<int>(moves->size()); ++levelNumber) {
        const auto file = LevelFile(folder, levelNumber);
        auto level = LoadLevelFile(*initializer, file);
        // The file is tried before its cell is parsed, so cells past the last level file are not
        // checked for a number.
        if (!level) break;
        const auto& cell = (*moves)[static_cast<std::size_t>(levelNumber - 1)];
        const auto count = ParseInt(cell);
        if (!count) {
            Debugger::Error("CustomLevelImporter::Import: level {}: \"{}\" is not a move count", levelNumber,
                            cell);
            co_return std::nullopt;
        }
        // An equal count leaves the file untouched and skips the frame wait below.
        if (*count == level->GetAllowedMove()) continue;
        Debugger::Info("Level #{} move {} -> {}", levelNumber, level->GetAllowedMove(), *count);
        if (!WriteLevelFile(file, WithAllowedMoves(*ReadText(file), *count))) {
            Debugger::Error("CustomLevelImporter::Import: {} cannot be written", file.string());
            co_return std::nullopt;
        }
        ++rewritten;
        // Each rewrite is synchronous file work; the wait spreads a long import over many frames.
        co_await host::NextFrame();
    }
    co_return rewritten;
}

namespace {

// The runs the cheat buttons start, for the app's life.
struct LevelTableRuns {
    host::TaskScope tasks{"LevelTable"};
};

// Each call reads the setting and builds a new client, so two runs do not share one.
host::Ref<LevelSheets> LevelSpreadsheet() {
    const auto document = foundation::Configuration::Instance().Get<std::string>("LevelSheetId", "levels");
    return host::MakeRef<SpreadsheetSheets>(host::MakeRef<GoogleSheetManager>(document));
}

}  // namespace

namespace {
// The buttons' owner in the cheat panel: one address for the app's life, so that a second call
// finds the buttons registered.
const int kLevelTableCaller = 0;
}  // namespace

void AddLevelTableCheats() {
    const void* kCaller = &kLevelTableCaller;
    // The button callbacks keep this reference, so the service has to live as long as they can be
    // pressed.
    auto& runs = host::App::Get().Service<LevelTableRuns>();
    ui::CheatManager::Instance().AddCheatButtons(
        kCaller,
        {{kCaller, "Export levels to the table",
          [&runs] {
              auto exporter = host::MakeRef<CustomLevelExporter>(LevelSpreadsheet());
              runs.tasks.Start(exporter->Export(EditInspector::SavePath()));
          }},
         {kCaller, "Import moves from the table", [&runs] {
              runs.tasks.Start(CustomLevelImporter::Import(LevelSpreadsheet(), EditInspector::SavePath()));
          }}});
}

}  // namespace devtools
