// The running totals of what the player has brought in, kept in the stored preferences. They
// only grow and stay on the device.

#include <charconv>
#include <cmath>

#include "foundation/storage/player_prefs.h"
#include "platform/core/platform.h"

namespace platform {

namespace {

int GetInt(std::string_view key) {
    return foundation::StoredPreferences().GetInt(key, 0);
}
// Each write is saved at once, unlike in PlayerPrefsUtil, so a total survives even if the app ends
// abruptly. An update of several totals therefore saves several times.
void SetInt(std::string_view key, int value) {
    auto& prefs = foundation::StoredPreferences();
    prefs.SetInt(key, value);
    prefs.Save();
}
float GetFloat(std::string_view key) {
    return foundation::StoredPreferences().GetFloat(key, 0);
}
void SetFloat(std::string_view key, float value) {
    auto& prefs = foundation::StoredPreferences();
    prefs.SetFloat(key, value);
    prefs.Save();
}

// A price text as a number ("1.99", "1,99"); 0 when it does not read as one.
float ReadPrice(std::string text) {
    // Only a lone decimal comma is turned into a point: "1,99" becomes "1.99", while "1,234.56"
    // keeps its comma and is refused below.
    const auto comma = text.find(',');
    if (comma != std::string::npos && text.find('.') == std::string::npos) text[comma] = '.';
    float value = 0;
    const auto* begin = text.data();
    const auto* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(begin, end, value);
    // The whole text must be consumed, so "1.99 USD" gives 0 rather than 1.99. from_chars also
    // accepts "inf" and "nan", which the finite check turns away.
    if (error != std::errc() || next != end || !std::isfinite(value)) return 0;
    return value;
}

}  // namespace

int Platform::TotalPurchaseCount() {
    return GetInt(TOTAL_PURCHASE_COUNT_KEY);
}
void Platform::SetTotalPurchaseCount(int value) {
    SetInt(TOTAL_PURCHASE_COUNT_KEY, value);
}
int Platform::TotalPurchaseAmount() {
    return GetInt(TOTAL_PURCHASE_AMOUNT_KEY);
}
void Platform::SetTotalPurchaseAmount(int value) {
    SetInt(TOTAL_PURCHASE_AMOUNT_KEY, value);
}
float Platform::LTV() {
    return GetFloat(LTV_KEY);
}
void Platform::SetLTV(float value) {
    SetFloat(LTV_KEY, value);
}
int Platform::IAARewardImp() {
    return GetInt(IAA_REWARD_IMP_KEY);
}
void Platform::SetIAARewardImp(int value) {
    SetInt(IAA_REWARD_IMP_KEY, value);
}
float Platform::IAARevenue() {
    return GetFloat(IAA_REVENUE_KEY);
}
void Platform::SetIAARevenue(float value) {
    SetFloat(IAA_REVENUE_KEY, value);
}
float Platform::IAARewardRevenue() {
    return GetFloat(IAA_REWARD_REVENUE_KEY);
}
void Platform::SetIAARewardRevenue(float value) {
    SetFloat(IAA_REWARD_REVENUE_KEY, value);
}

// The count goes up even when the price does not read; the amount added is then 0. Both the amount
// and the LTV take the rounded price: "1.99" adds 2 to each, and "2.50" also adds 2.
void Platform::AddPurchase(const std::string& priceText) {
    const float price = ReadPrice(priceText);
    SetTotalPurchaseCount(TotalPurchaseCount() + 1);
    // Halves go to the even neighbour under the default rounding mode.
    const int amount = static_cast<int>(std::nearbyint(price));
    SetTotalPurchaseAmount(TotalPurchaseAmount() + amount);
    SetLTV(LTV() + static_cast<float>(amount));
}

// The value comes in millionths of a currency unit: 12500 adds 0.0125. It is not rounded to whole
// units as a purchase is.
void Platform::AddAdRevenue(double valueMicros, bool rewardedVideo) {
    const auto revenue = static_cast<float>(valueMicros * 0.000001);
    SetIAARevenue(IAARevenue() + revenue);
    SetLTV(LTV() + revenue);
    // A rewarded video is counted on top of the general totals, so the rewarded revenue is a part
    // of IAARevenue and must not be added to it again.
    if (rewardedVideo) {
        SetIAARewardImp(IAARewardImp() + 1);
        SetIAARewardRevenue(IAARewardRevenue() + revenue);
    }
}

}  // namespace platform
