/*
 * Turns drags and tab-button clicks into moves of a strip of tabs, and switches each tab's
 * components on and off around those moves. Initialize sizes the strip, then places each tab and
 * gathers its components; until a first GoToTab sets the current tab, drags do nothing. Clicks and
 * finished drags both end in GoToTab, where a new move cancels the one under way. The list of
 * visible tabs outlives a cancelled move, so the move that does arrive can switch off everything
 * left on. SwipeConflictHandler feeds the same drag methods from a scroll view inside a tab.
 */
#include "ui/list/tab_swiper.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "host/core/app.h"
#include "host/core/log.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"

namespace ui {

namespace {

constexpr const char* kLog = "TabSwiper";

// Handlers are kept as component handles because a handle can tell when its component is gone; the
// cast then goes sideways from the component to the interface it also implements. A destroyed,
// disabled or inactive handler gives null, so the callers simply drop the event.
template <class H>
H* LiveHandler(const host::Handle<host::Component>& handle) {
    host::Component* component = handle.Get();
    if (!component || !component->IsActiveAndEnabled()) return nullptr;
    return dynamic_cast<H*>(component);
}

}  // namespace

// ---- Tab

void Tab::Initialize(TabSwiper& parent) {
    parentTabSwiper = &parent;
    InitTogglableComponents();
}

// The lists must be filled before they are switched off, since the toggles only reach what the
// lists hold. Each call gathers afresh, so components added to the tab since the last call are
// picked up.
void Tab::InitTogglableComponents() {
    InitOnWillLoadComponents();
    InitOnDidLoadComponents();
    ToggleOnWillLoadComponents(false);
    ToggleOnDidLoadComponents(false);
}

void Tab::InitOnWillLoadComponents() {
    onWillLoadComponents.clear();
    AddLoadComponents<host::render::Canvas>(onWillLoadComponents);
}

void Tab::InitOnDidLoadComponents() {
    onDidLoadComponents.clear();
    AddLoadComponents<host::render::Raycaster>(onDidLoadComponents);
    AddLoadComponents<host::controls::ScrollView>(onDidLoadComponents);
}

void Tab::ToggleComponent(host::Component& component, bool active) {
    component.SetEnabled(active);
}

void Tab::ToggleComponents(const std::vector<host::Handle<host::Component>>& list, bool active) {
    for (const auto& handle : list) {
        if (host::Component* component = handle.Get()) ToggleComponent(*component, active);
    }
}

void Tab::OnWillLoad() {
    ToggleOnWillLoadComponents(true);
}

// The base has nothing to wait for and returns a finished task. A subclass can return a task that
// takes time; its result becomes the result of GoToTab.
host::Task<bool> Tab::OnDidLoad() {
    ToggleOnDidLoadComponents(true);
    return host::Task<bool>::FromResult(true);
}

void Tab::OnDidUnload() {
    ToggleOnWillLoadComponents(false);
    ToggleOnDidLoadComponents(false);
}

// ---- TabInfo

void TabInfo::Initialize(TabSwiper& swiper) {
    UpdatePositionAndSize(swiper.TabSize());
    if (Tab* component = tab.Get()) component->Initialize(swiper);
    if (TabButton* component = button.Get()) component->Initialize(index, swiper);
}

// Pivot and both anchors share the corner {0, 0}, so sizeDelta is the plain size and
// anchoredPosition the plain offset from that corner of the strip. With tabs 1000 wide, index 2
// stands at x = 2000, and the strip shows it by moving to x = -2000.
void TabInfo::UpdatePositionAndSize(glm::vec2 tabSize) {
    Tab* component = tab.Get();
    if (!component) return;
    auto& rect = component->GetNode().EnsureRect();
    rect.sizeDelta = tabSize;
    rect.pivot = rect.anchorMin = rect.anchorMax = {0, 0};
    position = {tabSize.x * static_cast<float>(index), 0};
    rect.anchoredPosition = position;
}

// ---- registry

TabSwiper* TabSwiperRegistry::Find(const TabSwiperType& type) const {
    for (const auto& [value, swiper] : swipers_) {
        if (value == type.Value()) return swiper.Get();
    }
    return nullptr;
}

// Each type has one entry. While its swiper lives, a second swiper of that type is ignored and
// lookups keep finding the first; registering the same swiper again changes nothing.
void TabSwiperRegistry::Register(TabSwiper& swiper) {
    const std::int32_t type = swiper.GetTabSwiperType().Value();
    for (auto& [value, entry] : swipers_) {
        if (value != type) continue;
        if (!entry) entry = &swiper;
        return;
    }
    swipers_.emplace_back(type, &swiper);
}

// ---- TabSwiper

TabSwiper* TabSwiper::GetTabSwiper(const TabSwiperType& type) {
    return host::App::Get().Service<TabSwiperRegistry>().Find(type);
}

void TabSwiper::OnEnable() {
    // A drag's time counts from the press that started it.
    pointerDown_ = host::App::Get().Service<host::input::InputSystem>().onPointerDownAnywhere.Connect(
        [this](glm::vec2) { dragStartTime_ = host::App::Get().Time().realTime; });
}

void TabSwiper::OnDisable() {
    pointerDown_ = {};
}

// Can be called again: registering and collecting the tabs happen once, while sizes, positions and
// the switched-off state are set anew each time. The strip itself is not moved and no tab is
// current afterwards, so a GoToTab has to follow.
void TabSwiper::Initialize() {
    tempVisibleTabs_.clear();
    currentTabInfo_ = nullptr;
    if (!isInit_) {
        host::App::Get().Service<TabSwiperRegistry>().Register(*this);
        InitTabInfos();
        isInit_ = true;
    }
    // Must come before the loop, because each tab takes its size and position from TabSize().
    UpdateTabSwiperSize();
    for (const auto& info : tabInfos_) {
        info->Initialize(*this);  // switches the tab off until a move reaches it
        info->loaded = false;
    }
}

void TabSwiper::Initialize(const TabType& defaultTabType) {
    Initialize();
    StartRoutine(GoToTab(defaultTabType, false));
}

// For when the strip's children have changed: clearing isInit_ makes Initialize collect the tabs
// again. Registering a second time adds no entry.
void TabSwiper::Reload() {
    isInit_ = false;
    tabInfos_.clear();
    Initialize();
}

// Keeps tabInfos_ and isInit_, so a later Initialize reuses the collected tabs rather than
// searching the strip again.
void TabSwiper::UnInitialize() {
    if (currentTabInfo_) {
        if (Tab* tab = currentTabInfo_->tab.Get()) tab->OnDidUnload();
        currentTabInfo_->loaded = false;
    }
    currentTabInfo_ = nullptr;
    for (const auto& info : tabInfos_) {
        if (Tab* tab = info->tab.Get()) tab->UnInitialize();
    }
}

void TabSwiper::Refresh() {
    for (const auto& info : tabInfos_) {
        if (Tab* tab = info->tab.Get()) tab->Refresh();
    }
}

// One tab is as large as the strip's parent, the window through which the strip is seen. A strip
// without a parent uses its own size.
void TabSwiper::UpdateTabSwiperSize() {
    host::Node* strip = tabParent.Get();
    if (!strip) return;
    host::Node* parent = strip->Parent();
    tabSize_ = parent ? parent->LocalRect().size : strip->LocalRect().size;
    strip->EnsureRect().sizeDelta = tabSize_;
}

void TabSwiper::InitTabInfos() {
    tabInfos_.clear();
    host::Node* strip = tabParent.Get();
    if (!strip) return;
    std::map<std::int32_t, TabButton*> buttons;
    if (host::Node* row = tabButtonParent.Get()) {
        for (const auto& child : row->Children()) {
            // When two buttons share a tab type, emplace keeps the first in child order and the
            // second is never linked to a tab.
            if (auto* button = child->GetComponent<TabButton>())
                buttons.emplace(button->GetTabType().Value(), button);
        }
    }
    const auto& children = strip->Children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        Tab* tab = children[i]->GetComponent<Tab>();
        if (!tab || !children[i]->IsActiveSelf()) continue;
        auto found = buttons.find(tab->GetTabType().Value());
        auto info = host::MakeRef<TabInfo>(static_cast<int>(i), *tab,
                                           found == buttons.end() ? nullptr : found->second);
        tab->OnDidUnload();
        tabInfos_.push_back(std::move(info));
    }
}

