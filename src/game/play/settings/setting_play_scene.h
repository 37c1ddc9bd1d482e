#pragma once
// The settings panel of the play page: the gear opens a column of buttons over a dark curtain,
// and the column's quit button asks whether to give the level up. While the panel is open the
// page ignores taps on the board (IsSettingOn); it counts as open only once its opening has
// played out, and closing it, at any moment, ends that opening where it stands.

#include <string>
#include <utility>
#include <vector>

#include "host/animation/tween.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/render/graphics.h"
#include "host/scene/component.h"

namespace game {

class SettingPlaySceneHandler;

// The curtain behind the open panel.
class SettingPlaySceneMaskHandler : public host::Component {
  public:
    static constexpr const char* kSettingSortingLayerName = "Front";
    static constexpr int kSettingOrderInLayer = -10002;

    host::Handle<host::render::UiImage> curtain;
    host::Handle<host::render::Canvas> canvas;
    host::Handle<SettingPlaySceneHandler> settingRoot;

    void ToggleCurtain(bool active);
    // A tap on the curtain while the panel is open closes it, as the gear does.
    void OnClickMiddleBackground();

  private:
    // The canvas's sorting before the panel opened; none until then.
    std::optional<std::pair<host::render::SortingLayer, int>> cachedDefaultLayer_;
};

class SettingPlaySceneHandler : public host::Component {
  public:
    static constexpr float kButtonSpacing = 110;

    host::Handle<host::render::Canvas> canvas;
    host::Handle<host::Node> buttonRoot;
    std::vector<host::Handle<host::Node>> buttons;  // in column order
    host::Handle<SettingPlaySceneMaskHandler> settingMaskHandler;
    host::Handle<host::Node> settingIcon;
    // The slashes over the column's switches while each is off.
    host::Handle<host::Node> musicOff, soundOff, hapticOff;

    bool IsSettingOn() const noexcept { return isSettingOn_; }

    void UpdateSettingsButtons(bool open, bool playAnimation);
    // The gear, the play page's back key and a forwarded tap: opens or closes the panel while the
    // board waits for the player.
    void OnClickSettingButton();
    void OnClickObject() { OnClickSettingButton(); }
    // Gives the level up once the player confirms.
    void OnClickQuit();
    // The app was paused: the panel opens, unless a popup shows.
    void OnPause();
    // The column's switches.
    void OnClickMusic();
    void OnClickSound();
    void OnClickHaptic();

  protected:
    void Start() override;
    void OnEnable() override;

  private:
    void ToggleSettings(bool open, bool playAnimation);
    host::Task<> QuitAsync();
    void TakeButtons();
    void DrawSwitches();

    bool isSettingOn_ = false;
    bool tookButtons_ = false;
    host::Sequence buttonSeq_;
    host::Tween gearTurn_;
};

}  // namespace game
