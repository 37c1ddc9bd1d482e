#pragma once
// A ready-booster button of the ready and fail popups: rocket, bomb and spell book, each of which
// makes the level start with its piece. It toggles the booster in the catalogue's selection,
// draws its count, lock, selection or unlimited countdown, and opens the booster store when none
// is held; its unlimited-use countdown reads the economy's InfiniteBoosters. The free draw of a
// ready booster lives here too.

#include "game/play/booster/booster_handler.h"
#include "host/core/task.h"

namespace game {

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