TabInfo* TabSwiper::GetTabInfo(int index) const {
    if (index < 0 || index >= ActiveTabCount()) return nullptr;
    int place = 0;
    for (const auto& info : tabInfos_) {
        const Tab* tab = info->tab.Get();
        if (!tab || !tab->GetNode().IsActiveSelf()) continue;
        if (place++ == index) return info.Get();
    }
    return nullptr;
}

TabInfo* TabSwiper::GetTabInfo(const TabType& type) const {
    for (const auto& info : tabInfos_) {
        const Tab* tab = info->tab.Get();
        if (tab && tab->GetNode().IsActiveSelf() && tab->GetTabType() == type) return info.Get();
    }
    return nullptr;
}

void TabSwiper::AddVisible(TabInfo& info) {
    for (const auto& visible : tempVisibleTabs_) {
        if (visible.Get() == &info) return;
    }
    tempVisibleTabs_.emplace_back(&info);
}

// OnWillLoad runs only when the tab is not yet in the visible list. OnDrag comes here on every
// event, and without the check it would switch the same canvases on again and again.
void TabSwiper::LoadTabInfo(TabInfo& info) {
    for (const auto& visible : tempVisibleTabs_) {
        if (visible.Get() == &info) return;
    }
    if (Tab* tab = info.tab.Get()) tab->OnWillLoad();
    tempVisibleTabs_.emplace_back(&info);
}

