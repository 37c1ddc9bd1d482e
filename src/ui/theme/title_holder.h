#pragma once
// The title block of the level popups: the level number over a normal or a hard background,
// with a fire decoration that burns for hard and very hard levels. Other popups put their own
// titles in the same block.

#include <string>

#include "host/core/handle.h"
#include "host/scene/component.h"
#include "ui/theme/theme.h"

namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}

namespace ui {

// Hidden for NORMAL; otherwise shown, with the fire of its difficulty.
class FireHolder : public host::Component {
  public:
    host::Handle<host::Node> hardFire;
    host::Handle<host::Node> superHardFire;

    void SetupTheme(Difficulty difficulty);
};

class TitleHolder : public host::Component {
  public:
    host::Handle<host::text::Label> levelIndexText;
    host::Handle<host::Node> bg;  // the normal background; may be absent
    host::Handle<host::render::UiImage> hardLevelBG;
    host::Handle<FireHolder> fireHolder;

    // The title, the player's attempt record and the level's theme, in this order.
    void UpdateLevelTitle(int levelIndex, bool isClear, bool updateKey);
    // "Level N" for the zero-based index N - 1.
    void UpdateLevelIndexText(int levelIndex);
    void SetTitle(const std::string& title);
    // Nothing for no theme (its asset is missing).
    void SetupTheme(const Theme* theme);

  protected:
    // The hard background stays hidden until a theme is set up (from Start on, for a prefab
    // that binds it after enabling).
    void OnEnable() override;
    void Start() override;

  private:
    bool themed_ = false;  // since the last enabling
};

}  // namespace ui
