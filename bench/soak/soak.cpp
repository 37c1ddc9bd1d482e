// glimmerfall-soak: the whole game under seeded input. A fresh install starts from the splash
// and takes steps, each followed by a random number of frames on the virtual clock. A share of
// the steps (--random-share, in percent) are random: taps on visible buttons, taps anywhere on
// the screen and back keys. The rest are a player's: on a board that takes taps it taps a group
// it sees at the tile's place on the screen (mostly the one that brings the goals closer), now
// and then arms a booster from the bar and fires it at a tile; on a popup it prefers what leads
// on (play, next, claim, OK, then close) and now and then plays on for coins when out of moves;
// on a page it prefers the play button. Out of lives it puts the game away until the next life,
// and now and then for hours. A player who has cleared every level is followed by a new one, on
// a fresh install in a folder of its own. It fails on a logged error, a thrown failure or a dead
// end, and reports the levels started, won and lost, the pages, tabs and popups it saw, the peak
// resident memory and the live scene nodes.
//
// A dead end is checked every --check-every steps and at the end: from where the game stands,
// rounds of waiting a second, tapping a tutorial's target, the top popup's close or confirm
// button, or else the back key, must reach the main page or a level that takes taps before
// kEscapeRounds of them bring the game to nothing it had not shown on the way (a long way out
// through a tutorial and its animations still moves on). Its report lists each round's state and
// what the round did.
//
// With --levels N it plays N levels in turn instead (entered from the main page, a few taps, and
// back to the main page) and fails unless the live scene nodes on the main page are the same
// after the last as after the fifth.
//
// With --memory-every N it prints the resident size and the heap's figures every N steps, to
// tell memory that grows with time or with relaunches from the peak of one busy screen.
//
//   glimmerfall-soak --taps 100000 --seed 7 [--random-share 30] [--min-levels 3] [--offscreen]
//                    [--data-dir DIR] [--memory-every 2000]
//   glimmerfall-soak --levels 50
//
// With --screenshots DIR it plays the start of the game instead and saves what a player sees on
// the way: the splash, the clear popup, the fail popup, the main page and a later level.
//
// With --online it starts the services' process of its build and plays against it, so that the
// house network's interstitials and rewarded videos come up in their places; with --country CC
// the device reports that country and no terms are agreed beforehand, so each fresh install
// starts with that region's consent windows. Online, the player never pays (every purchase is
// cancelled), since a paying player sees no ads. A player answers a screen over the screen lock
// as it would: the consent windows' switches on, then their main button (never a link, nor what
// a tap does not reach); an interstitial closed, a rewarded video mostly watched to its reward
// before it is closed.

#include <fmt/format.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "custom/rules/config/game_parameters.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "foundation/scene/resource_caches.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/time/server_time.h"
#include "game/economy/booster/booster_data.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/daily_gift/daily_gift_popup.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/ombrick.h"
#include "game/main_page/main_page.h"
#include "game/main_page/page_tutorial.h"
#include "game/play/booster/ingame_booster_handler.h"
#include "game/play/page/level_data_loader.h"
#include "game/play/page/play_page.h"
#include "game/play/settings/setting_play_scene.h"
#include "game/play/tutorial/feature_tutorial.h"
#include "game/startup/game_startup.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/date_time.h"
#include "host/core/entropy.h"
#include "host/core/log.h"
#include "host/core/preferences.h"
#include "host/input/input.h"
#include "host/prefab/driver.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/tile_view.h"
#include "local_services/local_services.h"
#include "platform/consent/consent_flow.h"
#include "platform/consent/consent_texts.h"
#include "platform/native/native_interface.h"
#include "platform/promotion/house_ads.h"
#include "platform/startup/splash.h"
#include "support/country_device.h"
#include "support/game_app.h"
#include "support/level_play.h"
#include "ui/page/page_manager.h"
#include "ui/page/page_utility.h"
#include "ui/popup/base_popup.h"
#include "ui/popup/popup_handler.h"
#include "ui/popup/popup_manager.h"

namespace {

namespace fs = std::filesystem;

// A way out ends after this many rounds that bring the game nowhere new, or after the most.
constexpr int kEscapeRounds = 20;
constexpr int kMaxEscapeRounds = 100;
// How long a dead-end check lets a start that has shown no page yet go on, on the wall clock.
constexpr double kStartWallSeconds = 60;
constexpr std::size_t kRecentLogLines = 30;

struct Counts {
    // Random steps.
    std::uint64_t buttonTaps = 0, screenTaps = 0, backs = 0;
    // A player's steps: taps on groups, boosters fired, buttons chosen, steps spent waiting.
    std::uint64_t groupTaps = 0, boosters = 0, choices = 0, waits = 0;
    std::uint64_t frames = 0, relaunches = 0, installs = 0, errors = 0;
    // Attempts at a level (a retry is a new one), and how they ended; continues bought; times the
    // player put the game away, to wait for a life or for hours.
    std::uint64_t started = 0, won = 0, lost = 0, continues = 0, aways = 0;
};

// The clocks as the player lives them: the system's, plus the time spent away from the game
// waiting for lives. Both move, since the game's timers count on from a date read once.
class AwayClock {
  public:
    void Away(host::TimeSpan span) { away_ += span.Ticks(); }

  private:
    std::int64_t away_ = 0;  // in ticks
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    host::Clock::Override override_{{
        .utcTicks =
            [this] {
                const auto since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count() /
                                       100;
                return host::DateTime::kUnixEpochTicks + since1970 + away_;
            },
        .monotonicSeconds =
            [this] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() +
                       static_cast<double>(away_) / host::TimeSpan::kTicksPerSecond;
            },
    }};
};

// How much a player wants to press a button, by its node's name or its label: what leads on
// first, then the way home from another tab and the ways out of a popup, then playing on for
// coins, then anything else.
int Appeal(const host::controls::Button& button) {
    auto key = [](std::string_view text) {
        std::string folded;
        for (const char c : text)
            if (std::isalnum(static_cast<unsigned char>(c)))
                folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return folded;
    };
    auto appeal = [](const std::string& word) {
        static const std::map<std::string, int, std::less<>> table{
            {"play", 8},  {"playbutton", 8}, {"next", 8},     {"claim", 8}, {"collect", 8},
            {"get", 8},   {"ok", 8},         {"letsplay", 8}, {"take", 8},  {"start", 8},
            {"yes", 6},   {"home", 6},       {"close", 4},    {"stay", 4},  {"back", 4},
            {"watch", 4}, {"watchad", 4},    {"no", 3},       {"playon", 2}};
        const auto found = table.find(word);
        return found == table.end() ? 1 : found->second;
    };
    int best = appeal(key(button.GetNode().name));
    if (const auto* label = button.GetNode().GetComponentInChildren<host::text::Label>())
        best = std::max(best, appeal(key(label->GetText())));
    return best;
}

// Where the soak's game finds its services, and the country its device reports (empty: the
// desktop's own, with the terms agreed beforehand).
struct Online {
    std::string servicesUrl = test::kUnreachable;
    std::string country;
};