// Both ends are left out: the target has gone through LoadTabInfo, and the tab being left is
// already showing. A move from 1 to 4, or from 4 to 1, switches on 2 and 3, which slide past on
// the way.
void TabSwiper::AddIntermediateVisibleTabs(int index1, int index2) {
    for (int i = std::min(index1, index2) + 1; i < std::max(index1, index2); ++i) {
        if (TabInfo* info = GetTabInfo(i)) {
            if (Tab* tab = info->tab.Get()) tab->OnWillLoad();
            AddVisible(*info);
        }
    }
}

// The type is taken by value because a coroutine outlives the call that made it; a reference could
// dangle by the time the body runs.
host::Task<bool> TabSwiper::GoToTab(TabType type, bool playAnim) {
    int index = -1;
    for (const auto& info : tabInfos_) {
        if (const Tab* tab = info->tab.Get(); tab && tab->GetTabType() == type) {
            index = info->index;
            break;
        }
    }
    if (index < 0) {
        host::LogError(kLog, "Tab of type {} does not exist", type.ToString());
        co_return true;
    }
    co_return co_await GoToTab(index, playAnim);
}

host::Task<bool> TabSwiper::GoToTab(int targetIndex, bool playAnim) {
    targetIndex = std::clamp(targetIndex, 0, ActiveTabCount());
    // A counted reference, so the info stays alive across the wait below even if tabInfos_ is
    // rebuilt meanwhile.
    host::Ref<TabInfo> target(GetTabInfo(targetIndex));
    if (!target) co_return true;

    // The move under way gives up, and so does its snap: left running, it would drag the strip
    // away from where this move puts it.
    if (tokenSource_) tokenSource_->Cancel();
    snap_.Kill();
    tokenSource_.emplace();
    // A copy for this move alone: the next GoToTab replaces tokenSource_, and this move must keep
    // watching the token that gets cancelled.
    const host::CancellationToken token = tokenSource_->Token();

    LoadTabInfo(*target);
    if (currentTabInfo_) AddIntermediateVisibleTabs(currentTabInfo_->index, target->index);

    // The current tab changes here, before the strip arrives, so a drag during the snap is already
    // measured from the new tab. A drag too short to change tab comes through with the same tab:
    // the strip glides back, but the buttons are left alone.
    const bool isDifferentTab = target != currentTabInfo_;
    if (isDifferentTab) {
        UpdateButtons(target->index, playAnim);
        currentTabInfo_ = target;
    }

    host::Node* strip = tabParent.Get();
    if (strip) {
        auto& rect = strip->EnsureRect();
        if (!playAnim) {
            rect.anchoredPosition.x = -target->position.x;
        } else {
            OnAnimSwipe(isDifferentTab);
            snap_ = host::Tween::AnchorMove(*strip, {-target->position.x, rect.anchoredPosition.y}, easing);
            try {
                co_await snap_.Wait(token, host::CancelBehaviour::KillAndCancelAwait);
            } catch (const host::Cancelled&) {
                // The visible list stays as it is. The later move that cut this one short adds to
                // it and switches off the leftovers when it arrives.
                co_return false;
            }
        }
    }

    // Only the tab reached stays on.
    std::vector<host::Ref<TabInfo>> visible = std::move(tempVisibleTabs_);
    tempVisibleTabs_.clear();
    for (const auto& info : visible) {
        if (info == currentTabInfo_) continue;
        if (Tab* tab = info->tab.Get()) tab->OnDidUnload();
        info->loaded = false;
    }
    tempVisibleTabs_.push_back(currentTabInfo_);

    if (onDidGoToTab) onDidGoToTab(*currentTabInfo_);

    // A tab reached again by a later move, after an earlier one was cut short, has not had its
    // OnDidLoad yet: without it the tab would never take input.
    if (currentTabInfo_->loaded) co_return true;
    // Set before the wait, so another move to this tab while OnDidLoad is still running does not
    // start it a second time.
    currentTabInfo_->loaded = true;
    host::Ref<TabInfo> reached = currentTabInfo_;
    Tab* tab = reached->tab.Get();
    if (!tab) co_return true;
    co_return co_await tab->OnDidLoad();
}

