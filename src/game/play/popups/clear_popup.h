#pragma once
// The popups of a won level.
//
// - LevelCompletePopup: the congratulation that plays as soon as the level is won; it closes
//   itself 1740 ms later, and neither the back key nor the curtain cuts it short. Only this popup
//   closes then: if it was taken away or another popup came over it, that one stays.
// - ClearPopup: the end popup of the won level. Opening it books the win in the level's records;
//   its "next" button (it reads "Continue") or the close button close it with a
//   ClearPopupResult that tells the play page where to go.

#include <optional>
#include <string>

#include "game/play/popups/result_popup.h"
#include "host/core/handle.h"
#include "host/core/task.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}
namespace custom::view {
class GameEndResult;
}

namespace game {

struct ClearPopupResult {
    ClearPopupResult(int levelIndex, bool isFirstClear)
        : levelIndex(levelIndex), isFirstClear(isFirstClear) {}
    int levelIndex;     // zero-based
    bool isFirstClear;  // not cleared before: at least the number of cleared levels at opening
    bool goToNextLevel = false;
};

class ClearPopup : public ResultPopup {
  public:
    static constexpr const char* kName = "ClearPopup";

    host::Handle<host::animation::AnimatorComponent> starAnimator;
    host::Handle<host::text::Label> scoreText;  // "Score 48,250": the level's final score
    host::Handle<host::text::Label> bonusCoinCount;
    host::Handle<host::Node> magicPower;
    host::Handle<host::Node> collectBlockRoot;
    host::Handle<host::render::UiImage> collectBlockImage;
    host::Handle<host::text::Label> collectBlockCount;
    host::Handle<host::Node> quitButton;
    host::Handle<host::Node> raceBanner;
    // The button on and the row of extras above it (the week's blocks, the magic power).
    host::Handle<host::Node> nextButton;
    host::Handle<host::Node> extrasRow;
    host::Handle<host::render::UiImage> starBG;
    host::Handle<host::render::UiImage> starGlow;

    // Queues the popup for the won level; yields what it closes with, a ClearPopupResult.
    static host::Task<ui::HandlerParam> QueueClearPopup(host::Ref<custom::view::GameEndResult> result);

    std::string ClassName() const override { return kName; }
    // The curtain answers as the close button does.
    ui::HandlerParam DefaultCloseParam() const override;
    // Null until the popup has opened.
    const ClearPopupResult* Result() const noexcept { return result_ ? &*result_ : nullptr; }

    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidEnter(const ui::HandlerParam& param) override;
    // The back key acts as the close button while that shows; one pressed before the results
    // had opened was meant for the board and bonus time, and is not taken for a close.
    void OnEscape() override;
    bool TakesBackKeyFromOpening() const override { return false; }
    void OnClickNext();
    void OnClickQuit();
    void SetupTheme(const ui::Theme* theme);

  private:
    void QuitPopup(bool goToNextLevel);
    void PlaceNextButton();
    std::optional<ClearPopupResult> result_;
    std::optional<float> nextButtonY_;  // where the scene put the button on
};

class LevelCompletePopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "LevelCompletePopup";
    static constexpr double kShowSeconds = 1.74;

    host::Handle<host::animation::AnimatorComponent> characterAnimator;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    // A show the player waits through: neither cuts it short.
    void OnEscape() override {}
    void OnClickCurtain() override {}

  private:
    host::Task<> ShowThenClose();
};

}  // namespace game
