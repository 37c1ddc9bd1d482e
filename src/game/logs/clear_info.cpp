/*
 * Builds the texts of a level-attempt record, sends them to analytics and keeps a copy in the
 * stored preferences for an attempt that is broken off. ClearInfoLogger collects values into one
 * ClearInfoData; FinishProcessWith adds the end and calls SendLog, which asks the small formatting
 * methods for its columns. On a pause the same data goes through ClearInfoDataSerializer as JSON,
 * and the constructor of a later logger loads, sends and deletes it. StartProcessWith has to run
 * before the end, since play time, moves and missions need both OnStart and OnFinish.
 */
#include "game/logs/clear_info.h"

#include <fmt/format.h>

#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/store/wallet.h"
#include "host/core/app.h"
#include "host/core/codec.h"
#include "host/core/text_format.h"
#include "platform/analytics/event_parameters.h"

namespace game::common_log {

using foundation::Debugger;

namespace {

host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

// Both playStart and playEnd are read here in the same run, so their difference stays a true
// duration even when a later run sends the saved record.
float GameClock() {
    return static_cast<float>(host::App::Get().Time().time);
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) text += separator;
        text += parts[i];
    }
    return text;
}

using platform::analytics::AnalyticsUtils;

std::size_t CharacterCount(const std::string& text) {
    return AnalyticsUtils::CharacterCount(text);
}

std::string Cut(const std::string& text, std::size_t count) {
    return AnalyticsUtils::CutCharacters(text, count);
}

std::vector<std::string> Pieces(const std::string& text, std::size_t length) {
    return AnalyticsUtils::SplitCharacters(text, length);
}

}  // namespace

// ---- ClearInfoData

std::optional<std::string> ClearInfoData::StageName() const {
    // A name stored at a pause wins, because the session part of OmbrickStage::StageName lives in
    // memory and would be gone when a later run sends the record.
    if (Main.stageName) return Main.stageName;
    return OmbrickStage::StageName();
}

float ClearInfoData::PlayTime() const {
    return OnStart && OnFinish ? OnFinish->playEnd - OnStart->playStart : 0.0f;
}

int ClearInfoData::ClearState() const {
    // Without a finish this gives -1, the same number as WinInfo::CANCEL.
    return OnFinish ? static_cast<int>(OnFinish->winInfo) : -1;
}

std::string ClearInfoData::StarInfo() const {
    // -1 stands for no earlier star count: either no start was recorded or IsLastLv is set. With
    // previousStar 2 and 3 stars at the end the text is "2_3", or "-1_3" when IsLastLv is true.
    const int previous = !OnStart || OnStart->IsLastLv ? -1 : OnStart->previousStar;
    const int current = OnFinish ? OnFinish->currentStar : -1;
    return fmt::format("{}_{}", previous, current);
}

int ClearInfoData::ScoreInfo() const {
    return OnFinish ? OnFinish->endScore : 0;
}

std::string ClearInfoData::MoveInfo() const {
    if (!OnStart || !OnFinish) return "0_0_0_0";
    const int given = OnStart->givenMove;
    const int earned = Main.earnMoveCount;
    const int left = OnFinish->leftMove;
    // The third number, moves used, is worked out rather than counted: 20 given, 5 earned and 3
    // left give "20_5_22_3".
    return fmt::format("{}_{}_{}_{}", given, earned, given + earned - left, left);
}

std::optional<std::string> ClearInfoData::MissionInfo() const {
    if (!OnStart || !OnFinish) return std::nullopt;
    const auto& start = OnStart->startMissionInfo;
    const auto& finish = OnFinish->finishMissionInfos;
    // Entries are paired by index, not by Name, so callers must pass both lists in the same order.
    // Lists of different length give an empty text, while a missing start or finish gives nullopt,
    // which SendLog writes as "NULL".
    if (start.size() != finish.size()) return std::string();
    // A mission "ice" with Count 10 at the start and 4 at the finish becomes "ice_10_4".
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < start.size(); ++i)
        parts.push_back(fmt::format("{}_{}_{}", start[i].Name, start[i].Count, finish[i].Count));
    return Join(parts, "/");
}

