#pragma once
// The popups of a won level.
//
// - LevelCompletePopup: the congratulation that plays as soon as the level is won; it closes
//   itself 1740 ms later, and neither the back key nor the curtain cuts it short. Only this popup
//   closes then: if it was taken away or another popup came over it, that one stays.
// - ClearPopup: the end popup of the won level. Opening it books the win in the level's records;
//   its "next" button (it reads "Continue") or the close button close it with a
//   ClearPopupResult that tells the play page where to go, which books the level as cleared.
//
// A level won by play is counted once whenever the app is killed. The end sequence writes a
// WonLevelNote in the one commit of what the features count for the win; the opening marks its
// books in the note in their commit, and the close's booking lets the note go in its own. A start
// that finds the note (a kill came in between) books what the popup had not, before the first
// page: the level is cleared, and nothing counts the win a second time.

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

// A won level whose clear the popup has not booked yet.
struct WonLevelNote {
    int levelIndex = 0;       // zero-based
    int remainMove = 0;       // before bonus time spent them
    bool firstClear = false;  // not cleared before the win: the popup's answer
    bool booksLevel = true;   // a level from the editor books no clear
    bool opened = false;      // the opening's books are in

    template <class V>
    void Fields(V& v) {
        v("levelIndex", levelIndex);
        v("remainMove", remainMove);
        v("firstClear", firstClear);
        v("booksLevel", booksLevel);
        v("opened", opened);
    }
};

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

    static constexpr const char* kWonLevelKey = "WON_LEVEL_AWAITING_CLEAR";

    // Queues the popup for the won level; yields what it closes with, a ClearPopupResult.
    static host::Task<ui::HandlerParam> QueueClearPopup(host::Ref<custom::view::GameEndResult> result);

    // Writes the note of a level just won, for the commit of what the features count for it.
    static void NoteWin(const WonLevelNote& note);
    // The note left, if any (a note that does not read is dropped).
    static std::optional<WonLevelNote> FindWonLevel();
    // Books the level as cleared and lets its note go, in one commit.
    static void BookClear(int levelIndex, bool booksLevel);
    // At a start: the clear of a won level whose popup a kill took away, booked as the popup would
    // have, the opening's books too unless they were in.
    static void BookUnfinishedClear();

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
    // What the opening books for the won level, whose moves left are kept when known.
    static void BookOpening(int levelIndex, bool firstClear, std::optional<int> remainMove);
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
