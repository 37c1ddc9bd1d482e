/*
 * Shows and edits the settings for colour priorities, piece spawning, mystery outcomes, the piece
 * spreader and the boss. Drawing copies the stored values into the controls; a control's event
 * goes the other way, through a handler that passes an apply and a revert step to the panel's
 * Change. Those steps capture the setting and plain values, not the panel or its controls.
 * Setting() gives null when the panel's global setting is of another type, so callers test it
 * first. The colour and mystery panels also create a row per offered item and build the rows again
 * when the number of items changes.
 */
#include "devtools/editor/panels/piece_panels.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "host/controls/layout.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/entities/rect/boss_piece.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"

namespace devtools {

namespace {

using kestrova::EntityIndex;

// The order is the stored value: ColorDrawer selects a position by the priority's number, and
// ColorComponent::OnSelect casts the position back. LOW at position 1 is therefore saved as
// priority 1. The list is built on the first call and shared from then on.
const std::vector<std::string>& PriorityNames() {
    static const std::vector<std::string> names{"NONE", "LOW", "HIGH"};
    return names;
}

// Gives null both when the prefab yields no node and when the node lacks a Row component, so
// callers test the result before keeping it.
template <class Row>
Row* MakeRow(const char* prefab, host::Node* parent) {
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    auto node = library.Instantiate(prefab, parent);
    return node ? node->GetComponent<Row>() : nullptr;
}

// One undoable write of a field of a setting's record, when the value differs (or always).
template <class Setting, class Record, class T>
void EditField(SettingPanel& panel, Setting* setting, T Record::* field, T value, bool always = false) {
    // A missing setting or record makes the edit a no-op, so the one-line handlers below can pass
    // Setting() on without testing it.
    if (!setting || !setting->parameter) return;
    // The old value is copied now, because the revert step runs after the field has been
    // overwritten.
    const T before = (*setting->parameter).*field;
    // Typing 3 over a stored 3 stops here and makes no Change. With always set, an equal value
    // goes through as well.
    if (!always && before == value) return;
    host::Ref<Setting> held(setting);
    // Both steps reach the field through the held setting each time they run, so no pointer into
    // the record is kept between an edit and its undo.
    panel.Change([held, field, value] { (*held->parameter).*field = value; },
                 [held, field, before] { (*held->parameter).*field = before; });
}

// Connects a text field to a handler that takes a whole number. The connection is added to the
// caller's subscriptions, so it lasts beyond this call.
void ConnectInt(host::Subscriptions& controls, const host::Handle<host::controls::TextField>& field,
                std::function<void(int)> changed) {
    // A panel may lack the field, in which case there is nothing to connect.
    if (!field) return;
    controls += field->onEndEdit.Connect([changed = std::move(changed)](const std::string& text) {
        // Text that ParseInt rejects ends here: the handler is not called and the stored value
        // stays as it was.
        if (const auto value = ParseInt(text)) changed(*value);
    });
}

}  // namespace

// --- colours

void ColorDrawer::Initialize(std::string name, std::function<void(int, int)> select, int defaultValue,
                             float ratio, int colorIndex) {
    // A redraw runs this on a row whose drop-down is still connected from the time before. With
    // the callback emptied first, a change event raised while the drop-down is being filled
    // reaches OnSelect and goes no further, instead of being written back as an edit.
    onSelect = nullptr;
    index = colorIndex;
    ShowLabel(nameLabel.Get(), std::move(name));
    ShowChoice(priority.Get(), PriorityNames(), defaultValue);
    DrawRatio(ratio);
    // Rows are reused, so the old connection must go before a new one is made; otherwise one pick
    // would be reported twice after the second draw.
    controls_.Clear();
    if (priority) controls_ += priority->onValueChanged.Connect([this](int value) { OnSelect(value); });
    // Installed last, once the controls already show the stored values.
    onSelect = std::move(select);
}

void ColorDrawer::OnSelect(int value) {
    // The row adds its own index, so the panel can tell from the arguments which colour was
    // changed.
    if (onSelect) onSelect(index, value);
}

void ColorDrawer::DrawRatio(float ratio) {
    ShowLabel(probabilityText.Get(), FormatFixed2(ratio));
}

kestrova::NormalPieceGlobalSetting* ColorComponent::Setting() const {
    return dynamic_cast<kestrova::NormalPieceGlobalSetting*>(GlobalSetting());
}

// Gives the colour's share in percent, ready for display: a ratio of 0.25 becomes 25. The share is
// asked for the NORMAL difficulty and depends on the colour's priority, not on its index. A colour
// without a stored priority counts as 0.
float ColorComponent::Percent(int colorIndex) const {
    auto* setting = Setting();
    if (!setting) return 0;
    const auto& priorities = setting->ColorPriorities();
    if (colorIndex < 0 || static_cast<std::size_t>(colorIndex) >= priorities.size()) return 0;
    const float ratio = setting->GetRatio(kestrova::DynamicDifficulty::NORMAL,
                                          priorities[static_cast<std::size_t>(colorIndex)]);
    // Every colour switched off leaves no share at all.
    return std::isfinite(ratio) ? ratio * 100 : 0;
}

void ColorComponent::DrawEditorUI() {
    auto* setting = Setting();
    if (!setting) return;
    const auto& names = setting->Initializer().ColorNames();
    // Rows are kept while their number fits the colour names, and just refilled below. If a row
    // could not be made, the list stays shorter than the names, so the next draw builds the rows
    // again.
    if (drawers.size() != names.size()) {
        for (auto& row : drawers)
            if (row) row->GetNode().DestroyImmediate();
        drawers.clear();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (auto* row = MakeRow<ColorDrawer>("editor/panels/color_drawer", drawersRoot.Get()))
                drawers.emplace_back(row);
    }
    const auto& priorities = setting->ColorPriorities();
    for (std::size_t i = 0; i < drawers.size(); ++i) {
        if (!drawers[i]) continue;
        // The stored list may be shorter than the list of colours; a colour beyond its end shows
        // position 0, which is NONE.
        const int stored = i < priorities.size() ? static_cast<int>(priorities[i]) : 0;
        drawers[i]->Initialize(
            names[i], [this](int colour, int priority) { OnSelect(colour, priority); }, stored,
            Percent(static_cast<int>(i)), static_cast<int>(i));
    }
}

// Accepts priorities 0 to 2, the three positions in PriorityNames, so the cast below cannot
// produce a value outside them.
void ColorComponent::OnSelect(int index, int priority) {
    auto* setting = Setting();
    if (!setting || !setting->parameter || index < 0 || priority < 0 || priority > 2) return;
    host::Ref<kestrova::NormalPieceGlobalSetting> held(setting);
    // Undo puts back the stored list exactly as it was, including a shorter length.
    const auto before = setting->parameter->colorPriorities;
    auto after = setting->ColorPriorities();
    // Pads the list so that a colour without an entry can be set, and never cuts it. With 4 stored
    // priorities and 6 colours, the new list has 6 entries, the last two NONE, and index 5 becomes
    // valid.
    after.resize(std::max(after.size(), setting->Initializer().ColorNames().size()),
                 kestrova::NormalPieceColorPriority::NONE);
    // Tested after the padding, since the padded list is the one being written.
    if (static_cast<std::size_t>(index) >= after.size()) return;
    after[static_cast<std::size_t>(index)] = static_cast<kestrova::NormalPieceColorPriority>(priority);
    Change([held, after] { held->parameter->colorPriorities = after; },
           [held, before] { held->parameter->colorPriorities = before; });
}

// --- spawning

kestrova::SpawnPieceGlobalSetting* SpawnPieceComponent::Setting() const {
    return dynamic_cast<kestrova::SpawnPieceGlobalSetting*>(GlobalSetting());
}

// Tells whether the board has a source for the setting's piece: a tile creator that has the piece
// selected, or, for the climber piece, a climber changer on some tile.
bool SpawnPieceComponent::CanCreate(kestrova::IEditGameController& controller,
                                    kestrova::SpawnPieceGlobalSetting& setting) {
    const auto* creatorEntity = setting.CreatorEntity();
    if (!creatorEntity) return false;
    // A climber without a changer on the board is not ruled out yet; it still goes through the
    // creator search below.
    if (creatorEntity->Index() == EntityIndex::CLIMBER_PIECE) {
        for (const auto& tile : controller.Tiles())
            if (tile && tile->HasEntity(EntityIndex::CLIMBER_CHANGER)) return true;
    }
    for (const auto& tile : controller.Tiles()) {
        auto* creator = tile ? tile->GetEntity<kestrova::Creator>() : nullptr;
        if (creator && creator->IsSelected(*creatorEntity)) return true;
    }
    return false;
}

// Runs before the panel can draw properly, as it finds the piece's name and remembers whether the
// board can create the piece. It throws when the setting has the wrong type or its piece is not
// among the offered creators.
void SpawnPieceComponent::Prepare() {
    auto* setting = Setting();
    if (!setting) throw std::runtime_error("SpawnPieceComponent: Invalid GlobalSetting: ");
    const auto* creatorEntity = setting->CreatorEntity();
    const auto& creators = setting->Initializer().CreatorEntities();
    const auto found =
        std::find_if(creators.begin(), creators.end(), [&](const kestrova::CreatorDetail& detail) {
            // Entities are matched by CompareTo rather than by address, so a setting that holds
            // its own copy of the piece still finds its entry.
            return detail.entity && creatorEntity && detail.entity->CompareTo(creatorEntity) == 0;
        });
    if (found == creators.end())
        throw std::runtime_error("CreatorDetail NOT EXIST: " +
                                 (creatorEntity ? creatorEntity->ToString() : ""));
    creatorDetail = *found;
    // Worked out once here and read by StartFolded, which therefore depends on Prepare having run.
    // Without a level the answer is false.
    canCreate_ = Level() && CanCreate(*Level(), *setting);

    ConnectInt(controls, minCountInput, [this](int v) { MinCountInput(v); });
    ConnectInt(controls, maxCountInput, [this](int v) { MaxCountInput(v); });
    ConnectInt(controls, generateIntervalInput, [this](int v) { GenerateIntervalInput(v); });
    ConnectInt(controls, spawnCountPerTurn, [this](int v) { SpawnCountPerTurn(v); });
    OnSlide(maxRateSlider, [this](float v) { MaxRate(v); });
    OnSlide(spawnProbabilitySlider, [this](float v) { SpawnProbability(v); });
}

std::optional<bool> SpawnPieceComponent::StartFolded() const {
    // A panel for a piece that the board cannot create starts folded.
    return !canCreate_;
}

void SpawnPieceComponent::DrawEditorUI() {
    auto* setting = Setting();
    if (!setting || !setting->parameter) return;
    const auto& p = *setting->parameter;
    ShowLabel(titleLabel.Get(), "특수 장치 등장 확률 설정: " + creatorDetail.name);
    // Folded, the panels of the spawn settings still tell their pieces apart.
    if (title) ShowLabel(title->label.Get(), creatorDetail.name);
    ShowText(minCountInput.Get(), std::to_string(p.minCount));
    ShowText(maxCountInput.Get(), std::to_string(p.maxCount));
    ShowText(generateIntervalInput.Get(), std::to_string(p.generateInterval));
    ShowText(spawnCountPerTurn.Get(), std::to_string(p.spawnCountPerTurn));
    // MaxRate and SpawnProbability write just the setting; the label beside each slider gets its
    // text here, when the panel is drawn.
    ShowSlider(maxRateSlider.Get(), p.maxRate);
    ShowLabel(maxRateText.Get(), FormatFixed2(p.maxRate));
    ShowSlider(spawnProbabilitySlider.Get(), p.spawnProbability);
    ShowLabel(spawnProbabilityText.Get(), FormatFixed2(p.spawnProbability));
}

void SpawnPieceComponent::MinCountInput(int value) {
    EditField(*this, Setting(), &kestrova::SpawnConditionParameter::minCount, value);
}
void SpawnPieceComponent::MaxCountInput(int value) {
    EditField(*this, Setting(), &kestrova::SpawnConditionParameter::maxCount, value);
}
void SpawnPieceComponent::GenerateIntervalInput(int value) {
    EditField(*this, Setting(), &kestrova::SpawnConditionParameter::generateInterval, value);
}
void SpawnPieceComponent::SpawnCountPerTurn(int value) {
    EditField(*this, Setting(), &kestrova::SpawnConditionParameter::spawnCountPerTurn, value);
}
void SpawnPieceComponent::MaxRate(float value) {
    // The final true passes a slider's value on without comparing it to the stored one.
    EditField(*this, Setting(), &kestrova::SpawnConditionParameter::maxRate, value, true);
}
void SpawnPieceComponent::SpawnProbability(float value) {
    EditField(*this, Setting(), &kestrova::SpawnConditionParameter::spawnProbability, value, true);
}

// --- mystery outcomes

void MysteryParameterDrawer::Initialize(std::string title, std::function<void(int)> onValueChanged,
                                        int defaultValue) {
    ShowLabel(label.Get(), std::move(title));
    OnValueChanged = std::move(onValueChanged);
    // The connections from an earlier draw are still in place while the controls are filled. The
    // flag makes their handlers ignore events raised by these writes, which would otherwise come
    // back as edits.
    drawing_ = true;
    ShowText(input.Get(), std::to_string(defaultValue));
    // The slider is held to 0 to 100 while the text shows the stored number as it is: 150 reads
    // 150 beside a slider at 100.
    ShowSlider(slider.Get(), static_cast<float>(std::clamp(defaultValue, 0, 100)));
    drawing_ = false;
    // Initialize runs again at each draw of the panel, so the former connections are dropped
    // before new ones are added.
    controls_.Clear();
    if (input)
        controls_ += input->onEndEdit.Connect([this](const std::string& text) {
            if (const auto value = ParseInt(text); value && !drawing_) Input(*value);
        });
    if (slider)
        controls_ += slider->onValueChanged.Connect([this](float value) {
            if (!drawing_) Slider(value);
        });
}

void MysteryParameterDrawer::Input(int value) {
    // Without the flag, moving the slider would call Slider in turn. After typing 150, the slider
    // stops at 100, and that event would replace the typed number with 100.
    drawing_ = true;
    ShowSlider(slider.Get(), static_cast<float>(std::clamp(value, 0, 100)));
    drawing_ = false;
    // Reports the number as typed, not the one held to the slider's range.
    if (OnValueChanged) OnValueChanged(value);
}

void MysteryParameterDrawer::Slider(float value) {
    // Weights are whole numbers, so the fraction is cut off: 37.9 becomes 37 in both the text and
    // the report.
    const int whole = static_cast<int>(std::trunc(value));
    drawing_ = true;
    ShowText(input.Get(), std::to_string(whole));
    drawing_ = false;
    if (OnValueChanged) OnValueChanged(whole);
}

kestrova::MysteryGlobalSetting* MysteryComponent::Setting() const {
    return dynamic_cast<kestrova::MysteryGlobalSetting*>(GlobalSetting());
}

std::optional<bool> MysteryComponent::StartFolded() const {
    auto* setting = Setting();
    if (!setting || !setting->parameter) return true;
    const auto& outcomes = setting->parameter->generatableEntities;
    // Starts open as soon as one outcome has a probability of 1 or more. An empty table counts as
    // all below 1, so it starts folded.
    return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o.probability < 1; });
}

