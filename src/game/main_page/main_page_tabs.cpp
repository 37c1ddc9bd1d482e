/*
 * Runs the main page's tab strip: which button has the focus, how the row resizes, and what the
 * home tab shows. When the swiper changes tab it toggles the buttons; each works out its own
 * focus, tweens its width, and the focused one emits onClickTabOrSwipeAfter and pulls the shared
 * highlight under itself. AnimatableMainPageTabButton listens to that signal to clear its badge
 * and offers its button as a landing place for flying gains. HomeTab fills its scene slot from the
 * home scenes registered at MainPageSeam, and lends the scene back whenever it is disabled.
 */
#include "game/main_page/main_page_tabs.h"

#include <stdexcept>

#include "game/economy/progress/player_info.h"
#include "game/logs/log_helper.h"
#include "game/main_page/main_play_button.h"
#include "game/main_page/page_tutorial.h"
#include "game/seams/main_page.h"
#include "host/controls/layout.h"
#include "host/core/app.h"
#include "host/render/particles.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game {

namespace {

// Out-back with an overshoot of 1, as the page's bars slide in.
host::Tween SlideTo(host::Node& node, glm::vec2 to) {
    host::Tween tween = host::Tween::AnchorMove(node, to, HomeTab::kSlideSeconds);
    tween.Ease(host::Ease::OutBack, 1.0f);
    return tween;
}

}  // namespace

// ---- TabSwiperMainPage

void TabSwiperMainPage::GoToTabSafely(const MainPageTabType& tabType) {
    const ui::Tab* current = CurrentTab();
    // With no current tab the test fails and the switch is started.
    if (current && current->GetTabType() == tabType) return;
    StartRoutine(GoToTab(tabType, true));
}

void TabSwiperMainPage::OnTab(host::Node& parent, float width) {
    host::Node* highlight = selected.Get();
    if (!highlight) return;
    // Killed, not completed: the highlight stays where an interrupted slide left it, and the next
    // slide begins there.
    host::Tween::KillTarget(*highlight);
    // The highlight keeps its place on screen while changing parent, so the move to {0, 0} below
    // is a visible slide from the old button.
    highlight->SetParent(&parent, true);
    highlight->SetAsFirstSibling();  // under the button's icon and title
    auto& rect = highlight->EnsureRect();
    // The width changes at once; only the position is tweened.
    rect.sizeDelta.x = width;
    rect.anchoredPosition.y = 0;  // level with the button; only the slide along the row shows
    host::Tween::AnchorMove(*highlight, {0, 0}, kHighlightSeconds)
        .Ease(host::Ease::OutCirc)
        .Target(*highlight);
}

std::optional<MainPageTabType> TabSwiperMainPage::CurrentTabType() const {
    const ui::Tab* current = CurrentTab();
    if (!current) return std::nullopt;
    return MainPageTabType::From(current->GetTabType());
}

// ---- MainPageTabButton

ui::TabType MainPageTabButton::GetTabType() const {
    // The conversion yields nothing for an unknown name, and that becomes the exception below.
    if (auto type = MainPageTabType::ToMainPageTabType(tabType)) return *type;
    throw std::invalid_argument("tab button of no main page tab type: \"" + tabType + "\"");
}

void MainPageTabButton::Initialize(int buttonIndex, ui::TabSwiper& parent) {
    TabButton::Initialize(buttonIndex, parent);
    // Home starts focused, whatever its place in the row.
    isFocused_ = GetTabType() == MainPageTabType::Home;
    const host::Node& swiperNode = parent.GetNode();
    // The focused button takes two shares, hence one share more than there are types. With a Count
    // of 5 and a swiper 1080 wide, a share is 180: four buttons of 180 and one of 360 fill the
    // 1080.
    tabWidth_ = swiperNode.LocalRect().size.x / static_cast<float>(MainPageTabType::Count + 1);
    if (host::controls::LayoutElement* element = layoutElement.Get()) element->SetEnabled(true);
    // Has to follow the two assignments above, as it reads both the focus and the share width;
    // false puts the button straight into its final size.
    PlayGrowingAnim(false);
    RegisterAsTarget();
}

