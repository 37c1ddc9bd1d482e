#pragma once
// The level table: the export writes one row of facts per level file of a folder into a new sheet
// named after the date and time; the import takes the allowed moves of the sheet "Import" back
// into the level files whose count differs. Both read "<folder>/<n>.json" (the editor's form) for
// n = 1, 2, ... and stop at the first file that does not load.
//
// Columns: index, difficulty, width, height, allowed moves (column 5, headed "Allowed Moves",
// the one the import reads), and when the level has a mission its name and goal; then the
// colour count, the blockers by durability, the special pieces and the star scores.

#include <filesystem>
#include <functional>
#include <string>

#include "devtools/levels/level_sheets.h"
#include "host/core/counted.h"
#include "host/core/task.h"
#include "kestrova/contracts/fwd.h"

namespace custom {
class CustomEditGameController;
}

namespace devtools {

// The difficulty label of a one-based level number: 0 NORMAL, 1 HARD, 2 VERY_HARD.
using LevelDifficultyLookup = std::function<int(int levelNumber)>;

inline constexpr int kAllowedMovesColumn = 5;
inline constexpr const char* kImportSheet = "Import";

// The level file of a one-based level number.
std::filesystem::path LevelFile(const std::filesystem::path& folder, int levelNumber);

// A fresh editor board on the initializer with the level file loaded, or null when the file is
// missing or is not a level.
host::Ref<custom::CustomEditGameController> LoadLevelFile(kestrova::IGameInitializer& initializer,
                                                          const std::filesystem::path& file);

class CustomLevelExporter : public host::Counted {
  public:
    // The difficulty labels come from the game's level difficulty table unless given.
    explicit CustomLevelExporter(host::Ref<LevelSheets> sheets, LevelDifficultyLookup difficulty = {});

    // The header row, then one row per level from row 2; answers the sheet's name, or none when
    // the table refused a write.
    host::Task<std::optional<std::string>> Export(std::filesystem::path folder);

    static TableRow Header();
    // The cells of one loaded level.
    static TableRow ReadRow(custom::CustomEditGameController& level, int levelNumber, int difficulty);

  private:
    host::Ref<LevelSheets> sheets_;
    LevelDifficultyLookup difficulty_;
};

class CustomLevelImporter {
  public:
    // Rewrites the levels whose moves differ from the "Import" sheet's column, waiting a frame
    // after each; answers how many files it rewrote, or none when the sheet gave no column or a
    // cell is not a whole number (the files rewritten before it stay). levelCount rows are read:
    // the game's number of levels unless given.
    static host::Task<std::optional<int>> Import(host::Ref<LevelSheets> sheets, std::filesystem::path folder,
                                                 int levelCount = 0);
};

// The cheat panel's buttons that export the editor's level folder to the developers' spreadsheet
// (document id: the setting "LevelSheetId") and import its moves back. They are the app's, on the
// Cheat tab of every page the panel opens over: inside the editor the panel does not open, so
// the designer leaves it to run them. Registered once however often this is called.
void AddLevelTableCheats();

}  // namespace devtools