namespace {

// The setting's outcome of an offered entity; the loaded table is lined up with the offered
// entities, so the entities compare equal.
kestrova::MysteryProbability* OutcomeOf(kestrova::MysteryGlobalSetting& setting,
                                        const kestrova::Entity& entity) {
    // The pointer returned leads into the vector, so it holds just until the table is replaced or
    // grows. Outcomes without an entity are passed over.
    for (auto& outcome : setting.parameter->generatableEntities)
        if (outcome.GetEntity() && outcome.GetEntity()->CompareTo(&entity) == 0) return &outcome;
    return nullptr;
}

}  // namespace

void MysteryComponent::DrawEditorUI() {
    auto* setting = Setting();
    if (!setting || !setting->parameter) return;
    const auto& offered = setting->Initializer().MysteryEntities();
    // The rows follow the offered entities, not the stored table, so an entity the table lacks
    // still gets a row.
    if (parameterDrawers.size() != offered.size()) {
        for (auto& row : parameterDrawers)
            if (row) row->GetNode().DestroyImmediate();
        parameterDrawers.clear();
        for (std::size_t i = 0; i < offered.size(); ++i)
            if (auto* row = MakeRow<MysteryParameterDrawer>("editor/panels/mystery_parameter_drawer",
                                                            paramRoot.Get()))
                parameterDrawers.emplace_back(row);
    }
    for (std::size_t i = 0; i < parameterDrawers.size(); ++i) {
        if (!parameterDrawers[i] || !offered[i].second) continue;
        const auto* outcome = OutcomeOf(*setting, *offered[i].second);
        // The callback carries the row's position, which SetWeight looks up in the offered list
        // again. An entity without a stored outcome shows 0.
        parameterDrawers[i]->Initialize(
            offered[i].first, [this, i](int weight) { SetWeight(i, weight); },
            outcome ? outcome->probability : 0);
    }
}

