#pragma once
// The play-record sender: the play page tells it when a level starts and ends, and at each end
// it builds the level's row (app version, level, play time, stars, retries, expected fails, moves
// used and left, missions left, dynamic difficulty) and hands it to the play-record manager,
// which drops it unless a recording runs.

#include <string>
#include <utility>
#include <vector>

#include "devtools/records/play_record_manager.h"
#include "devtools/sheets/sheet_data.h"

namespace kestrova {
class IPlayGameController;
}

namespace devtools {

namespace PlayRecordSenderKestrovaExtension {

class Result : public IBaseSheetData {
  public:
    std::vector<std::string> GetValue() const override;
    int LevelIndex() const override { return levelNum; }
    std::string EndResult() const override { return endResult; }
    int InitialMoveCount() const override { return initialMoveCount; }
    int UsedMoveCount() const override { return usedMoveCount; }

    std::string appVersion;
    int levelNum = 0;
    float playTime = 0;
    int starCount = 0;
    int retryCount = 0;
    float expectedFailCount = 0;
    int usedMoveCount = 0;
    int remainMoveCountWhenCleared = 0;
    int dynamicDifficulty = 0;
    std::vector<std::pair<std::string, int>> leftMissionsWhenFailed;
    std::string endResult;
    int initialMoveCount = 0;
};

// The eleven column names.
host::Ref<SheetHeaderRow> SheetHeader();

}  // namespace PlayRecordSenderKestrovaExtension

// The game's play-record handler: the document is the stored preference
// "playrecordergooglesheetid", by default the setting "PlayRecordSheetId".
class PlayRecordHander : public IPlayRecordHandler {
  public:
    static constexpr const char* kSheetIdKey = "playrecordergooglesheetid";
    static std::string SheetId();
    static void SetSheetId(const std::string& id);
    std::string GetGoogleSheetId() override { return SheetId(); }
};

class KestrovaPlayLogSender {
  public:
    // Installs the handler and the header row in the play-record manager.
    static void Init(host::Ref<IPlayRecordHandler> handler);
    // A level starts (one-based number): the same level again counts a retry.
    static void StartLevel(int levelIndex);
    // A level ended, with the moves it still allowed before any bonus time used them.
    static void SendLog(kestrova::IPlayGameController& controller, int moveCountBeforeBonusTime);
    // The row SendLog hands on.
    static host::Ref<PlayRecordSenderKestrovaExtension::Result> BuildResult(
        kestrova::IPlayGameController& controller, int moveCountBeforeBonusTime);
    // Back to the start values (a relaunch in the same process).
    static void Reset();
};

}  // namespace devtools