class Soak {
  public:
    Soak(fs::path folder, bool offscreen, Online online = {})
        : folder_(std::move(folder)), offscreen_(offscreen), online_(std::move(online)) {}
    ~Soak() { Drop(); }

    bool Launch() {
        if (online_.country.empty()) {
            app_ = test::StartGameOffline(folder_, online_.servicesUrl);
        } else {
            // A first start in that country: its consent windows come before anything else.
            app_ = test::AppOnFolder(folder_);
            auto& endpoints = foundation::ServiceEndpoints::Instance();
            endpoints.apiBaseUrl = online_.servicesUrl;
            endpoints.cloudFunctionBaseUrl = online_.servicesUrl;
            platform::NativeInterface::Use(std::make_unique<test::CountryDevice>(folder_, online_.country));
            game::InstallGame(*app_);
            app_->RunStartup();
            test::CacheBoardMasks();
        }
        driver_ = std::make_unique<host::drive::Driver>(*app_);
        if (offscreen_ && !driver_->OpenWindow({.width = 450, .height = 800, .offscreen = true})) {
            fmt::print(stderr, "soak: {}\n", driver_->Error());
            return false;
        }
        app_->Service<host::SceneManager>().Load(platform::SplashHandler::kSceneName);
        return true;
    }
    void Drop() {
        driver_.reset();
        app_.reset();
    }
    // The data folder of the next launch.
    void MoveTo(fs::path folder) { folder_ = std::move(folder); }
    host::App& App() { return *app_; }
    host::drive::Driver& Driver() { return *driver_; }

    static game::PlayPage* Play() {
        auto* page = game::PlayPage::Instance();
        return page && ui::PageManager::Instance().CurrentPage() == page ? page : nullptr;
    }
    static bool LevelTakesTaps() {
        return test::LevelTakesTaps(Play() ? Play()->GetGameController() : nullptr);
    }
    static bool MainPageTakesTaps() {
        auto* page = dynamic_cast<game::MainPage*>(ui::PageManager::Instance().CurrentPage());
        return page && !ui::PageManager::Instance().IsChanging() && !foundation::ScreenMultiLock::IsLock() &&
               !foundation::ScreenLock::IsLock() && !ui::PopupManager::Instance().CurrentPopup();
    }
    static bool Playable() { return MainPageTakesTaps() || LevelTakesTaps(); }

    // The screen over the screen lock that waits for the player (a consent window, the consent
    // form, an ad): the last one with something to press, or null. The lock need not be held: an
    // ad that shows in the restricted mode stays up after its show window has let the lock go.
    static host::Node* AboveLock() {
        host::Node* found = nullptr;
        auto& scenes = host::App::Get().Service<host::SceneManager>();
        // They live in the scene kept across loads, which the loaded scenes leave out.
        std::vector<host::Scene*> all = scenes.LoadedScenes();
        all.push_back(&scenes.PersistentScene());
        for (host::Scene* scene : all)
            for (host::Node* root : scene->Roots())
                for (auto* above : root->GetComponentsInChildren<foundation::AboveScreenLock>())
                    if (Pressable(above->GetNode())) found = &above->GetNode();
        return found;
    }
    // The name a screen over the lock is counted by: a consent window by its own.
    static std::string AboveLockName(host::Node& screen) {
        std::string name = screen.name;
        if (name == platform::consent::QLConsentBehaviour::kNodeName)
            for (std::size_t i = 0; i < screen.ChildCount(); ++i)
                if (host::Node* child = screen.Child(i); child->IsActiveInHierarchy() && Pressable(*child))
                    name += "/" + child->name;
        return name;
    }
    static bool Pressable(host::Node& node) {
        if (!node.IsActiveInHierarchy()) return false;
        for (auto* selectable : node.GetComponentsInChildren<host::controls::Selectable>())
            if (selectable->IsInteractable() && selectable->GetNode().IsActiveInHierarchy()) return true;
        return false;
    }
    // A player's answer to the screen over the lock: a switch still off, else its main button; an
    // ad is closed, a rewarded one once its reward is earned unless `impatient`. False when
    // nothing was tapped.
    bool AnswerAboveLock(host::Node& screen, bool impatient) {
        if (auto* ad = screen.GetComponent<platform::promotion::HouseAdScreen>()) {
            const bool rewarded = ad->countdown && ad->countdown->GetNode().IsActiveInHierarchy();
            if (rewarded && !ad->RewardEarned() && !impatient) return false;
        }
        if (host::controls::Toggle* toggle = SwitchToTurnOn(screen)) {
            driver_->TapAt(driver_->ScreenPoint(toggle->GetNode()));
            return true;
        }
        host::controls::Button* best = MainButton(screen);
        if (!best) return false;
        TapButton(*best);
        return true;
    }
    // A switch of the screen still off that a tap reaches, or null.
    host::controls::Toggle* SwitchToTurnOn(host::Node& screen) const {
        for (auto* toggle : screen.GetComponentsInChildren<host::controls::Toggle>())
            if (!toggle->IsOn() && toggle->IsInteractable() && toggle->GetNode().IsActiveInHierarchy() &&
                Reachable(*toggle))
                return toggle;
        return nullptr;
    }
    // The button a player takes to leave the screen: the most appealing, the first of equals,
    // among those a tap reaches. A link is no way out (it opens a page and leaves the screen up),
    // nor is a full-screen shade whose middle lies under the screen's own panel.
    host::controls::Button* MainButton(host::Node& screen) const {
        host::controls::Button* best = nullptr;
        for (host::controls::Button* button : Buttons(&screen))
            if (!IsLink(*button) && Reachable(*button) && (!best || Appeal(*button) > Appeal(*best)))
                best = button;
        return best;
    }
    static bool IsLink(const host::controls::Button& button) {
        return button.GetNode().GetComponent<platform::consent::TextLinkHandler>() != nullptr;
    }