void MainPageTabButton::OnClickTab() {
    TabButton::OnClickTab();
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    // Emitted even if this tab is already open. A click that also moves the focus can reach
    // listeners a second time through ToggleTabButton, so they must bear repetition.
    onClickTabOrSwipeAfter.Emit(GetTabType());
}

void MainPageTabButton::ToggleTabButton(int activeButtonIndex, bool playAnim) {
    // The row's buttons are found by type: with tabs absent, the active index is not the type's
    // value, so the focus follows the type of the tab at that index.
    bool focused = false;
    // A missing swiper, tab info or tab leaves the button unfocused.
    if (const ui::TabSwiper* swiper = parentTabSwiper.Get()) {
        if (const ui::TabInfo* info = swiper->GetTabInfo(activeButtonIndex)) {
            if (const ui::Tab* tab = info->tab.Get()) focused = tab->GetTabType() == GetTabType();
        }
    }
    isFocused_ = focused;
    PlayGrowingAnim(playAnim);
    // The signal and the highlight belong to the focused button alone; the others are done once
    // they have shrunk.
    if (!isFocused_) return;
    onClickTabOrSwipeAfter.Emit(GetTabType());
    // Twice the share is also the width Grow ends at, so highlight and button match when both have
    // settled.
    if (auto* swiper =
            dynamic_cast<TabSwiperMainPage*>(ui::TabSwiper::GetTabSwiper(CustomTabSwiperType::MainPage)))
        swiper->OnTab(GetNode(), tabWidth_ * 2);
}

void MainPageTabButton::PlayGrowingAnim(bool playAnim) {
    if (isFocused_) {
        SetTitleAlpha(1);
        Grow(playAnim);
    } else {
        SetTitleAlpha(0.5f);
        Degrow(playAnim);
    }
}

void MainPageTabButton::SetTitleAlpha(float alpha) {
    host::text::Label* title = titleText.Get();
    if (!title) return;
    glm::vec4 colour = title->GetColour();
    colour.a = alpha;
    title->SetColour(colour);
}

void MainPageTabButton::Grow(bool playAnim) {
    // Brings a running tween of this button to its end first, so the sizes read below are settled
    // ones and two tweens never write the same element.
    host::Tween::CompleteTarget(*this);
    if (titleText) titleText->GetNode().SetActive(true);
    host::Sequence sequence;
    if (host::Node* icon = iconImage.Get()) {
        icon->SetLocalScale(glm::vec3(0.75f));
        icon->EnsureRect().anchoredPosition = {0, 45};
        // The icon pops from 0.75 to 1.2 in 0.1 s, then settles at 1.0 by 0.22 s, before the width
        // finishes at 0.3 s.
        sequence.Insert(0, host::Tween::Scale(*icon, 1.2f, 0.1).Ease(host::Ease::OutQuad));
        sequence.Insert(0.1, host::Tween::Scale(*icon, 1.0f, 0.12).Ease(host::Ease::Linear));
    }
    if (host::controls::LayoutElement* element = layoutElement.Get()) {
        // The tween may outlive the layout element, so its callback holds a handle and tests it
        // instead of keeping the raw pointer.
        host::Handle<host::controls::LayoutElement> target(element);
        const glm::vec2 from{element->preferredWidth, element->preferredHeight};
        sequence.Insert(0, host::Tween::Value(from, glm::vec2(tabWidth_ * 2, TabHeight), kGrowSeconds,
                                              [target](glm::vec2 size) {
                                                  if (!target) return;
                                                  target->preferredWidth = size.x;
                                                  target->preferredHeight = size.y;
                                              })
                               .Ease(host::Ease::OutCirc));
    }
    sequence.Target(*this);
    // Without animation the same sequence is built and jumped to its end, so both ways finish in
    // the same state.
    if (!playAnim) sequence.Complete();
}

