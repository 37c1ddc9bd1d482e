#pragma once
// The economy's screens on the test driver: the status overlay built from its real prefab under
// an overlay parent on the stage, a wallet from the shipped item catalogue, lives from a source
// the test sets, and a page button below everything that counts the taps that get through.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/scene/screen_lock.h"
#include "foundation/support/device_clock.h"
#include "foundation/time/countdown_timers.h"
#include "foundation/time/game_time.h"
#include "game/economy/lives/heart_status.h"
#include "game/economy/status/coin_status.h"
#include "game/economy/status/economy_views.h"
#include "game/economy/status/heart_status.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"
#include "host/controls/selectable.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "ui/components.h"
#include "ui/page/overlay.h"
#include "ui/popup/base_popup.h"
#include "ui/popup/popup_manager.h"

namespace test {

// Lives as the test sets them.
struct FakeLives : game::IHeartStatusMediator {
    int count = 5;
    int cap = 5;
    bool infinite = false;
    std::unique_ptr<foundation::CountdownTimer> refill;
    std::unique_ptr<foundation::CountdownTimer> infinitePeriod;

    // The next life comes in `span` (refilling) or the infinite period ends in it.
    void SetTimeLeft(host::TimeSpan span) {
        auto timer = std::make_unique<foundation::CountdownTimer>(
            foundation::ServerTimeManager::GetLocalTime(false) + span, false);
        (infinite ? infinitePeriod : refill) = std::move(timer);
    }
    int GetCurrentHeartCount() override { return count; }
    bool IsInfiniteHeart() override { return infinite; }
    int GetMaxHeartCount() override { return cap; }
    foundation::CountdownTimer* GetInfiniteHeartTimer() override { return infinitePeriod.get(); }
    foundation::CountdownTimer* GetHeartTimer() override { return refill.get(); }
    bool IsFull() override { return count >= cap; }
    void AddInfiniteHeartTime(int) override {}
};

// The main page as the coin counter's listener.
struct FakeMainPage : game::IMainCoinStatusListener {
    int shopTabVisits = 0;
    void GoToShopTab() override { ++shopTabVisits; }
};

// A popup that only opens and closes, registered under the name of a feature's popup that is not
// built here, so that the counters' buttons find it.
class StandInPopup : public ui::BasePopupHandler {
  public:
    std::string ClassName() const override { return GetName(); }
};

class StatusFixture : public ::testing::Test {
  protected:
    StatusFixture() {
        auto& library = app.Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(library.GetRegistry());
        game::InstallEconomyViews(app);
        game::OmbrickInstance::Context().Initialize();
        host::Node& canvas = driver.Stage();
        canvas.GetComponent<host::render::Canvas>()->sortingOrder = -10000;  // a page, below popups
        host::Ref<host::Node> button = host::Node::Create("PageButton", &canvas);
        button->EnsureRect().sizeDelta = {200, 100};
        button->rect->anchoredPosition = {0, -520};
        button->AddComponent<host::render::UiImage>();
        button->AddComponent<host::controls::Button>();
        pageClicks = button->GetComponent<host::controls::Button>()->onClick.Connect([this] {
            ++pageTaps;
            if (onPageTap) onPageTap();
        });
    }

    // The overlay from its prefab, registered and hidden as a scene's overlay parent does.
    void BuildOverlay() {
        host::Ref<host::Node> parent = host::Node::Create("Overlays", &driver.Stage());
        host::RectTransform& rect = parent->EnsureRect();  // over the whole screen, as a scene's
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        rect.sizeDelta = {0, 0};
        std::vector<host::prefab::PrefabError> errors;
        host::Ref<host::Node> overlay = app.Service<host::prefab::PrefabLibrary>().Instantiate(
            "economy/status_overlay", parent.Get(), &errors);
        ASSERT_TRUE(overlay) << (errors.empty() ? "" : errors.front().ToString());
        overlayNode = overlay.Get();
        parent->AddComponent<ui::OverlayParent>();
        driver.Frame();
    }
    // As the main page does on entering: its sources, then the overlay.
    void EnterOverlay() {
        game::StatusOverlay::SetLazyHeartMediator(lives);
        game::StatusOverlay::SetLazyCoinMediator(mainPage);
        ui::OverlayManager::Instance().Show(game::StatusOverlay::kName);
        driver.Frames(2);
    }
    void ShowOverlay() {
        BuildOverlay();
        EnterOverlay();
    }

    // Registers a stand-in under a popup name, so that what opens it finds it.
    void StandIn(const std::string& popupName) {
        host::Ref<host::Node> node = host::Node::Create(popupName);
        node->SetActive(false);
        node->EnsureRect();
        auto& popup = node->AddComponent<StandInPopup>();
        ui::PopupManager::Instance().Add(popupName, popup);
        standIns.push_back(node);
    }

    game::CoinStatus& Coin() { return *game::CoinStatus::Instance(); }
    game::HeartStatus& Heart() { return *game::HeartStatus::Instance(); }
    std::string Text(const std::string& path) {
        host::Node* node = driver.Find(path);
        auto* label = node ? node->GetComponent<host::text::Label>() : nullptr;
        return label ? label->GetText() : "<missing " + path + ">";
    }
    bool Shown(const std::string& path) {
        host::Node* node = driver.Find(path);
        return node && node->IsActiveInHierarchy();
    }
    // A tap on the page's button, which counts only when it gets through.
    bool TapPage() {
        const int before = pageTaps;
        driver.Tap("Canvas/PageButton");
        return pageTaps == before + 1;
    }

    static constexpr const char* kRoot = "Canvas/Overlays/StatusOverlay/Root/";

    LogCapture log;
    DeviceClock clock;
    TempFolder data{"gf-status"};
    host::drive::Driver driver{host::AppOptions{.dataDir = data.String()}};
    host::App& app = driver.GetApp();
    FakeLives lives;
    FakeMainPage mainPage;
    host::Node* overlayNode = nullptr;
    std::vector<host::Ref<host::Node>> standIns;
    int pageTaps = 0;
    std::function<void()> onPageTap;
    host::Subscription pageClicks;
};

}  // namespace test
