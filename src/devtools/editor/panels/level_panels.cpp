/*
 * Connects the controls of the level editor's simpler panels to the open level and turns what the
 * user types or toggles into edits that can be reverted. Prepare hooks the controls to handlers,
 * and DrawEditorUI copies the stored values back into the controls. A typical handler reads the
 * old value, leaves if there is nothing to change, and gives Change two closures: one writes the
 * new value, the other restores the old. Closures that touch a level or a setting hold it through
 * a host::Ref. Board size and level navigation do not use Change and call the inspector directly.
 */
#include "devtools/editor/panels/level_panels.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "devtools/editor/edit_page.h"
#include "devtools/editor/file_browser.h"
#include "host/core/log.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"

namespace devtools {

namespace {

constexpr const char* kCategory = "Editor";

}  // namespace

// --- overview

void OverviewComponent::Prepare() {
    OnEndEdit(savePathInput, [this](const std::string& text) { SavePathInput(text); });
    OnEndEdit(authorInput, [this](const std::string& text) { AuthorInput(text); });
    OnEndEdit(descriptionInput, [this](const std::string& text) { DescriptionInput(text); });
}

void OverviewComponent::DrawEditorUI() {
    ShowText(savePathInput.Get(), EditInspector::SavePath());
    if (auto* level = Level()) {
        ShowText(authorInput.Get(), level->Author());
        // The field keeps what was typed past the stored lines.
        if (!descriptionInput || Truncate(descriptionInput->Text()) != level->Description())
            ShowText(descriptionInput.Get(), level->Description());
    }
    if (Inspector()) ShowText(levelIndexInput.Get(), std::to_string(Inspector()->LevelIndex()));
}

// The path is static state of EditInspector, so this handler needs no open level and its closures
// capture just the two strings.
void OverviewComponent::SavePathInput(const std::string& text) {
    const std::string before = EditInspector::SavePath();
    if (text == before) return;
    Change([text] { EditInspector::SetSavePath(text); }, [before] { EditInspector::SetSavePath(before); });
}

// The closures capture the level that is open now, so a later revert writes to that level and not
// to whichever one Level() would return by then.
void OverviewComponent::AuthorInput(const std::string& text) {
    host::Ref<kestrova::IEditGameController> level(Level());
    if (!level || text == level->Author()) return;
    const std::string before = level->Author();
    Change([level, text] { level->SetAuthor(text); }, [level, before] { level->SetAuthor(before); });
}

void OverviewComponent::DescriptionInput(const std::string& text) {
    host::Ref<kestrova::IEditGameController> level(Level());
    if (!level) return;
    const std::string stored = Truncate(text);
    const std::string before = level->Description();
    // The comparison uses the truncated text, so typing beyond the third line records no edit.
    if (stored == before) return;
    Change([level, stored] { level->SetDescription(stored); },
           [level, before] { level->SetDescription(before); });
}

// Counts matches from the left: in "ab\ncd\nef\n" the third line feed is at index 8. The count is
// raised before it is compared, so an order of 0 or less matches nothing and gives -1.
int OverviewComponent::FindNth(const std::string& value, char find, int order) {
    int seen = 0;
    for (std::size_t i = 0; i < value.size(); ++i)
        if (value[i] == find && ++seen == order) return static_cast<int>(i);
    return -1;
}

// The third line feed itself is cut off too: "a\nb\nc\nd" has it at index 5 and becomes "a\nb\nc".
// Text with fewer than three line feeds comes back whole, so truncating twice changes nothing
// more.
std::string OverviewComponent::Truncate(const std::string& value) {
    const int cut = FindNth(value, '\n', 3);
    return cut < 0 ? value : value.substr(0, static_cast<std::size_t>(cut));
}

void OverviewComponent::OnClickGo() {
    auto* inspector = Inspector();
    if (!inspector || !levelIndexInput) return;
    // Zero stands for text that is not a number, so level 0 cannot be reached from this button.
    // The number already open is ignored as well.
    const int index = ParseInt(levelIndexInput->Text()).value_or(0);
    if (index == 0 || index == inspector->LevelIndex()) return;
    Tasks().Start(ChangeLevelIndex(index));
}

host::Task<> OverviewComponent::ChangeLevelIndex(int newLevelIndex) {
    auto* inspector = Inspector();
    if (!inspector) co_return;
    // NO lets the changes go with the level; a save the checks refused, or a question put away
    // unanswered, keeps the level open with its changes.
    (void)co_await inspector->CheckModifiedLevel();
    // The coroutine may have waited for an answer, so the inspector is fetched again instead of
    // trusting the pointer from before the wait.
    inspector = Inspector();
    if (!inspector || inspector->SaveRefused()) co_return;
    // LoadLevel takes no number, so the index has to be set before the call. When loading returns
    // false, the level is initialized under the new number instead.
    inspector->SetLevelIndex(newLevelIndex);
    if (inspector->LoadLevel(false)) co_return;
    co_await inspector->InitializeLevel(false);
}

void OverviewComponent::OnClickNew() {
    Tasks().Start(NewLevel());
}

host::Task<> OverviewComponent::NewLevel() {
    auto* inspector = Inspector();
    if (!inspector) co_return;
    // Here the result of the check decides: false leaves the open level alone. ChangeLevelIndex
    // looks at SaveRefused instead.
    if (!co_await inspector->CheckModifiedLevel()) co_return;
    if ((inspector = Inspector())) inspector->CreateNewLevel();
}

void OverviewComponent::OnClickReset() {
    // The task goes to the inspector's own Tasks(), not to this panel's as in OnClickGo and
    // OnClickNew.
    if (auto* inspector = Inspector()) inspector->Tasks().Start(inspector->InitializeLevel(true));
}

void OverviewComponent::OnClickSave() {
    if (auto* inspector = Inspector()) inspector->SaveLevel();
}

void OverviewComponent::OnClickOpen() {
    host::LogInfo(kCategory, "OnClickOpen: {}", EditInspector::SavePath());
    // On the editor page the page opens the pick; in the stand-alone view the inspector does.
    host::Handle<EditPage> page(HasNode() ? GetNode().GetComponentInParent<EditPage>() : nullptr);
    host::Handle<EditInspector> inspector(Inspector());
    FileBrowserPopup::Show(EditInspector::SavePath(),
                           [page, inspector](std::string folder, std::optional<int> level) {
                               // The pick arrives later, so both handles are looked up at that
                               // moment. The page is preferred when it is alive, and with both
                               // gone the pick is dropped.
                               if (auto* live = page.Get()) {
                                   live->StartRoutine(live->OpenFolder(std::move(folder), level));
                               } else if (auto* open = inspector.Get()) {
                                   open->Tasks().Start(open->OpenFolder(std::move(folder), level));
                               }
                           });
}

// --- board size

void ResizeComponent::Prepare() {
    OnEndEdit(widthInput, [this](const std::string& text) { WitchInput(text); });
    OnEndEdit(heightInput, [this](const std::string& text) { Height(text); });
}

void ResizeComponent::DrawEditorUI() {
    if (auto* level = Level()) {
        // The fields show the size the level really has. The size typed by the user is kept in the
        // inspector, and the two can differ until a resize is applied.
        ShowText(widthInput.Get(), std::to_string(level->Width()));
        ShowText(heightInput.Get(), std::to_string(level->Height()));
    }
}

// SetSize takes both dimensions, so the height is passed back unchanged. Empty text is ignored,
// which leaves the remembered width as it was, and text that is not a number clears the field.
void ResizeComponent::WitchInput(const std::string& text) {
    auto* inspector = Inspector();
    if (!inspector || text.empty()) return;
    if (const auto width = ParseInt(text)) {
        inspector->SetSize(*width, inspector->Height());
    } else {
        ShowText(widthInput.Get(), "");
    }
}

void ResizeComponent::Height(const std::string& text) {
    auto* inspector = Inspector();
    if (!inspector || text.empty()) return;
    if (const auto height = ParseInt(text)) {
        inspector->SetSize(inspector->Width(), *height);
    } else {
        ShowText(heightInput.Get(), "");
    }
}

// The argument must be the numeric value of a ResizeOption, because the cast checks nothing.
void ResizeComponent::OnClickQuickResize(int resizeOption) {
    if (auto* inspector = Inspector())
        inspector->Resize(static_cast<kestrova::LevelUtility::ResizeOption>(resizeOption));
}

void ResizeComponent::OnClickResize() {
    if (auto* inspector = Inspector()) inspector->Resize(inspector->Width(), inspector->Height());
}

// --- star scores

kestrova::ScoreGlobalSetting* ScoreComponent::Setting() const {
    // The cast gives null when there is no setting or it has another type, so callers test the
    // result before using it. The panels below follow the same pattern.
    return dynamic_cast<kestrova::ScoreGlobalSetting*>(GlobalSetting());
}

void ScoreComponent::Prepare() {
    OnEndEdit(score1Input, [this](const std::string& text) { Score1Input(text); });
    OnEndEdit(score2Input, [this](const std::string& text) { Score2Input(text); });
    OnEndEdit(score3Input, [this](const std::string& text) { Score3Input(text); });
    OnToggle(autoCalculated, [this](bool on) { AutoCalculated(on); });
}

void ScoreComponent::DrawEditorUI() {
    auto* setting = Setting();
    if (!setting || !setting->parameter) return;
    ShowText(score1Input.Get(), std::to_string(setting->GetScore(1)));
    ShowText(score2Input.Get(), std::to_string(setting->GetScore(2)));
    ShowText(score3Input.Get(), std::to_string(setting->GetScore(3)));
    ShowToggle(autoCalculated.Get(), setting->parameter->isAuto);
}

void ScoreComponent::ScoreInput(int star, const std::string& text) {
    auto* setting = Setting();
    if (!setting || !setting->parameter) return;
    const auto score = ParseInt(text);
    // While scores are calculated automatically a typed score is not accepted. The stored scores
    // are drawn again so that the field does not keep the rejected text.
    if (setting->parameter->isAuto || !score) {
        // DrawEditorUI is called by hand here, so the flag is set around it to mark the writes as
        // drawing and not as user edits.
        drawing = true;
        DrawEditorUI();
        drawing = false;
        return;
    }
    host::Ref<kestrova::ScoreGlobalSetting> held(setting);
    // The whole list is copied because the edit may lengthen it, and the revert has to bring back
    // the old length too.
    const auto before = setting->parameter->scores;
    const auto at = static_cast<std::size_t>(star - 1);
    const int value = *score;
    Change(
        [held, at, value] {
            auto& scores = held->parameter->scores;
            // Stars count from 1 and the list from 0: star 3 gives at = 2, so a list with one
            // entry grows to three before the write.
            if (scores.size() <= at) scores.resize(at + 1);
            scores[at] = value;
        },
        [held, before] { held->parameter->scores = before; });
}

void ScoreComponent::AutoCalculated(bool value) {
    auto* setting = Setting();
    host::Ref<kestrova::IEditGameController> level(Level());
    if (!setting || !setting->parameter || !level) return;
    host::Ref<kestrova::ScoreGlobalSetting> held(setting);
    // The entire record is saved, since switching the calculation on changes the scores as well as
    // the flag.
    const auto before = *setting->parameter;
    Change(
        [held, level, value] {
            held->parameter->isAuto = value;
            // The calculation is part of the apply step, so it uses the level as it is whenever
            // that step runs. Switching off keeps the scores last stored.
            if (value) held->CalculateScore(*level);
        },
        [held, before] { *held->parameter = before; });
}

// --- difficulty

kestrova::DifficultyGlobalSetting* DifficultyComponent::Setting() const {
    return dynamic_cast<kestrova::DifficultyGlobalSetting*>(GlobalSetting());
}

namespace {

// A flag of the difficulty record, written when it differs.
void SetDifficultyFlag(SettingPanel& panel, kestrova::DifficultyGlobalSetting* setting,
                       bool kestrova::DifficultyParameter::* field, bool value) {
    if (!setting || !setting->parameter || (*setting->parameter).*field == value) return;
    host::Ref<kestrova::DifficultyGlobalSetting> held(setting);
    // The check above proved that the field held the opposite of value, so the revert can write
    // !value without saving the old state. The member pointer lets the three toggles share this
    // code.
    panel.Change([held, field, value] { (*held->parameter).*field = value; },
                 [held, field, value] { (*held->parameter).*field = !value; });
}

}  // namespace

void DifficultyComponent::Prepare() {
    OnToggle(normalToggle, [this](bool on) { NormalToggle(on); });
    OnToggle(hardToggle, [this](bool on) { HardToggle(on); });
    OnToggle(veryHardToggle, [this](bool on) { VeryHardToggle(on); });
    OnEndEdit(expectedFailInput, [this](const std::string& text) {
        // Text that does not parse is dropped here, so ExpectedFailInput receives a number.
        if (const auto value = ParseFloat(text)) ExpectedFailInput(*value);
    });
}

void DifficultyComponent::DrawEditorUI() {
    auto* setting = Setting();
    if (!setting || !setting->parameter) return;
    ShowToggle(normalToggle.Get(), setting->parameter->isTutorial);
    ShowToggle(hardToggle.Get(), setting->parameter->hard);
    ShowToggle(veryHardToggle.Get(), setting->parameter->veryHard);
    ShowText(expectedFailInput.Get(), fmt::format("{}", setting->parameter->expectedFailCount));
}

void DifficultyComponent::NormalToggle(bool value) {
    SetDifficultyFlag(*this, Setting(), &kestrova::DifficultyParameter::isTutorial, value);
}
void DifficultyComponent::HardToggle(bool value) {
    SetDifficultyFlag(*this, Setting(), &kestrova::DifficultyParameter::hard, value);
}
void DifficultyComponent::VeryHardToggle(bool value) {
    SetDifficultyFlag(*this, Setting(), &kestrova::DifficultyParameter::veryHard, value);
}

void DifficultyComponent::ExpectedFailInput(float value) {
    auto* setting = Setting();
    if (!setting || !setting->parameter) return;
    const float before = setting->parameter->expectedFailCount;
    // denorm_min is the smallest positive float, so this holds only when the difference is zero.
    // 2.5 against 2.5 stops here, while the next float above 2.5 is recorded.
    if (std::fabs(before - value) < std::numeric_limits<float>::denorm_min()) return;
    host::Ref<kestrova::DifficultyGlobalSetting> held(setting);
    Change([held, value] { held->SetExpectedFailCount(value); },
           [held, before] { held->SetExpectedFailCount(before); });
}

// --- time bomb

kestrova::TimeBombGlobalSetting* TimeBombComponent::Setting() const {
    return dynamic_cast<kestrova::TimeBombGlobalSetting*>(GlobalSetting());
}

void TimeBombComponent::Prepare() {
    OnEndEdit(countInput, [this](const std::string& text) { CountInput(text); });
}

void TimeBombComponent::DrawEditorUI() {
    auto* setting = Setting();
    if (setting && setting->parameter)
        ShowText(countInput.Get(), std::to_string(setting->parameter->creationTimeCount));
}

void TimeBombComponent::CountInput(const std::string& text) {
    auto* setting = Setting();
    if (!setting || !setting->parameter) return;
    const auto count = ParseInt(text);
    // Text such as "abc" gives no count, so the stored number is drawn back over it.
    if (!count) {
        drawing = true;
        DrawEditorUI();
        drawing = false;
        return;
    }
    const int before = setting->parameter->creationTimeCount;
    if (*count == before) return;
    host::Ref<kestrova::TimeBombGlobalSetting> held(setting);
    const int value = *count;
    Change([held, value] { held->parameter->creationTimeCount = value; },
           [held, before] { held->parameter->creationTimeCount = before; });
}

}  // namespace devtools
