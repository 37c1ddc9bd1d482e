/*
 * Declares the data of an attempt, its storage and the logger that fills it. ClearInfoData splits
 * the record by when values become known: Main grows during play, OnStart is set by
 * StartProcessWith, and OnFinish at the end or at a pause. The formatting methods cope with either
 * optional being empty. One logger is meant for one attempt, since StartProcessWith does not clear
 * the counts and items in Main. Setters have to run before FinishProcessWith, which sends what is
 * there at that moment.
 */
#pragma once
// One "Clearinfo" record per level attempt: how it ended, its time, stage, stars, narrowness,
// moves, missions, continues, fail reason, score, data version, difficulty, items and a custom
// text. Whenever the app goes to the background the running record is saved in the stored
// preferences, so an attempt cut short by a kill there is still reported: the next logger sends
// the saved record when it is made.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/logs/common_log.h"

namespace game::common_log {

struct ClearMissionInfo {
    std::string Name;
    int Count = 0;
    template <class V>
    void Fields(V& v) {
        // The keys name the members in the saved JSON, so they must match between saving and
        // loading, which may happen in different runs.
        v("Name", Name);
        v("Count", Count);
    }
};

// The numbers leave the program through ClearState and SendNarrownessLog, so changing one changes
// the meaning of the sent records.
enum class WinInfo : std::int32_t { WIN = 1, FAIL = 0, CANCEL = -1 };
// StartProcessWith moves the phase to PLAYING; FINISHING lasts while FinishProcessWith sends, and
// DONE follows. Pauses leave it alone.
enum class ClearTimeStamp : std::int32_t { PENDING = 0, PLAYING = 1, FINISHING = 2, DONE = 3 };

struct ClearInfoDataMain {
    // MoveInfo adds this to givenMove to work out the moves used.
    int earnMoveCount = 0;
    int continueCount = 0;
    std::optional<std::string> assetBundleVersion;
    std::optional<std::string> dynamicDifficulty;
    // Empty until a pause stores it; from then on StageName returns it instead of asking
    // OmbrickStage.
    std::optional<std::string> stageName;
    // Already text with two decimals, 0.5 being kept as "0.50"; sent as an empty text when never
    // set.
    std::optional<std::string> narrowness;
    // One entry per use, repeats included: using a twice and b once is sent as "a/a/b".
    std::vector<std::string> usedItems;
    std::vector<std::string> inventoryItems;  // a set kept in insertion order
    std::optional<std::string> failReason;
    std::string customData;
    template <class V>
    void Fields(V& v) {
        v("earnMoveCount", earnMoveCount);
        v("continueCount", continueCount);
        v("assetBundleVersion", assetBundleVersion);
        v("dynamicDifficulty", dynamicDifficulty);
        v("stageName", stageName);
        v("narrowness", narrowness);
        v("usedItems", usedItems);
        v("inventoryItems", inventoryItems);
        v("failReason", failReason);
        v("customData", customData);
    }
};

// StartProcessWith fills this by position, so the order of the members must follow its argument
// list.
struct ClearInfoDataOnStart {
    int previousStar = 0;
    // When true, StarInfo hides previousStar behind -1.
    bool IsLastLv = false;
    int givenMove = 0;
    std::vector<ClearMissionInfo> startMissionInfo;
    float playStart = 0;
    template <class V>
    void Fields(V& v) {
        v("previousStar", previousStar);
        v("IsLastLv", IsLastLv);
        v("givenMove", givenMove);
        v("startMissionInfo", startMissionInfo);
        v("playStart", playStart);
    }
};

// FinishProcessWith and PauseProcessWith fill this by position. OnAppPause sets members by name
// and relies on the defaults for the rest, so it has to replace the default FAIL with CANCEL.
struct ClearInfoDataOnFinish {
    WinInfo winInfo = WinInfo::FAIL;
    int currentStar = 0;
    int leftMove = 0;
    std::vector<ClearMissionInfo> finishMissionInfos;
    int endScore = 0;
    float playEnd = 0;
    template <class V>
    void Fields(V& v) {
        v("winInfo", winInfo);
        v("currentStar", currentStar);
        v("leftMove", leftMove);
        v("finishMissionInfos", finishMissionInfos);
        v("endScore", endScore);
        v("playEnd", playEnd);
    }
};

struct ClearInfoData {
    // Counted in characters, not bytes. A longer mission text is cut to it, while longer item
    // lists move to separate records.
    static constexpr std::size_t LogMaxLength = 99;
    ClearInfoDataMain Main;
    std::optional<ClearInfoDataOnStart> OnStart;
    std::optional<ClearInfoDataOnFinish> OnFinish;