void MysteryComponent::SetWeight(std::size_t row, int weight) {
    auto* setting = Setting();
    if (!setting || !setting->parameter) return;
    const auto& offered = setting->Initializer().MysteryEntities();
    if (row >= offered.size() || !offered[row].second) return;
    host::Ref<kestrova::MysteryGlobalSetting> held(setting);
    host::Ref<kestrova::Entity> entity = offered[row].second;
    // The whole table is copied because applying the edit may add an entry; putting the copy back
    // removes that entry again.
    const auto before = setting->parameter->generatableEntities;
    // An outcome the table lacks joins it with the first weight given to it.
    Change(
        [held, entity, weight] {
            // The search is repeated whenever the step runs, since undo replaces the table and
            // would leave a saved pointer dangling. For a table of 3 that lacks the entity, a
            // weight of 20 adds a fourth entry, undo returns to 3, and redo adds it anew.
            if (auto* outcome = OutcomeOf(*held, *entity))
                outcome->probability = weight;
            else
                held->parameter->generatableEntities.emplace_back(entity, weight);
        },
        [held, before] { held->parameter->generatableEntities = before; });
}

// --- piece spreader

kestrova::SpreaderGlobalSetting* PieceSpreaderComponent::Setting() const {
    return dynamic_cast<kestrova::SpreaderGlobalSetting*>(GlobalSetting());
}