    // Every button that shows and can be pressed, under `root` or in every scene.
    std::vector<host::controls::Button*> Buttons(host::Node* root = nullptr) const {
        std::vector<host::controls::Button*> found;
        auto take = [&found](host::Node& node) {
            for (host::controls::Button* button : node.GetComponentsInChildren<host::controls::Button>())
                if (button->IsInteractable() && button->GetNode().IsActiveInHierarchy())
                    found.push_back(button);
        };
        if (root) {
            take(*root);
        } else {
            for (host::Scene* scene : app_->Service<host::SceneManager>().LoadedScenes())
                for (host::Node* node : scene->Roots())
                    take(*node);
        }
        return found;
    }
    void TapButton(host::controls::Button& button) { driver_->TapAt(driver_->ScreenPoint(button.GetNode())); }
    // Why a tap does not reach a control, if it does not: " (not interactable)", " (hidden)",
    // " (covered by ...)".
    std::string ControlState(const host::controls::Selectable& control) const {
        std::string state;
        if (!control.IsInteractable()) state += " (not interactable)";
        if (!control.GetNode().IsActiveInHierarchy()) {
            state += " (hidden)";
        } else if (!Reachable(control)) {
            host::Node* hit = Hit(control);
            state += fmt::format(" (covered by {})", hit ? hit->Path() : std::string("nothing"));
        }
        return state;
    }
    // Whether a tap at the control's middle reaches it, rather than what covers it.
    bool Reachable(const host::Component& control) const {
        host::Node* hit = Hit(control);
        return hit && (hit->IsChildOf(control.GetNode()) || control.GetNode().IsChildOf(*hit));
    }
    // What a tap at the control's middle reaches, or null.
    host::Node* Hit(const host::Component& control) const {
        return app_->Service<host::input::InputSystem>().Pick(driver_->ScreenPoint(control.GetNode()));
    }
    // A feature tutorial is ended only by a tap on what it lifts above its curtain, and the main
    // page's own tutorial by its overlay's buttons: those of them a tap reaches, or none (a popup
    // opened over the tutorial covers them until it closes).
    std::vector<host::controls::Button*> TutorialTargets() const {
        std::vector<host::controls::Button*> found;
        for (host::controls::Button* button : LiftedButtons())
            if (Reachable(*button)) found.push_back(button);
        return found;
    }
    std::vector<host::controls::Button*> LiftedButtons() const {
        if (game::PageTutorialObject* overlay = game::MainPageTutorialHelper::DialogueObject())
            return Buttons(&overlay->GetNode());
        std::vector<host::controls::Button*> found;
        game::BaseTutorialPopup* tutorial = StackedTutorial();
        if (!tutorial) return found;
        for (host::Node* node : tutorial->LiftedNodes())
            for (auto* button : Buttons(node))
                found.push_back(button);
        // A tutorial may also lift an element by moving it onto itself, over its curtain.
        for (auto* button : Buttons(&dynamic_cast<host::Component*>(tutorial)->GetNode()))
            if (button->GetNode().name != "Curtain") found.push_back(button);
        return found;
    }
    // The highest feature tutorial on the popup stack, or null: one that leads the player into a
    // popup stays below it while it lifts that popup's buttons.
    static game::BaseTutorialPopup* StackedTutorial() {
        const auto& stack = ui::PopupManager::Instance().Stack();
        for (auto item = stack.rbegin(); item != stack.rend(); ++item)
            if ((*item)->IsPopupAlive())
                if (auto* tutorial = dynamic_cast<game::BaseTutorialPopup*>(&(*item)->Popup()))
                    return tutorial;
        return nullptr;
    }
    // The node of the popup on top, or null.
    static host::Node* TopPopupNode() {
        auto* component = dynamic_cast<host::Component*>(ui::PopupManager::Instance().CurrentPopup());
        return component ? &component->GetNode() : nullptr;
    }
    // One button of `buttons`, drawn by appeal; null when there is none.
    static host::controls::Button* Choose(const std::vector<host::controls::Button*>& buttons,
                                          std::mt19937& draw) {
        int total = 0;
        for (const host::controls::Button* button : buttons)
            total += Appeal(*button);
        if (total == 0) return nullptr;
        int pick = static_cast<int>(draw() % static_cast<std::uint32_t>(total));
        for (host::controls::Button* button : buttons)
            if ((pick -= Appeal(*button)) < 0) return button;
        return nullptr;
    }

    // Called after each frame of a way out, so that what it shows is seen too.
    std::function<void()> onEscapeFrame;

