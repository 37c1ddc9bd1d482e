#pragma once
// The play button of the popups that lead into a level (the ready popup, the fail popup): it
// shows in the level's theme and closes its popup with a PlayButtonResult.

#include <string>

#include "host/core/handle.h"
#include "host/scene/component.h"

namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}

namespace game {

class PlayButtonsHolder : public host::Component {
  public:
    host::Handle<host::render::UiImage> playButtonImage;
    host::Handle<host::text::Label> playButtonText;

    int LevelIndex() const noexcept { return levelIndex_; }

    // The level the button plays, and the button in its theme.
    void Init(int levelIndex);
    // The play button: feedback, then closes the popup with the flag true.
    void OnClickPlay();
    // Closes the popup that holds the buttons with a result of `goToLevel` and this level.
    void ClosePopupWithPlayButtonResult(bool goToLevel);

  private:
    int levelIndex_ = 0;
};

}  // namespace game