void PieceSpreaderComponent::Prepare() {
    auto* setting = Setting();
    if (!setting) return;
    details = setting->Initializer().SpreaderEntities();
    availableColors = setting->Initializer().ColorNames();
    // Random must stay last, because DrawEditorUI and Color both take the last position for it.
    // With 5 colours, positions 0 to 4 are colour indexes and 5 is Random.
    availableColors.push_back("Random");
    OnChoose(entityIndex, [this](int position) { EntityIndex(position); });
    OnChoose(color, [this](int position) { Color(position); });
}

std::optional<bool> PieceSpreaderComponent::StartFolded() const {
    auto* level = Level();
    if (!level) return true;
    // The panel starts open when some tile holds a permanent piece spreader.
    for (const auto& tile : level->Tiles())
        if (tile && tile->HasEntity(EntityIndex::PERMANENT_PIECE_SPREADER)) return false;
    return true;
}

void PieceSpreaderComponent::DrawEditorUI() {
    auto* setting = Setting();
    if (!setting || !setting->parameter) return;
    const auto& spread = setting->parameter->entity;
    std::vector<std::string> names;
    int selected = -1;
    for (std::size_t i = 0; i < details.size(); ++i) {
        names.push_back(details[i].name);
        // The first match wins; without a match, the selection passed on is -1.
        if (selected < 0 && spread && details[i].entity && details[i].entity->CompareTo(spread.Get()) == 0)
            selected = static_cast<int>(i);
    }
    ShowChoice(entityIndex.Get(), std::move(names), selected);
    // The cast also gives null when no entity is set, so an empty spreader and one without a
    // colour both show the single choice NONE. Picking that choice has no effect, since Color
    // makes the same test.
    const auto* coloured = dynamic_cast<const kestrova::IColor*>(spread.Get());
    if (coloured) {
        const auto colour = coloured->GetColor();
        const int last = static_cast<int>(availableColors.size()) - 1;
        ShowChoice(color.Get(), availableColors,
                   colour == kestrova::ColorIndex::RANDOM ? last : colour.Value());
    } else {
        ShowChoice(color.Get(), {"NONE"}, 0);
    }
}