    // One round of the way out: the top popup's close or confirm button, else the back key.
    // Runs frames while the game starts and shows no page yet, for up to `seconds` of wall time.
    void WaitForStart(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!ui::PageManager::Instance().CurrentPage() && !app_->IsQuitting() &&
               std::chrono::steady_clock::now() < until)
            driver_->Frame();
    }

    // What the round did, for a dead end's report.
    std::string EscapeRound() {
        // A second of frames, as Driver::Seconds counts them.
        const double delta = app_->Options().fixedDelta > 0 ? app_->Options().fixedDelta : 1.0 / 60;
        for (int frame = std::max(1, static_cast<int>(std::ceil(1.0 / delta - 1e-6))); frame > 0; --frame) {
            driver_->Frame();
            if (onEscapeFrame) onEscapeFrame();
        }
        // Each action is named before it is taken: a tap may take its button away.
        if (const auto targets = TutorialTargets(); !targets.empty()) {
            std::string action = "tutorial target " + targets.front()->GetNode().name;
            TapButton(*targets.front());
            return action;
        }
        if (host::Node* screen = AboveLock()) {
            std::string action = "answered " + AboveLockName(*screen);
            if (AnswerAboveLock(*screen, true)) return action;
        }
        if (Playable()) return "none needed";
        if (host::Node* node = TopPopupNode()) {
            for (const char* name : {"Close", "Ok", "Next", "Play", "Claim", "Tap", "Button"}) {
                for (host::controls::Button* button : Buttons(node)) {
                    if (button->GetNode().name == name) {
                        std::string action =
                            fmt::format("{} of {}{}", name, node->name, ControlState(*button));
                        TapButton(*button);
                        return action;
                    }
                }
            }
        }
        driver_->Back();
        return "back key";
    }

    // The way out: escape rounds until the game takes taps. A round that brings the game to a
    // state not seen before on this way out (another screen, another tutorial target, another
    // holder of the screen lock) shows it moving and does not count: only kEscapeRounds rounds
    // that bring nothing new, or kMaxEscapeRounds in all, end it. Each round's state and action go
    // to `trail`.
    bool EscapeToPlay(std::vector<std::string>* trail = nullptr) {
        std::set<std::string> seen{State()};
        int stale = 0;
        for (int round = 0; round < kMaxEscapeRounds && stale < kEscapeRounds && !Playable(); ++round) {
            const std::string before = State();
            const std::string action = EscapeRound();
            if (trail) trail->push_back(fmt::format("{}: {}", before, action));
            if (!seen.insert(State()).second) ++stale;
        }
        return Playable();
    }
    // Where the game stands, without what changes by itself as frames go by: the page, the popup
    // stack, the tutorial's targets and the holders of the screen lock.
    std::string State() const {
        auto* page = ui::PageManager::Instance().CurrentPage();
        std::string state = page ? page->GetName() : "no page";
        for (const auto& item : ui::PopupManager::Instance().Stack())
            state += " " + (item->IsPopupAlive() ? item->Popup().GetName() : std::string("<gone>"));
        for (host::controls::Button* target : TutorialTargets())
            state += " target " + target->GetNode().name;
        if (auto* play = Play(); play && play->GetGameController())
            state += fmt::format(" level state {}",
                                 static_cast<int>(play->GetGameController()->GetCurrentStateIndex()));
        if (host::Node* screen = AboveLock()) state += " over the lock " + AboveLockName(*screen);
        if (foundation::ScreenLock::IsLock()) state += " locked";
        for (const std::string& holder : foundation::ScreenMultiLock::Holders())
            state += " held by " + holder.substr(0, holder.find(' '));
        return state;
    }
    // Where the game stands, for a report.
    std::string Where() const {
        auto* page = ui::PageManager::Instance().CurrentPage();
        auto* popup = ui::PopupManager::Instance().CurrentPopup();
        std::string where = fmt::format("page {}, popup {}", page ? page->GetName() : "none",
                                        popup ? popup->GetName() : "none");
        if (auto* play = Play(); play && play->GetGameController())
            where += fmt::format(", level {} state {}{}", play->CurrentLevelIndex() + 1,
                                 static_cast<int>(play->GetGameController()->GetCurrentStateIndex()),
                                 play->GetGameController()->IsLockedInput() ? " input locked" : "");
        if (!page) {
            // Still starting: the scenes loaded, and the screen over the lock that waits for the player.
            where += ", scenes";
            for (host::Scene* scene : app_->Service<host::SceneManager>().LoadedScenes())
                where += " " + scene->Name();
        }
        if (host::Node* screen = AboveLock()) where += ", over the lock " + AboveLockName(*screen);
        if (foundation::ScreenLock::IsLock()) where += ", screen locked";
        if (foundation::ScreenMultiLock::IsLock()) {
            where += fmt::format(", screen multi-locked ({} held", foundation::ScreenMultiLock::LockCount());
            for (const std::string& holder : foundation::ScreenMultiLock::Holders())
                where += ", by " + holder;
            where += ")";
        }
        return where;
    }

    // What a dead end looks like from inside: the popup stack, whether the top popup takes the
    // back key, the buttons it shows, and the switches and buttons of the screen over the lock
    // with the one the player's answer presses.
    std::string Diagnosis() const {
        auto& popups = ui::PopupManager::Instance();
        std::string text = fmt::format("popup stack ({}{}):", popups.GetPopupStackCount(),
                                       popups.IsChanging() ? ", changing" : "");
        for (const auto& item : popups.Stack())
            text += " " + (item->IsPopupAlive() ? item->Popup().GetName() : std::string("<gone>"));
        if (auto* top = dynamic_cast<ui::BasePopupHandler*>(popups.CurrentPopup()))
            text += fmt::format("; top {} the back key", top->CanEscape() ? "takes" : "refuses");
        if (game::MainPageTutorialHelper::DialogueObject()) text += "; a page tutorial overlay shows";
        text += fmt::format("; {} tutorial targets", TutorialTargets().size());
        for (host::controls::Button* target : LiftedButtons()) {
            const glm::vec2 point = driver_->ScreenPoint(target->GetNode());
            host::Node* hit = app_->Service<host::input::InputSystem>().Pick(point);
            text += fmt::format(" ({} at {:.0f},{:.0f} of {}x{} hits {})", target->GetNode().Path(), point.x,
                                point.y, driver_->ScreenSize().x, driver_->ScreenSize().y,
                                hit ? hit->Path() : std::string("nothing"));
            for (host::Node* up = &target->GetNode(); up; up = up->Parent()) {
                for (const auto* raycaster : up->GetComponents<host::render::Raycaster>())
                    text +=
                        fmt::format(" [{} raycaster {}]", up->name, raycaster->IsEnabled() ? "on" : "off");
                for (const auto* group : up->GetComponents<host::render::CanvasGroup>())
                    text += fmt::format(" [{} group {:.2f}{}{}]", up->name, group->alpha,
                                        group->interactable ? "" : " not interactable",
                                        group->blocksRaycasts ? "" : " not blocking");
                if (up->GetComponent<host::render::RectMask>()) text += fmt::format(" [{} mask]", up->name);
            }
            for (const auto* graphic : target->GetNode().GetComponentsInChildren<host::render::Graphic>())
                text += fmt::format(" [{} graphic{}{}]", graphic->GetNode().name,
                                    graphic->raycastTarget ? "" : " no raycast",
                                    graphic->IsActiveAndEnabled() ? "" : " off");
        }
        if (game::BaseTutorialPopup* tutorial = StackedTutorial()) {
            auto canvases = [](const host::Node& node) {
                std::string list;
                for (const auto* canvas : node.GetComponents<host::render::Canvas>())
                    list += fmt::format(" [canvas {} {} {}{}]",
                                        host::render::SortingLayerName(canvas->sortingLayer),
                                        canvas->sortingOrder, canvas->overrideSorting ? "own" : "inherited",
                                        canvas->IsEnabled() ? "" : " off");
                list += fmt::format(" [{} raycasters]", node.GetComponents<host::render::Raycaster>().size());
                return list;
            };
            if (auto* popup = dynamic_cast<host::Component*>(tutorial))
                text += fmt::format("; tutorial {} ({} step handlers, {} steps under way){}",
                                    popup->GetNode().name, tutorial->StepHandlerCount(),
                                    tutorial->RunningStepCount(), canvases(popup->GetNode()));
            for (host::Node* node : tutorial->LiftedNodes()) {
                text += fmt::format("; lifted {}{}{}:", node->name,
                                    node->IsActiveInHierarchy() ? "" : " (hidden)", canvases(*node));
                for (auto* button : node->GetComponentsInChildren<host::controls::Button>(true))
                    text += fmt::format(" {}{}{}", button->GetNode().name,
                                        button->IsInteractable() ? "" : " (not interactable)",
                                        button->GetNode().IsActiveInHierarchy() ? "" : " (hidden)");
            }
        }
        if (host::Node* node = TopPopupNode()) {
            text += "; buttons of the top popup:";
            for (auto* button : node->GetComponentsInChildren<host::controls::Button>())
                text += " " + button->GetNode().name + ControlState(*button);
        }
        if (host::Node* screen = AboveLock()) {
            // What the player's answer to it can press, by its path under the screen, and what it
            // presses in the end.
            auto under = [screen](const host::Node& node) {
                const std::string path = node.Path();
                const std::string root = screen->Path() + "/";
                return path.starts_with(root) ? path.substr(root.size()) : path;
            };
            text += fmt::format("; over the lock {}:", AboveLockName(*screen));
            for (auto* toggle : screen->GetComponentsInChildren<host::controls::Toggle>())
                text += fmt::format(" switch {} {}{}", under(toggle->GetNode()),
                                    toggle->IsOn() ? "on" : "off", ControlState(*toggle));
            for (auto* button : screen->GetComponentsInChildren<host::controls::Button>()) {
                const auto* label = button->GetNode().GetComponentInChildren<host::text::Label>();
                text +=
                    fmt::format(" {}{} (appeal {}){}{}", under(button->GetNode()),
                                label ? fmt::format(" \"{}\"", label->GetText()) : std::string(),
                                Appeal(*button), IsLink(*button) ? " (a link)" : "", ControlState(*button));
            }
            const host::controls::Toggle* toggle = SwitchToTurnOn(*screen);
            const host::controls::Button* button = toggle ? nullptr : MainButton(*screen);
            text += fmt::format("; the player presses {}", toggle   ? "switch " + under(toggle->GetNode())
                                                           : button ? under(button->GetNode())
                                                                    : std::string("nothing"));
        }
        return text;
    }

    // A tile to tap as a player: mostly the one that brings the goals closer, else any group, so
    // that levels are lost as well as won.
    static kestrova::Tile* PlayerTile(std::mt19937& draw) {
        if (draw() % 100 < 60)
            if (kestrova::Tile* special = SpecialTile(draw)) return special;
        if (draw() % 100 < 75) return BestTile();
        const auto tiles = test::TilesInGroups(Play() ? Play()->GetGameController() : nullptr);
        return tiles.empty() ? nullptr : tiles[draw() % tiles.size()];
    }
    // A tile whose piece goes off when tapped (a line, bomb, cross or rainbow), or null.
    static kestrova::Tile* SpecialTile(std::mt19937& draw) {
        using kestrova::EntityIndex;
        std::vector<kestrova::Tile*> tiles;
        if (auto* controller = Play() ? Play()->GetGameController() : nullptr)
            for (const auto& tile : controller->PlayingTiles())
                if (tile->IsVisible() &&
                    (tile->HasEntity(EntityIndex::LINE_PIECE) || tile->HasEntity(EntityIndex::BOMB_PIECE) ||
                     tile->HasEntity(EntityIndex::RAINBOW_PIECE) ||
                     tile->HasEntity(EntityIndex::CROSS_PIECE) ||
                     tile->HasEntity(EntityIndex::SHORT_CROSS_PIECE)))
                    tiles.push_back(tile.Get());
        return tiles.empty() ? nullptr : tiles[draw() % tiles.size()];
    }
    // Any tile with a piece, to fire an armed booster at.
    static kestrova::Tile* AnyPieceTile(std::mt19937& draw) {
        std::vector<kestrova::Tile*> tiles;
        if (auto* controller = Play() ? Play()->GetGameController() : nullptr)
            for (const auto& tile : controller->PlayingTiles())
                if (tile->IsVisible() && tile->Piece()) tiles.push_back(tile.Get());
        return tiles.empty() ? nullptr : tiles[draw() % tiles.size()];
    }
    // A button of the play page's booster bar.
    host::controls::Button* BoosterButton(std::mt19937& draw) const {
        std::vector<host::controls::Button*> found;
        if (auto* play = Play())
            for (auto* booster : play->GetNode().GetComponentsInChildren<game::IngameBoosterHandler>())
                for (host::controls::Button* button : Buttons(&booster->GetNode()))
                    found.push_back(button);
        return found.empty() ? nullptr : found[draw() % found.size()];
    }

    // The largest group on the board, its first goal's colour counted double.
    static kestrova::Tile* BestTile() {
        return test::ChooseTile(Play() ? Play()->GetGameController() : nullptr, true);
    }
    bool TapTile(const kestrova::Tile& tile) {
        auto* view = Play()->gameView.Get();
        kestrova::view::TileView* tileView = view ? view->GetTileView(tile) : nullptr;
        return tileView && driver_->TapAt(driver_->ScreenPoint(tileView->GetNode()));
    }

    std::size_t LiveNodes() const {
        std::size_t count = 0;
        auto visit = [&count](auto& self, const host::Node& node) -> void {
            ++count;
            for (const auto& child : node.Children())
                self(self, *child);
        };
        for (host::Scene* scene : app_->Service<host::SceneManager>().LoadedScenes())
            for (host::Node* node : scene->Roots())
                visit(visit, *node);
        return count;
    }

  private:
    fs::path folder_;
    bool offscreen_;
    Online online_;
    std::unique_ptr<host::App> app_;
    std::unique_ptr<host::drive::Driver> driver_;
};

