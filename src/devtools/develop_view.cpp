/*
 * Gives testers a live readout of the level being played and switches developer-only nodes on or
 * off according to the run. The overlay needs Initialize at each level start: it stores the
 * controller, the start time and the fail count that the later refreshes read. Update then
 * rewrites the time and state texts, while OnMove recomputes only the next difficulty. Until a
 * controller is set, both leave the texts alone. RegisterDevelopViews ties the prefab names to
 * these types.
 */
#include "devtools/develop_view.h"

#include <fmt/format.h>

#include <cmath>

#include "custom/rules/play/custom_play_game_controller.h"
#include "foundation/config/game_constants.h"
#include "foundation/config/profile.h"
#include "foundation/data/data_sets.h"
#include "game/economy/progress/user_level_data.h"
#include "game/play/difficulty/level_difficulty.h"
#include "game/play/page/current_game_data.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"

namespace devtools {

namespace {

// A label that the prefab leaves unset is skipped, so a layout may omit any of the texts.
void Show(const host::Handle<host::text::Label>& label, std::string text) {
    if (auto* shown = label.Get()) shown->SetText(std::move(text));
}

double Now() {
    return host::App::Get().Time().time;
}

}  // namespace

// ---- DevelopObject

bool DevelopObject::IsOn(std::uint32_t flags) {
    // One matching flag is enough, as the tests are joined by "or". Flags of 6 (CHEAT and DEVELOP)
    // turn the object on when cheats are enabled or when the build is no deploy build; flags of 0
    // match nothing and give false.
    if ((flags & EDITOR) && foundation::Define::kIsEditor) return true;
    if ((flags & CHEAT) && foundation::Profile::Instance().IsEnableCheat()) return true;
    if ((flags & DEVELOP) && !foundation::Define::kIsDeploy) return true;
    return false;
}

// The flags are read here and nowhere later, so changing the type or enabling cheats afterwards
// does not move the node by itself.
void DevelopObject::Start() {
    GetNode().SetActive(IsOn(type));
}

// ---- DevelopGameView

const std::vector<ui::DeveloperCommand<DevelopGameView>>& DevelopGameView::DeveloperCommands() {
    using ui::KeyCode;
    static const std::vector<ui::DeveloperCommand<DevelopGameView>> commands{
        {"", {KeyCode::S, {KeyCode::LeftAlt}, "디버그뷰 열기/닫기"}, &DevelopGameView::OnClickShow},
    };
    return commands;
}

// Paired with OnDisable, so that the shortcut is bound only while the overlay is enabled.
void DevelopGameView::OnEnable() {
    ui::HotKeyHelper::Instance().AddKeyBindings(*this);
}

void DevelopGameView::OnDisable() {
    ui::HotKeyHelper::Instance().RemoveKeyBindings(this);
}

void DevelopGameView::Initialize(custom::CustomPlayGameController& controller) {
    controller_ = &controller;
    startTime_ = Now();
    // The stored index counts from 0 while the label and the fail count use the number counted
    // from 1: index 0 shows "Level - 1" and looks up the fails of level 1.
    const int levelNumber = game::CurrentGameData::Get().levelIndex + 1;
    failCount_ = game::StraightFailCount::Get(levelNumber);
    Show(levelText, fmt::format("Level - {}", levelNumber));
    const std::string dataSet = "DataSet: " + foundation::DataSetManager::Instance().GetPostfix();
    Show(dataSetText1, dataSet);
    Show(dataSetText2, dataSet);
    Show(failCountText, fmt::format("FailCount : {}", failCount_));
    Show(difficultyText, fmt::format("Difficulty: {}", controller.CurrentDynamicDifficulty().Value()));
    // Must come after controller_ and failCount_ are set, because it returns early without the
    // first and computes from the second.
    RefreshNextDifficulty();
}

void DevelopGameView::OnMove() {
    RefreshNextDifficulty();
}

void DevelopGameView::RefreshNextDifficulty() {
    auto* controller = controller_.Get();
    if (!controller) return;
    // Uses the moves left now with the fail count taken at level start, so only the moves change
    // the result during a level.
    const auto next = game::DynamicDifficultyHelper::GetDifficultyByPrevLevelRemainMove(
        controller->AllowedMove(), failCount_);
    Show(nextDifficultyText, fmt::format("Next Difficulty: {}", next.Value()));
}

std::string DevelopGameView::PlayTimeLine(double seconds) {
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The cast makes the text a whole
    // number without a decimal part.
    return fmt::format("PlayTime: {}", static_cast<long long>(std::nearbyint(seconds)));
}

void DevelopGameView::Update() {
    auto* controller = controller_.Get();
    if (!controller) return;
    Show(playTimeText, PlayTimeLine(Now() - startTime_));
    Show(gameStateText, "State: " + kestrova::ToString(controller->GetCurrentStateIndex()));
}

void DevelopGameView::OnClickShow() {
    auto* group = canvasGroup.Get();
    if (!group) return;
    // Only a fully shown overlay fades out. A press in mid-fade, at an alpha of 0.4 for example,
    // heads for 1 whichever way the fade was going.
    const float target = group->alpha >= 1 ? 0.0f : 1.0f;
    // The running fade ends first, or two tweens would write the same alpha in turn.
    fade_.Kill();
    // The tween's callbacks capture a handle and not the raw pointer, so a group destroyed during
    // the half second is simply no longer written.
    host::Handle<host::render::CanvasGroup> weak = canvasGroup;
    fade_ = host::Tween::Value([weak] { return weak ? weak->alpha : 0.0f; },
                               [weak](float alpha) {
                                   if (weak) weak->alpha = alpha;
                               },
                               target, 0.5);
    fade_.Target(*this);
}

void RegisterDevelopViews(host::prefab::Registry& registry) {
    // The quoted names are the ones prefab data uses for the flags and fields, so renaming a C++
    // member must leave its string as it is.
    registry.Add<DevelopObject>("DevelopObject").Field("type", [](DevelopObject& object, const auto& value) {
        object.type = value.template Enum<std::uint32_t>({{"EDITOR", DevelopObject::EDITOR},
                                                          {"CHEAT", DevelopObject::CHEAT},
                                                          {"DEVELOP", DevelopObject::DEVELOP},
                                                          {"ALL", DevelopObject::ALL}});
    });
    registry.Add<DevelopGameView>("DevelopGameView")
        .Reference("canvasGroup", &DevelopGameView::canvasGroup)
        .Reference("levelText", &DevelopGameView::levelText)
        .Reference("dataSetText1", &DevelopGameView::dataSetText1)
        .Reference("dataSetText2", &DevelopGameView::dataSetText2)
        .Reference("failCountText", &DevelopGameView::failCountText)
        .Reference("difficultyText", &DevelopGameView::difficultyText)
        .Reference("nextDifficultyText", &DevelopGameView::nextDifficultyText)
        .Reference("playTimeText", &DevelopGameView::playTimeText)
        .Reference("gameStateText", &DevelopGameView::gameStateText);
}

}  // namespace devtools