void PieceSpreaderComponent::EntityIndex(int position) {
    auto* setting = Setting();
    if (!setting || !setting->parameter || position < 0 ||
        static_cast<std::size_t>(position) >= details.size())
        return;
    const auto& chosen = details[static_cast<std::size_t>(position)].entity;
    const auto& spread = setting->parameter->entity;
    // Compares the kind alone, so choosing the present kind again keeps the entity and the colour
    // set on it.
    if (!chosen || (spread && spread->Index() == chosen->Index())) return;
    host::Ref<kestrova::SpreaderGlobalSetting> held(setting);
    // spread refers to the setting's own field, which the edit overwrites, so undo needs this
    // separate reference to the old entity.
    host::Ref<kestrova::Entity> before = spread;
    // The clone keeps a later colour change away from the offered entity in details, which serves
    // as the template for further choices.
    host::Ref<kestrova::Entity> after = chosen->Clone();
    Change([held, after] { held->parameter->entity = after; },
           [held, before] { held->parameter->entity = before; });
}

void PieceSpreaderComponent::Color(int position) {
    auto* setting = Setting();
    if (!setting || !setting->parameter || position < 0) return;
    auto* coloured = dynamic_cast<kestrova::IColor*>(setting->parameter->entity.Get());
    if (!coloured) return;
    const int last = static_cast<int>(availableColors.size()) - 1;
    if (position > last) return;
    // The last position stands for RANDOM; the others are used as the colour index directly.
    const auto colour = position == last ? kestrova::ColorIndex::RANDOM : kestrova::ColorIndex(position);
    const auto before = coloured->GetColor();
    if (colour == before) return;
    host::Ref<kestrova::SpreaderGlobalSetting> held(setting);
    // The entity is looked up when the step runs, not when the edit is made, so the colour goes to
    // whichever entity the setting holds then. One without a colour is left alone.
    auto put = [held](kestrova::ColorIndex value) {
        if (auto* target = dynamic_cast<kestrova::IColor*>(held->parameter->entity.Get()))
            target->SetColor(value);
    };
    Change([put, colour] { put(colour); }, [put, before] { put(before); });
}

