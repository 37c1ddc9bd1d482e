/*
 * Each class pairs the handles of one panel's controls with the handlers that answer them, built
 * on the hooks of SettingPanel. GetIndex identifies the panel, GetGlobalSettingIndex the setting
 * it edits, Prepare connects the controls and DrawEditorUI fills them. Panels that return NONE
 * work on the level or the inspector; the others reach their record through a private Setting()
 * that gives the concrete type, or null.
 */
#pragma once
// The inspector's fixed panels and the panels of the plain settings: the overview (file, author,
// description, level number), the board size, the star scores, the difficulty and the time bomb.

#include "devtools/editor/panels/setting_panel.h"

namespace kestrova {
// Forward declarations are enough here because the classes appear only as pointers. The casts in
// Setting() need the full types, which the source file includes.
class ScoreGlobalSetting;
class DifficultyGlobalSetting;
class TimeBombGlobalSetting;
}  // namespace kestrova

namespace devtools {

// The input handlers record edits that can be reverted. Go and New start tasks that first check
// the level for changes, while Reset, Save and Open pass the work on.
class OverviewComponent : public SettingPanel {
  public:
    host::Handle<host::controls::TextField> savePathInput;
    host::Handle<host::controls::TextField> authorInput;
    host::Handle<host::controls::TextField> descriptionInput;
    // Read when Go is pressed. Unlike the other three fields it has no end-edit handler, so typing
    // a number does nothing by itself.
    host::Handle<host::controls::TextField> levelIndexInput;

    kestrova::GlobalSettingIndex GetGlobalSettingIndex() const override {
        return kestrova::GlobalSettingIndex::NONE;
    }
    ComponentIndex GetIndex() const override { return ComponentIndex::Overview; }
    void DrawEditorUI() override;

    void SavePathInput(const std::string& text);
    void AuthorInput(const std::string& text);
    void DescriptionInput(const std::string& text);
    void OnClickGo();
    void OnClickNew();
    void OnClickReset();
    void OnClickSave();
    void OnClickOpen();
    // Asks before leaving a modified level, then opens the number's file, or a new level there.
    host::Task<> ChangeLevelIndex(int newLevelIndex);

    // The position of the order-th `find` (from 1), or -1.
    static int FindNth(const std::string& value, char find, int order);
    // The text before its third line feed.
    static std::string Truncate(const std::string& value);

  protected:
    void Prepare() override;

  private:
    host::Task<> NewLevel();
};

// Typed sizes go to the inspector and wait there until OnClickResize applies them.
class ResizeComponent : public SettingPanel {
  public:
    host::Handle<host::controls::TextField> widthInput;
    host::Handle<host::controls::TextField> heightInput;

    kestrova::GlobalSettingIndex GetGlobalSettingIndex() const override {
        return kestrova::GlobalSettingIndex::NONE;
    }
    ComponentIndex GetIndex() const override { return ComponentIndex::Resize; }
    void DrawEditorUI() override;

    // The remembered size the resize button applies; not an edit of the level.
    void WitchInput(const std::string& text);
    void Height(const std::string& text);
    void OnClickQuickResize(int resizeOption);
    void OnClickResize();

  protected:
    void Prepare() override;
};

// Holds the scores for one to three stars. With the automatic calculation on, typed scores are
// refused and the stored ones shown again.
class ScoreComponent : public SettingPanel {
  public:
    host::Handle<host::controls::TextField> score1Input;
    host::Handle<host::controls::TextField> score2Input;
    host::Handle<host::controls::TextField> score3Input;
    host::Handle<host::controls::Toggle> autoCalculated;

    kestrova::GlobalSettingIndex GetGlobalSettingIndex() const override {
        return kestrova::GlobalSettingIndex::SCORE;
    }
    ComponentIndex GetIndex() const override { return ComponentIndex::Score; }
    void DrawEditorUI() override;

    // These wrappers fix the star number, counted from 1, which ScoreInput turns into a list
    // position.
    void Score1Input(const std::string& text) { ScoreInput(1, text); }
    void Score2Input(const std::string& text) { ScoreInput(2, text); }
    void Score3Input(const std::string& text) { ScoreInput(3, text); }
    // Switching on calculates the scores from the level; switching off leaves the current ones in
    // place.
    void AutoCalculated(bool value);

  protected:
    void Prepare() override;

  private:
    void ScoreInput(int star, const std::string& text);
    kestrova::ScoreGlobalSetting* Setting() const;
};

// The three flags are independent: setting one does not clear the others.
class DifficultyComponent : public SettingPanel {
  public:
    host::Handle<host::controls::Toggle> normalToggle;  // the tutorial flag
    host::Handle<host::controls::Toggle> hardToggle;
    host::Handle<host::controls::Toggle> veryHardToggle;
    host::Handle<host::controls::TextField> expectedFailInput;

    kestrova::GlobalSettingIndex GetGlobalSettingIndex() const override {
        return kestrova::GlobalSettingIndex::DIFFICULTY;
    }
    ComponentIndex GetIndex() const override { return ComponentIndex::Difficulty; }
    void DrawEditorUI() override;

    void NormalToggle(bool value);
    void HardToggle(bool value);
    void VeryHardToggle(bool value);
    void ExpectedFailInput(float value);

  protected:
    void Prepare() override;

  private:
    kestrova::DifficultyGlobalSetting* Setting() const;
};

// Edits a single number, the creationTimeCount of its setting.
class TimeBombComponent : public SettingPanel {
  public:
    host::Handle<host::controls::TextField> countInput;

    kestrova::GlobalSettingIndex GetGlobalSettingIndex() const override {
        return kestrova::GlobalSettingIndex::TIME_BOMB;
    }
    ComponentIndex GetIndex() const override { return ComponentIndex::TimeBomb; }
    void DrawEditorUI() override;

    void CountInput(const std::string& text);

  protected:
    void Prepare() override;

  private:
    kestrova::TimeBombGlobalSetting* Setting() const;
};

}  // namespace devtools