void ClearInfoData::SendLog() const {
    const std::string stage = StageName().value_or("NULL");
    std::string used = Join(Main.usedItems, "/");
    std::vector<std::string> held;
    // Counts are read from the wallet at the moment of sending, so a record saved by an earlier
    // run reports the wallet as the sending run finds it.
    for (const auto& id : Main.inventoryItems)
        held.push_back(fmt::format("{}_{}", id, Wallet::GetItemCount(id)));
    std::string inventory = Join(held, "/");
    // A list of exactly 99 characters still fits. One list over the limit moves both out: the two
    // columns say "next" and both texts follow in records of their own.
    const bool tooLong = CharacterCount(used) > LogMaxLength || CharacterCount(inventory) > LogMaxLength;
    const auto missions = MissionInfo();
    Log(Constants::ClearInfoEventName,
        {std::to_string(ClearState()), host::FormatComposite("{0:0.00}", PlayTime()), stage, StarInfo(),
         Narrowness(), MoveInfo(), missions ? Cut(*missions, LogMaxLength) : std::string("NULL"),
         std::to_string(Main.continueCount), Main.failReason.value_or(""), std::to_string(ScoreInfo()),
         Main.assetBundleVersion.value_or(""), Main.dynamicDifficulty.value_or(""), tooLong ? "next" : used,
         tooLong ? "next" : inventory, Main.customData});
    if (!tooLong) return;
    for (const auto& [name, text] :
         {std::pair<const char*, const std::string&>{"Clearinfo_usedItems", used},
          std::pair<const char*, const std::string&>{"Clearinfo_inventoryItems", inventory}}) {
        // The stage name leads the item record so that it can be matched with the main record
        // whose columns say "next".
        std::vector<std::string> values{stage};
        for (auto& piece : Pieces(text, LogMaxLength))
            values.push_back(std::move(piece));
        Log(name, values);
    }
}

void ClearInfoData::SendNarrownessLog(WinInfo winInfo) const {
    // The result comes from the caller because OnFinish may still be empty when this is sent
    // during play.
    Log(Constants::ClearInfoNarrownessEventName,
        {std::to_string(static_cast<int>(winInfo)), std::to_string(Main.continueCount),
         StageName().value_or("NULL"), Narrowness()});
}

// ---- ClearInfoDataSerializer

void ClearInfoDataSerializer::SaveLog(const ClearInfoData& data) {
    auto& prefs = Prefs();
    // The main part is written unconditionally, and its key alone tells HasSavedLog and
    // LoadSavedLog that a record exists. Start and finish are written only when present and are
    // optional on loading too.
    prefs.SetString(kMainKey, foundation::ToJson(data.Main));
    if (data.OnStart) prefs.SetString(kStartKey, foundation::ToJson(*data.OnStart));
    if (data.OnFinish) prefs.SetString(kEndKey, foundation::ToJson(*data.OnFinish));
    prefs.Save();
}

void ClearInfoDataSerializer::RemoveSavedLog() {
    auto& prefs = Prefs();
    prefs.DeleteKey(kStartKey);
    prefs.DeleteKey(kEndKey);
    prefs.DeleteKey(kMainKey);
    prefs.Save();
}

bool ClearInfoDataSerializer::HasSavedLog() {
    return Prefs().HasKey(kMainKey);
}

std::optional<ClearInfoData> ClearInfoDataSerializer::LoadSavedLog() {
    auto& prefs = Prefs();
    if (!prefs.HasKey(kMainKey)) return std::nullopt;
    // Stored text that cannot be read must not stop a new logger from being made, so a
    // std::exception is reported and turned into nullopt.
    try {
        ClearInfoData data;
        const auto main = prefs.GetString(kMainKey);
        Debugger::Verbose("LoadSavedLog: mainString: " + main);
        data.Main = foundation::FromJson<ClearInfoDataMain>(main);
        if (prefs.HasKey(kStartKey)) {
            const auto start = prefs.GetString(kStartKey);
            Debugger::Verbose("LoadSavedLog: startString: " + start);
            data.OnStart = foundation::FromJson<ClearInfoDataOnStart>(start);
        }
        if (prefs.HasKey(kEndKey)) {
            const auto end = prefs.GetString(kEndKey);
            Debugger::Verbose("LoadSavedLog: endString: " + end);
            data.OnFinish = foundation::FromJson<ClearInfoDataOnFinish>(end);
        }
        return data;
    } catch (const std::exception& error) {
        Debugger::Error(fmt::format("LoadSavedLog: Exception: {}", error.what()));
        return std::nullopt;
    }
}

// ---- ClearInfoLogger

ClearInfoLogger::ClearInfoLogger() {
    SendSavedLog();
}

ClearInfoLogger::~ClearInfoLogger() {
    // The event sender keeps a plain pointer to this logger, so it has to be taken off the list
    // before the object goes. After FinishProcessWith the flag is already false.
    if (registered_) CommonLogEventSender::Unregister(*this);
}

