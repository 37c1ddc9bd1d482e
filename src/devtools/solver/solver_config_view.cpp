/*
 * Ties the tab's toggles and sliders to the stored solver choices in both directions. Start
 * connects the controls to handlers that store what the user sets, and Draw copies the stored
 * values back into the controls. While Draw runs, drawing_ is set and the connections pass nothing
 * on, so a redraw can neither store a choice nor start another redraw. InstallSolverConfigView
 * registers the component with its named references and adds its tab.
 */
#include "devtools/solver/solver_config_view.h"

#include <fmt/format.h>

#include <cmath>

#include "devtools/devtools.h"
#include "devtools/solver/solver_config.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"

namespace devtools {

namespace {

// A null node is skipped, so a prefab may leave out part of the tab.
void Show(host::Node* node, bool shown) {
    if (node) node->SetActive(shown);
}

void Set(host::controls::Toggle* toggle, bool on) {
    if (toggle) toggle->SetIsOn(on, false);
}

}  // namespace

void SolverConfigView::Start() {
    // Connects one toggle, if present, to a member function. The connection's function captures
    // this, so it is kept in controls_ with the component.
    auto toggle = [this](host::Handle<host::controls::Toggle>& control, void (SolverConfigView::*set)(bool)) {
        if (control)
            controls_ += control->onValueChanged.Connect([this, set](bool on) {
                if (!drawing_) (this->*set)(on);
            });
    };
    toggle(hintBasedStrategyToggle, &SolverConfigView::IsScoreHint);
    toggle(simulationStrategyToggle, &SolverConfigView::IsScoreSimulation1);
    toggle(moveWhenReadyStrategyToggle, &SolverConfigView::IsMoveReady);
    toggle(moveAnytimeStrategyToggle, &SolverConfigView::IsMoveAny);
    toggle(pickBestStrategyToggle, &SolverConfigView::IsPickBest);
    toggle(pickWithTableStrategyToggle, &SolverConfigView::IsPickAI);
    toggle(withViewToggle, &SolverConfigView::WithView);
    auto slide = [this](host::Handle<host::controls::Slider>& control, void (SolverConfigView::*set)(float)) {
        if (control)
            controls_ += control->onValueChanged.Connect([this, set](float value) {
                if (!drawing_) (this->*set)(value);
            });
    };
    slide(meanSlider, &SolverConfigView::MeanSlider);
    slide(devSlider, &SolverConfigView::DefSlider);
    slide(dimensionSlider, &SolverConfigView::DimensionSlider);
    Draw();
}

// The choices can change while the tab is hidden, so they are read again on each enabling.
void SolverConfigView::OnEnable() {
    Draw();
}

void SolverConfigView::Draw() {
    drawing_ = true;
    // A guard object lowers the flag instead of a last statement, because a stored strategy
    // outside its values makes the reads below throw. A flag left up would keep the controls from
    // storing anything.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{drawing_};
    const auto score = SolverConfigHelper::ScoreStrategy();
    // Both toggles go off before the chosen one goes on, so the pair ends with one on whatever it
    // showed before.
    Set(hintBasedStrategyToggle.Get(), false);
    Set(simulationStrategyToggle.Get(), false);
    Set(score == ScoreStrategy::HintBased ? hintBasedStrategyToggle.Get() : simulationStrategyToggle.Get(),
        true);
    // Only simulation scoring uses the dimension, so its node is hidden under hint scoring.
    Show(dimensionGo.Get(), score == ScoreStrategy::Simulation);

    const auto move = SolverConfigHelper::MoveStrategy();
    Set(moveWhenReadyStrategyToggle.Get(), false);
    Set(moveAnytimeStrategyToggle.Get(), false);
    Set(move == MoveStrategy::WhenReady ? moveWhenReadyStrategyToggle.Get() : moveAnytimeStrategyToggle.Get(),
        true);

    const auto pick = SolverConfigHelper::PickStrategy();
    Set(pickBestStrategyToggle.Get(), false);
    Set(pickWithTableStrategyToggle.Get(), false);
    Set(pick == PickStrategy::PickBest ? pickBestStrategyToggle.Get() : pickWithTableStrategyToggle.Get(),
        true);
    // Mean and deviation feed only the table pick, so both nodes are hidden while the best move is
    // picked.
    Show(meanGo.Get(), pick == PickStrategy::PickWithTable);
    Show(distGo.Get(), pick == PickStrategy::PickWithTable);

    const float mean = SolverConfigHelper::PickAIMean();
    const float deviation = SolverConfigHelper::PickAIDeviation();
    const int dimension = SolverConfigHelper::SimulationDimension();
    if (meanSlider) meanSlider->SetValue(mean, false);
    if (meanText) meanText->SetText(fmt::format("{}", mean));
    if (devSlider) devSlider->SetValue(deviation, false);
    if (deviText) deviText->SetText(fmt::format("{}", deviation));
    // The slider works in floats while the setting is an integer, hence the cast here and the
    // truncation in DimensionSlider.
    if (dimensionSlider) dimensionSlider->SetValue(static_cast<float>(dimension), false);
    if (dimensionText) dimensionText->SetText(fmt::format("{}", dimension));
    Set(withViewToggle.Get(), SolverConfigHelper::WithView());
}

// Each choice is stored and the pair drawn again from what is stored, so a toggle turned off
// with no partner on comes back on.
void SolverConfigView::IsScoreHint(bool on) {
    if (on) SolverConfigHelper::SetScoreStrategy(ScoreStrategy::HintBased);
    Draw();
}
// Turned on while hint scoring is stored, this saves Simulation; the redraw then turns the hint
// toggle off and shows the dimension node.
void SolverConfigView::IsScoreSimulation1(bool on) {
    if (on) SolverConfigHelper::SetScoreStrategy(ScoreStrategy::Simulation);
    Draw();
}
void SolverConfigView::IsMoveReady(bool on) {
    if (on) SolverConfigHelper::SetMoveStrategy(MoveStrategy::WhenReady);
    Draw();
}
void SolverConfigView::IsMoveAny(bool on) {
    if (on) SolverConfigHelper::SetMoveStrategy(MoveStrategy::WhenAnyTime);
    Draw();
}
void SolverConfigView::IsPickBest(bool on) {
    if (on) SolverConfigHelper::SetPickStrategy(PickStrategy::PickBest);
    Draw();
}
// The redraw after this choice also brings up the mean and deviation nodes.
void SolverConfigView::IsPickAI(bool on) {
    if (on) SolverConfigHelper::SetPickStrategy(PickStrategy::PickWithTable);
    Draw();
}

// There is no redraw here: the slider already stands at the value, and only its label has to
// follow.
void SolverConfigView::MeanSlider(float value) {
    SolverConfigHelper::SetPickAIMean(value);
    if (meanText) meanText->SetText(fmt::format("{}", value));
}

void SolverConfigView::DefSlider(float value) {
    SolverConfigHelper::SetPickAIDeviation(value);
    if (deviText) deviText->SetText(fmt::format("{}", value));
}

void SolverConfigView::DimensionSlider(float value) {
    // The fraction is dropped, so 2.7 is stored and shown as 2. The slider itself is not moved to
    // 2 until the next Draw.
    const int dimension = static_cast<int>(std::trunc(value));
    SolverConfigHelper::SetSimulationDimension(dimension);
    if (dimensionText) dimensionText->SetText(fmt::format("{}", dimension));
}

// This toggle has no partner, so unlike the strategy toggles it stores off as well as on and needs
// no redraw.
void SolverConfigView::WithView(bool on) {
    SolverConfigHelper::SetWithView(on);
}

void InstallSolverConfigView(host::App& app) {
    using host::controls::Slider;
    using host::controls::Toggle;
    using host::text::Label;
    // The strings are the reference names the registry is given, separate from the members beside
    // them. Renaming a member does not call for a new string, and changing a string breaks prefabs
    // that use it.
    app.Service<host::prefab::PrefabLibrary>()
        .GetRegistry()
        .Add<SolverConfigView>("SolverConfigView")
        .Reference<host::Node>("dimensionGo", &SolverConfigView::dimensionGo)
        .Reference<host::Node>("meanGo", &SolverConfigView::meanGo)
        .Reference<host::Node>("distGo", &SolverConfigView::distGo)
        .Reference<Label>("meanText", &SolverConfigView::meanText)
        .Reference<Label>("deviText", &SolverConfigView::deviText)
        .Reference<Label>("dimensionText", &SolverConfigView::dimensionText)
        .Reference<Toggle>("hintBasedStrategyToggle", &SolverConfigView::hintBasedStrategyToggle)
        .Reference<Toggle>("simulationStrategyToggle", &SolverConfigView::simulationStrategyToggle)
        .Reference<Toggle>("moveWhenReadyStrategyToggle", &SolverConfigView::moveWhenReadyStrategyToggle)
        .Reference<Toggle>("moveAnytimeStrategyToggle", &SolverConfigView::moveAnytimeStrategyToggle)
        .Reference<Toggle>("pickBestStrategyToggle", &SolverConfigView::pickBestStrategyToggle)
        .Reference<Toggle>("pickWithTableStrategyToggle", &SolverConfigView::pickWithTableStrategyToggle)
        .Reference<Slider>("meanSlider", &SolverConfigView::meanSlider)
        .Reference<Slider>("devSlider", &SolverConfigView::devSlider)
        .Reference<Slider>("dimensionSlider", &SolverConfigView::dimensionSlider)
        .Reference<Toggle>("withViewToggle", &SolverConfigView::withViewToggle);
    auto& tabs = DefaultCheatPadCreators();
    // The list is shared, so the tab is added only if no entry has its view name; a second install
    // leaves the list as it is.
    for (const auto& tab : tabs)
        if (tab.viewItemName == kSolverConfigCreator.viewItemName) return;
    tabs.push_back(kSolverConfigCreator);
}

}  // namespace devtools