// Enters `levels` levels in turn from the main page, taps a few groups in each and goes back;
// answers the live nodes on the main page after the fifth and after the last, or nothing when
// a level or the main page never took taps.
std::optional<std::pair<std::size_t, std::size_t>> PlayLevels(Soak& soak, int levels, std::mt19937& draw) {
    auto until = [&soak](auto done, double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60) && !done(); ++frame)
            soak.Driver().Frame();
        return done();
    };
    // A fresh install starts in level 1's tutorial, whose first steps wait for its button.
    until([] { return Soak::Playable(); }, 60);
    if (!soak.EscapeToPlay()) return std::nullopt;
    std::size_t afterFive = 0, afterLast = 0;
    for (int level = 0; level < levels; ++level) {
        custom::view::PlayPageParam param;
        param.oneBasedLevelIndex = level % game::LevelDataLoader::MaxLevel();
        param.levelBytes = game::LevelDataLoader::LoadLevel(param.oneBasedLevelIndex, false);
        ui::PageUtility::Change(game::PlayPage::kPageName, std::move(param));
        // A level may open with a popup of its own (a booster's unlock gift): answer it as a
        // player would, by its close or confirm button.
        bool entered = false;
        for (int round = 0; round < 30 && !entered; ++round) {
            entered = until([] { return Soak::LevelTakesTaps(); }, 1);
            if (!entered && ui::PopupManager::Instance().CurrentPopup()) (void)soak.EscapeRound();
        }
        if (!entered) return std::nullopt;
        for (int tap = 0; tap < 3; ++tap) {
            const glm::ivec2 screen = soak.Driver().ScreenSize();
            soak.Driver().TapAt(
                {static_cast<float>(draw() % static_cast<std::uint32_t>(screen.x)),
                 static_cast<float>(screen.y / 4 + draw() % static_cast<std::uint32_t>(screen.y / 2))});
            soak.Driver().Seconds(1.0);
        }
        ui::PageUtility::Change("MainPage");
        if (!until([] { return Soak::MainPageTakesTaps(); }, 30)) return std::nullopt;
        soak.Driver().Seconds(2.0);
        if (level == 4) afterFive = soak.LiveNodes();
        afterLast = soak.LiveNodes();
    }
    return std::pair{afterFive, afterLast};
}