void TabSwiper::UpdateButtons(int activeButtonIndex, bool playAnim) {
    for (const auto& info : tabInfos_) {
        if (TabButton* button = info->button.Get()) button->ToggleTabButton(activeButtonIndex, playAnim);
    }
}

// Positive when the pointer has moved left, towards the next tab. Both points are taken in the
// parent's space because the strip moves with the drag, and its own space would shift under the
// pointer. The limits stop the strip at its ends: with three tabs 1000 wide, the last at x = 2000,
// a further pull of 300 gives 0, and so does a pull of -200 on the first.
float TabSwiper::GetTouchDifference(const host::input::PointerEvent& event) const {
    const TabInfo* current = currentTabInfo_.Get();
    const host::Node* strip = tabParent.Get();
    if (!current || !strip) return 0;
    // Measured in the strip's parent, whose width is one tab.
    const host::Node* space = strip->Parent() ? strip->Parent() : strip;
    const float press = space->InverseTransformPoint(glm::vec3(event.pressWorld, 0)).x;
    const float now = space->InverseTransformPoint(glm::vec3(event.world, 0)).x;
    float d = press - now;
    const float last = tabSize_.x * static_cast<float>(ActiveTabCount() - 1);
    if (current->position.x + d < 0) d = -current->position.x;
    if (current->position.x + d > last) d = last - current->position.x;
    return d;
}

void TabSwiper::OnBeginDrag(host::input::PointerEvent& event) {
    pointerId_ = event.pointer;
}

void TabSwiper::OnDrag(host::input::PointerEvent& event) {
    if (event.pointer != pointerId_ || !currentTabInfo_ || tabSize_.x <= 0) return;
    const float d = GetTouchDifference(event);
    const auto dragTime = static_cast<float>(host::App::Get().Time().realTime - dragStartTime_);
    // A subclass can refuse the drag by its distance or by the time since the press; the strip
    // then stays put and no neighbour is switched on.
    if (!CanShowDrag(d, dragTime)) return;
    if (host::Node* strip = tabParent.Get())
        strip->EnsureRect().anchoredPosition = {-currentTabInfo_->position.x - d,
                                                -currentTabInfo_->position.y};
    // Adding the sign before cutting off the fraction picks the tab coming into view: a drag of
    // 0.3 widths gives trunc(1.3) = 1, -0.3 gives -1, and 1.2 gives 2. Past the ends GetTabInfo
    // returns null and nothing is loaded.
    const float s = d >= 0 ? 1.0f : -1.0f;
    if (TabInfo* next = GetTabInfo(currentTabInfo_->index + static_cast<int>(std::trunc(s + d / tabSize_.x))))
        LoadTabInfo(*next);
}