// The reverse of Grow, but title and icon change at once and only the layout size is tweened back
// to one share.
void MainPageTabButton::Degrow(bool playAnim) {
    host::Tween::CompleteTarget(*this);
    if (titleText) titleText->GetNode().SetActive(false);
    if (host::Node* icon = iconImage.Get()) {
        icon->SetLocalScale(glm::vec3(0.75f));
        icon->EnsureRect().anchoredPosition = {0, 0};
    }
    host::controls::LayoutElement* element = layoutElement.Get();
    if (!element) return;
    host::Handle<host::controls::LayoutElement> target(element);
    const glm::vec2 from{element->preferredWidth, element->preferredHeight};
    host::Tween tween =
        host::Tween::Value(from, glm::vec2(tabWidth_, TabHeight), kGrowSeconds, [target](glm::vec2 size) {
            if (!target) return;
            target->preferredWidth = size.x;
            target->preferredHeight = size.y;
        });
    tween.Ease(host::Ease::OutCirc).Target(*this);
    if (!playAnim) tween.Complete();
}

// ---- AnimatableMainPageTabButton

std::string AnimatableMainPageTabButton::ListenerKey() const {
    const MainPageTabButton* button = parent.Get();
    if (!button) return {};
    const auto type = MainPageTabType::ToMainPageTabType(button->tabType);
    if (type == MainPageTabType::Home) return "HomeTab";
    if (type == MainPageTabType::Nest) return "NestTab";
    return {};
}

void AnimatableMainPageTabButton::Start() {
    // The first enabling comes before the prefab's fields are bound; this is the first moment
    // the parent and the marker are known.
    Register();
}

void AnimatableMainPageTabButton::OnEnable() {
    // At later enablings the parent is bound, and this restores the registration that OnDisable
    // released.
    if (parent) Register();
}

void AnimatableMainPageTabButton::Register() {
    registeredKey_ = ListenerKey();
    if (!registeredKey_.empty()) GainItemHelper::AddAsListener(registeredKey_, *this);
    if (host::Node* marker = newBadgeObject.Get()) {
        marker->SetActive(false);
        // Drops the earlier subscription, as Register runs again after each re-enabling and would
        // otherwise connect twice.
        focus_ = {};
        if (MainPageTabButton* button = parent.Get()) {
            // The listener captures a handle to the badge and not this component, so it does
            // nothing once the badge is gone.
            host::Handle<host::Node> badge = newBadgeObject;
            focus_ = button->onClickTabOrSwipeAfter.Connect([badge](const ui::TabType& type) {
                if (type == MainPageTabType::Nest && badge && badge->IsActiveSelf()) badge->SetActive(false);
            });
        }
    }
}

void AnimatableMainPageTabButton::OnDisable() {
    // Another component may have taken the key in the meantime; its registration must not be
    // released from here.
    if (!registeredKey_.empty() && GainItemHelper::Find(registeredKey_) == this)
        GainItemHelper::ReleaseFromListener(registeredKey_);
    registeredKey_.clear();
}

void AnimatableMainPageTabButton::OnArrived(const RewardInfo*) {
    if (gainEffect) gainEffect->Play();
}

glm::vec3 AnimatableMainPageTabButton::GetDestPos(const RewardInfo*) {
    return GetDestPos();
}

glm::vec3 AnimatableMainPageTabButton::GetDestPos() {
    // Without a marker, flights land on the component's own node.
    return gainDestPosition ? gainDestPosition->WorldPosition() : GetNode().WorldPosition();
}

glm::vec3 AnimatableMainPageTabButton::GetDestScale() {
    return gainDestPosition ? gainDestPosition->LocalScale() : glm::vec3(1);
}

void AnimatableMainPageTabButton::OnWillEnd() {
    // The badge stays until the nest tab's signal or the next Register hides it.
    if (newBadgeObject) newBadgeObject->SetActive(true);
}

// ---- HomeTab

host::Task<bool> HomeTab::OnDidLoad() {
    LogHelper::SendSlLogOnMain();
    return Tab::OnDidLoad();
}

void HomeTab::Initialize(ui::TabSwiper& parent) {
    // The kit's set-up comes first; the play button is then given the highest cleared level's
    // index.
    Tab::Initialize(parent);
    if (playButton) playButton->Init(PlayerInfo::HighestClearedLevelIndex());
}