    std::optional<std::string> StageName() const;
    std::string Narrowness() const { return Main.narrowness.value_or(""); }
    float PlayTime() const;
    int ClearState() const;
    std::string StarInfo() const;
    int ScoreInfo() const;
    std::string MoveInfo() const;
    std::optional<std::string> MissionInfo() const;
    // The fifteen values of the record, then the item records when either list is too long.
    void SendLog() const;
    void SendNarrownessLog(WinInfo winInfo) const;
};

struct ClearInfoDataSerializer {
    // The presence of this key means that a saved record exists. RemoveSavedLog deletes all three
    // keys, so no old start or finish can join a later record.
    static constexpr std::string_view kMainKey = "ClearInfoLogger_SaveKey";
    static constexpr std::string_view kStartKey = "ClearInfoMaker_SaveStartLogKey";
    static constexpr std::string_view kEndKey = "ClearInfoMaker_SaveEndLogKey";
    static void SaveLog(const ClearInfoData& data);
    static void RemoveSavedLog();
    static bool HasSavedLog();
    static std::optional<ClearInfoData> LoadSavedLog();
};

class ClearInfoLogger : public ICommonLogger {
  public:
    // Sends the record an earlier run saved, if any.
    ClearInfoLogger();
    ~ClearInfoLogger() override;
    // The event sender knows a logger by its address; a copy would carry registered_ as true
    // without ever having been listed.
    ClearInfoLogger(const ClearInfoLogger&) = delete;
    ClearInfoLogger& operator=(const ClearInfoLogger&) = delete;

    void StartProcessWith(int previousStar, bool isFirstTryLevel, int givenMove,
                          std::vector<ClearMissionInfo> startMissionInfos);
    void SetFailReason(std::string text) { data_.Main.failReason = std::move(text); }
    void SetNarrowness(float value);
    void SendNarrowness(WinInfo winInfo, float value);
    void SetDynamicDifficulty(std::string text) { data_.Main.dynamicDifficulty = std::move(text); }
    void SetAssetBundleVersion(std::string text) { data_.Main.assetBundleVersion = std::move(text); }
    void SetCustom(std::string text) { data_.Main.customData = std::move(text); }
    void AddUsedItem(const std::string& itemId) { data_.Main.usedItems.push_back(itemId); }
    void AddInventoryItem(const std::string& itemId);
    // Adds to the total, so callers pass the moves just gained and not the new sum.
    void OnEarnMoveCount(int n) { data_.Main.earnMoveCount += n; }
    void OnContinue() { ++data_.Main.continueCount; }
    void FinishProcessWith(WinInfo winInfo, int currentStar, int leftMove,
                           std::vector<ClearMissionInfo> finishMissionInfos, int endScore);
    void PauseProcessWith(int currentStar, int leftMove, std::vector<ClearMissionInfo> currentMissionInfos,
                          int endScore);
    void OnAppPause(bool isPaused) override;

    ClearTimeStamp CurrentPhaseOn() const noexcept { return phase_; }
    // Also true while PENDING, before StartProcessWith has run.
    bool IsProcessing() const noexcept { return phase_ != ClearTimeStamp::DONE; }
    const ClearInfoData& Data() const noexcept { return data_; }

  private:
    // Static because it deals with the stored record alone and leaves the new logger's data_
    // untouched.
    static void SendSavedLog();
    ClearInfoData data_;
    ClearTimeStamp phase_ = ClearTimeStamp::PENDING;
    // True from StartProcessWith to FinishProcessWith; the destructor uses it to unregister an
    // attempt that was never finished.
    bool registered_ = false;
};

}  // namespace game::common_log
