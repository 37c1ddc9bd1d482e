/*
 * Drives the cheat pad's solver and play-record tabs. The sheet name is composed from a date, a
 * job number, a label and an operator, and pressing solve packs it with the other fields into one
 * SolverSetting for SolverManager. Fields and buttons follow the IsActive flag of the manager
 * behind each tab, and the solver tab also checks it every frame to notice a run that ended by
 * itself. Work that depends on stored field texts waits for a later frame, after the fields have
 * loaded them. InstallSolverViews registers the components and adds both tabs.
 */
#include "devtools/solver/solver_views.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

#include "devtools/cheats/cheat_pad.h"
#include "devtools/devtools.h"
#include "devtools/records/play_record_manager.h"
#include "devtools/solver/solver_manager.h"
#include "devtools/text_numbers.h"
#include "foundation/core/task_runner.h"
#include "foundation/storage/player_prefs.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/date_time.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/text/label.h"
#include "platform/core/module.h"

namespace devtools {

namespace {

// The arguments are year, month and day in that order. The format is only known at run time, so a
// malformed one throws here instead of failing to compile.
std::string Today(const char* format) {
    const auto now = host::DateTime::Now();
    return fmt::format(fmt::runtime(format), now.Year(), now.Month(), now.Day());
}

// An unset field reads as empty text, so callers need no check of their own.
std::string FieldText(const host::Handle<CheatPadInputField>& field) {
    return field ? field->Text() : std::string();
}

}  // namespace

// ---- the sheet name

void SheetNameHandler::Start() {
    // Zero padding writes March as 03 and keeps the date at eight digits, so names that begin with
    // it sort by day.
    if (date) date->SetText(Today("{:04}{:02}{:02}"));
    ShowJobNumber();
    if (date) edits_ += date->onEndEdit.Connect([this](const std::string&) { UpdateSheetName(); });
    // The job number has its own listener because it must be stored as well as put into the name.
    if (jobNumber)
        edits_ += jobNumber->onEndEdit.Connect([this](const std::string&) { OnEndEditJobNumber(); });
    for (CheatPadInputField* field : {customLabel.Get(), operatorName.Get()})
        if (field && field->inputField)
            edits_ += field->inputField->onEndEdit.Connect([this](const std::string&) { UpdateSheetName(); });
}

// A solve may have raised the stored number since the tab was last shown.
void SheetNameHandler::OnEnable() {
    ShowJobNumber();
}

void SheetNameHandler::ShowJobNumber() {
    if (jobNumber) jobNumber->SetText(std::to_string(SolverView::JobNumber()));
    // The fields load their stored texts first.
    const host::Handle<SheetNameHandler> self(this);
    // The component may be gone by the next frame, so the callback holds a handle and tests it
    // instead of using this.
    foundation::TaskRunner::Instance().DoNextFrame([self] {
        if (self) self->UpdateSheetName();
    });
}

// The separators stay even around empty parts: job 12 with the label "hard" and no date or
// operator gives "#12&hard@". A name built here is therefore not blank to SolverManager, even with
// all four parts empty.
void SheetNameHandler::UpdateSheetName() {
    const std::string name =
        fmt::format("{}#{}&{}@{}", date ? date->Text() : "", jobNumber ? jobNumber->Text() : "",
                    FieldText(customLabel), FieldText(operatorName));
    if (sheetName) sheetName->SetText(name);
}

// Text that is not a number leaves the stored job number alone, though the name still shows what
// was typed.
void SheetNameHandler::OnEndEditJobNumber() {
    if (jobNumber)
        if (const auto number = ParseInt(jobNumber->Text())) SolverView::SetJobNumber(*number);
    UpdateSheetName();
}

// Reads the label itself, so the run uses the name on display. Without a label the text is empty,
// and SolverManager then writes no rows.
std::string SheetNameHandler::GetSheetName() const {
    return sheetName ? sheetName->GetText() : std::string();
}

// ---- the solver tab

int SolverView::JobNumber() {
    // Counts from 1 when nothing has been stored yet.
    return foundation::StoredPreferences().GetInt(JobNumberKey, 1);
}

void SolverView::SetJobNumber(int value) {
    foundation::StoredPreferences().SetInt(JobNumberKey, value);
}

void SolverView::Start() {
    if (timeScale)
        timeScaleChanges_ =
            timeScale->onValueChanged.Connect([this](float value) { OnChangedTimeScale(value); });
    ShowTimeScale();
}

void SolverView::OnEnable() {
    UpdateUI();
    ShowTimeScale();
    // Sends the next Update through the fill step again, so a level list left empty is filled each
    // time the tab is shown.
    filled_ = false;
}

// The speed is kept by the app's scheduler and not by the view, which is why ShowTimeScale reads
// it back from there.
void SolverView::OnChangedTimeScale(float value) {
    host::App::Get().GetScheduler().SetTimeScale(value);
    if (timeScaleText) timeScaleText->SetText(CheatPadSliderField::ValueText(value, false));
}

void SolverView::ShowTimeScale() {
    // The speed may have changed elsewhere (the hot keys, a play test) since the tab last showed.
    const float now = host::App::Get().GetScheduler().Time().timeScale;
    if (timeScale) timeScale->SetValue(now, false);
    if (timeScaleText) timeScaleText->SetText(CheatPadSliderField::ValueText(now, false));
}

void SolverView::Update() {
    // Once the fields have loaded their stored values: an empty list is every level.
    if (!filled_) {
        filled_ = true;
        // Only an empty list is filled, so a stored choice survives. With 120 as the last level
        // the field becomes "1-120".
        if (levels && levels->Text().empty())
            levels->SetText(fmt::format("1-{}", SolverManager::Instance().GetLastLevelIndex()));
        UpdateUI();
    }
    // A run that ends by itself gives the fields back.
    if (shownActive_ != SolverManager::Instance().IsActive) UpdateUI();
}

void SolverView::UpdateUI() {
    const bool active = SolverManager::Instance().IsActive;
    // Remembers the state on display, so Update refreshes the controls only when a run starts or
    // ends and not every frame.
    shownActive_ = active;
    // The settings are locked during a run, and only the stop button is usable then. Unset
    // references are skipped.
    for (CheatPadElement* element : std::initializer_list<CheatPadElement*>{
             customLabel.Get(), operatorName.Get(), levels.Get(), randomMode.Get(), randomModeCount.Get(),
             advanceAfterWinning.Get(), playCountText.Get(), allowedMoveMultiplier.Get()})
        if (element) element->SetInteractable(!active);
    if (solveButton) solveButton->SetInteractable(!active);
    if (stopButton) stopButton->SetInteractable(active);
}

// The fields are saved before the run begins, so the next session opens with the settings last
// used.
void SolverView::OnClickSolve() {
    for (CheatPadElement* element : std::initializer_list<CheatPadElement*>{
             customLabel.Get(), operatorName.Get(), levels.Get(), randomMode.Get(), randomModeCount.Get(),
             advanceAfterWinning.Get(), playCountText.Get(), allowedMoveMultiplier.Get()})
        if (element) element->Save();
    foundation::StoredPreferences().Save();
    // An unreadable play count becomes one play.
    const int plays = ParseInt(FieldText(playCountText)).value_or(1);
    // The slider's fraction is cut off, so 3.9 picks three levels. Without that slider the count
    // is 0, which in random mode leaves no level to play.
    const SolverSetting setting(sheetNameHandler ? sheetNameHandler->GetSheetName() : std::string(),
                                FieldText(levels), randomMode && randomMode->IsOn(),
                                randomModeCount ? static_cast<int>(std::trunc(randomModeCount->Value())) : 0,
                                advanceAfterWinning && advanceAfterWinning->IsOn(), plays,
                                allowedMoveMultiplier ? allowedMoveMultiplier->Value() : 1.0f);
    // The setting already carries the name with the current number, so a run started as job 12
    // keeps it while 13 is stored for the next press.
    SolverManager::Instance().StartSolver(setting);
    // Every press takes a new job number, a refused start too.
    SetJobNumber(JobNumber() + 1);
    UpdateUI();
}

void SolverView::OnClickStop() {
    SolverManager::Instance().StopSolver();
    UpdateUI();
}

// ---- the play-record tab

void PlayRecordView::Start() {
    std::string product = platform::PlatformContext::appDisplayName();
    // Spaces and tabs are taken out of the product name, so "My Game" begins the sheet name as
    // "MyGame:".
    std::erase_if(product, [](char c) { return c == ' ' || c == '\t'; });
    if (sheetName) sheetName->SetText(product + ":" + Today("{:04}-{:02}-{:02}"));
}

void PlayRecordView::UpdateUI() {
    const bool recording = PlayRecordManager::Instance().IsActive;
    // The name is locked while recording, so the field keeps showing the name the record was
    // started with.
    if (sheetName) sheetName->SetInteractable(!recording);
    if (startButton) startButton->SetInteractable(!recording);
    if (stopButton) stopButton->SetInteractable(recording);
    if (status) status->SetText(recording ? "Recording every finished level" : "Not recording");
}

void PlayRecordView::OnClickStartRecord() {
    PlayRecordManager::Instance().StartRecord(sheetName ? sheetName->Text() : std::string());
    // The controls are set from the manager's flag after the call, so a start that did not take
    // effect still shows as not recording.
    UpdateUI();
}

void PlayRecordView::OnClickStopRecord() {
    PlayRecordManager::Instance().StopRecord();
    UpdateUI();
}

void InstallSolverViews(host::App& app) {
    using host::controls::Button;
    using host::controls::TextField;
    using host::text::Label;
    auto& registry = app.Service<host::prefab::PrefabLibrary>().GetRegistry();
    // The quoted strings are the names the registry knows, so a member can be renamed in C++
    // without changing them.
    registry.Add<SheetNameHandler>("SheetNameHandler")
        .Reference<Label>("sheetName", &SheetNameHandler::sheetName)
        .Reference<TextField>("date", &SheetNameHandler::date)
        .Reference<TextField>("jobNumber", &SheetNameHandler::jobNumber)
        .Reference<CheatPadInputField>("customLabel", &SheetNameHandler::customLabel)
        .Reference<CheatPadInputField>("operatorName", &SheetNameHandler::operatorName);
    // The label and operator fields are referenced by both classes: SheetNameHandler reads them
    // for the name, while SolverView saves and locks them.
    registry.Add<SolverView>("SolverView")
        .Reference<SheetNameHandler>("sheetNameHandler", &SolverView::sheetNameHandler)
        .Reference<CheatPadInputField>("customLabel", &SolverView::customLabel)
        .Reference<CheatPadInputField>("operatorName", &SolverView::operatorName)
        .Reference<CheatPadInputField>("levels", &SolverView::levels)
        .Reference<CheatPadToggle>("randomMode", &SolverView::randomMode)
        .Reference<CheatPadSliderField>("randomModeCount", &SolverView::randomModeCount)
        .Reference<CheatPadToggle>("advanceAfterWinning", &SolverView::advanceAfterWinning)
        .Reference<CheatPadInputField>("playCountText", &SolverView::playCountText)
        .Reference<CheatPadSliderField>("allowedMoveMultiplier", &SolverView::allowedMoveMultiplier)
        .Reference<Button>("solveButton", &SolverView::solveButton)
        .Reference<Button>("stopButton", &SolverView::stopButton)
        .Reference<host::controls::Slider>("timeScale", &SolverView::timeScale)
        .Reference<Label>("timeScaleText", &SolverView::timeScaleText)
        .Action("OnClickSolve", [](SolverView& view) { view.OnClickSolve(); })
        .Action("OnClickStop", [](SolverView& view) { view.OnClickStop(); });
    registry.Add<PlayRecordView>("PlayRecordView")
        .Reference<TextField>("sheetName", &PlayRecordView::sheetName)
        .Reference<Button>("startButton", &PlayRecordView::startButton)
        .Reference<Button>("stopButton", &PlayRecordView::stopButton)
        .Reference<Label>("status", &PlayRecordView::status)
        .Action("OnClickStartRecord", [](PlayRecordView& view) { view.OnClickStartRecord(); })
        .Action("OnClickStopRecord", [](PlayRecordView& view) { view.OnClickStopRecord(); });
    // Taken by reference, because the tabs are added to the shared default list itself.
    auto& tabs = DefaultCheatPadCreators();
    // Tabs are matched by viewItemName, so installing twice does not add a second copy.
    for (const auto& creator : {kSolverViewCreator, kPlayRecordViewCreator}) {
        bool present = false;
        for (const auto& tab : tabs)
            present = present || tab.viewItemName == creator.viewItemName;
        // Added only after the inner loop, since growing the list while walking it would
        // invalidate the iteration.
        if (!present) tabs.push_back(creator);
    }
}

}  // namespace devtools