void HomeTab::LoadEpisode() {
    if (!episodeRoot) return;
    // Cleared first, so that if no entry loads, OnEnable has nothing to borrow.
    shownScene_.reset();
    const auto& scenes = MainPageSeam::Get().homeScenes.Entries();
    for (std::size_t index = 0; index < scenes.size(); ++index) {
        // Entries are asked in their order and the first whose load returns true wins; the later
        // ones are not tried. An entry may leave load empty.
        if (scenes[index].load && scenes[index].load(*episodeRoot)) {
            shownScene_ = index;
            return;
        }
    }
}

void HomeTab::UnloadEpisode() {
    shownScene_.reset();
    // Each entry with an unload is told, not just the one shown.
    for (const HomeScene& scene : MainPageSeam::Get().homeScenes.Entries())
        if (scene.unload) scene.unload();
}

void HomeTab::OnEnable() {
    ui::Tab::OnEnable();
    if (!shownScene_ || !episodeRoot) return;
    const auto& scenes = MainPageSeam::Get().homeScenes.Entries();
    // The remembered index is checked against the present list before use, and borrow is optional
    // like the other callbacks.
    if (*shownScene_ < scenes.size() && scenes[*shownScene_].borrow)
        scenes[*shownScene_].borrow(*episodeRoot);
}

// shownScene_ is kept on purpose here: OnEnable needs it to borrow the same scene again.
void HomeTab::OnDisable() {
    ui::Tab::OnDisable();
    for (const HomeScene& scene : MainPageSeam::Get().homeScenes.Entries())
        if (scene.giveBack) scene.giveBack(GetNode());
}

void HomeTab::InitUI() {
    // Sets the starting places without a tween, so it has to run before ShowUIAnimation, which
    // slides from wherever the roots stand.
    if (playButtonRoot) playButtonRoot->EnsureRect().anchoredPosition = {0, -450};
    if (leftUIRoot) leftUIRoot->EnsureRect().anchoredPosition.x = -200;
    if (rightUIRoot) rightUIRoot->EnsureRect().anchoredPosition.x = 200;
}

void HomeTab::ShowUIAnimation() {
    // Each slide moves one axis and passes the other back unchanged: the play button rises from y
    // -450 to 0, the columns go from x -200 and 200 to 0.
    if (host::Node* root = playButtonRoot.Get()) SlideTo(*root, {root->EnsureRect().anchoredPosition.x, 0});
    if (host::Node* root = leftUIRoot.Get()) SlideTo(*root, {0, root->EnsureRect().anchoredPosition.y});
    if (host::Node* root = rightUIRoot.Get()) SlideTo(*root, {0, root->EnsureRect().anchoredPosition.y});
}

void HomeTab::SetPlayButtonInteractable(bool interactable) {
    if (playButton) playButton->SetInteractable(interactable);
}

}  // namespace game

namespace game {

std::function<void()> MainPageTabButton::OnClickTutorialButton() {
    // The returned function may be kept longer than the button lives; through the handle it then
    // does nothing. Otherwise it acts exactly like a real click.
    host::Handle<MainPageTabButton> self(this);
    return [self] {
        if (self) self->OnClickTab();
    };
}

// A prefab enables the button before it sets its type, so the swiper's set-up registers it too.
void MainPageTabButton::RegisterAsTarget() {
    // Called from both OnEnable and Initialize; whichever first finds the type set and the button
    // active registers it, and the flag stops the other.
    if (registered_ || !IsNestButton() || !IsActiveAndEnabled()) return;
    registered_ = true;
    MainPageTutorialHelper::RegisterAsTutorialButton(*this, *this);
}

void MainPageTabButton::OnEnable() {
    ui::TabButton::OnEnable();
    RegisterAsTarget();
}

void MainPageTabButton::OnDisable() {
    // Reads and clears the flag in one step, so unregistering happens once per registration and
    // the next enabling can register again.
    if (std::exchange(registered_, false)) MainPageTutorialHelper::UnregisterAsTutorialButton(*this);
    ui::TabButton::OnDisable();
}

}  // namespace game
