#pragma once
// How the team screens open their popups, and what every team popup shares.
//
// - PopupUtility opens a team popup by name through the popup manager, which builds it from its
//   prefab under content/prefabs/team/ on first use; Close shuts the top popup at once (no
//   out-animation, its queued followers dropped) and frees it, so team popups hold no memory
//   while closed. A popup whose prefab is missing fails the opening with a logged error and its
//   request answers nothing; it never waits for an asset.
// - A close asked for while the manager is changing a popup waits for the change to end and is
//   tried again on the popup it was meant for; IsChanging() holds until it has run.
// - TeamPopupHandler plays "band_popup" as it enters and when it has left, gives each showing a
//   task scope that closes as the popup starts to leave (work started for that showing stops
//   there), and closes through PopupUtility on a tap outside or its close button while it is the
//   top popup and no screen lock is held. The back key closes it with the manager's animation.

#include <string>
#include <string_view>

#include "host/core/task.h"
#include "ui/popup/base_popup.h"
#include "ui/popup/popup_manager.h"

namespace platform::band {
enum class DBErrorCode : std::int32_t;
}

namespace game::team {

inline constexpr const char* kNetworkUnstableText = "Network is unstable.\nPlease try after a while.";
inline constexpr const char* kAlreadyHelpedText = "You already helped this clan member.";
inline constexpr const char* kLoadingText = "Loading...";

// The team's routines that belong to no screen (a score sent after a level), for the app's run.
host::TaskScope& TeamTasks();
// "band_button_click" and the button pulse.
void PlayTeamClick();
// Every badge view drawn again after the team's badges changed, the main page's Team tab dot too.
void RedrawTeamBadges();
// The game's one toast, ending `endPosY` above its anchor.
void Toast(std::string_view text, float endPosY = 0);
// The developer flag of the device profile: failures then show their code's name.
bool IsDeveloperMode();
std::string_view CodeName(platform::band::DBErrorCode code);
// The toast of a failed team call that has no text of its own: the network text, or in developer
// mode the code's name (a transaction failure is the network text there too). A tap whose call
// failed, the services down or refusing, never passes in silence.
void ToastFailure(platform::band::DBErrorCode code);

class PopupUtility {
  public:
    static void Show(const std::string& popupName, ui::HandlerParam param = {},
                     ui::CloseCallback closeCallback = {});
    // The value the popup was closed with; empty when it never opened or closed without one.
    static host::Task<ui::HandlerParam> ShowAsync(std::string popupName, ui::HandlerParam param = {});
    static void Queue(const std::string& popupName, ui::HandlerParam param = {},
                      ui::CloseCallback closeCallback = {});
    // Closes the top popup at once with `param` as its result, then frees it.
    static void Close(ui::HandlerParam param = {});
    static void CloseAll(ui::HandlerParam param = {});

    static bool IsChanging();
    // Completes at the first frame at which nothing is changing.
    static host::Task<> WaitStable();
    static bool IsAllPopupClosed();
    // No popup open, and none for more than `seconds` of game time.
    static bool IsAllPopupClosedWithin(double seconds);
    static double LastAllClosedTime();

  private:
    static host::Task<bool> Load(std::string popupName);
    static host::Task<> ShowRoutine(std::string popupName, ui::HandlerParam param,
                                    ui::CloseCallback closeCallback, bool queue);
    static host::Task<> CloseRoutine(ui::HandlerParam param);
    static void Destroy(const std::string& popupName);
};

class TeamPopupHandler : public ui::BasePopupHandler {
  public:
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnDidLeave() override;
    void OnClickCurtain() override;
    // The close button: click, then closes with no result.
    void OnClickClose() override;
    // Closes this popup (the top one) with `result`.
    void CloseWith(ui::HandlerParam result);

    // Work of this showing: closed as the popup starts to leave.
    host::TaskScope& ShowingTasks() noexcept { return showing_; }

  protected:
    void OnDropped() override { showing_.Close(); }

  private:
    host::TaskScope showing_{"TeamPopup"};
};

}  // namespace game::team
