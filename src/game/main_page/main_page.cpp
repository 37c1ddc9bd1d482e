/*
 * Runs the main page from entry to leaving. OnWillEnter places the features' parts once and opens
 * the overlays; OnDidEnter then starts DidEnterSequence, which refreshes the data, slides the bars
 * in, walks the due popups and runs the tutorial last. What the features add (buttons, tabs,
 * badges, home scenes, entry steps, offers) is read from MainPageSeam. Work left over from an
 * earlier entry is stopped by two things renewed on each entry: the number entry_, which the popup
 * walk compares, and the source tutorialCancellation. The bars belong partly to overlays that
 * outlive the page, so their resting places are recorded once and restored on leaving.
 */
#include "game/main_page/main_page.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/config/game_constants.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/store_system.h"
#include "game/events/event_setup.h"
#include "game/main_page/entry_popups.h"
#include "game/main_page/main_page_widgets.h"
#include "game/main_page/page_tutorial.h"
#include "game/main_page/tutorial_chain.h"
#include "game/seams/cloud_save.h"
#include "game/seams/developer.h"
#include "game/seams/main_page.h"
#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/scene/node.h"
#include "platform/cloud_save/plessary_helper.h"
#include "platform/startup/director.h"
#include "ui/page/overlay.h"
#include "ui/page/page_cover.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/sound_catalogue.h"

