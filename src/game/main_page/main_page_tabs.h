#pragma once
// The main page's body: a strip of full-width tabs (shop, episode, home, team, nest, left to
// right) over a row of tab buttons. The focused button is two shares of the row wide with its
// title shown, the others one share with the title hidden, and a highlight slides under the
// focused one. A tab type's value is its place in the strip; tabs whose feature is not in the
// game yet are simply absent, and the buttons find their tab by type, not by place.
//
// The home tab holds the play button and the side columns; it places them off screen before the
// page's entry animation and slides them in. Behind them stands the scene a feature puts into its
// slot (the kept episode scene).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/economy/dragon/dragon_screens.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "game/play/tutorial/tutorial_button_holder.h"
#include "game/seams/main_page_tabs.h"
#include "host/animation/tween.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "ui/list/tab_swiper.h"

namespace host::controls {
class LayoutElement;
}
namespace host::render {
class ParticleSystem;
}
namespace host::text {
class Label;
}

namespace game {

class MainPlayButtonHolder;

class TabSwiperMainPage : public ui::TabSwiper {
  public:
    static constexpr float kHighlightSeconds = 0.3f;

    host::Handle<host::Node> selected;  // the highlight under the focused button

    ui::TabSwiperType GetTabSwiperType() const override { return CustomTabSwiperType::MainPage; }

    // Starts an animated switch unless that tab is already the current one.
    void GoToTabSafely(const MainPageTabType& tabType);
    void GoToShopTab() { GoToTabSafely(MainPageTabType::Shop); }
    void GoToHomeTab() { GoToTabSafely(MainPageTabType::Home); }
    void GoToTeamTab() { GoToTabSafely(MainPageTabType::Team); }
    void GoToNestTab() { GoToTabSafely(MainPageTabType::Nest); }
    // Moves the highlight under `parent`, `width` wide, sliding it from where it stood.
    void OnTab(host::Node& parent, float width);
    // The current tab's type, or none while there is no current tab of the main page's types.
    std::optional<MainPageTabType> CurrentTabType() const;
};

// The nest tab's button is also the main page tutorial's target "NestTabButton" while it is active.
class MainPageTabButton : public ui::TabButton, public ITutorialButtonHolder {
  public:
    static constexpr float TabHeight = 128;
    static constexpr float kGrowSeconds = 0.3f;

    std::string tabType;  // the name of its tab's type
    host::Handle<host::Node> iconImage;
    host::Handle<host::text::Label> titleText;
    host::Handle<host::controls::LayoutElement> layoutElement;
    // After a click on the button, and whenever it becomes the focused one.
    host::Signal<const ui::TabType&> onClickTabOrSwipeAfter;

    bool IsFocused() const noexcept { return isFocused_; }
    float TabWidth() const noexcept { return tabWidth_; }

    ui::TabSwiperType GetTabSwiperType() const override { return CustomTabSwiperType::MainPage; }
    // The type its name gives; an unknown name is a scene error and throws.
    ui::TabType GetTabType() const override;
    bool WillInteractWhenFocus() const override { return false; }
    void OnClickTab() override;
    void Initialize(int buttonIndex, ui::TabSwiper& parent) override;
    // Leaves width, place and interactable flag to the row: only the focus changes.
    void ToggleTabButton(int activeButtonIndex, bool playAnim) override;
    void PlayGrowingAnim(bool playAnim);

    T_Page PageType() const override { return T_Page::MAIN; }
    std::string typeName() const override { return "NestTabButton"; }
    host::Node* ButtonTransform() override { return &GetNode(); }
    std::function<void()> OnClickTutorialButton() override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool IsNestButton() const { return tabType == "Nest"; }
    void RegisterAsTarget();
    bool registered_ = false;
    void Grow(bool playAnim);
    void Degrow(bool playAnim);
    void SetTitleAlpha(float alpha);
    std::string TweenId() const;

    float tabWidth_ = 0;
    bool isFocused_ = false;
};

// Beside a tab button: where flying gains and a hatched dragon land on it, and its "new" marker,
// which shows once a flight has ended there and hides when the player opens the nest tab.
class AnimatableMainPageTabButton : public host::Component,
                                    public IGainAnimatable,
                                    public IDragonTutorialHolder {
  public:
    host::Handle<MainPageTabButton> parent;
    host::Handle<host::render::ParticleSystem> gainEffect;  // optional
    host::Handle<host::Node> gainDestPosition;
    host::Handle<host::Node> newBadgeObject;  // optional

    // "HomeTab" or "NestTab" after the button's type, else empty.
    std::string ListenerKey() const;

    host::Node& sceneObject() override { return GetNode(); }
    void GainItem(const RewardInfo*) override {}
    void OnArrived(const RewardInfo* rewardInfo = nullptr) override;
    glm::vec3 GetDestPos(const RewardInfo* rewardInfo) override;
    glm::vec3 GetDestScale() override;
    // Where a hatched dragon lands.
    glm::vec3 GetDestPos() override;
    // A flight to this button has ended.
    void OnWillEnd() override;

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Register();
    std::string registeredKey_;
    host::Subscription focus_;
};

class HomeTab : public ui::Tab {
  public:
    static constexpr float kSlideSeconds = 0.2f;

    host::Handle<MainPlayButtonHolder> playButton;
    host::Handle<host::Node> playButtonRoot;
    host::Handle<host::Node> leftUIRoot;
    host::Handle<host::Node> rightUIRoot;
    host::Handle<host::Node> episodeRoot;  // behind the play button: the previous episode's scene

    ui::TabType GetTabType() const override { return MainPageTabType::Home; }
    // The home scene put into `episodeRoot` again by the features that fill it (the kept episode
    // scene, for the episode before the current one; game/seams/main_page.h, `homeScenes`).
    void LoadEpisode();
    // The scene goes back to its keeper.
    void UnloadEpisode();
    // The kit's set-up, then the play button on the player's next level.
    void Initialize(ui::TabSwiper& parent) override;
    // The play button below the screen and the side columns beside it.
    void InitUI();
    // Slides them back in; nothing waits for it.
    void ShowUIAnimation();
    void SetPlayButtonInteractable(bool interactable);
    // The start-up funnel's step of the home screen, then the kit's.
    host::Task<bool> OnDidLoad() override;

  protected:
    // A tab switched off or destroyed with its page never takes the kept scene with it; it
    // borrows the scene again when it comes back.
    void OnEnable() override;
    void OnDisable() override;

  private:
    // The entry of the home scenes whose scene the slot shows, if any.
    std::optional<std::size_t> shownScene_;
};

}  // namespace game
