/*
 * Gives each kind of piece setting its own panel on top of SettingPanel, which drives them all.
 * The base's Initialize calls Prepare, then StartFolded, then DrawEditorUI, and an edit made
 * through Change draws the panel again. GetGlobalSettingIndex tells which setting a panel edits,
 * while GetIndex gives a coarser kind that several panels may share. The two drawer classes are
 * rows rather than panels: they report a value through a callback and hold their own control
 * connections.
 */
#pragma once
// The panels of the settings that govern pieces: how often new pieces take each colour, when a
// creator spawns its special piece, what a mystery piece may turn into, what a piece spreader
// throws, and the boss's numbers. Their choices come from the game's initializer.

#include <functional>
#include <vector>

#include "devtools/editor/panels/setting_panel.h"
#include "kestrova/contracts/values.h"
#include "kestrova/model/tile.h"

namespace kestrova {
// Forward declarations are enough here because the panels use these types only through pointers
// and references. Code that reads a setting's members has to include its full definition.
class NormalPieceGlobalSetting;
class SpawnPieceGlobalSetting;
class MysteryGlobalSetting;
class SpreaderGlobalSetting;
class BossGlobalSetting;
}  // namespace kestrova

namespace devtools {

// One colour's row. It does not derive from SettingPanel, so it has no Change of its own and
// passes the choice out through `onSelect`.
class ColorDrawer : public host::Component {
  public:
    host::Handle<host::text::Label> nameLabel;
    host::Handle<host::controls::Dropdown> priority;
    host::Handle<host::text::Label> probabilityText;
    // Both arguments are int, so swapping colour and priority still compiles.
    // ColorComponent::OnSelect takes them in this same order.
    std::function<void(int colorIndex, int priority)> onSelect;
    int index = 0;

    // The callback is stored last, so that drawing the row reports nothing.
    void Initialize(std::string name, std::function<void(int, int)> select, int defaultValue, float ratio,
                    int colorIndex);
    void OnSelect(int value);
    // Separate from Initialize, so a row's share can be rewritten without setting up the whole row
    // again. That matters because a share depends on the other colours too.
    void DrawRatio(float ratio);

  private:
    // These connections belong to the row and bypass SettingPanel's connect helpers, so the
    // panel's `drawing` flag does not filter what they report.
    host::Subscriptions controls_;
};

class ColorComponent : public SettingPanel {
  public:
    host::Handle<host::Node> drawersRoot;
    std::vector<host::Handle<ColorDrawer>> drawers;

    kestrova::GlobalSettingIndex GetGlobalSettingIndex() const override {
        return kestrova::GlobalSettingIndex::NORMAL_PIECE;
    }
    ComponentIndex GetIndex() const override { return ComponentIndex::Color; }
    // Runs at Initialize and again after an edit is done, undone or redone, so it must stand being
    // called many times on the same rows.
    void DrawEditorUI() override;
    void OnSelect(int index, int priority);
    // The colour's share of new pieces at the normal difficulty, in percent.
    float Percent(int colorIndex) const;

  private:
    kestrova::NormalPieceGlobalSetting* Setting() const;
};

// CanCreate takes the controller by reference while Level() may return null, so a caller has to
// check Level() first. It is virtual, so a derived panel can replace the test.
class SpawnPieceComponent : public SettingPanel {
  public:
    host::Handle<host::text::Label> titleLabel;
    // OnEndEdit delivers text, but the handlers for these fields take int, so the text must be
    // read as a number in between.
    host::Handle<host::controls::TextField> minCountInput, maxCountInput, generateIntervalInput,
        spawnCountPerTurn;
    host::Handle<host::controls::Slider> maxRateSlider, spawnProbabilitySlider;
    host::Handle<host::text::Label> maxRateText, spawnProbabilityText;
    kestrova::CreatorDetail creatorDetail;

    kestrova::GlobalSettingIndex GetGlobalSettingIndex() const override {
        return kestrova::GlobalSettingIndex::SPAWN_PIECE;
    }
    ComponentIndex GetIndex() const override { return ComponentIndex::Spawn; }
    void DrawEditorUI() override;

    void MinCountInput(int value);
    void MaxCountInput(int value);
    void GenerateIntervalInput(int value);
    void SpawnCountPerTurn(int value);
    void MaxRate(float value);
    void SpawnProbability(float value);

    // Whether the board can spawn the setting's piece at all: a climber changer for climbers, else
    // a creator that has the piece selected.
    virtual bool CanCreate(kestrova::IEditGameController& controller,
                           kestrova::SpawnPieceGlobalSetting& setting);
    kestrova::SpawnPieceGlobalSetting* Setting() const;

