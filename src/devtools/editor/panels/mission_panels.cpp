/*
 * Draws and edits a level's missions, its allowed moves and its camera stops. MissionDrawer works
 * on one slot of a mission list that it finds through a function, so it serves both the level's
 * list and the list of a camera stop. Edits of slots and stops look up their target by number when
 * they run, because the rows that made them can be gone by then. After an edit the drawer, row or
 * panel is drawn again, and changes to the stops or their rectangles also redraw the board's
 * frames. The drawing flags keep values written while drawing from being taken for user edits.
 */
#include "devtools/editor/panels/mission_panels.h"

#include <fmt/format.h>

#include <algorithm>

#include "host/controls/layout.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova/serializer/level_names.h"

namespace devtools {

namespace {

using kestrova::Mission;
using kestrova::MissionIndex;

// Finds the goal interface on the mission's parameter by a dynamic cast, so a mission whose
// parameter has no goal gives null. The const is cast away because callers such as AutoCalculate
// write through the result.
kestrova::IGoal* GoalOf(const Mission* mission) {
    if (!mission) return nullptr;
    return dynamic_cast<kestrova::IGoal*>(const_cast<kestrova::Parameter*>(mission->GetParameter()));
}

// The goal a goal mission computes from its tiles.
int AutoGoal(Mission& mission, kestrova::IGameController& controller) {
    // The two MissionWithGoal instantiations are separate types, so each is tried in turn. A
    // mission that is neither gives 0.
    if (auto* plain = dynamic_cast<kestrova::MissionWithGoal<kestrova::GoalParameter>*>(&mission))
        return plain->GetAutoCalculatedGoalCount(controller);
    if (auto* merge = dynamic_cast<kestrova::MissionWithGoal<kestrova::EntityAndGoalParameter>*>(&mission))
        return merge->GetAutoCalculatedGoalCount(controller);
    return 0;
}

// The mission's own setter is preferred, and the goal record is written directly only when neither
// cast fits. A mission without a goal is left unchanged.
void SetGoal(Mission& mission, int goal) {
    if (auto* plain = dynamic_cast<kestrova::MissionWithGoal<kestrova::GoalParameter>*>(&mission))
        plain->SetGoal(goal);
    else if (auto* merge =
                 dynamic_cast<kestrova::MissionWithGoal<kestrova::EntityAndGoalParameter>*>(&mission))
        merge->SetGoal(goal);
    else if (auto* goalRecord = GoalOf(&mission))
        goalRecord->SetGoal(goal);
}

// A stop by its number, reached through the setting: the row that made an edit may be gone by its
// undo (the panel draws its rows anew after every add, move or remove), the setting is not.
kestrova::CameraDetailParameter* StopOf(const host::Ref<kestrova::CameraGlobalSetting>& setting, int number) {
    // Numbers start at 1: with three stops, 3 gives the last one and 4 gives null. The pointer
    // leads into the vector, so it must be looked up again after the list changes.
    if (!setting || !setting->parameter || number < 1) return nullptr;
    auto& stops = setting->parameter->cameraDetails;
    const auto at = static_cast<std::size_t>(number - 1);
    return at < stops.size() ? &stops[at] : nullptr;
}

// Missions are equal when CompareTo gives 0, even if they are different objects. Two nulls are
// equal, and a null never equals a mission.
bool SameMission(const Mission* a, const Mission* b) {
    if (!a || !b) return a == b;
    return a->CompareTo(b) == 0;
}

}  // namespace

// --- mission drawer

bool MissionDrawer::IsShowMissionCount(const Mission* mission) {
    if (!mission) return false;
    // These kinds show a count that can be edited, with the automatic toggle beside it. The two
    // kinds in IsShowCurrentCount show a count that can only be read, and the remaining kinds show
    // none.
    switch (mission->Index()) {
        case MissionIndex::DESTROY_ENTITY:
        case MissionIndex::HIT_ENTITY:
        case MissionIndex::FILL_ENTITY:
        case MissionIndex::MERGE_SPECIAL_PIECE:
        case MissionIndex::REACH_TO_SCORE:
            return true;
        default:
            return false;
    }
}

bool MissionDrawer::IsShowCurrentCount(const Mission* mission) {
    return mission && (mission->Index() == MissionIndex::ELIMINATE_ENTITY ||
                       mission->Index() == MissionIndex::ELIMINATE_DURABILITY_ENTITY);
}

// Binds the drawer to one slot and draws it; it may be called again on the same drawer. The
// controller, tiles and slot are stored first because drawing reads them. The list is passed as a
// function so that it is looked up at each use and not kept as a pointer.
void MissionDrawer::Initialize(std::function<MissionSlots*()> slots, kestrova::IGameController& level,
                               EditInspector& editInspector, int slot,
                               std::vector<kestrova::Tile*> shownTiles) {
    controller = host::Ref<kestrova::IGameController>(&level);
    tiles = std::move(shownTiles);
    // A caller that gives no tiles, as ClearInfoComponent does, gets those of the whole level.
    if (tiles.empty())
        for (const auto& tile : level.Tiles())
            tiles.push_back(tile.Get());
    Inspector = host::Handle<EditInspector>(&editInspector);
    missions = std::move(slots);
    missionIndex = slot;

    std::vector<std::string> names;
    int position = 0;
    const auto& templates = level.Initializer().Missions();
    const Mission* stored = Slot();
    for (std::size_t i = 0; i < templates.size(); ++i) {
        names.push_back(templates[i].first);
        // Positions in the drop-down equal template indexes, so a name is added for each template.
        // The first match wins: if templates 3 and 5 both equal the stored mission, 3 is selected.
        // Position 0 stands for no mission.
        if (position == 0 && stored && templates[i].second && SameMission(templates[i].second.Get(), stored))
            position = static_cast<int>(i);
    }
    // On a repeated call the connections of the previous one are still live here, so the flag
    // keeps this write from reaching MissionDropDown.
    drawing_ = true;
    ShowChoice(missionDropDown.Get(), std::move(names), position);
    drawing_ = false;

    // Without dropping the old connections, a drawer initialized twice would handle each edit
    // twice.
    controls_.Clear();
    if (missionDropDown)
        controls_ += missionDropDown->onValueChanged.Connect([this](int value) {
            if (!drawing_) MissionDropDown(value);
        });
    if (missionCountInput)
        controls_ += missionCountInput->onEndEdit.Connect([this](const std::string& text) {
            if (!drawing_) MissionCountInput(text);
        });
    if (autoCalculate)
        controls_ += autoCalculate->onValueChanged.Connect([this](bool on) {
            if (!drawing_) AutoCalculate(on);
        });

    // A mission that matches no template leaves the slot as soon as it is drawn.
    cachedMission.Reset();
    host::Ref<Mission> shown =
        position == 0 ? host::Ref<Mission>() : host::Ref<Mission>(const_cast<Mission*>(stored));
    // This writes straight to the slot and not through Change, so it is not recorded as an edit.
    if (!shown && stored) SetSlot({});
    DrawMission(shown);
}

// Null means no list, a slot outside the list or an empty slot alike. The raw pointer is good only
// while something holds the mission, so callers that keep it wrap it in a host::Ref.
Mission* MissionDrawer::Slot() const {
    auto* list = missions ? missions() : nullptr;
    if (!list || missionIndex < 0 || static_cast<std::size_t>(missionIndex) >= list->size()) return nullptr;
    return (*list)[static_cast<std::size_t>(missionIndex)].Get();
}

void MissionDrawer::SetSlot(host::Ref<Mission> mission) {
    auto* list = missions ? missions() : nullptr;
    if (!list || missionIndex < 0) return;
    // Slot 3 in a list of one grows the list to four entries, leaving the ones in between empty.
    if (list->size() <= static_cast<std::size_t>(missionIndex))
        list->resize(static_cast<std::size_t>(missionIndex) + 1);
    (*list)[static_cast<std::size_t>(missionIndex)] = std::move(mission);
}

void MissionDrawer::FitHeight() {
    // An empty slot, or one with no count to show, takes the drop-down's line alone.
    const bool count = (missionCountRoot && missionCountRoot->IsActiveSelf()) ||
                       (currentCountRoot && currentCountRoot->IsActiveSelf());
    // The height follows the visibility of the two count rows, so they must be switched before
    // this runs.
    if (auto* element = GetNode().GetComponent<host::controls::LayoutElement>())
        element->preferredHeight = count ? kFullHeight : kKindHeight;
}

void MissionDrawer::DrawMission(host::Ref<Mission> mission) {
    // The destructor runs on each way out of the function, so the height is fitted after the count
    // rows have been switched, whichever return is taken.
    struct Fit {
        MissionDrawer& drawer;
        ~Fit() { drawer.FitHeight(); }
    } fit{*this};
    drawing_ = true;
    if (!mission) {
        cachedMission.Reset();
        // Drawing no mission also empties the slot, which keeps the stored list in step with what
        // is shown.
        if (Slot()) SetSlot({});
        if (missionCountRoot) missionCountRoot->SetActive(false);
        if (currentCountRoot) currentCountRoot->SetActive(false);
        drawing_ = false;
        return;
    }
    // Only the very same object takes this shortcut, where just the count can have changed. An
    // equal but separate object goes on, so that the cache and the slot end up holding the new
    // one.
    if (cachedMission && SameMission(cachedMission.Get(), mission.Get()) && cachedMission == mission) {
        drawing_ = false;
        RefreshMissionCount();
        return;
    }
    cachedMission = mission;
    if (Slot() != mission.Get()) SetSlot(mission);
    if (missionCountRoot) missionCountRoot->SetActive(false);
    if (currentCountRoot) currentCountRoot->SetActive(false);
    if (IsShowMissionCount(mission.Get())) {
        if (missionCountRoot) missionCountRoot->SetActive(true);
        const auto* goal = GoalOf(mission.Get());
        ShowToggle(autoCalculate.Get(), goal && goal->AutoCalculated());
    } else if (IsShowCurrentCount(mission.Get())) {
        if (currentCountRoot) currentCountRoot->SetActive(true);
    } else {
        drawing_ = false;
        return;
    }
    // The flag is released first because RefreshMissionCount sets and clears it on its own.
    drawing_ = false;
    RefreshMissionCount();
}

int MissionDrawer::CurrentCount() const {
    if (!cachedMission || !controller) return 0;
    if (IsShowMissionCount(cachedMission.Get())) {
        const auto* goal = GoalOf(cachedMission.Get());
        if (!goal) return 0;
        // An automatic goal is computed afresh from the mission and the controller, while a typed
        // goal is read from the record.
        return goal->AutoCalculated() ? AutoGoal(*cachedMission, *controller) : goal->Goal();
    }
    if (auto* eliminate = dynamic_cast<const kestrova::EliminateEntityMission*>(cachedMission.Get()))
        return eliminate->GetGoalCount();
    return 0;
}

void MissionDrawer::RefreshMissionCount() {
    if (!cachedMission) return;
    drawing_ = true;
    if (IsShowMissionCount(cachedMission.Get())) {
        const int count = CurrentCount();
        // The computed number is also written into the goal, so that the stored mission agrees
        // with the field. With a typed goal nothing is written back.
        if (const auto* goal = GoalOf(cachedMission.Get()); goal && goal->AutoCalculated())
            SetGoal(*cachedMission, count);
        ShowText(missionCountInput.Get(), std::to_string(count));
    } else if (IsShowCurrentCount(cachedMission.Get())) {
        ShowLabel(missionCountText.Get(), std::to_string(CurrentCount()));
    }
    drawing_ = false;
}

void MissionDrawer::Redraw() {
    // The slot may hold another object after an undo: draw what it holds now.
    cachedMission.Reset();
    DrawMission(host::Ref<Mission>(Slot()));
    if (!controller) return;
    // The names stay as Initialize set them and just the position is found again. As there, the
    // first match wins, and an empty slot or a mission without a template gives 0.
    const auto& templates = controller->Initializer().Missions();
    int position = 0;
    for (std::size_t i = 0; i < templates.size(); ++i)
        if (templates[i].second && Slot() && SameMission(templates[i].second.Get(), Slot())) {
            position = static_cast<int>(i);
            break;
        }
    drawing_ = true;
    if (missionDropDown) missionDropDown->SetValue(position, false);
    drawing_ = false;
}

void MissionDrawer::Change(std::function<void()> apply, std::function<void()> revert) {
    auto* inspector = Inspector.Get();
    if (!inspector) return;
    // The handle lets the closures outlive the drawer: an undo after the drawer is gone still
    // changes the data and merely skips the redraw.
    host::Handle<MissionDrawer> self(this);
    EditAndRedraw(*inspector, std::move(apply), std::move(revert), [self] {
        if (self) self->Redraw();
    });
}

void MissionDrawer::MissionDropDown(int position) {
    if (!controller) return;
    const auto& templates = controller->Initializer().Missions();
    if (position < 0 || static_cast<std::size_t>(position) >= templates.size()) return;
    host::Ref<Mission> choice;
    if (const auto& chosen = templates[static_cast<std::size_t>(position)].second) {
        // The template is cloned so that later edits of the slot's goal do not alter the template
        // itself. The clone is then set up with the tiles this drawer covers, either the whole
        // level or the inside of a camera stop.
        choice = chosen->Clone();
        kestrova::TileList counted;
        for (auto* tile : tiles)
            counted.emplace_back(tile);
        choice->AfterInitialize(*controller, std::move(counted));
    }
    // Choosing what is already shown records nothing, and neither does the empty choice on an
    // empty slot.
    if (cachedMission ? SameMission(choice.Get(), cachedMission.Get()) : !choice) return;
    host::Ref<Mission> before(Slot());
    // The lookup function and the slot number are copied out so that put does not depend on this
    // drawer, which may be gone when the edit is undone. That is why put repeats the work of
    // SetSlot.
    auto slots = missions;
    const int slot = missionIndex;
    auto put = [slots, slot](host::Ref<Mission> mission) {
        auto* list = slots ? slots() : nullptr;
        if (!list || slot < 0) return;
        if (list->size() <= static_cast<std::size_t>(slot)) list->resize(static_cast<std::size_t>(slot) + 1);
        (*list)[static_cast<std::size_t>(slot)] = std::move(mission);
    };
    // The closure puts the same object back each time it runs. Count edits recorded later hold
    // that object, so they still reach the mission in the slot after an undo and a redo.
    Change([put, choice] { put(choice); }, [put, before] { put(before); });
}

void MissionDrawer::MissionCountInput(const std::string& text) {
    if (!cachedMission) return;
    auto* goal = GoalOf(cachedMission.Get());
    // An automatic goal is not typed by hand, since the next refresh would overwrite it with the
    // computed one.
    if (!goal || goal->AutoCalculated()) return;
    const auto count = ParseInt(text);
    if (!count || *count == CurrentCount()) return;
    // The closures hold this mission and not cachedMission, which may be another one by the time
    // of an undo.
    host::Ref<Mission> mission = cachedMission;
    const int before = goal->Goal();
    const int value = *count;
    Change([mission, value] { SetGoal(*mission, value); }, [mission, before] { SetGoal(*mission, before); });
}

void MissionDrawer::AutoCalculate(bool value) {
    if (!cachedMission || !IsShowMissionCount(cachedMission.Get())) return;
    auto* goal = GoalOf(cachedMission.Get());
    if (!goal || goal->AutoCalculated() == value) return;
    host::Ref<Mission> mission = cachedMission;
    // While the automatic mode is on, a refresh overwrites the goal, so the typed number has to be
    // saved. If 12 was typed and 30 is computed, an undo switches the mode off and brings 12 back.
    const int beforeGoal = goal->Goal();
    Change(
        [mission, value] {
            if (auto* record = GoalOf(mission.Get())) record->SetAutoCalculated(value);
        },
        [mission, value, beforeGoal] {
            // The mode differed from value when the edit was made, so its opposite is the old
            // state.
            if (auto* record = GoalOf(mission.Get())) record->SetAutoCalculated(!value);
            SetGoal(*mission, beforeGoal);
        });
}

// --- clear information

void ClearInfoComponent::Prepare() {
    // The slots' drawers are the ones the prefab holds, in its order.
    missionDrawers.clear();
    for (auto* drawer : GetNode().GetComponentsInChildren<MissionDrawer>(true))
        missionDrawers.emplace_back(drawer);
    OnEndEdit(allowedMoveInput, [this](const std::string& text) { AllowedMoveInput(text); });
}

void ClearInfoComponent::DrawEditorUI() {
    auto* level = Level();
    auto* inspector = Inspector();
    if (!level || !inspector) return;
    ShowText(allowedMoveInput.Get(), std::to_string(level->GetAllowedMove()));
    host::Ref<kestrova::IEditGameController> held(level);
    // Returns the address of the level's own list at each call, and holds the level so that
    // recorded edits can still reach it.
    auto slots = [held]() -> MissionSlots* { return &held->Missions(); };
    // The smaller number decides: four slots and three drawers show three, while two slots and
    // three drawers hide the third.
    const auto count = std::min(level->Missions().size(), missionDrawers.size());
    for (std::size_t i = 0; i < missionDrawers.size(); ++i) {
        if (!missionDrawers[i]) continue;
        missionDrawers[i]->GetNode().SetActive(i < count);
        if (i < count) missionDrawers[i]->Initialize(slots, *level, *inspector, static_cast<int>(i));
    }
}

void ClearInfoComponent::AllowedMoveInput(const std::string& text) {
    host::Ref<kestrova::IEditGameController> level(Level());
    if (!level) return;
    const auto moves = ParseInt(text);
    const int before = level->GetAllowedMove();
    // Text that is no number, or the number already stored, records no edit. The stored number is
    // written back so that the field does not keep rejected text.
    if (!moves || *moves == before) {
        drawing = true;
        ShowText(allowedMoveInput.Get(), std::to_string(before));
        drawing = false;
        return;
    }
    const int value = *moves;
    Change([level, value] { level->SetAllowedMove(value); },
           [level, before] { level->SetAllowedMove(before); });
}

void ClearInfoComponent::RefreshMissions() {
    // Hidden drawers are skipped because DrawEditorUI binds just the visible ones to the current
    // level's slots.
    for (auto& drawer : missionDrawers)
        if (drawer && drawer->GetNode().IsActiveSelf()) drawer->RefreshMissionCount();
}

// --- camera stops

kestrova::CameraGlobalSetting* CameraComponent::Setting() const {
    return dynamic_cast<kestrova::CameraGlobalSetting*>(GlobalSetting());
}

void CameraComponent::Prepare() {
    if (addCameraButton) controls += addCameraButton->onClick.Connect([this] { OnClickAddCamera(); });
}

void CameraComponent::DrawEditorUI() {
    // The old rows go before the early return below, so a panel that has lost its setting or level
    // shows none of them.
    for (auto& row : cameraDrawers)
        if (row) row->GetNode().DestroyImmediate();
    cameraDrawers.clear();
    auto* setting = Setting();
    auto* level = Level();
    auto* inspector = Inspector();
    if (!setting || !setting->parameter || !level || !inspector || !drawerRoot) return;
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    for (std::size_t i = 0; i < setting->parameter->cameraDetails.size(); ++i) {
        auto node = library.Instantiate("editor/panels/camera_drawer", drawerRoot.Get());
        auto* row = node ? node->GetComponent<CameraDrawer>() : nullptr;
        if (!row) continue;
        cameraDrawers.emplace_back(row);
        // Rows are numbered from 1, while the list counts from 0.
        row->Initialize(static_cast<int>(i) + 1, *level, *this, *inspector);
    }
    if (addCameraButton) {
        // Taking the button out and putting it back makes it the last child, so it stays behind
        // the rows just added.
        addCameraButton->GetNode().SetParent(nullptr, false);
        addCameraButton->GetNode().SetParent(drawerRoot.Get(), false);
    }
    host::controls::RebuildLayout(GetNode());
    // The board's frames follow the stops: added, moved, removed or undone.
    RedrawBorders();
}

// Runs the edit once, on a copy, and records the complete lists before and after. Adding, moving
// and removing can therefore share one revert that simply restores the old list. The edit must not
// touch the setting itself.
void CameraComponent::ChangeStops(std::function<void(std::vector<kestrova::CameraDetailParameter>&)> edit) {
    auto* setting = Setting();
    if (!setting || !setting->parameter) return;
    host::Ref<kestrova::CameraGlobalSetting> held(setting);
    const auto before = setting->parameter->cameraDetails;
    auto after = before;
    edit(after);
    Change([held, after] { held->parameter->cameraDetails = after; },
           [held, before] { held->parameter->cameraDetails = before; });
}

void CameraComponent::OnClickAddCamera() {
    auto* inspector = Inspector();
    if (!inspector) return;
    const int width = inspector->Width(), height = inspector->Height();
    ChangeStops([width, height](std::vector<kestrova::CameraDetailParameter>& stops) {
        kestrova::CameraDetailParameter stop;
        // Both ends of a range belong to it: a width of 9 gives columns 0 to 8. A new stop thus
        // starts out covering the whole size the inspector reports.
        stop.initialX = stop.x = kestrova::MinMax(0, width - 1);
        stop.initialY = stop.y = kestrova::MinMax(0, height - 1);
        stop.cameraType = kestrova::CameraType::STATIC;
        stop.searchDirection = kestrova::SearchDirection::DOWN_TO_TOP;
        stop.offset = 0;
        // Four is also the number of mission slots that CameraDrawer::Initialize binds at most.
        stop.missions.resize(4);
        stops.push_back(std::move(stop));
    });
}

void CameraComponent::MoveUp(CameraDrawer& row) {
    // The stop with number 3 is at position 2 and swaps with position 1. The first row has p = 0
    // and stays where it is.
    const int p = row.paramIndex - 1;
    if (p <= 0 || cameraDrawers.size() < 2) return;
    ChangeStops([p](auto& stops) {
        // The rows were checked above, but the swap works on the stored list, so the position is
        // checked against that as well.
        if (static_cast<std::size_t>(p) < stops.size())
            std::swap(stops[static_cast<std::size_t>(p)], stops[static_cast<std::size_t>(p - 1)]);
    });
}

void CameraComponent::MoveDown(CameraDrawer& row) {
    const int p = row.paramIndex - 1;
    // With three rows, the last has p = 2, and 2 + 1 reaches the row count, so it cannot move
    // further down.
    if (cameraDrawers.size() < 2 || p < 0 || static_cast<std::size_t>(p) + 1 >= cameraDrawers.size()) return;
    ChangeStops([p](auto& stops) {
        if (static_cast<std::size_t>(p) + 1 < stops.size())
            std::swap(stops[static_cast<std::size_t>(p)], stops[static_cast<std::size_t>(p + 1)]);
    });
}

void CameraComponent::Remove(CameraDrawer& row) {
    // The position is taken before the edit because the redraw that follows destroys the rows.
    // Nothing may use the row after ChangeStops.
    const int p = row.paramIndex - 1;
    ChangeStops([p](auto& stops) {
        if (p >= 0 && static_cast<std::size_t>(p) < stops.size()) stops.erase(stops.begin() + p);
    });
}

// --- one camera stop

kestrova::CameraDetailParameter* CameraDrawer::Param() const {
    // The stop is looked up on each call, as an edit can replace the list it lies in. Null means
    // that the panel or its setting is gone or that the number no longer fits, and callers leave
    // in that case.
    auto* component = Component.Get();
    auto* setting = component ? component->Setting() : nullptr;
    if (!setting || !setting->parameter) return nullptr;
    auto& stops = setting->parameter->cameraDetails;
    const auto at = static_cast<std::size_t>(paramIndex - 1);
    return paramIndex >= 1 && at < stops.size() ? &stops[at] : nullptr;
}

void CameraDrawer::Initialize(int index, kestrova::IEditGameController& controller,
                              CameraComponent& component, EditInspector& inspector) {
    // The number and the handles come first because Draw and Param depend on them.
    paramIndex = index;
    Controller = host::Ref<kestrova::IEditGameController>(&controller);
    Component = host::Handle<CameraComponent>(&component);
    inspector_ = host::Handle<EditInspector>(&inspector);

    missionDrawers.clear();
    for (auto* drawer : GetNode().GetComponentsInChildren<MissionDrawer>(true))
        missionDrawers.emplace_back(drawer);
    controls_.Clear();
    // Ties a text field to a member function, so the five fields share one guard against values
    // written while drawing.
    auto text = [this](host::Handle<host::controls::TextField>& field,
                       void (CameraDrawer::*set)(const std::string&)) {
        if (field)
            controls_ += field->onEndEdit.Connect([this, set](const std::string& value) {
                if (!drawing_) (this->*set)(value);
            });
    };
    text(minX, &CameraDrawer::MinX);
    text(maxX, &CameraDrawer::MaxX);
    text(minY, &CameraDrawer::MinY);
    text(maxY, &CameraDrawer::MaxY);
    text(offset, &CameraDrawer::Offset);
    if (cameraType)
        controls_ += cameraType->onValueChanged.Connect([this](int value) {
            if (!drawing_) CameraType(value);
        });
    if (searchOption)
        controls_ += searchOption->onValueChanged.Connect([this](int value) {
            if (!drawing_) SearchOption(value);
        });
    if (upButton) controls_ += upButton->onClick.Connect([this] { OnClickUp(); });
    if (downButton) controls_ += downButton->onClick.Connect([this] { OnClickDown(); });
    if (removeButton) controls_ += removeButton->onClick.Connect([this] { OnClickRemove(); });

    Draw();
    auto* stop = Param();
    if (!stop) return;
    std::vector<kestrova::Tile*> inside;
    // Missions of a stop count only the tiles within its rectangle. The selection is made when the
    // row is initialized, from the range stored at that moment.
    for (const auto& tile : controller.Tiles())
        if (tile && stop->IsInsideCamera(tile->X(), tile->Y())) inside.push_back(tile.Get());
    host::Ref<kestrova::CameraGlobalSetting> setting(component.Setting());
    const int number = paramIndex;
    for (std::size_t i = 0; i < missionDrawers.size() && i < 4; ++i) {
        if (!missionDrawers[i]) continue;
        // The closure holds the setting and a copy of the number, not the row, so a recorded
        // mission edit can find its list after the row has been destroyed. If the stop no longer
        // exists it gives null and the edit does nothing.
        auto slots = [setting, number]() -> MissionSlots* {
            auto* param = StopOf(setting, number);
            return param ? &param->missions : nullptr;
        };
        missionDrawers[i]->Initialize(slots, controller, inspector, static_cast<int>(i), inside);
    }
}

void CameraDrawer::Draw() {
    auto* stop = Param();
    if (!stop) return;
    drawing_ = true;
    ShowLabel(title.Get(), fmt::format("{} Camera", paramIndex));
    ShowText(minX.Get(), std::to_string(stop->x.min));
    ShowText(maxX.Get(), std::to_string(stop->x.max));
    ShowText(minY.Get(), std::to_string(stop->y.min));
    ShowText(maxY.Get(), std::to_string(stop->y.max));
    // The order of the names must match the numeric values of the enums, because the stored value
    // is cast to a position here and the handlers cast the position back.
    ShowChoice(cameraType.Get(), {"STATIC", "CHASE_MISSION"}, static_cast<int>(stop->cameraType));
    ShowChoice(searchOption.Get(), {"DOWN_TO_TOP", "TOP_TO_DOWN", "LEFT_TO_RIGHT", "RIGHT_TO_LEFT"},
               static_cast<int>(stop->searchDirection));
    ShowText(offset.Get(), std::to_string(stop->offset));
    drawing_ = false;
}

void CameraDrawer::SetRange(bool columns, bool minimum, const std::string& text) {
    auto* stop = Param();
    const auto value = ParseInt(text);
    if (!stop || !Controller || !value) return;
    const auto& range = columns ? stop->x : stop->y;
    const int last = (columns ? Controller->Width() : Controller->Height()) - 1;
    // Keeps the minimum between 0 and the current maximum, and the maximum between the current
    // minimum and the last column or row. With width 9 and x from 2 to 6, a minimum of 10 becomes
    // 6 and a maximum of 1 becomes 2. The inner std::max and std::min keep the bounds in the order
    // std::clamp requires, even for a stored range outside the board: a minimum of 10 with last 8
    // gives the bounds 8 and 8.
    const int stored = minimum ? std::clamp(*value, 0, std::max(0, range.max))
                               : std::clamp(*value, std::min(range.min, last), last);
    // Both ends are written together, so the untouched end is copied along and an undo restores
    // the pair.
    kestrova::MinMax after = range;
    (minimum ? after.min : after.max) = stored;
    EditStop(columns ? &kestrova::CameraDetailParameter::x : &kestrova::CameraDetailParameter::y, after,
             true);
}

// Records the edit of one field of a stop, chosen by a member pointer. It goes to the inspector
// directly and asks the panel to redraw just the row with this number, where ChangeStops replaces
// the whole list. The border flag says whether the board's frames depend on the field.
template <class T>
void CameraDrawer::EditStop(T kestrova::CameraDetailParameter::* field, T value, bool border) {
    auto* component = Component.Get();
    auto* inspector = inspector_.Get();
    auto* stop = Param();
    if (!component || !inspector || !stop) return;
    // A rectangle is written even when it stays the same, so that the board's frames are drawn.
    if (!border && (*stop).*field == value) return;
    // Copied by value, because the stop pointer may be invalid by the time of the undo.
    const T before = (*stop).*field;
    host::Ref<kestrova::CameraGlobalSetting> setting(component->Setting());
    host::Handle<CameraComponent> panel(component);
    const int number = paramIndex;
    auto put = [setting, panel, number, field, border](T stored) {
        auto* param = StopOf(setting, number);
        if (!param) return;
        (*param).*field = stored;
        // With the panel gone the value is still written, and only the drawing is skipped.
        if (auto* live = panel.Get()) live->StopChanged(number, border);
    };
    inspector->Edit([put, value] { put(value); }, [put, before] { put(before); });
}

void CameraDrawer::MinX(const std::string& text) {
    SetRange(true, true, text);
}
void CameraDrawer::MaxX(const std::string& text) {
    SetRange(true, false, text);
}
void CameraDrawer::MinY(const std::string& text) {
    SetRange(false, true, text);
}
void CameraDrawer::MaxY(const std::string& text) {
    SetRange(false, false, text);
}

void CameraDrawer::CameraType(int value) {
    // Only the two listed positions are cast to the enum.
    if (value >= 0 && value <= 1)
        EditStop(&kestrova::CameraDetailParameter::cameraType, static_cast<kestrova::CameraType>(value),
                 false);
    // Draws even when the position was ignored, so the control goes back to the stored value.
    Draw();
}

void CameraDrawer::SearchOption(int value) {
    if (value >= 0 && value <= 3)
        EditStop(&kestrova::CameraDetailParameter::searchDirection,
                 static_cast<kestrova::SearchDirection>(value), false);
    Draw();
}

void CameraDrawer::Offset(const std::string& text) {
    if (const auto value = ParseInt(text)) EditStop(&kestrova::CameraDetailParameter::offset, *value, false);
    // Text that is not a number is replaced by the stored offset.
    Draw();
}

void CameraDrawer::OnClickUp() {
    // The panel does the moving because the order belongs to its list. This row may be destroyed
    // during the call, so nothing follows it.
    if (auto* component = Component.Get()) component->MoveUp(*this);
}
void CameraDrawer::OnClickDown() {
    if (auto* component = Component.Get()) component->MoveDown(*this);
}
void CameraDrawer::OnClickRemove() {
    if (auto* component = Component.Get()) component->Remove(*this);
}

void CameraDrawer::RefreshCameraBorder() {
    if (auto* component = Component.Get()) component->RedrawBorders();
}

void CameraComponent::StopChanged(int number, bool border) {
    const auto at = static_cast<std::size_t>(number - 1);
    // The stop may have no row at this moment, for instance after a removal, so the position is
    // checked before the row is drawn.
    if (number >= 1 && at < cameraDrawers.size())
        if (auto* row = cameraDrawers[at].Get()) row->Draw();
    if (border) RedrawBorders();
}

void CameraComponent::RedrawBorders() {
    auto* setting = Setting();
    auto* level = Level();
    if (auto* view = level ? level->View() : nullptr; view && setting) view->OnUpdateCamera(*setting);
    // Listeners are told even when there is no view or setting to draw the frames with.
    onCameraChanged.Emit();
}

}  // namespace devtools
