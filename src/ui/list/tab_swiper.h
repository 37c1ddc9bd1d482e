#pragma once
// Tabbed screens: a horizontal strip of full-width tabs that the player changes by dragging
// sideways or by tapping a row of tab buttons. The strip snaps to a tab with a short animation,
// and only tabs on screen are live: a tab's canvases come on when it comes into view and its
// input (raycasters and scroll views) once it has arrived; every other tab is switched off.
//
// Swipers register by type with the app, so any screen can send a swiper to a tab by type. The
// game subclasses TabSwiper, Tab and TabButton and defines the types.
//
// A table view inside a tab hands sideways drags to the swiper by itself; any other scroll view
// gets a SwipeConflictHandler, placed on its node before the scroll view.

#include <functional>
#include <glm/vec2.hpp>
#include <optional>
#include <vector>

#include "foundation/utility/enum_alt.h"
#include "host/animation/tween.h"
#include "host/controls/scroll_view.h"
#include "host/controls/selectable.h"
#include "host/core/cancellation.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/input/input.h"
#include "host/scene/component.h"

namespace ui {

// The game defines the values of both.
struct TabSwiperType : foundation::EnumAlt<TabSwiperType> {
    TabSwiperType(std::int32_t value, std::string name) : EnumAlt(value, std::move(name)) {}
};
struct TabType : foundation::EnumAlt<TabType> {
    TabType(std::int32_t value, std::string name) : EnumAlt(value, std::move(name)) {}
};

class TabSwiper;
class TabButton;

class Tab : public host::Component {
  public:
    host::Handle<TabSwiper> parentTabSwiper;
    // Switched on when the tab comes into view, and once it is current and has arrived.
    std::vector<host::Handle<host::Component>> onWillLoadComponents;
    std::vector<host::Handle<host::Component>> onDidLoadComponents;

    virtual TabType GetTabType() const = 0;
    virtual void Initialize(TabSwiper& parent);
    virtual void UnInitialize() {}
    virtual void Refresh() {}
    virtual void OnWillLoad();
    virtual host::Task<bool> OnDidLoad();
    virtual void OnDidUnload();

  protected:
    // The tab's canvases.
    virtual void InitOnWillLoadComponents();
    // The tab's raycasters, then its scroll views.
    virtual void InitOnDidLoadComponents();
    virtual void ToggleComponent(host::Component& component, bool active);

    void InitTogglableComponents();
    template <class T>
    void AddLoadComponents(std::vector<host::Handle<host::Component>>& list) {
        for (T* found : GetNode().GetComponentsInChildren<T>())
            list.emplace_back(found);
    }
    void ToggleOnWillLoadComponents(bool active) { ToggleComponents(onWillLoadComponents, active); }
    void ToggleOnDidLoadComponents(bool active) { ToggleComponents(onDidLoadComponents, active); }
    void ToggleComponents(const std::vector<host::Handle<host::Component>>& list, bool active);
};

// One tab of a swiper.
struct TabInfo : host::Counted {
    TabInfo(int tabIndex, Tab& tabComponent, TabButton* tabButton)
        : index(tabIndex), tab(&tabComponent), button(tabButton) {}

    int index;  // the tab's position among the strip's children
    host::Handle<Tab> tab;
    host::Handle<TabButton> button;
    glm::vec2 position{0, 0};
    // The tab has had OnDidLoad since it was last unloaded, so its input is on.
    bool loaded = false;

