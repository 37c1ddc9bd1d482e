#pragma once
// Toasts: a short line that pops up, rises and fades without blocking input ("Your lives are
// full"). ToastMessageSystem is the game's one toast, a singleton holding one label: a new toast
// replaces the one on screen, which stops where it is. ToastMessageAnim is a pooled toast that
// rises from a parent a screen chooses.
//
// The one toast is drawn from the "ui/toast_message" prefab: made as a root of its own when the
// scene has no toast, kept across scene loads.

#include <string>
#include <string_view>

#include "foundation/scene/asset_pool.h"
#include "foundation/scene/singleton_component.h"
#include "host/animation/ease.h"
#include "host/core/handle.h"

namespace host::text {
class Label;
}
namespace host::render {
class CanvasGroup;
}

namespace ui {

enum class MessageType {
    LivesAreFull = 0,
    MustOpenLevel = 1,
    GoToTheHome = 2,
    ThreeCharactersNeeded = 3,
    InvalidName = 4,
    InvalidDescription = 5,
    NetworkIsUnstable = 6,
    NameChangedSuccess = 7,
    RequiredLevelLimit = 8,
    AlreadyHasJoinedTeam = 9,
    TeamIsFull = 10,
};

// The text of a message kind; "{0}" marks where a sub-message goes.
std::string_view MessageText(MessageType type);

class ToastMessageSystem : public foundation::SingletonComponent<ToastMessageSystem> {
  public:
    static constexpr std::string_view kPrefab = "ui/toast_message";
    static constexpr std::string_view kTweenId = "message";

    float duration = 1;   // of the rise
    float distance = 50;  // how far below its end the toast starts
    host::Ease easeing = host::Ease::Linear;
    host::Handle<host::text::Label> messageText;
    host::Handle<host::Node> messageRoot;  // what pops, rises and fades: the label and its backing

    // The table's text, with `subMessage` in place of "{0}" when one is given.
    static void ShowMessage(MessageType type, std::string_view subMessage = {});
    // Shows `message` ending `endPosY` units above the toast's anchor, held there `hold` seconds
    // before it fades.
    void ShowMessage(std::string_view message, float endPosY, double hold = 0.2);
    // Shows `message` ending `aboveUnits` above `anchor` (below for a negative figure), an element
    // of any screen canvas, so that it rises beside what was tapped; centred across the screen.
    void ShowMessageAt(std::string_view message, const host::Node& anchor, float aboveUnits);

  protected:
    void Init() override;

  private:
    host::render::CanvasGroup& Group();
    // The backing grows to the lines of its text (some toasts take two), never below this.
    void FitToText();
    float baseHeight_ = 0;
};

class ToastMessageAnim : public foundation::Recycler {
  public:
    static constexpr std::string_view kItemName = "ToastMessageAnim";
    static constexpr std::string_view kPrefab = "ui/toast_message_anim";

    host::Handle<host::Node> scaleRoot;
    host::Handle<host::text::Label> messageText;

    // A toast from the pool under `parent`, already rising; null, logged, when the pool has none.
    static ToastMessageAnim* Show(std::string_view message, host::Node* parent);
    // Back to the pool at once.
    void Abandon();

  protected:
    void OnDisable() override;

  private:
    void Initialize(std::string_view message);
    host::Task<> Animate();
};

}  // namespace ui