namespace game {

namespace {

constexpr std::string_view kCategory = "MainPage";
// The home tab's background node, which stays behind a story told over the scene.
constexpr std::string_view kHomeBackdrop = "Scene";

// An overlay the scene lacks is a scene error: logged, and the page goes on without it.
void ShowOverlay(std::string_view name) {
    try {
        ui::OverlayManager::Instance().Show(name);
    } catch (const std::out_of_range&) {
        host::LogError(kCategory, "the scene has no overlay {}", name);
    }
}

// A missing overlay has already been logged by ShowOverlay on entry, so closing it stays quiet.
void CloseOverlay(std::string_view name) {
    try {
        ui::OverlayManager::Instance().Close(name);
    } catch (const std::out_of_range&) {
    }
}

// The side bars' columns, by the names the features give them.
constexpr std::pair<std::string_view, std::string_view> kSideBarColumns[] = {
    {"Left", "Swiper/Tabs/Home/LeftUIRoot/Banners"},
    {"Event", "Swiper/Tabs/Home/EventBanners"},
    {"Right", "Swiper/Tabs/Home/RightUIRoot/Banners"},
};

// A feature's prefab under `parent`, named `name` when one is given; logged when it cannot be made.
host::Node* PlaceFeaturePrefab(const std::string& feature, const std::string& prefab, host::Node& parent,
                               const std::string& name) {
    std::vector<host::prefab::PrefabError> errors;
    host::Ref<host::Node> node =
        host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(prefab, &parent, &errors);
    if (!node) {
        host::LogError(kCategory, "{}'s {} could not be built: {}", feature, prefab,
                       errors.empty() ? std::string("no such prefab") : errors.front().message);
        return nullptr;
    }
    if (!name.empty()) node->name = name;
    return node.Get();
}

// The place in a row ordered by tab type for a tab of type `value`: after every child of a lower
// type, before the first of a higher one.
template <class T>
std::size_t TabPlace(const host::Node& row, int value, int (*typeOf)(const T&)) {
    // In a row of types 0, 1, 3 a tab of type 2 gets place 2, and one of type 4 gets place 3, the
    // end. Children without the component are passed over but still count towards the place,
    // because it is used as a sibling index. The row must already be in order.
    std::size_t place = row.ChildCount();
    for (std::size_t i = 0; i < row.ChildCount(); ++i) {
        const T* component = row.Child(i)->GetComponent<T>();
        if (component && typeOf(*component) > value) {
            place = i;
            break;
        }
    }
    return place;
}

int TabValue(const ui::Tab& tab) {
    return tab.GetTabType().Value();
}

// A button whose tab name is unknown is valued at Count, so a tab of any lower type is placed
// before it.
int TabButtonValue(const MainPageTabButton& button) {
    const auto type = MainPageTabType::ToMainPageTabType(button.tabType);
    return type ? type->Value() : MainPageTabType::Count;
}

}  // namespace

void MainPage::PlaceSideBarButtons() {
    for (const SideBarButton& button : MainPageSeam::Get().sideBar.Entries()) {
        host::Node* column = nullptr;
        for (const auto& [name, path] : kSideBarColumns)
            if (name == button.column) column = GetNode().Find(path);
        // The column is null for a name outside the table and also for a path the page lacks;
        // either way only this button is left out.
        if (!column) {
            host::LogError(kCategory, "{}'s side-bar button {} names no column ({})", button.feature,
                           button.name, button.column);
            continue;
        }
        PlaceFeaturePrefab(button.feature, button.prefab, *column, button.name);
    }
}

void MainPage::PlaceTabs() {
    host::Node* strip = GetNode().Find("Swiper/Tabs");
    host::Node* buttons = tabsRoot ? tabsRoot->FindChild("Buttons") : nullptr;
    for (const MainPageTab& tab : MainPageSeam::Get().tabs.Entries()) {
        const auto type = MainPageTabType::ToMainPageTabType(tab.tab);
        if (!type || !strip || !buttons) {
            host::LogError(kCategory, "{}'s tab {} has no place on the page", tab.feature, tab.tab);
            continue;
        }
        // Both places are worked out before the prefabs join their rows. Afterwards the new child
        // would be counted too, and a place at the end would come out one too high. The strip and
        // the button row are measured separately, as they need not hold the same children.
        const std::size_t tabAt = TabPlace<ui::Tab>(*strip, type->Value(), &TabValue);
        const std::size_t buttonAt = TabPlace<MainPageTabButton>(*buttons, type->Value(), &TabButtonValue);
        if (host::Node* placed = PlaceFeaturePrefab(tab.feature, tab.prefab, *strip, tab.tab))
            placed->SetSiblingIndex(tabAt);
        if (host::Node* placed = PlaceFeaturePrefab(tab.feature, tab.button, *buttons, tab.tab))
            placed->SetSiblingIndex(buttonAt);
    }
}

void MainPage::RedrawTabBadges() {
    const auto& badges = MainPageSeam::Get().tabBadges.Entries();
    if (badges.empty()) return;
    for (MainPageTabButton* button : GetNode().GetComponentsInChildren<MainPageTabButton>(true)) {
        host::Node* badge = button->GetNode().FindChild("Badge");
        if (!badge) continue;
        bool shows = false;
        // One yes is enough when several features report on the same tab; a button no entry speaks
        // for has its badge hidden.
        for (const TabBadge& entry : badges)
            if (entry.tab == button->tabType && entry.shows && entry.shows()) shows = true;
        badge->SetActive(shows);
    }
}

int MainPage::PageEnterCount() {
    return MainPageVisits::Count();
}

// The count is kept in an app service and not in the page object, so it does not start over with a
// new page.
void MainPage::SetPageEnterCount(int count) {
    host::App::Get().Service<MainPageVisits>().entries = count;
}

// No value means a main page without a tab swiper. With another page up the call asserts and
// answers Home.
std::optional<MainPageTabType> MainPage::GetTabType() {
    if (auto* page = dynamic_cast<MainPage*>(ui::PageManager::Instance().CurrentPage())) {
        if (const TabSwiperMainPage* swiper = page->MainTab.Get()) return swiper->CurrentTabType();
        return std::nullopt;
    }
    foundation::Debugger::Assert(false, "Error : Can NOT get CurrentTabType");
    return MainPageTabType::Home;
}

std::optional<MainPageTabType> MainPage::CurrentTab() const {
    if (const TabSwiperMainPage* swiper = MainTab.Get()) return swiper->CurrentTabType();
    return std::nullopt;
}

bool MainPage::GoToTab(const MainPageTabType& type) {
    TabSwiperMainPage* swiper = MainTab.Get();
    if (!swiper) return false;
    swiper->GoToTabSafely(type);
    return true;
}

bool MainPage::SetTabsEnabled(bool enabled) {
    TabSwiperMainPage* swiper = MainTab.Get();
    if (!swiper) return false;
    swiper->SetEnabled(enabled);
    return true;
}

bool MainPage::IsOnShopTab() {
    const auto type = GetTabType();
    return type && *type == MainPageTabType::Shop;
}

void MainPage::GoToShopTab() {
    TabSwiperMainPage* swiper = MainTab.Get();
    // The shop tab may be absent from the swiper; the request is then dropped.
    if (swiper && swiper->GetTabInfo(MainPageTabType::Shop)) swiper->GoToShopTab();
}

void MainPage::PlayBGM(const std::string& name) {
    ui::SimpleSound::Instance().PlayBGM(name, true, 1);
}

void MainPage::OnWillEnter(const ui::HandlerParam& param) {
    PageHandler::OnWillEnter(param);
    // The features' side-bar buttons and tabs join the page the first time it enters, before
    // the tabs are laid out and the side bars first drawn.
    if (!featuresPlaced_) {
        featuresPlaced_ = true;
        PlaceSideBarButtons();
        PlaceTabs();
    }
    PlayBGM(kBgm);
    // Brings back what HideBars hid if the page was left before ShowBars could run.
    ShowHiddenWidgets();
    if (MainTab) MainTab->Initialize(MainPageTabType::Home);
    if (homeTab) homeTab->LoadEpisode();
    SetPageEnterCount(PageEnterCount() + 1);
    // The popup walk of an earlier entry compares this number and stops once it has moved on.
    ++entry_;
    // A tutorial run still going holds the old source's token, so that source is cancelled before
    // a fresh one replaces it for this entry.
    tutorialCancellation.Cancel();
    tutorialCancellation = host::CancellationSource();
    StatusOverlay::SetLazyCoinMediator(*this);
    ShowOverlay(StatusOverlay::kName);
    ShowOverlay(kOverlay);
    if (foundation::Define::IsTesting()) {
        auto& pad = ui::CheatPadManager::Instance();
        pad.AddCheatPadView(ui::kTimeUtilityCreator, kName);
        pad.AddCheatPadView(ui::kMainPageCheatPadViewCreator, kName);
        for (const CheatPanelTab& tab : DeveloperSeam::Get().panelTabs.Entries())
            pad.AddCheatPadView(tab.view, kName);
        AddCheats();
    }
}

void MainPage::OnDidEnter(const ui::HandlerParam& param) {
    PageHandler::OnDidEnter(param);
    StartRoutine(DidEnterSequence());
}

host::Task<> MainPage::DidEnterSequence() {
    try {
        // Dragon info and due events are renewed before the banners and badges are redrawn, so
        // that these do not draw from the state before the reset.
        DragonSystemHelper::UpdateDragonInfo();
        ResetDueEvents();
        // Puts the bars out at their offsets now, so they are already away while the page waits
        // under a cover and can slide in once it is seen.
        InitUI();
        for (const auto& handler : PageBannerHandlers()) {
            if (handler) handler->Redraw();
        }
        RedrawTabBadges();
        // Entered under a popup or an ad (one after a cleared level), the page plays its entry
        // once the player can see it.
        co_await ui::PageCover::WaitUncovered();
        co_await ShowUIAnimation();
        // A home scene that moved on away from the page (an episode finished on the renovation
        // page): its popup now, whose picture flies into the episode button.
        for (const HomeScene& scene : MainPageSeam::Get().homeScenes.Entries()) {
            if (scene.completedAway && scene.completedAway() && !scene.completedPopup.empty())
                (void)co_await ui::PopupManager::Instance().ShowAsync(scene.completedPopup, true);
        }
        InboxSystem::RefreshInboxCount();
        co_await StatusOverlay::BreakCoinJarAsync();
        // The play button stays off through the popups and the tutorial, and is given back at the
        // end of this routine.
        if (homeTab) homeTab->SetPlayButtonInteractable(false);
        // The banner animations are started, not awaited, so a long one does not hold up the
        // popups.
        for (const auto& handler : PageBannerHandlers()) {
            if (handler && handler->IsActiveAndEnabled()) StartRoutine(handler->AnimateBanners());
        }
        for (const EntryStep& step : MainPageSeam::Get().entered.Entries())
            if (step.run) step.run(GetNode());
        co_await DoProcessWithPopup();
        co_await DoProcessWithTutorial();
    } catch (const host::Cancelled&) {
        throw;  // the page went: nothing is left to give taps back to
    } catch (const std::exception& error) {
        host::LogError(kCategory, "the entry sequence failed: {}", error.what());
    }
    // Reached after a normal end and after a logged failure alike, so an exception from a
    // feature's step does not leave the play button off.
    if (homeTab) homeTab->SetPlayButtonInteractable(true);
}

// Resting places are read when the list is first filled, so that must happen while the bars stand
// at rest; InitUI fills it before it moves them. A bar resting at y 20 with an offset of 100 would
// start at 120 and slide back to 20. A bar that does not exist is left out.
std::vector<MainPage::Bar>& MainPage::Bars() {
    if (bars_.empty()) {
        auto add = [this](host::Node* node, glm::vec2 offset) {
            if (node) bars_.push_back({node, node->EnsureRect().anchoredPosition, offset});
        };
        add(StatusOverlay::RootTransform(), {0, kTopBarsOffset});
        add(MainPageOverlay::RootTransform(), {0, kTopBarsOffset});
        add(tabsRoot.Get(), {0, kTabsOffset});
    }
    return bars_;
}

void MainPage::InitUI() {
    if (homeTab) homeTab->InitUI();
    for (const Bar& bar : Bars()) {
        if (host::Node* node = bar.node.Get()) {
            // A slide still running would go on overwriting the position, so it is killed first.
            // The new position is reckoned from the resting place, not from the current one, so
            // repeated calls do not add up.
            host::Tween::KillTarget(*node);
            node->EnsureRect().anchoredPosition = bar.rest + bar.offset;
        }
    }
}

void MainPage::HideBars() {
    InitUI();
    if (!homeTab) return;
    // Everything of the home tab but its backdrop and the episode's scene: the side columns'
    // wide buttons reach past their slide, and the banners and badges do not slide at all.
    const host::Node* scene = homeTab->episodeRoot.Get();
    for (const auto& child : homeTab->GetNode().Children()) {
        // Children already inactive are not recorded; otherwise ShowHiddenWidgets would switch on
        // widgets that were off for reasons of their own.
        if (child.Get() == scene || child->name == kHomeBackdrop || !child->IsActiveSelf()) continue;
        child->SetActive(false);
        hiddenFromScene_.emplace_back(child.Get());
    }
}

void MainPage::ShowBars() {
    ShowHiddenWidgets();
    StartRoutine(ShowUIAnimation());
}

void MainPage::ShowHiddenWidgets() {
    for (const auto& widget : hiddenFromScene_)
        if (widget) widget->SetActive(true);
    hiddenFromScene_.clear();
}

host::Task<> MainPage::ShowUIAnimation() {
    // Held in the coroutine's frame through the delay and the slide, and released when the routine
    // ends or is destroyed. DoProcessWithPopup waits for the lock to clear.
    const auto lock = foundation::ScreenMultiLock::Hold();
    co_await host::Delay(kShowUIDelaySeconds);
    if (homeTab) homeTab->ShowUIAnimation();
    host::Sequence sequence;
    for (const Bar& bar : Bars()) {
        // Inserted at time 0, the bars move together, so the sequence lasts one slide and not one
        // per bar.
        if (host::Node* node = bar.node.Get())
            sequence.Insert(
                0, host::Tween::AnchorMove(*node, bar.rest, kSlideSeconds).Ease(host::Ease::OutBack, 1.0f));
    }
    sequence.Target(*this);
    co_await sequence;
}

host::Task<> MainPage::DoProcessWithPopup() {
    co_await host::WaitUntil([] { return !foundation::ScreenMultiLock::IsLock(); });
    co_await QueueOnEnterPagePopupsAsync();
    // After the walk, so that what its popups changed goes up with the rest.
    platform::cloud_save::PlessaryHelper::Instance().UploadClientData(UserGlobalData::kKey, -1);
}

host::Task<> MainPage::DoProcessWithTutorial() {
    co_await MainPageTutorialChain::Instance().RunForEntry(tutorialCancellation.Token());
}

// Acts only while a main page is the current one, and only on its present entry: the next entry
// makes a new source.
void MainPage::CancelTutorial() {
    if (auto* page = dynamic_cast<MainPage*>(ui::PageManager::Instance().CurrentPage()))
        page->tutorialCancellation.Cancel();
}

host::Task<> MainPage::QueueOnEnterPagePopupsAsync(PopupCheckList checks) {
    // The walk keeps the number of its own entry. If it began as entry 3 and the player left and
    // came back, entry_ is 4, the test fails, and only the new walk opens popups. The handle is
    // tested first because the page may be gone by then.
    const int entry = entry_;
    host::Handle<MainPage> self(this);
    co_await WalkPopupChecks(std::move(checks), [self, entry] {
        return self && self->entry_ == entry && ui::PageManager::Instance().CurrentPage() == self.Get();
    });
}

const std::vector<host::Handle<PageBannerHandler>>& MainPage::PageBannerHandlers() {
    // A flag marks the search as done, so a page without banners is not searched again. Banners
    // added after the first call are not found; that call comes in DidEnterSequence, after the
    // features' prefabs are placed.
    if (!bannersFound_) {
        bannersFound_ = true;
        for (PageBannerHandler* handler : GetNode().GetComponentsInChildren<PageBannerHandler>(true))
            bannerHandlers_.emplace_back(handler);
    }
    return bannerHandlers_;
}

// Reads bars_ directly and not through Bars(): a page that never recorded its bars has nothing to
// restore, and leaving is no time to record them.
void MainPage::OnWillLeave() {
    PageHandler::OnWillLeave();
    // The bars outlive the page: they are left where they rest.
    for (const Bar& bar : bars_) {
        if (host::Node* node = bar.node.Get()) {
            host::Tween::KillTarget(*node);
            node->EnsureRect().anchoredPosition = bar.rest;
        }
    }
    CloseOverlay(kOverlay);
    CloseOverlay(StatusOverlay::kName);
}

void MainPage::OnDidLeave() {
    PageHandler::OnDidLeave();
    if (foundation::Define::IsTesting())
        ui::CheatPadManager::Instance().RemoveCheatPadView(std::string(kName));
    // Cheat buttons and key bindings are registered under this page, so they are removed by the
    // same pointer.
    ui::CheatManager::Instance().RemoveCheatButtons(this);
    ui::HotKeyHelper::Instance().RemoveKeyBindings(this);
    if (homeTab) homeTab->UnloadEpisode();
}

// The subscriptions run from enable to disable because their callbacks capture this page;
// OnDisable drops them all. Each scene's popup name is copied into its callback, which therefore
// does not depend on the seam's entry.
void MainPage::OnEnable() {
    PageHandler::OnEnable();
    for (const HomeScene& scene : MainPageSeam::Get().homeScenes.Entries()) {
        if (scene.completed)
            homeScenesCompleted_.push_back(
                scene.completed([this, popup = scene.completedPopup] { OnCompleteEpisode(popup); }));
    }
    dataSynced_ = platform::cloud_save::PlessaryHelper::Instance().OnSuccessDataSync.Connect(
        [this] { OnDataSyncSuccess(); });
    shopItemChanged_ =
        StoreSystem::OnShopItemStatusChanged().Connect([this](const std::string&) { OnShopItemChanged(); });
}

void MainPage::OnDisable() {
    PageHandler::OnDisable();
    homeScenesCompleted_.clear();
    dataSynced_ = {};
    shopItemChanged_ = {};
}

void MainPage::OnDataSyncSuccess() {
    // The app's scope: the redraw leaves the page, whose own routines end with it.
    host::App::Get().Tasks().Start(RedrawAfterSync());
}

host::Task<> MainPage::RedrawAfterSync() {
    co_await host::WaitUntil([] { return ui::PopupManager::Instance().GetPopupStackCount() == 0; });
    // This task is not tied to the page, so the page is compared by address before a member is
    // touched. If another page is up by then, nothing is redrawn.
    if (ui::PageManager::Instance().CurrentPage() == this) co_await RedrawScene();
}

void MainPage::OnShopItemChanged() {
    if (!platform::Director::IsNetworkOK() || shopOfferMade_) return;
    const auto& offers = MainPageSeam::Get().shopChangeOffers.Entries();
    const auto due =
        std::ranges::find_if(offers, [](const ShopChangeOffer& offer) { return offer.due && offer.due(); });
    // Returning before the flag is set leaves a later change free to find an offer. Among several
    // due offers the first in the seam's order wins, and once one is made further changes are
    // ignored.
    if (due == offers.end()) return;
    shopOfferMade_ = true;
    StartRoutine(OfferAfterShopChange(due->popup));
}

// The name is taken by value because the routine is suspended twice before it uses it.
host::Task<> MainPage::OfferAfterShopChange(std::string popup) {
    co_await host::NextFrame();
    co_await host::WaitUntil([] {
        return ui::PopupManager::Instance().GetPopupStackCount() == 0 &&
               !ui::PopupManager::Instance().IsChanging();
    });
    const ui::HandlerParam answer = co_await ui::PopupManager::Instance().QueueAsync(std::move(popup));
    // An answer of true also closes the popup that is on top by then; false or no answer leaves
    // things as they are.
    if (const bool* closeTop = std::any_cast<bool>(&answer); closeTop && *closeTop)
        ui::PopupManager::Instance().Close({}, true);
}

// Handles a scene completed while the page is enabled, as the subscription exists only then; one
// completed away gets its popup from DidEnterSequence. The episode is loaded before the popup
// opens over it.
void MainPage::OnCompleteEpisode(const std::string& popup) {
    if (homeTab) homeTab->LoadEpisode();
    if (!popup.empty()) ui::PopupManager::Instance().Show(popup, true);
}

void MainPage::OnEscape() {
    if (foundation::ScreenLock::IsLock() || foundation::ScreenMultiLock::IsLock()) return;
    // With a popup open the key is not the page's to answer, so the exit question is not stacked
    // on top.
    if (ui::PopupManager::Instance().CurrentPopup()) return;
    // The page's own tutorial holds the screen until its last step.
    if (MainPageTutorialHelper::DialogueObject()) return;
    ui::PopupManager::Instance().Show(kExitPopup);
}

}  // namespace game