    void Initialize(TabSwiper& swiper);
    void UpdatePositionAndSize(glm::vec2 tabSize);
};

class TabSwiper : public host::Component,
                  public host::input::IBeginDragHandler,
                  public host::input::IDragHandler,
                  public host::input::IEndDragHandler {
  public:
    host::Handle<host::Node> tabParent;  // the strip: its children are the tabs
    host::Handle<host::Node> tabButtonParent;
    float percentThreshold = 0.2f;  // share of a tab's width a drag must cover to change tab
    float easing = 0.2f;            // seconds of the snap
    std::function<void(const TabInfo&)> onDidGoToTab;

    // The live swiper registered under `type`, or null.
    static TabSwiper* GetTabSwiper(const TabSwiperType& type);

    virtual TabSwiperType GetTabSwiperType() const = 0;

    void Initialize();
    void Initialize(const TabType& defaultTabType);
    void Reload();
    void UnInitialize();
    void Refresh();

    // Moves to a tab; true when it arrived (and its OnDidLoad said so), false when a later move
    // cut it short. Callers usually hand it to the swiper's routines.
    host::Task<bool> GoToTab(TabType type, bool playAnim);
    host::Task<bool> GoToTab(int targetIndex, bool playAnim);

    // The index-th tab among those whose node is active now, or null.
    TabInfo* GetTabInfo(int index) const;
    // The first active tab of `type`, or null.
    TabInfo* GetTabInfo(const TabType& type) const;
    void UpdateButtons(int activeButtonIndex, bool playAnim);

    bool IsInit() const noexcept { return isInit_; }
    Tab* CurrentTab() const noexcept { return currentTabInfo_ ? currentTabInfo_->tab.Get() : nullptr; }
    const TabInfo* CurrentTabInfo() const noexcept { return currentTabInfo_.Get(); }
    int ActiveTabCount() const noexcept { return static_cast<int>(tabInfos_.size()); }
    glm::vec2 TabSize() const noexcept { return tabSize_; }
    const std::vector<host::Ref<TabInfo>>& TabInfos() const noexcept { return tabInfos_; }
    // The tabs switched on since the last completed move, the current one included.
    const std::vector<host::Ref<TabInfo>>& VisibleTabs() const noexcept { return tempVisibleTabs_; }

    void OnBeginDrag(host::input::PointerEvent& event) override;
    void OnDrag(host::input::PointerEvent& event) override;
    void OnEndDrag(host::input::PointerEvent& event) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

    virtual bool CanShowDrag(float difference, float dragTime) { return true; }
    // An animated move starts.
    virtual void OnAnimSwipe(bool isDifferentTab) {}

    void LoadTabInfo(TabInfo& info);
    void AddIntermediateVisibleTabs(int index1, int index2);
    // How far the pointer has dragged the strip, in tab units of the strip's parent; positive
    // towards the next tab, held inside the first and last tab.
    float GetTouchDifference(const host::input::PointerEvent& event) const;
    void UpdateTabSwiperSize();
    void InitTabInfos();

  private:
    void AddVisible(TabInfo& info);

    std::vector<host::Ref<TabInfo>> tabInfos_;
    std::vector<host::Ref<TabInfo>> tempVisibleTabs_;  // in the order they came on
    std::optional<host::CancellationSource> tokenSource_;
    host::Tween snap_;
    host::Ref<TabInfo> currentTabInfo_;
    bool isInit_ = false;
    std::int64_t pointerId_ = 0;
    double dragStartTime_ = 0;
    glm::vec2 tabSize_{0, 0};
    host::Subscription pointerDown_;
};

class TabButton : public host::Component {
  public:
    int index = 0;
    host::Handle<TabSwiper> parentTabSwiper;
    host::Handle<host::controls::Button> button;  // the own node's when empty

    virtual TabSwiperType GetTabSwiperType() const = 0;
    virtual TabType GetTabType() const = 0;
    // Whether the button stays clickable while its tab is current.
    virtual bool WillInteractWhenFocus() const = 0;

    virtual void OnClickTab();
    virtual void Initialize(int buttonIndex, TabSwiper& parent);
    virtual void ToggleTabButton(int activeButtonIndex, bool playAnim);

  protected:
    void Start() override;

    virtual void UpdateButtonWidth(int activeButtonIndex, bool playAnim);
    virtual void UpdateButtonPosition(int activeButtonIndex, bool playAnim);
    virtual float GetButtonWidth(int activeButtonIndex) const;
    virtual float GetButtonPositionX(int activeButtonIndex) const;

  private:
    // Takes the node's button when none is set and listens to its clicks.
    void Bind();

    const host::controls::Button* bound_ = nullptr;
    host::Subscription click_;
};

// The swipers of the app by type, and the hook that hears every tab-button click.
class TabSwiperRegistry {
  public:
    TabSwiper* Find(const TabSwiperType& type) const;
    // Takes the type's entry when it is free or its swiper is gone.
    void Register(TabSwiper& swiper);

    host::Signal<const TabType&> onClickTabButton;

  private:
    std::vector<std::pair<std::int32_t, host::Handle<TabSwiper>>> swipers_;  // in registration order
};

// Sits on a scroll view inside a tab, before the scroll view itself: a drag that starts mostly
// sideways goes to the container above (the swiper) and the scroll view keeps still; any other
// drag scrolls the view.
class SwipeConflictHandler : public host::Component,
                             public host::input::IBeginDragHandler,
                             public host::input::IDragHandler,
                             public host::input::IEndDragHandler {
  public:
    float dragSensitivity = 0.1f;

    void OnBeginDrag(host::input::PointerEvent& event) override;
    void OnDrag(host::input::PointerEvent& event) override;
    void OnEndDrag(host::input::PointerEvent& event) override;

    bool IsHorizontalSwipe() const noexcept { return isHorizontalSwipe_; }

  protected:
    void Start() override;

  private:
    // Finds the scroll view and the container above; once, at start or at the first drag.
    void Setup();

    bool setUp_ = false;
    host::Handle<host::Component> parentBeginDragHandler_;
    host::Handle<host::Component> parentDragHandler_;
    host::Handle<host::Component> parentEndDragHandler_;
    host::Handle<host::controls::ScrollView> scrollRect_;
    bool isHorizontalSwipe_ = false;
    std::int64_t pointerId_ = 0;
};

}  // namespace ui