void TabSwiper::OnEndDrag(host::input::PointerEvent& event) {
    if (!currentTabInfo_ || tabSize_.x <= 0) return;
    const float r = GetTouchDifference(event) / tabSize_.x;
    int target = currentTabInfo_->index;
    // Below the threshold the target stays the current tab, and the move started at the end glides
    // the strip back. From there up to one width the step is a single tab; beyond that it is
    // rounded to the nearest. With a threshold of 0.2, a share of 0.15 stays, 0.3 steps 1, 1.3
    // gives trunc(1.8) = 1 and -1.6 gives trunc(-2.1) = -2.
    if (std::abs(r) >= percentThreshold) {
        const float s = r >= 0 ? 1.0f : -1.0f;
        const int step =
            std::abs(r) < 1 ? static_cast<int>(s) : static_cast<int>(std::trunc(s * (std::abs(r) + 0.5f)));
        target = std::clamp(target + step, 0, ActiveTabCount());
    }
    StartRoutine(GoToTab(target, true));
}

// ---- TabButton

void TabButton::Start() {
    Bind();
}

// Runs from both Start and Initialize, whichever comes first. bound_ remembers the button already
// connected, so one click is not heard twice, and a different button set later is connected at the
// next call. The pointer is only compared, never followed.
void TabButton::Bind() {
    if (!button) button = GetComponent<host::controls::Button>();
    host::controls::Button* own = button.Get();
    if (!own || bound_ == own) return;
    bound_ = own;
    click_ = own->onClick.Connect([this] { OnClickTab(); });
}

void TabButton::Initialize(int buttonIndex, TabSwiper& parent) {
    Bind();
    index = buttonIndex;
    parentTabSwiper = &parent;
}

void TabButton::OnClickTab() {
    auto& registry = host::App::Get().Service<TabSwiperRegistry>();
    const TabType type = GetTabType();
    // Sent before the swiper is looked up, so listeners hear the click even when no swiper of that
    // type is registered.
    registry.onClickTabButton.Emit(type);
    TabSwiper* swiper = registry.Find(GetTabSwiperType());
    if (!swiper) {
        host::LogError(kLog, "No tab swiper of type {} for the button of {}", GetTabSwiperType().ToString(),
                       type.ToString());
        return;
    }
    swiper->StartRoutine(swiper->GoToTab(type, true));
}

// Every button gets this call when the current tab changes, not only the two affected, so each can
// be placed and sized anew. Unless the subclass wants otherwise, the current tab's button stops
// taking clicks and the others take them again.
void TabButton::ToggleTabButton(int activeButtonIndex, bool playAnim) {
    UpdateButtonPosition(activeButtonIndex, playAnim);
    UpdateButtonWidth(activeButtonIndex, playAnim);
    if (!WillInteractWhenFocus()) {
        if (host::controls::Button* own = button.Get()) own->interactable = index != activeButtonIndex;
    }
}

void TabButton::UpdateButtonPosition(int activeButtonIndex, bool) {
    GetNode().EnsureRect().anchoredPosition = {GetButtonPositionX(activeButtonIndex), 0};
}

void TabButton::UpdateButtonWidth(int activeButtonIndex, bool) {
    GetNode().EnsureRect().sizeDelta.x = GetButtonWidth(activeButtonIndex);
}

// The base gives every button an equal share of one tab's width and ignores which is active: 1000
// wide with 4 tabs makes 250 each, and index 2 starts at x = 500. An override that widens the
// active button must also override GetButtonPositionX, which multiplies a single width by the
// index. Without a swiper or tabs the present width is kept, which also avoids dividing by zero.
float TabButton::GetButtonWidth(int) const {
    const TabSwiper* swiper = parentTabSwiper.Get();
    if (!swiper || swiper->ActiveTabCount() == 0) return GetNode().LocalRect().size.x;
    return swiper->TabSize().x / static_cast<float>(swiper->ActiveTabCount());
}