// Plays the start of the game and saves a screenshot at each of its screens; false with the
// reason on the way.
bool TakeScreenshots(Soak& soak, const fs::path& folder) {
    auto& driver = soak.Driver();
    auto until = [&driver](auto done, double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60) && !done(); ++frame)
            driver.Frame();
        return done();
    };
    auto shot = [&](const char* name) {
        const std::string path = (folder / name).string();
        if (!driver.Screenshot(path)) {
            fmt::print(stderr, "soak: {}\n", driver.Error());
            return false;
        }
        fmt::print("saved {}\n", path);
        return true;
    };
    auto popupShown = [](const char* name) {
        auto* top = ui::PopupManager::Instance().CurrentPopup();
        return top && top->GetName() == name && !ui::PopupManager::Instance().IsChanging();
    };
    auto fail = [&soak](const char* what) {
        fmt::print(stderr, "soak: {}: {}\n", what, soak.Where());
        return false;
    };
    fs::create_directories(folder);
    driver.Seconds(0.8);
    if (!shot("splash.png")) return false;

    // Level 1 to a win.
    for (int tap = 0; tap < 80 && !popupShown("ClearPopup"); ++tap) {
        if (!until([] { return Soak::LevelTakesTaps() || ui::PopupManager::Instance().CurrentPopup(); }, 30))
            return fail("level 1 never took taps");
        if (ui::PopupManager::Instance().CurrentPopup()) break;
        kestrova::Tile* tile = Soak::BestTile();
        if (!tile || !soak.TapTile(*tile)) return fail("no tile to tap");
        driver.Frames(2);
    }
    if (!until([&] { return popupShown("ClearPopup"); }, 30)) return fail("no clear popup");
    driver.Seconds(1.5);
    if (!shot("clear_popup.png")) return false;
    driver.Tap("PopupParent/ClearPopup/Root/Next");

    // Level 2, from the main page when the game goes there, lost on its last move and declined.
    if (!until([] { return Soak::LevelTakesTaps() || Soak::MainPageTakesTaps(); }, 30))
        return fail("nothing after the clear popup");
    if (Soak::MainPageTakesTaps()) {
        driver.Seconds(1.5);
        if (!shot("main_page.png")) return false;
        driver.Tap("PageParent/MainPage/Swiper/Tabs/Home/PlayButtonRoot/PlayButton");
        if (!until([&] { return popupShown("ReadyPopup"); }, 10)) return fail("no ready popup");
        driver.Seconds(0.5);
        driver.Tap("PopupParent/ReadyPopup/Root/Play");
    }
    if (!until([] { return Soak::LevelTakesTaps(); }, 30)) return fail("level 2 never took taps");
    soak.Play()->GetGameController()->SetAllowedMove(1);
    if (kestrova::Tile* tile = Soak::BestTile(); !tile || !soak.TapTile(*tile)) return fail("no tile to tap");
    // Giving up may offer the don't-give-up bundle before the fail popup: it is turned down too.
    for (int close = 0; close < 4 && !popupShown("FailPopup"); ++close) {
        if (!until(
                [&] {
                    return popupShown("ContinuePopup") || popupShown("BundlePopup") ||
                           popupShown("FailPopup");
                },
                30))
            return fail("no continue popup");
        for (const char* popup : {"ContinuePopup", "BundlePopup"}) {
            if (!popupShown(popup)) continue;
            driver.Seconds(0.5);
            driver.Tap(fmt::format("PopupParent/{}/Root/Close", popup));
            driver.Seconds(0.8);
        }
    }
    if (!until([&] { return popupShown("FailPopup"); }, 30)) return fail("no fail popup");
    driver.Seconds(1.5);
    if (!shot("fail_popup.png")) return false;
    driver.Tap("PopupParent/FailPopup/Root/Close");
    if (!until([] { return Soak::MainPageTakesTaps(); }, 30)) return fail("no main page");
    driver.Seconds(1.5);
    if (!fs::exists(folder / "main_page.png") && !shot("main_page.png")) return false;

    // The daily gift, as the main page offers it once three levels are cleared: the calendar, then
    // today's chest opened.
    game::PlayerInfo::SetHighestClearedLevelIndex(3);
    if (!popupShown(game::DailyGiftPopup::kName)) {
        if (!game::DailyGiftHelper::CanShowDailyGiftPopup()) return fail("no daily gift due");
        ui::PopupManager::Instance().Show(game::DailyGiftPopup::kName);
    }
    if (!until([&] { return popupShown(game::DailyGiftPopup::kName); }, 10)) return fail("no daily gift");
    driver.Seconds(1.0);
    if (!shot("daily_gift.png")) return false;
    driver.Tap("PopupParent/DailyGiftPopup/Root/Claim");
    driver.Seconds(1.2);
    driver.Tap("PopupParent/DailyGiftPopup/ChestLayer/Chest/Tap");
    driver.Seconds(1.5);
    if (!shot("daily_gift_chest.png")) return false;
    driver.Tap("PopupParent/DailyGiftPopup/ChestLayer/Chest/Claim");
    if (!until([] { return Soak::MainPageTakesTaps() && !ui::PopupManager::Instance().CurrentPopup(); }, 30))
        return fail("no main page after the daily gift");

    // The shop tab, by its button.
    if (!driver.Tap("PageParent/MainPage/TabsRoot/Buttons/Shop")) return fail("no shop button");
    driver.Seconds(1.5);
    if (!shot("shop.png")) return false;
    driver.Tap("PageParent/MainPage/TabsRoot/Buttons/Home");
    driver.Seconds(1.0);

    // A later level, with its boosters open.
    game::PlayerInfo::SetHighestClearedLevelIndex(11);
    custom::view::PlayPageParam param;
    param.oneBasedLevelIndex = 11;
    param.levelBytes = game::LevelDataLoader::LoadLevel(11, false);
    ui::PageUtility::Change(game::PlayPage::kPageName, std::move(param));
    if (!until([] { return Soak::LevelTakesTaps(); }, 30)) return fail("level 12 never took taps");
    driver.Seconds(0.5);
    return shot("level.png");
}

// What the soak saw, frame by frame: each page, main page tab and popup on the screen (counted
// once each time it comes up), and each attempt at a level with how it ended.
class Tally {
  public:
    void Frame(Counts& counts) {
        std::vector<std::string> now;
        if (auto* page = ui::PageManager::Instance().CurrentPage()) {
            now.push_back(page->GetName());
            // The main page's tabs are screens of their own.
            if (dynamic_cast<game::MainPage*>(page))
                if (const auto tab = game::MainPage::GetTabType())
                    now.push_back(page->GetName() + "/" + tab->ToString());
        }
        for (const auto& item : ui::PopupManager::Instance().Stack())
            if (item && item->IsPopupAlive()) now.push_back(item->Popup().GetName());
        if (host::Node* screen = Soak::AboveLock()) now.push_back(Soak::AboveLockName(*screen));
        for (const std::string& name : now)
            if (std::find(shown_.begin(), shown_.end(), name) == shown_.end()) ++screens_[name];
        shown_ = std::move(now);

        game::PlayPage* play = Soak::Play();
        custom::CustomPlayGameController* controller = play ? play->GetGameController() : nullptr;
        if (controller && controller != attempt_.Get()) {
            attempt_ = controller;
            open_ = true;
            continues_ = play->retryCount;
            ++counts.started;
        }
        if (play && controller && controller == attempt_.Get() && play->retryCount > continues_) {
            counts.continues += static_cast<std::uint64_t>(play->retryCount - continues_);
            continues_ = play->retryCount;
        }
        if (!open_) return;
        const auto state = controller && controller == attempt_.Get() ? controller->GetCurrentStateIndex()
                                                                      : kestrova::GameStateIndex::NONE;
        auto* top = ui::PopupManager::Instance().CurrentPopup();
        const std::string popup = top ? top->GetName() : std::string();
        if (state == kestrova::GameStateIndex::SUCCESS || state == kestrova::GameStateIndex::BONUS ||
            popup == "ClearPopup") {
            ++counts.won;
            open_ = false;
        } else if (popup == "FailPopup") {
            ++counts.lost;
            open_ = false;
        }
    }
    const std::map<std::string, std::uint64_t>& Screens() const { return screens_; }

  private:
    std::vector<std::string> shown_;
    std::map<std::string, std::uint64_t> screens_;
    host::Handle<custom::CustomPlayGameController> attempt_;
    bool open_ = false;  // the attempt has not ended yet
    int continues_ = 0;
};

