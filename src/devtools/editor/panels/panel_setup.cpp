/*
 * Ties the panel and row classes to the prefab loader: a tag stands for a class, and under it
 * names stand for the class's control handles, its attributes and the methods its buttons call.
 * InstallSettingPanels is the way in; it registers the tags with the app's prefab library and then
 * tells the inspector which tag belongs to which global setting. The two steps meet only through
 * the tag strings, so the compiler does not notice when they drift apart. Panels go through
 * AddPanel, which also binds their title; rows inside a panel and the title itself are added
 * directly.
 */
#include "devtools/editor/panels/panel_setup.h"

#include "devtools/editor/panels/level_panels.h"
#include "devtools/editor/panels/mission_panels.h"
#include "devtools/editor/panels/piece_panels.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"

namespace devtools {

namespace {

using host::controls::Button;
using host::controls::Dropdown;
using host::controls::Slider;
using host::controls::TextField;
using host::controls::Toggle;
using host::text::Label;
using kestrova::GlobalSettingIndex;

// The title every panel names, and the buttons that call a panel's operations by name.
template <class C>
host::prefab::Registry::Builder<C> AddPanel(host::prefab::Registry& registry, const char* tag) {
    // Starts the registration of a panel and hands back its builder, so the caller goes on
    // chaining the panel's own references. C needs a title member that fits a GlobalSettingUITitle
    // reference; CameraDrawer, whose title is a label, could not pass through here.
    auto type = registry.Add<C>(tag);
    // The template keyword is required: the builder's type depends on C, so without it the
    // compiler would read the < as a comparison.
    type.template Reference<GlobalSettingUITitle>("title", &C::title);
    return type;
}

}  // namespace

// The quoted names and the member pointers are separate. Renaming a field is checked by the
// compiler, while changing a string also means changing the prefabs that use it.
void RegisterPanelComponents(host::prefab::Registry& registry) {
    // AddPanel's title reference points to this component, so it is added without one of its own.
    // isFolded is a plain value, read from the attribute as a boolean instead of being bound as a
    // reference.
    registry.Add<GlobalSettingUITitle>("GlobalSettingUITitle")
        .Reference<Button>("foldButton", &GlobalSettingUITitle::foldButton)
        .Reference<Button>("unfoldButton", &GlobalSettingUITitle::unfoldButton)
        .Reference<host::Node>("scrollView", &GlobalSettingUITitle::scrollView)
        .Reference<Label>("label", &GlobalSettingUITitle::label)
        .Field("isFolded",
               [](GlobalSettingUITitle& c, const host::prefab::Attribute& a) { c.isFolded = a.Bool(); });

    // The five buttons are not held as fields here: the prefab names an action, and the lambda
    // calls the method on the component it is given.
    AddPanel<OverviewComponent>(registry, "OverviewComponent")
        .Reference<TextField>("savePathInput", &OverviewComponent::savePathInput)
        .Reference<TextField>("authorInput", &OverviewComponent::authorInput)
        .Reference<TextField>("descriptionInput", &OverviewComponent::descriptionInput)
        .Reference<TextField>("levelIndexInput", &OverviewComponent::levelIndexInput)
        .Action("OnClickGo", [](OverviewComponent& c) { c.OnClickGo(); })
        .Action("OnClickNew", [](OverviewComponent& c) { c.OnClickNew(); })
        .Action("OnClickReset", [](OverviewComponent& c) { c.OnClickReset(); })
        .Action("OnClickSave", [](OverviewComponent& c) { c.OnClickSave(); })
        .Action("OnClickOpen", [](OverviewComponent& c) { c.OnClickOpen(); });

    {
        // The builder is kept in a variable, unlike the chains around it, because the loop below
        // adds eight more actions to the same type.
        auto type = AddPanel<ResizeComponent>(registry, "ResizeComponent")
                        .Reference<TextField>("widthInput", &ResizeComponent::widthInput)
                        .Reference<TextField>("heightInput", &ResizeComponent::heightInput)
                        .Action("OnClickResize", [](ResizeComponent& c) { c.OnClickResize(); });
        // One action per side, as each button is bound to its option.
        const char* sides[] = {"AddLeft", "RemoveLeft", "AddRight",  "RemoveRight",
                               "AddTop",  "RemoveTop",  "AddBottom", "RemoveBottom"};
        // The position in sides is the number passed to OnClickQuickResize, so the order of the
        // names must agree with what that method does for each number. Option 3, for example,
        // registers OnClickRemoveRight and calls OnClickQuickResize(3). The lambda copies option,
        // since it runs long after the loop variable is gone. A name added to sides also needs the
        // bound of 8 raised.
        for (int option = 0; option < 8; ++option)
            type.Action(std::string("OnClick") + sides[option],
                        [option](ResizeComponent& c) { c.OnClickQuickResize(option); });
    }

    AddPanel<ScoreComponent>(registry, "ScoreComponent")
        .Reference<TextField>("score1Input", &ScoreComponent::score1Input)
        .Reference<TextField>("score2Input", &ScoreComponent::score2Input)
        .Reference<TextField>("score3Input", &ScoreComponent::score3Input)
        .Reference<Toggle>("autoCalculated", &ScoreComponent::autoCalculated);

    AddPanel<DifficultyComponent>(registry, "DifficultyComponent")
        .Reference<Toggle>("normalToggle", &DifficultyComponent::normalToggle)
        .Reference<Toggle>("hardToggle", &DifficultyComponent::hardToggle)
        .Reference<Toggle>("veryHardToggle", &DifficultyComponent::veryHardToggle)
        .Reference<TextField>("expectedFailInput", &DifficultyComponent::expectedFailInput);

    AddPanel<TimeBombComponent>(registry, "TimeBombComponent")
        .Reference<TextField>("countInput", &TimeBombComponent::countInput);

    // A mission row is no panel and declares no title, so it is added without AddPanel.
    registry.Add<MissionDrawer>("MissionDrawer")
        .Reference<Dropdown>("missionDropDown", &MissionDrawer::missionDropDown)
        .Reference<TextField>("missionCountInput", &MissionDrawer::missionCountInput)
        .Reference<Toggle>("autoCalculate", &MissionDrawer::autoCalculate)
        .Reference<Label>("missionCountText", &MissionDrawer::missionCountText)
        .Reference<host::Node>("missionCountRoot", &MissionDrawer::missionCountRoot)
        .Reference<host::Node>("currentCountRoot", &MissionDrawer::currentCountRoot);

    // missionDrawers is a vector and gets no binding here; just the moves field is bound by name.
    // The panel reports GlobalSettingIndex::NONE, which is why InstallSettingPanels has no entry
    // for it.
    AddPanel<ClearInfoComponent>(registry, "ClearInfoComponent")
        .Reference<TextField>("allowedMoveInput", &ClearInfoComponent::allowedMoveInput);

    // The title here is the row's own label, so the row registers it itself. The three buttons
    // come in as handles, not as actions, so this registration alone does not make a click do
    // anything.
    registry.Add<CameraDrawer>("CameraDrawer")
        .Reference<Label>("title", &CameraDrawer::title)
        .Reference<TextField>("minX", &CameraDrawer::minX)
        .Reference<TextField>("maxX", &CameraDrawer::maxX)
        .Reference<TextField>("minY", &CameraDrawer::minY)
        .Reference<TextField>("maxY", &CameraDrawer::maxY)
        .Reference<Dropdown>("cameraType", &CameraDrawer::cameraType)
        .Reference<Dropdown>("searchOption", &CameraDrawer::searchOption)
        .Reference<TextField>("offset", &CameraDrawer::offset)
        .Reference<Button>("upButton", &CameraDrawer::upButton)
        .Reference<Button>("downButton", &CameraDrawer::downButton)
        .Reference<Button>("removeButton", &CameraDrawer::removeButton);

    AddPanel<CameraComponent>(registry, "CameraComponent")
        .Reference<Button>("addCameraButton", &CameraComponent::addCameraButton)
        .Reference<host::Node>("drawerRoot", &CameraComponent::drawerRoot);

    // ColorComponent creates this row from a prefab and then asks the new node for a ColorDrawer,
    // so the row's tag has to be registered along with the panel's.
    registry.Add<ColorDrawer>("ColorDrawer")
        .Reference<Label>("nameLabel", &ColorDrawer::nameLabel)
        .Reference<Dropdown>("priority", &ColorDrawer::priority)
        .Reference<Label>("probabilityText", &ColorDrawer::probabilityText);
    AddPanel<ColorComponent>(registry, "ColorComponent")
        .Reference<host::Node>("drawersRoot", &ColorComponent::drawersRoot);

    // titleLabel is separate from the title that AddPanel binds; the panel writes the piece's name
    // to both.
    AddPanel<SpawnPieceComponent>(registry, "SpawnPieceComponent")
        .Reference<Label>("titleLabel", &SpawnPieceComponent::titleLabel)
        .Reference<TextField>("minCountInput", &SpawnPieceComponent::minCountInput)
        .Reference<TextField>("maxCountInput", &SpawnPieceComponent::maxCountInput)
        .Reference<TextField>("generateIntervalInput", &SpawnPieceComponent::generateIntervalInput)
        .Reference<TextField>("spawnCountPerTurn", &SpawnPieceComponent::spawnCountPerTurn)
        .Reference<Slider>("maxRateSlider", &SpawnPieceComponent::maxRateSlider)
        .Reference<Slider>("spawnProbabilitySlider", &SpawnPieceComponent::spawnProbabilitySlider)
        .Reference<Label>("maxRateText", &SpawnPieceComponent::maxRateText)
        .Reference<Label>("spawnProbabilityText", &SpawnPieceComponent::spawnProbabilityText);

    // Slider and input are two views of one weight, which the row keeps in step.
    registry.Add<MysteryParameterDrawer>("MysteryParameterDrawer")
        .Reference<Slider>("slider", &MysteryParameterDrawer::slider)
        .Reference<TextField>("input", &MysteryParameterDrawer::input)
        .Reference<Label>("label", &MysteryParameterDrawer::label);
    AddPanel<MysteryComponent>(registry, "MysteryComponent")
        .Reference<host::Node>("paramRoot", &MysteryComponent::paramRoot);

    // entityIndex and color are the drop-down fields; the methods EntityIndex and Color differ
    // from them by the capital letter alone.
    AddPanel<PieceSpreaderComponent>(registry, "PieceSpreaderComponent")
        .Reference<Dropdown>("entityIndex", &PieceSpreaderComponent::entityIndex)
        .Reference<Dropdown>("color", &PieceSpreaderComponent::color)
        .Reference<host::Node>("colorObject", &PieceSpreaderComponent::colorObject);

    // No actions are named, because BossComponent::Prepare connects these controls in code. A text
    // field left out here would stay an empty handle, which ConnectInt skips without a message.
    AddPanel<BossComponent>(registry, "BossComponent")
        .Reference<TextField>("health", &BossComponent::health)
        .Reference<TextField>("moveInterval", &BossComponent::moveInterval)
        .Reference<TextField>("moveTiles", &BossComponent::moveTiles)
        .Reference<TextField>("abilityInterval", &BossComponent::abilityInterval)
        .Reference<TextField>("abilityTargetTileCount", &BossComponent::abilityTargetTileCount)
        .Reference<TextField>("maxAttackEntityOnScreen", &BossComponent::maxAttackEntityOnScreen)
        .Reference<Toggle>("spawnEvenIfNotInMission", &BossComponent::spawnEvenIfNotInMission)
        .Reference<Dropdown>("spawnDirection", &BossComponent::spawnDirection)
        .Reference<Dropdown>("attackEntityIndex", &BossComponent::attackEntityIndex)
        .Reference<Slider>("directionChangeProbability", &BossComponent::directionChangeProbability)
        .Reference<Label>("directionChangeText", &BossComponent::directionChangeText);
}

// The app must already offer the PrefabLibrary service when this runs.
void InstallSettingPanels(host::App& app) {
    RegisterPanelComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    // The reference matters: the assignments go into the inspector's own map, where a copy would
    // be lost at the end of the function.
    auto& names = EditInspectorUI::ComponentNames();
    // Each string must match a tag registered above letter for letter. This entry is the one whose
    // tag does not echo its setting: normal pieces are edited through their colours.
    // OverviewComponent, ResizeComponent and ClearInfoComponent are registered without an entry
    // here, so this map does not lead to them.
    names[GlobalSettingIndex::NORMAL_PIECE] = "ColorComponent";
    names[GlobalSettingIndex::SPAWN_PIECE] = "SpawnPieceComponent";
    names[GlobalSettingIndex::SCORE] = "ScoreComponent";
    names[GlobalSettingIndex::CAMERA] = "CameraComponent";
    names[GlobalSettingIndex::MYSTERY] = "MysteryComponent";
    names[GlobalSettingIndex::TIME_BOMB] = "TimeBombComponent";
    names[GlobalSettingIndex::DIFFICULTY] = "DifficultyComponent";
    names[GlobalSettingIndex::PIECE_SPREADER] = "PieceSpreaderComponent";
    names[GlobalSettingIndex::BOSS] = "BossComponent";
}

}  // namespace devtools