  protected:
    // The base clears `controls` just before this call, so connections added to it here are not
    // doubled when the panel is initialized again.
    void Prepare() override;
    // Asked after Prepare and before the first drawing, so the answer may rest on what Prepare
    // found out.
    std::optional<bool> StartFolded() const override;

  private:
    bool canCreate_ = true;
};

// A row that offers one number both as a slider and as a text field, and hands it on as an int
// through `OnValueChanged`.
class MysteryParameterDrawer : public host::Component {
  public:
    host::Handle<host::controls::Slider> slider;
    host::Handle<host::controls::TextField> input;
    host::Handle<host::text::Label> label;
    std::function<void(int)> OnValueChanged;

    void Initialize(std::string title, std::function<void(int)> onValueChanged, int defaultValue);
    // Typed: the slider shows it within 0 to 100, the setting takes it as typed.
    void Input(int value);
    // The slider works in float and the callback takes int, so the value has to become a whole
    // number before it is passed on.
    void Slider(float value);

  private:
    host::Subscriptions controls_;
    // The row needs its own flag: SettingPanel::drawing is protected and this class does not
    // derive from the panel.
    bool drawing_ = false;
};

class MysteryComponent : public SettingPanel {
  public:
    host::Handle<host::Node> paramRoot;
    std::vector<host::Handle<MysteryParameterDrawer>> parameterDrawers;

    kestrova::GlobalSettingIndex GetGlobalSettingIndex() const override {
        return kestrova::GlobalSettingIndex::MYSTERY;
    }
    ComponentIndex GetIndex() const override { return ComponentIndex::Mystery; }
    void DrawEditorUI() override;

  protected:
    std::optional<bool> StartFolded() const override;

  private:
    void SetWeight(std::size_t row, int weight);
    kestrova::MysteryGlobalSetting* Setting() const;
};

class PieceSpreaderComponent : public SettingPanel {
  public:
    host::Handle<host::controls::Dropdown> entityIndex;
    host::Handle<host::controls::Dropdown> color;
    host::Handle<host::Node> colorObject;
    std::vector<kestrova::CreatorDetail> details;
    std::vector<std::string> availableColors;

    kestrova::GlobalSettingIndex GetGlobalSettingIndex() const override {
        return kestrova::GlobalSettingIndex::PIECE_SPREADER;
    }
    // ComponentIndex has no entry for spreaders, so this panel reports the general kind.
    // GetGlobalSettingIndex is what identifies it.
    ComponentIndex GetIndex() const override { return ComponentIndex::GlobalSetting; }
    void DrawEditorUI() override;

    // Both handlers receive a position in the drop-down's option list, not a piece or colour
    // value, so the options and the lists behind them must keep the same order.
    void EntityIndex(int position);
    void Color(int position);

  protected:
    void Prepare() override;
    std::optional<bool> StartFolded() const override;

  private:
    kestrova::SpreaderGlobalSetting* Setting() const;
};

class BossComponent : public SettingPanel {
  public:
    host::Handle<host::controls::TextField> health, moveInterval, moveTiles, abilityInterval,
        abilityTargetTileCount, maxAttackEntityOnScreen;
    host::Handle<host::controls::Toggle> spawnEvenIfNotInMission;
    host::Handle<host::controls::Dropdown> spawnDirection, attackEntityIndex;
    host::Handle<host::controls::Slider> directionChangeProbability;
    host::Handle<host::text::Label> directionChangeText;
    // The order gives each position its meaning: 0 is UP, 1 DOWN, 2 LEFT and 3 RIGHT.
    // SpawnDirection takes such a position, so reordering the list changes what a choice stands
    // for.
    std::vector<kestrova::Direction> availableDirections{kestrova::Direction::UP, kestrova::Direction::DOWN,
                                                         kestrova::Direction::LEFT,
                                                         kestrova::Direction::RIGHT};

    kestrova::GlobalSettingIndex GetGlobalSettingIndex() const override {
        return kestrova::GlobalSettingIndex::BOSS;
    }
    // There is no boss value: the boss panel shares the spawn panel's.
    ComponentIndex GetIndex() const override { return ComponentIndex::Spawn; }
    void DrawEditorUI() override;

    void Health(int value);
    void SpawnEventIfNotInMission(bool value);
    void SpawnDirection(int position);
    void MoveInterval(int value);
    void MoveTiles(int value);
    void AbilityInterval(int value);
    void AbilityTargetTileCount(int value);
    void AttackEntityIndex(int position);
    void MaxAttackEntityOnScreen(int value);
    // Takes a whole number, unlike the float handlers of SpawnPieceComponent, although a slider
    // reports float.
    void DirectionChangeProbability(int value);

  protected:
    void Prepare() override;
    std::optional<bool> StartFolded() const override;

  private:
    kestrova::BossGlobalSetting* Setting() const;
};

}  // namespace devtools
