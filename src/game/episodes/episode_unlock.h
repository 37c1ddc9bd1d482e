#pragma once
// Episode rows and the popups that announce episodes:
// - EpisodeItem: one episode of the list: number, title, thumbnail (grey while the episode lies
//   ahead), the kind's badge, a lock until the episode is announced and a mark once it is done.
// - "EpisodeUnlockPopup": announces a newly reached episode by opening its row's lock; the main
//   page's entry walk opens it while `EpisodeManager::NeedShowUnlockPopup()`.
// - "Episode1LoadingPopup": the one-time interlude between the prologue and the first episode.

#include <string>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "ui/popup/base_popup.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}

namespace game::episode {

class EpisodeItem : public host::Component {
  public:
    static constexpr float kUnlockTintSeconds = 1.0f;

    host::Handle<host::Node> root;
    host::Handle<host::text::Label> episodeNumberText;
    host::Handle<host::text::Label> episodeTitleText;
    host::Handle<host::render::UiImage> episodeImage;
    host::Handle<host::Node> comingsoonImage;
    host::Handle<host::render::UiImage> episodeBadge;
    host::Handle<host::animation::AnimatorComponent> locker;     // "lock", "unlock_idle", "unlock"
    host::Handle<host::animation::AnimatorComponent> completed;  // "off", "on_idle", "on"
    host::Handle<host::Node> line;
    host::Handle<host::Node> unlockLevelHolder;

    static std::string ThumbnailOf(int index);
    // Draws catalogue row `index` from the stored progress.
    void SetData(int index);
    host::Task<> UnlockAnimation();
    int Index() const noexcept { return index_; }

  private:
    void SetGrey(bool grey);
    int index_ = 0;
};

class EpisodeUnlockPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "EpisodeUnlockPopup";

    host::Handle<EpisodeItem> episodeItem;
    host::Handle<host::animation::AnimatorComponent> titleAnimator;
    host::Handle<host::Node> continueButton;

    std::string ClassName() const override { return kName; }
    bool CanEscape() const override { return false; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    host::Task<> UnlockAsync(int currentEpisodeIndex);
    void ShowContinueButton();
    void OnClickContinue();
};

class Episode1LoadingPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "Episode1LoadingPopup";

    host::Handle<host::animation::AnimatorComponent> animator;

    static bool CanShow();
    std::string ClassName() const override { return kName; }
    bool AutoSetSortingOrder() const override { return false; }
    bool CanEscape() const override { return false; }
    void OnWillEnter(const ui::HandlerParam& param) override;

  private:
    host::Task<> Play();
};

// The unlock popup on the main page's entry, while a newly reached episode is not announced yet.
class EpisodeUnlockPopupCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override { return EpisodeUnlockPopup::kName; }
    bool CanShow() override;
};

}  // namespace game::episode
