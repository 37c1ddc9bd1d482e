#pragma once
// A ready-booster button of the ready and fail popups: rocket, bomb and spell book, each of which
// makes the level start with its piece. It toggles the booster in the catalogue's selection,
// draws its count, lock, selection or unlimited countdown, and opens the booster store when none
// is held. The unlimited-use timers of the ready boosters and the free draw live here too.

#include <cstdint>

#include "game/play/booster/booster_handler.h"
#include "host/core/date_time.h"
#include "host/core/task.h"

namespace foundation {
class CountdownTimer;
}

namespace game {

// The unlimited-use ends of the cloud-save record, in milliseconds since 1970.
struct InfiniteBoosterTimes {
    std::int64_t infiniteRocketDestTime = 0;
    std::int64_t infiniteBombDestTime = 0;
    std::int64_t infiniteSpellbookDestTime = 0;
};

class ReadyBoosterHandler : public BoosterHandler {
  public:
    enum class DRAW_TYPE {
        NONE = -1,
        AVAILABLE_COUNT = 0,
        AVAILABLE_PLUS = 1,
        SELECTED = 2,
        LOCKED = 3,
        INFINITE = 4
    };

    static inline const std::string kTimerPrefix = "TIMER_INFINITE_";

    // Set on the button's prefab.
    host::Handle<host::Node> recommendedLabel;
    host::Handle<host::Node> infiniteRoot;
    host::Handle<host::text::Label> infiniteTimerText;
    host::Handle<host::text::Label> unavailableCountText;
    host::Handle<host::render::UiImage> buttonBackground;
    const host::render::Sprite* readyNormalBackground = nullptr;
    const host::render::Sprite* readySelectedBackground = nullptr;
    const host::render::Sprite* readyLockedBackground = nullptr;
    host::Handle<host::Node> unavailableCountBackground;

    DRAW_TYPE Status = DRAW_TYPE::NONE;

    // --- unlimited-use timers, one per ready kind, on the server-derived clock
    // True while the kind's timer runs; a timer whose recorded start lies ahead of now (the clock
    // went back) is deleted and counts as not running.
    static bool IsInfiniteBooster(BoosterType boosterType);
    static foundation::CountdownTimer* GetInfiniteBoosterTimer(BoosterType boosterType);
    static void SetInfiniteBoosterTimer(BoosterType boosterType, host::DateTime destTime);
    static void AddInfiniteBoosterTime(BoosterType boosterType, double durationInMinute);
    static void AddInfiniteBoosterTime(const std::string& boosterItemId, double durationInMinute);
    // Writes the end of each running timer; the fields of stopped ones keep their values.
    static void SaveData(InfiniteBoosterTimes& data);
    static void LoadData(const InfiniteBoosterTimes& data);

    // --- the free ready booster
    static bool CanGiveFreeBooster(int levelIndex);
    // r = 0.3 gives a rocket, 0.31 a bomb, 1 a spell book.
    static BoosterType PickFreeBooster(float r);
    static void GiveRandomFreeBooster(const std::string& where);
    static bool DidGetFreeBoosterThisSession();

    void InitBooster(int levelIndex, Zone zone) override;
    void UpdateBoosterStatus() override;
    void UpdateBoosterSelection() override;
    void OnClickBooster() override;
    bool IsBoosterSelected() const;
    // Toggles a usable booster (the callback hears whether it is now selected); otherwise offers
    // it in the store and, once bought, toggles it in.
    void ClickReadyBooster(BoosterType boosterType, int levelIndex, std::function<void(bool)> callback);
    void ToggleUnlockInfo(bool active);
    void ToggleInfiniteTimer(bool active);

  protected:
    void OnDropped() override {
        countdown_.Close();
        timers_.Close();
    }

  private:
    host::Task<> ToggleInfiniteTimerLater(bool active);
    host::Task<> CoInfiniteTimer();
    host::TaskScope timers_{"ReadyBoosterHandler"};
    host::TaskScope countdown_{"ReadyBoosterHandler.countdown"};
    bool counting_ = false;
};

}  // namespace game