// --- boss

kestrova::BossGlobalSetting* BossComponent::Setting() const {
    return dynamic_cast<kestrova::BossGlobalSetting*>(GlobalSetting());
}

void BossComponent::Prepare() {
    using P = kestrova::BossGlobalSettingParameter;
    // The whole-number fields differ just in the member they write, so one helper connects them to
    // EditField. Setting() is asked at each edit instead of being captured.
    auto bind = [this](const host::Handle<host::controls::TextField>& field, std::int32_t P::* member) {
        ConnectInt(controls, field, [this, member](int v) { EditField(*this, Setting(), member, v); });
    };
    bind(health, &P::health);
    bind(moveInterval, &P::moveInterval);
    bind(moveTiles, &P::moveTiles);
    bind(abilityInterval, &P::abilityInterval);
    bind(abilityTargetTileCount, &P::abilityTargetTileCount);
    bind(maxAttackEntityOnScreen, &P::maxAttackEntityOnScreen);
    OnToggle(spawnEvenIfNotInMission, [this](bool on) { SpawnEventIfNotInMission(on); });
    OnChoose(spawnDirection, [this](int position) { SpawnDirection(position); });
    OnChoose(attackEntityIndex, [this](int position) { AttackEntityIndex(position); });
    // The stored probability is a whole number, so a slider at 42.7 gives 42.
    OnSlide(directionChangeProbability,
            [this](float value) { DirectionChangeProbability(static_cast<int>(std::trunc(value))); });
}