// One step as a player takes it: a group or a booster on a board that takes taps, the most
// appealing button of the top popup or of a page, or a wait while the game is busy.
void PlayerStep(Soak& soak, std::mt19937& draw, Counts& counts, AwayClock& clock) {
    if (Soak::LevelTakesTaps()) {
        game::PlayPage* play = Soak::Play();
        if (play->settingPlayScene && play->settingPlayScene->IsSettingOn()) {
            soak.Driver().Back();  // the open settings column closes on the back key
            ++counts.choices;
            return;
        }
        if (game::BoosterData::IngameBoosterAbility()) {
            if (kestrova::Tile* tile = Soak::AnyPieceTile(draw); tile && soak.TapTile(*tile)) {
                ++counts.boosters;
                return;
            }
        } else if (draw() % 100 < 4) {
            if (host::controls::Button* button = soak.BoosterButton(draw)) {
                soak.TapButton(*button);
                ++counts.choices;
                return;
            }
        }
        if (kestrova::Tile* tile = Soak::PlayerTile(draw); tile && soak.TapTile(*tile)) {
            ++counts.groupTaps;
            return;
        }
        ++counts.waits;
        return;
    }
    if (host::Node* screen = soak.AboveLock()) {
        // Now and then a player closes a rewarded video before its reward.
        if (soak.AnswerAboveLock(*screen, draw() % 100 < 10))
            ++counts.choices;
        else
            ++counts.waits;
        return;
    }
    if (ui::PopupManager::Instance().IsChanging() || ui::PageManager::Instance().IsChanging() ||
        foundation::ScreenLock::IsLock() || foundation::ScreenMultiLock::IsLock()) {
        ++counts.waits;
        return;
    }
    // Out of lives on the main page, a player puts the game away until the next life has come;
    // now and then one leaves it for hours, and comes back to what a new day brings.
    if (Soak::MainPageTakesTaps()) {
        if (custom::GameParametersManager::Instance().useHeartSystem &&
            !game::HeartManager::Instance().CanUseHeart(1)) {
            clock.Away(host::TimeSpan::FromMinutes(game::HeartManager::HEART_CHARGE_MINUTE + 1));
            ++counts.aways;
            return;
        }
        if (draw() % 100 == 0) {
            clock.Away(host::TimeSpan::FromHours(2 + static_cast<double>(draw() % 25)));
            ++counts.aways;
            return;
        }
    }
    // A tutorial shows what to tap; else the top popup's buttons, or the page's.
    std::vector<host::controls::Button*> buttons = soak.TutorialTargets();
    if (buttons.empty()) {
        if (host::Node* popup = Soak::TopPopupNode())
            buttons = soak.Buttons(popup);
        else if (!Soak::Play())  // a level that does not take taps is busy: it moves, starts or ends
            buttons = soak.Buttons();
    }
    if (host::controls::Button* button = Soak::Choose(buttons, draw)) {
        soak.TapButton(*button);
        ++counts.choices;
        return;
    }
    ++counts.waits;
}

