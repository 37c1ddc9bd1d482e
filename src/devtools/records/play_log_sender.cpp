/*
 * Times a level, counts its retries and turns the finished level into one row of text. StartLevel
 * keeps the level number, start time and retry count in a state object held by the app, and
 * BuildResult joins them with the score, missions and moves read from the controller. StartLevel
 * therefore has to run before SendLog, since the level number comes from that state and not from
 * the controller. Init puts the handler and header into the manager and belongs before a recording
 * starts, because StartRecord passes on the header it finds there.
 */
#include "devtools/records/play_log_sender.h"

#include <fmt/format.h>

#include "foundation/config/configuration.h"
#include "foundation/core/task_runner.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/score/score_tables.h"
#include "kestrova/model/settings/global_settings.h"
#include "platform/native/native_interface.h"

namespace devtools {

namespace {

struct SenderState {
    // No one-based level number equals -1, so the first start after launch or Reset is not counted
    // as a retry.
    int lastPlayedLevelIndex = -1;
    double startTime = 0;
    int retryCount = 0;
};

// One per app, so that a relaunch in the same process counts its retries afresh.
SenderState& State() {
    return host::App::Get().Service<SenderState>();
}

double GameClock() {
    return host::App::Get().Time().time;
}

foundation::StringPlayerPrefs SheetIdPrefs() {
    return {PlayRecordHander::kSheetIdKey};
}

}  // namespace

namespace PlayRecordSenderKestrovaExtension {

// The cells follow the order of the names in SheetHeader, so a change to one list needs the same
// change in the other. Missions share one cell: two entries with 3 and 1 left become "a:3,b:1",
// and an empty list gives an empty cell.
std::vector<std::string> Result::GetValue() const {
    std::string missions;
    for (const auto& [name, count] : leftMissionsWhenFailed)
        missions += fmt::format("{}{}:{}", missions.empty() ? "" : ",", name, count);
    return {appVersion,
            fmt::format("{}", levelNum),
            fmt::format("{:.2f}", playTime),
            fmt::format("{}", starCount),
            fmt::format("{}", retryCount),
            fmt::format("{:.1f}", expectedFailCount),
            fmt::format("{}", usedMoveCount),
            fmt::format("{}", remainMoveCountWhenCleared),
            missions,
            fmt::format("{}", dynamicDifficulty)};
}

host::Ref<SheetHeaderRow> SheetHeader() {
    return host::MakeRef<SheetHeaderRow>(std::vector<std::string>{
        "앱 버전", "레벨번호", "플레이타임", "별개수", "재시도", "예상실패횟수", "무브",
        "클리어시 남은 무브수", "실패시 남은 미션수", "다이나믹디피컬티", "피드백"});
}

}  // namespace PlayRecordSenderKestrovaExtension

std::string PlayRecordHander::SheetId() {
    // The configured id is only the fallback passed to the preference; an id stored by SetSheetId
    // takes its place.
    return SheetIdPrefs().Get(foundation::Configuration::Instance().Get<std::string>(
        "PlayRecordSheetId", "glimmerfall-play-records"));
}

void PlayRecordHander::SetSheetId(const std::string& id) {
    SheetIdPrefs().Set(id);
}

void KestrovaPlayLogSender::Init(host::Ref<IPlayRecordHandler> handler) {
    auto& manager = PlayRecordManager::Instance();
    manager.SetPlayRecordHandler(std::move(handler));
    manager.SheetHeader = PlayRecordSenderKestrovaExtension::SheetHeader();
}

// Only the directly preceding level is remembered: starting 5, 5, 6, 5 gives retry counts 0, 1, 0,
// 0. The clock restarts on each call, so play time covers the last attempt alone.
void KestrovaPlayLogSender::StartLevel(int levelIndex) {
    auto& state = State();
    if (levelIndex == state.lastPlayedLevelIndex) {
        ++state.retryCount;
    } else {
        state.retryCount = 0;
        state.lastPlayedLevelIndex = levelIndex;
    }
    state.startTime = GameClock();
}

host::Ref<PlayRecordSenderKestrovaExtension::Result> KestrovaPlayLogSender::BuildResult(
    kestrova::IPlayGameController& controller, int moveCountBeforeBonusTime) {
    using kestrova::GlobalSettingIndex;
    const auto& state = State();
    auto result = host::MakeRef<PlayRecordSenderKestrovaExtension::Result>();
    result->appVersion = platform::NativeInterface::GetBundleVersion();
    result->levelNum = state.lastPlayedLevelIndex;
    result->playTime = static_cast<float>(GameClock() - state.startTime);
    result->retryCount = state.retryCount;
    if (const auto* scores =
            controller.GetGlobalSetting<kestrova::ScoreGlobalSetting>(GlobalSettingIndex::SCORE);
        scores && scores->parameter) {
        const auto& thresholds = scores->parameter->scores;
        // Tries the highest star first and stops at the first threshold reached: with thresholds
        // 100, 200, 300 a score of 250 fails star 3 and gives 2. The size check comes before the
        // index, so a shorter table just skips its missing stars.
        for (int star = 3; star >= 1; --star) {
            if (static_cast<std::size_t>(star) <= thresholds.size() &&
                controller.Score() >= thresholds[static_cast<std::size_t>(star - 1)]) {
                result->starCount = star;
                break;
            }
        }
    }
    if (const auto* difficulty =
            controller.GetGlobalSetting<kestrova::DifficultyGlobalSetting>(GlobalSettingIndex::DIFFICULTY))
        result->expectedFailCount = difficulty->ExpectedFailCount();
    for (const auto& mission : controller.Missions()) {
        if (!mission || !mission->missionEntity) continue;
        const int left = mission->GetRemainCount(controller);
        // Finished missions are left out, so a cleared level normally leaves the list empty.
        if (left > 0)
            result->leftMissionsWhenFailed.emplace_back(
                kestrova::EntityIndexName(mission->missionEntity->Index()), left);
    }
    // With 30 initial moves and 8 left before bonus time, 22 count as used.
    result->usedMoveCount = controller.InitialAllowedMove() - moveCountBeforeBonusTime;
    result->remainMoveCountWhenCleared = moveCountBeforeBonusTime;
    result->dynamicDifficulty = controller.CurrentDynamicDifficulty().Value();
    return result;
}

void KestrovaPlayLogSender::SendLog(kestrova::IPlayGameController& controller, int moveCountBeforeBonusTime) {
    // The row is built before the routine starts, so a delayed write does not need the controller
    // any more.
    foundation::TaskRunner::Instance().StartRoutine(
        PlayRecordManager::SendLog(BuildResult(controller, moveCountBeforeBonusTime)));
}

void KestrovaPlayLogSender::Reset() {
    State() = SenderState{};
}

}  // namespace devtools