std::optional<bool> BossComponent::StartFolded() const {
    auto* level = Level();
    if (!level) return true;
    // The panel starts open when a mission's entity is a boss piece; empty mission slots are
    // skipped.
    for (const auto& mission : level->Missions())
        if (mission && dynamic_cast<const kestrova::BossPiece*>(mission->missionEntity.Get())) return false;
    return true;
}

void BossComponent::DrawEditorUI() {
    auto* setting = Setting();
    if (!setting || !setting->parameter) return;
    const auto& p = *setting->parameter;
    ShowText(health.Get(), std::to_string(p.health));
    ShowToggle(spawnEvenIfNotInMission.Get(), p.spawnEvenIfNotInMission);
    std::vector<std::string> directions;
    // Stays -1 when the stored direction is not among the available ones.
    int selected = -1;
    for (std::size_t i = 0; i < availableDirections.size(); ++i) {
        directions.push_back(kestrova::ToString(availableDirections[i]));
        if (availableDirections[i] == p.spawnDirection) selected = static_cast<int>(i);
    }
    ShowChoice(spawnDirection.Get(), std::move(directions), selected);
    ShowText(moveInterval.Get(), std::to_string(p.moveInterval));
    ShowText(moveTiles.Get(), std::to_string(p.moveTiles));
    ShowText(abilityInterval.Get(), std::to_string(p.abilityInterval));
    ShowText(abilityTargetTileCount.Get(), std::to_string(p.abilityTargetTileCount));
    std::vector<std::string> attacks;
    // The stored attackEntityIndex is a position in this list, so a change in the order of the
    // offered entities changes which one a saved number means.
    for (const auto& detail : setting->Initializer().BossAttackEntities())
        attacks.push_back(detail.name);
    ShowChoice(attackEntityIndex.Get(), std::move(attacks), p.attackEntityIndex);
    ShowText(maxAttackEntityOnScreen.Get(), std::to_string(p.maxAttackEntityOnScreen));
    ShowSlider(directionChangeProbability.Get(), static_cast<float>(p.directionChangeProbability));
    ShowLabel(directionChangeText.Get(), std::to_string(p.directionChangeProbability));
}

void BossComponent::Health(int value) {
    EditField(*this, Setting(), &kestrova::BossGlobalSettingParameter::health, value);
}
void BossComponent::SpawnEventIfNotInMission(bool value) {
    EditField(*this, Setting(), &kestrova::BossGlobalSettingParameter::spawnEvenIfNotInMission, value, true);
}
void BossComponent::SpawnDirection(int position) {
    // The position is turned back into a direction through availableDirections, the list
    // DrawEditorUI filled the drop-down from, so both must use the same order.
    if (position < 0 || static_cast<std::size_t>(position) >= availableDirections.size()) return;
    EditField(*this, Setting(), &kestrova::BossGlobalSettingParameter::spawnDirection,
              availableDirections[static_cast<std::size_t>(position)], true);
}
void BossComponent::MoveInterval(int value) {
    EditField(*this, Setting(), &kestrova::BossGlobalSettingParameter::moveInterval, value);
}
void BossComponent::MoveTiles(int value) {
    EditField(*this, Setting(), &kestrova::BossGlobalSettingParameter::moveTiles, value);
}
void BossComponent::AbilityInterval(int value) {
    EditField(*this, Setting(), &kestrova::BossGlobalSettingParameter::abilityInterval, value);
}
void BossComponent::AbilityTargetTileCount(int value) {
    EditField(*this, Setting(), &kestrova::BossGlobalSettingParameter::abilityTargetTileCount, value);
}
void BossComponent::AttackEntityIndex(int position) {
    // Unlike the direction, the position itself is stored; choosing the present entry again makes
    // no Change.
    EditField(*this, Setting(), &kestrova::BossGlobalSettingParameter::attackEntityIndex, position);
}
void BossComponent::MaxAttackEntityOnScreen(int value) {
    EditField(*this, Setting(), &kestrova::BossGlobalSettingParameter::maxAttackEntityOnScreen, value);
}
void BossComponent::DirectionChangeProbability(int value) {
    EditField(*this, Setting(), &kestrova::BossGlobalSettingParameter::directionChangeProbability, value);
}

}  // namespace devtools
