#pragma once
// The Black Friday bundle: one shop item, "blackbundle", on sale once a year from 20 to 26
// November (the trusted clock's local dates) to players past level 20. Its side-bar icon counts
// the time down and opens its popup; the main page pops the popup by itself once a day while the
// offer lasts. A purchase is counted in the same write as its goods (the shop's purchase count),
// so a kill after paying never offers it again; a new year starts the count afresh.

#include <string>

#include "game/seams/side_bar_icon.h"
#include "host/core/date_time.h"
#include "ui/popup/base_popup.h"

namespace host::text {
class Label;
}

namespace game {

class ShopItem;

struct BlackFridayBundle {
    static constexpr const char* ID = "blackbundle";
    static constexpr int UnlockLevel = 20;
    static constexpr const char* kBuyCountKey = "BlackFridayBundle";
    static constexpr const char* kYearKey = "LastBlackFridayYear";

    static host::DateTime StartDate();
    static host::DateTime EndDate();
    // The catalogue's entry; null without one, and then the offer never opens.
    static ShopItem* Item();
    static int BuyCount();
    static void SetBuyCount(int count);
    static int LastBlackFridayYear();
    static void SetLastBlackFridayYear(int year);

    // Past the level, within the dates, not bought this year.
    static bool CanBuy();
    // Until the end of 26 November.
    static host::TimeSpan GetRemainTime();
    static std::string GetPriceString();
    // Counts a purchase of the bundle; another item's is not this offer's.
    static void OnShopItemStatusChanged(const std::string& itemID);
    // "N Days", "1 Day", "hh:mm:ss", "Finished"; the popup says "Left" after the days.
    static std::string RemainText(host::TimeSpan remain, bool withLeft);
};

class BlackFridayIcon : public SideBarIcon {
  public:
    host::Handle<host::text::Label> timerText;
    bool CanShow() const override { return BlackFridayBundle::CanBuy(); }
    void OnClickIcon();
    void UpdateTimerText();

  protected:
    void Start() override;
    void Update() override;

  private:
    double nextTick_ = 0;
};

class BlackFridayPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "BlackFridayPopup";
    host::Handle<host::text::Label> timerText;
    host::Handle<host::text::Label> priceText;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickBuy();
    // Once the offer is over the popup closes itself, by its own name: never another popup.
    void UpdateTimerText();

  protected:
    void Update() override;

  private:
    host::Task<> Buy();
    double nextTick_ = 0;
    bool closing_ = false;
};

// Once a day while the offer lasts.
class BlackFridayPopupCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override { return BlackFridayPopup::kName; }
    bool CanShow() override;
};

}  // namespace game