long ResidentKiB() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"The whole game under seeded random taps and back keys"};
    std::uint64_t taps = 100000;
    std::uint32_t seed = 1;
    std::uint64_t checkEvery = 2000;
    bool offscreen = false;
    std::string dataDir;
    int levels = 0;
    std::string screenshots;
    cli.add_option("--screenshots", screenshots,
                   "Save the start of the game's screens in this folder instead");
    cli.add_option("--levels", levels, "Play this many levels in turn instead, as a leak check");
    cli.add_option("--taps,--steps", taps, "Steps to take")->capture_default_str();
    int randomShare = 30;
    cli.add_option("--random-share", randomShare, "Percent of the steps that are random taps and back keys")
        ->check(CLI::Range(0, 100))
        ->capture_default_str();
    std::uint64_t minLevels = 0;
    cli.add_option("--min-levels", minLevels, "Fail unless this many attempts at a level were won or lost");
    cli.add_option("--seed", seed, "Seed of the input and of the boards")->capture_default_str();
    cli.add_option("--check-every", checkEvery, "Steps between two dead-end checks")->capture_default_str();
    std::uint64_t memoryEvery = 0;
    cli.add_option("--memory-every", memoryEvery, "Steps between two lines of memory figures");
    cli.add_flag("--offscreen", offscreen, "Draw every frame offscreen");
    cli.add_option("--data-dir", dataDir, "Folder for saved data (default: a fresh temporary one)");
    bool online = false;
    cli.add_flag("--online", online, "Play against the services' process, with its house ads");
    Online where;
    cli.add_option("--country", where.country, "The device's country; its consent windows come first");
    CLI11_PARSE(cli, argc, argv);

    fs::path folder = dataDir;
    bool scratch = false;
    if (folder.empty()) {
        std::string pattern = (fs::temp_directory_path() / "gf-soak-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            fmt::print(stderr, "soak: no scratch folder\n");
            return EXIT_FAILURE;
        }
        folder = pattern;
        scratch = true;
    }
    // A scratch folder goes on every way out, after the game that wrote it.
    struct RemoveOnExit {
        fs::path path;
        ~RemoveOnExit() {
            std::error_code ignored;
            if (!path.empty()) fs::remove_all(path, ignored);
        }
    } cleanup{scratch ? folder : fs::path()};

    // The services keep their data beside the game's, and end with the soak.
    local_services::ChildProcess services;
    if (online) {
        std::string error;
        if (!services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                             {"--data-dir", (folder / "services").string(), "--developer"})) {
            fmt::print(stderr, "soak: the services did not start: {}\n", error);
            return EXIT_FAILURE;
        }
        where.servicesUrl = services.BaseUrl();
    }

    Counts counts;
    std::string firstError;
    // The latest lines the game logged, for a dead end's report.
    std::deque<std::string> recentLog;
    host::SetLogSink([&](host::LogLevel level, std::string_view category, std::string_view message) {
        if (level >= host::LogLevel::Info) {
            if (recentLog.size() == kRecentLogLines) recentLog.pop_front();
            recentLog.push_back(fmt::format("{}: {}", category, message));
        }
        if (level < host::LogLevel::Error) return;
        if (++counts.errors <= 5) fmt::print(stderr, "soak: error: {}: {}\n", category, message);
        if (firstError.empty()) firstError = fmt::format("{}: {}", category, message);
    });
    std::mt19937 draw(seed);
    host::EntropyOverride boards{[boardDraw = std::mt19937(seed ^ 0x9e3779b9u)]() mutable {
        return static_cast<std::uint32_t>(boardDraw());
    }};

    int status = EXIT_SUCCESS;
    std::string deadEnd;
    // The rounds of the longest way out that reached play, shown when it took more rounds than a
    // way out that brings nothing new may.
    std::vector<std::string> longestWayOut;
    const auto started = std::chrono::steady_clock::now();
    std::size_t nodesAtStart = 0, nodesPeak = 0;
    Tally tally;
    AwayClock clock;
    fs::path playerFolder;  // the data of the player after the first, who finished the game
    int highestCleared = 0;
    try {
        Soak soak(folder, offscreen || !screenshots.empty(), where);
        if (!soak.Launch()) return EXIT_FAILURE;
        if (!screenshots.empty()) return TakeScreenshots(soak, screenshots) ? EXIT_SUCCESS : EXIT_FAILURE;
        if (levels > 0) {
            const auto nodes = PlayLevels(soak, levels, draw);
            if (!nodes) {
                fmt::print(stderr, "soak: a level or the main page never took taps: {}\n", soak.Where());
                return EXIT_FAILURE;
            }
            fmt::print("soak: live scene nodes on the main page: {} after 5 levels, {} after {}\n",
                       nodes->first, nodes->second, levels);
            fmt::print("soak: peak resident {} MiB\n", PeakResidentKiB() / 1024);
            if (nodes->first != nodes->second || counts.errors > 0) return EXIT_FAILURE;
            return EXIT_SUCCESS;
        }
        soak.onEscapeFrame = [&] { tally.Frame(counts); };
        auto deadEndCheck = [&](std::uint64_t step) {
            // The start's time limits run on the wall clock, which frames outrun on a busy machine.
            soak.WaitForStart(kStartWallSeconds);
            std::vector<std::string> trail;
            const bool playable = soak.EscapeToPlay(&trail);
            if (soak.App().IsQuitting()) return true;
            if (playable) {
                if (trail.size() > longestWayOut.size()) longestWayOut = std::move(trail);
                return true;
            }
            deadEnd = fmt::format("dead end after step {}: {}\n  {}", step, soak.Where(), soak.Diagnosis());
            for (std::size_t round = 0; round < trail.size(); ++round)
                deadEnd += fmt::format("\n  round {}: {}", round + 1, trail[round]);
            for (const std::string& line : recentLog)
                deadEnd += "\n  log: " + line;
            return false;
        };
        for (std::uint64_t step = 0; step < taps; ++step) {
            if (soak.App().IsQuitting()) {
                // The player left the game from its exit popup: it starts again on the same data.
                soak.Drop();
                if (!soak.Launch()) return EXIT_FAILURE;
                ++counts.relaunches;
            } else if (Soak::MainPageTakesTaps() &&
                       game::PlayerInfo::HighestClearedLevelIndex() >= game::LevelDataLoader::MaxLevel()) {
                // Every level is cleared: a new player installs the game, in a folder of its own.
                soak.Drop();
                std::error_code ignored;
                if (!playerFolder.empty()) fs::remove_all(playerFolder, ignored);
                playerFolder = folder / fmt::format("player{}", ++counts.installs);
                fs::create_directories(playerFolder);
                soak.MoveTo(playerFolder);
                if (!soak.Launch()) return EXIT_FAILURE;
            }
            if (online && game::LocalStoreSettings::NextPurchase() != game::LocalPurchaseOutcome::Cancel)
                game::LocalStoreSettings::SetNextPurchase(game::LocalPurchaseOutcome::Cancel);
            if (static_cast<int>(draw() % 100) >= randomShare) {
                PlayerStep(soak, draw, counts, clock);
            } else if (const std::uint32_t kind = draw() % 100; kind < 10) {
                soak.Driver().Back();
                ++counts.backs;
            } else if (kind < 55) {
                auto buttons = soak.Buttons();
                // With no button showing, the tap lands in the middle of the screen.
                if (!buttons.empty())
                    soak.TapButton(*buttons[draw() % buttons.size()]);
                else
                    soak.Driver().TapAt(glm::vec2(soak.Driver().ScreenSize()) * 0.5f);
                ++counts.buttonTaps;
            } else {
                const glm::ivec2 screen = soak.Driver().ScreenSize();
                const float x = static_cast<float>(draw() % static_cast<std::uint32_t>(screen.x));
                const float y = static_cast<float>(draw() % static_cast<std::uint32_t>(screen.y));
                soak.Driver().TapAt({x, y});
                ++counts.screenTaps;
            }
            const int frames = 1 + static_cast<int>(draw() % 20);
            for (int frame = 0; frame < frames; ++frame) {
                soak.Driver().Frame();
                tally.Frame(counts);
            }
            counts.frames += static_cast<std::uint64_t>(frames);
            if (step == 0) nodesAtStart = soak.LiveNodes();
            if (memoryEvery > 0 && (step + 1) % memoryEvery == 0) {
                const struct mallinfo2 heap = mallinfo2();
                fmt::print(
                    "soak: memory at step {}: resident {} MiB, heap in use {} MiB, heap free {} MiB, "
                    "mapped {} MiB, {} relaunches, {} live nodes\n",
                    step + 1, ResidentKiB() / 1024, heap.uordblks >> 20, heap.fordblks >> 20,
                    heap.hblkhd >> 20, counts.relaunches, soak.LiveNodes());
                std::fflush(stdout);
            }
            if (checkEvery > 0 && (step + 1) % checkEvery == 0) {
                nodesPeak = std::max(nodesPeak, soak.LiveNodes());
                if (!deadEndCheck(step + 1)) break;
                if (counts.errors > 0) break;
            }
        }
        if (deadEnd.empty() && counts.errors == 0) deadEndCheck(taps);
        nodesPeak = std::max(nodesPeak, soak.LiveNodes());
        highestCleared = game::PlayerInfo::HighestClearedLevelIndex();
    } catch (const std::exception& failure) {
        fmt::print(stderr, "soak: thrown: {}\n", failure.what());
        status = EXIT_FAILURE;
    }
    host::SetLogSink({});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::uint64_t randomSteps = counts.buttonTaps + counts.screenTaps + counts.backs;
    const std::uint64_t playerSteps =
        counts.groupTaps + counts.boosters + counts.choices + counts.waits + counts.aways;
    fmt::print(
        "soak: seed {}: {} steps ({} random: {} button taps, {} screen taps, {} back keys; {} a player's: "
        "{} group taps, {} boosters fired, {} buttons chosen, {} waits), {} frames, {} relaunches, {} new "
        "players, {:.0f} s\n",
        seed, randomSteps + playerSteps, randomSteps, counts.buttonTaps, counts.screenTaps, counts.backs,
        playerSteps, counts.groupTaps, counts.boosters, counts.choices, counts.waits, counts.frames,
        counts.relaunches, counts.installs, seconds);
    fmt::print(
        "soak: levels started {}, won {}, lost {}; {} continues; {} levels cleared by the last player; away "
        "{} times"
        "\n",
        counts.started, counts.won, counts.lost, counts.continues, highestCleared, counts.aways);
    if (longestWayOut.size() > static_cast<std::size_t>(kEscapeRounds)) {
        fmt::print("soak: the longest way out took {} rounds:\n", longestWayOut.size());
        for (std::size_t round = 0; round < longestWayOut.size(); ++round)
            fmt::print("  round {}: {}\n", round + 1, longestWayOut[round]);
    }
    std::string screens;
    for (const auto& [name, visits] : tally.Screens())
        screens += fmt::format("{}{} {}", screens.empty() ? "" : ", ", name, visits);
    fmt::print("soak: screens seen ({}): {}\n", tally.Screens().size(), screens);
    fmt::print("soak: peak resident {} MiB; live scene nodes {} at the start, {} at most\n",
               PeakResidentKiB() / 1024, nodesAtStart, nodesPeak);
    if (counts.won + counts.lost < minLevels) {
        fmt::print(stderr, "soak: only {} levels ended in a win or a loss, fewer than {}\n",
                   counts.won + counts.lost, minLevels);
        status = EXIT_FAILURE;
    }
    if (!deadEnd.empty()) {
        fmt::print(stderr, "soak: {}\n", deadEnd);
        status = EXIT_FAILURE;
    }
    if (counts.errors > 0) {
        fmt::print(stderr, "soak: {} logged errors, the first: {}\n", counts.errors, firstError);
        status = EXIT_FAILURE;
    }
    return status;
}