float TabButton::GetButtonPositionX(int activeButtonIndex) const {
    return GetButtonWidth(activeButtonIndex) * static_cast<float>(index);
}

// ---- SwipeConflictHandler

void SwipeConflictHandler::Start() {
    Setup();
}

void SwipeConflictHandler::Setup() {
    if (setUp_) return;
    setUp_ = true;
    scrollRect_ = GetComponent<host::controls::ScrollView>();
    // The pointer reaches one drag handler per node: this one must stand before the scroll view.
    if (GetNode().GetComponent<host::input::IBeginDragHandler>() != this)
        host::LogError(kLog, "SwipeConflictHandler on {} must come before its scroll view", GetNode().Path());
    // Stops at the nearest ancestor that handles a drag or its end; a node with only a begin
    // handler is passed over. All three handlers come from that one node, so a drag is not split
    // between containers.
    for (host::Node* node = GetNode().Parent(); node; node = node->Parent()) {
        auto* drag = node->GetComponent<host::input::IDragHandler>();
        auto* end = node->GetComponent<host::input::IEndDragHandler>();
        if (!drag && !end) continue;
        parentDragHandler_ = dynamic_cast<host::Component*>(drag);
        parentEndDragHandler_ = dynamic_cast<host::Component*>(end);
        parentBeginDragHandler_ =
            dynamic_cast<host::Component*>(node->GetComponent<host::input::IBeginDragHandler>());
        break;
    }
}

// The direction is decided once, here, and holds until the drag ends. It is reduced to length 1,
// so dragSensitivity weighs the angle and not the distance. At 0.1, a move of (4, 3) becomes (0.8,
// 0.6) and counts as sideways, since 0.7 > 0.6; an exact diagonal does not. A drag of no length
// becomes (0, 0) and goes to the scroll view.
void SwipeConflictHandler::OnBeginDrag(host::input::PointerEvent& event) {
    Setup();
    pointerId_ = event.pointer;
    glm::vec2 v = event.pressWorld - event.world;
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    v = length > 0.00001f ? v / length : glm::vec2(0, 0);
    const float ax = std::abs(v.x), ay = std::abs(v.y);
    isHorizontalSwipe_ = ax - dragSensitivity >= 0 && std::min(ax - dragSensitivity, 1.0f) > ay;
    if (isHorizontalSwipe_) {
        // Switched off for the length of the sideways drag so that it cannot scroll meanwhile;
        // OnEndDrag switches it on again.
        if (auto* view = scrollRect_.Get()) view->SetEnabled(false);
        // The container learns which pointer drags it, so that it follows the drags handed on.
        if (auto* begin = LiveHandler<host::input::IBeginDragHandler>(parentBeginDragHandler_))
            begin->OnBeginDrag(event);
        return;
    }
    if (auto* view = scrollRect_.Get(); view && view->IsActiveAndEnabled()) view->OnBeginDrag(event);
}

void SwipeConflictHandler::OnDrag(host::input::PointerEvent& event) {
    // Events from another pointer are dropped, so a second finger cannot disturb the drag that was
    // classified.
    if (event.pointer != pointerId_) return;
    if (isHorizontalSwipe_) {
        if (auto* drag = LiveHandler<host::input::IDragHandler>(parentDragHandler_)) drag->OnDrag(event);
        return;
    }
    if (auto* view = scrollRect_.Get(); view && view->IsActiveAndEnabled()) view->OnDrag(event);
}

void SwipeConflictHandler::OnEndDrag(host::input::PointerEvent& event) {
    if (event.pointer != pointerId_) return;
    auto* view = scrollRect_.Get();
    if (isHorizontalSwipe_) {
        // Cleared before the container is told, so IsHorizontalSwipe() already reads false for
        // whatever its OnEndDrag sets off.
        isHorizontalSwipe_ = false;
        if (auto* end = LiveHandler<host::input::IEndDragHandler>(parentEndDragHandler_))
            end->OnEndDrag(event);
        if (view) view->SetEnabled(true);
    }
    if (view && view->IsActiveAndEnabled()) view->OnEndDrag(event);
}

}  // namespace ui