void ClearInfoLogger::SendSavedLog() {
    if (!ClearInfoDataSerializer::HasSavedLog()) return;
    Debugger::Verbose("SendSavedLog Start");
    if (const auto saved = ClearInfoDataSerializer::LoadSavedLog()) {
        saved->SendLog();
    } else {
        Debugger::Warning("SendSavedLog: Cannot Load!!!");
    }
    // Removed whether or not it could be loaded: a sent record must not be reported twice, and an
    // unreadable one would fail again at each new logger.
    ClearInfoDataSerializer::RemoveSavedLog();
}

void ClearInfoLogger::StartProcessWith(int previousStar, bool isFirstTryLevel, int givenMove,
                                       std::vector<ClearMissionInfo> startMissionInfos) {
    phase_ = ClearTimeStamp::PLAYING;
    // A new session per start ends up behind the stage name, which tells attempts at the same
    // stage apart.
    OmbrickStage::SetSession(host::Guid::NewGuid().ToString('D'));
    // Filled by position: isFirstTryLevel lands in IsLastLv, which makes StarInfo write -1 for the
    // previous stars.
    data_.OnStart = ClearInfoDataOnStart{previousStar, isFirstTryLevel, givenMove,
                                         std::move(startMissionInfos), GameClock()};
    // A second start without a finish must not list this logger twice, or it would hear each pause
    // twice and one Unregister would leave a pointer behind.
    if (!registered_) CommonLogEventSender::Register(*this);
    registered_ = true;
}

void ClearInfoLogger::SetNarrowness(float value) {
    data_.Main.narrowness = host::FormatNumber(static_cast<double>(value), "0.00");
}

void ClearInfoLogger::SendNarrowness(WinInfo winInfo, float value) {
    SetNarrowness(value);
    data_.SendNarrownessLog(winInfo);
}

void ClearInfoLogger::AddInventoryItem(const std::string& itemId) {
    auto& items = data_.Main.inventoryItems;
    // An id already listed is skipped, so SendLog prints one count per held item.
    if (std::find(items.begin(), items.end(), itemId) == items.end()) items.push_back(itemId);
}

void ClearInfoLogger::FinishProcessWith(WinInfo winInfo, int currentStar, int leftMove,
                                        std::vector<ClearMissionInfo> finishMissionInfos, int endScore) {
    phase_ = ClearTimeStamp::FINISHING;
    data_.OnFinish = ClearInfoDataOnFinish{winInfo,  currentStar, leftMove, std::move(finishMissionInfos),
                                           endScore, GameClock()};
    // Sent before the session is cleared below, because StageName still has to append it.
    data_.SendLog();
    phase_ = ClearTimeStamp::DONE;
    OmbrickStage::SetSession(std::nullopt);
    if (registered_) CommonLogEventSender::Unregister(*this);
    registered_ = false;
}

void ClearInfoLogger::PauseProcessWith(int currentStar, int leftMove,
                                       std::vector<ClearMissionInfo> currentMissionInfos, int endScore) {
    data_.Main.stageName = data_.StageName();
    // Moves left mean the attempt was broken off: 3 left gives CANCEL, 0 left gives FAIL.
    data_.OnFinish = ClearInfoDataOnFinish{leftMove > 0 ? WinInfo::CANCEL : WinInfo::FAIL,
                                           currentStar,
                                           leftMove,
                                           std::move(currentMissionInfos),
                                           endScore,
                                           GameClock()};
    ClearInfoDataSerializer::SaveLog(data_);
}

void ClearInfoLogger::OnAppPause(bool isPaused) {
    if (!isPaused) {
        // Back in the foreground the attempt goes on and reports itself at its finish. A copy left
        // behind would be sent as a second record by the next logger.
        ClearInfoDataSerializer::RemoveSavedLog();
        return;
    }
    data_.Main.stageName = data_.StageName();
    // A finish already stored, such as the one from PauseProcessWith, is kept. The provisional one
    // has zero counts and no missions, so MissionInfo gives an empty text if the start listed
    // some. FinishProcessWith replaces it when the level ends.
    if (!data_.OnFinish) {
        ClearInfoDataOnFinish finish;
        finish.winInfo = WinInfo::CANCEL;
        finish.playEnd = GameClock();
        data_.OnFinish = finish;
    }
    ClearInfoDataSerializer::SaveLog(data_);
}

}  // namespace game::common_log
