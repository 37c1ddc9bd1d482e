#pragma once
// Two kinds of difficulty.
// - The level difficulty: a fixed label per level number (NORMAL, HARD, VERY_HARD), shipped with
//   each level data set as "LevelsDifficulty.txt". It picks the level's theme, its base bonus
//   coins and the hard-level offers. LevelDifficultyHelper loads every set's table at start-up.
// - The dynamic difficulty: EASY, NORMAL or HARD per play, decided from the player's recent
//   results. DynamicDifficultyHelper decides it when the play controller asks.
//
// A level's number counts from 1; h below is the number of cleared levels, which is also the
// index of the next new level.

#include <map>
#include <optional>
#include <string>

#include "custom/rules/play/play_hooks.h"
#include "host/core/task.h"
#include "kestrova/contracts/enums.h"
#include "ui/theme/theme.h"

namespace host {
class App;
}

namespace game {

using Difficulty = ui::Difficulty;
using kestrova::DynamicDifficulty;

class LevelDifficultyHelper {
  public:
    static inline const std::string kFileName = "LevelsDifficulty.txt";

    static LevelDifficultyHelper& Instance();

    // Data-set postfix ("MASTER") → level number → label.
    std::map<std::string, std::map<int, Difficulty>> allLevelsDifficulty;

    // Every data set's table, one after another; a set without a file gets none. A file that is
    // not a JSON object of labels fails the whole load.
    static host::Task<> LoadAllLevelsDifficultyAsync();
    // One set's table from its file's text (replacing an earlier one); throws host::json::Error
    // when the text does not read.
    void LoadTable(const std::string& postfix, const std::string& text);
    // The current set's label, else the master set's, else NORMAL.
    Difficulty GetLevelDifficulty(int realLevelIndex) const;

  private:
    static std::optional<Difficulty> Find(const std::map<std::string, std::map<int, Difficulty>>& tables,
                                          const std::string& postfix, int level);
};

class DynamicDifficultyHelper {
  public:
    // 0: level 20 or less, 1: to 100, 2: to 200, 3: to 300, 4: above.
    static int GetLevelTier(int level);
    // The decision for a play from the stored records of the player.
    static DynamicDifficulty GetDynamicDifficulty(const kestrova::IPlayGameController& controller);
    // By the consecutive fails of the level being played, or none.
    static std::optional<DynamicDifficulty> TryGetDifficultyByFailCount();
    // By the moves left when the last level was cleared and that level's fail count.
    static DynamicDifficulty GetDifficultyByPrevLevelRemainMove(int moveCount, int failCount);

    // The tables themselves, for the tier of h.
    static std::optional<DynamicDifficulty> DifficultyByFailCount(int tier, int straightFails);
    static DynamicDifficulty DifficultyByRemainMove(int tier, int moveCount, int failCount);
};

// The rules' view of the level record and the difficulty tables, for the play services.
class LevelDifficultyRecord : public custom::ILevelRecord {
  public:
    int LevelIndex() const override;
    custom::Difficulty GetLevelDifficulty(int levelKey) const override;
    DynamicDifficulty GetDynamicDifficulty(kestrova::IPlayGameController& controller) override;
};

// Plugs the tables into the themes and the rules' play services of `app`.
void InstallLevelDifficulty(host::App& app);

}  // namespace game
