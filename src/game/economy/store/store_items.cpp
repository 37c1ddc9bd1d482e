/*
 * Fills the shop's cells from a catalogue item and its row, and passes taps on to the listener.
 * Each InitStoreItem override first checks the row's type, then lets StoreItem bind the item,
 * listener and price, then sets its own pictures and texts. Handles to views are tested before
 * use, so a template may leave out parts it does not need. A bundle cell also keeps its offer's
 * end time, and Update rewrites the remaining time from it.
 */
#include "game/economy/store/store_items.h"

#include <fmt/format.h>

#include <map>
#include <stdexcept>

#include "foundation/time/game_time.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/store_data.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/popup/base_popup.h"

namespace game {
namespace {

// Callers run this before StoreItem::InitStoreItem, so a row of the wrong type throws while the
// cell still holds its earlier item and listener.
template <class Info>
Info& RequireInfo(StoreItemInfo& info) {
    auto* typed = dynamic_cast<Info*>(&info);
    if (!typed) throw std::invalid_argument("StoreItemInfo Type Error!! (argument: info)");
    return *typed;
}

// A name that no atlas knows leaves the current picture in place instead of blanking it.
void SetSprite(const host::Handle<host::render::UiImage>& image, const std::string& name) {
    if (!image) return;
    if (const auto* sprite = ShopSprite(name)) image->sprite = sprite;
}

void SetActive(const host::Handle<host::Node>& node, bool active) {
    if (node) node->SetActive(active);
}

// Switches the node that carries the image, so whatever hangs below that node goes with it.
void SetActive(const host::Handle<host::render::UiImage>& image, bool active) {
    if (image) image->GetNode().SetActive(active);
}

std::string BackgroundSprite(BundleBackgroundSprite background) {
    switch (background) {
        case BundleBackgroundSprite::BEGINNER:
            return "ui_shop_bg_beginner";
        case BundleBackgroundSprite::BIG_GREEN:
            return "ui_bundle_popup_bg01";
        case BundleBackgroundSprite::DONTGIVE1:
            return "ui_dontgive1_bg";
        case BundleBackgroundSprite::DONTGIVE2:
            return "ui_dontgive2_bg";
        case BundleBackgroundSprite::LUCKY:
            return "ui_shop_bg_lucky";
        case BundleBackgroundSprite::WEEKEND:
            return "ui_shop_weekendbundle_bg";
        // DEFAULT, HARDLEVEL, SUPER_HARDLEVEL and LUCKY_POPUP all end here and share the ordinary
        // background.
        default:
            return "ui_shop_bg";
    }
}

// The bundles drawn in green: the beginner's and the lucky one.
bool IsGreenBundle(const std::string& id) {
    return id == "beginnerbundle" || id == "luckybundle";
}

}  // namespace

const host::render::Sprite* ShopSprite(const std::string& name) {
    return host::App::Get().Service<host::prefab::PrefabLibrary>().Sprites().Find(name);
}

// Two decimals at most, so 100 minutes give "1.67h".
std::string HoursText(int minutes) {
    std::string text = fmt::format("{:.2f}", minutes / 60.0);
    // The decimal point stops this loop, so zeros of the whole part survive: 600 minutes go from
    // "10.00" to "10." and then to "10h". Zero minutes end as "0h".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text + "h";
}

std::string TimeLeftText(host::TimeSpan left) {
    // An offer already past its end reads "0m 00s" rather than a negative time.
    if (left.Ticks() < 0) left = host::TimeSpan();
    // Only the two largest units are shown, and the rest is cut off, not rounded: 2 days, 4 hours
    // and 59 minutes read "2d 4h".
    if (left.Days() > 0) return fmt::format("{}d {}h", left.Days(), left.Hours());
    if (left.Hours() > 0) return fmt::format("{}h {:02}m", left.Hours(), left.Minutes());
    return fmt::format("{}m {:02}s", left.Minutes(), left.Seconds());
}

// ---- StoreItem

void StoreItem::InitStoreItem(ShopItem& item, StoreItemInfo&, IStoreItemListener* listener) {
    // Both pointers are borrowed, so the item and the listener must outlive the cell or be
    // replaced by another call before the next tap.
    shopItem = &item;
    storeItemListener = listener;
    if (priceText) priceText->SetText(item.GetPriceString());
}

// The button feedback plays even when the cell has no item or listener yet; the purchase itself
// belongs to the listener.
void StoreItem::OnClickBuy() {
    ui::PopupHooks::Instance().PlayButtonFeedback();
    if (storeItemListener && shopItem) storeItemListener->Buy(*shopItem);
}

void StoreItemCoin::InitStoreItem(ShopItem& item, StoreItemInfo& info, IStoreItemListener* listener) {
    auto& coinInfo = RequireInfo<StoreCoinInfo>(info);
    StoreItem::InitStoreItem(item, info, listener);
    // Writes the count back into the shared row, so other holders of that row see it too. Only the
    // first reward is read, whatever its item id; an item without rewards shows 0.
    coinInfo.coin = item.rewards.empty() ? 0 : item.rewards.front().count;
    if (coinCountText) coinCountText->SetText(fmt::format("{}", coinInfo.coin));
    SetSprite(iconImage, item.icon);
}

// ---- StoreItemCount

std::string StoreItemCount::ItemID() const {
    // These strings must equal the itemId of the catalogue's reward packages, since
    // StoreItemBundle::InitStoreItem pairs lines with rewards by comparing them. A new
    // StoreItemCountType needs an entry here, and one in IsInfiniteType if it is counted in
    // minutes.
    static const std::map<StoreItemCountType, std::string> ids{
        {StoreItemCountType::COIN, "coin"},
        {StoreItemCountType::INFINITEHEART, "infinite_heart"},
        {StoreItemCountType::RAINBOW, "spell_book"},
        {StoreItemCountType::BOMB, "bomb"},
        {StoreItemCountType::LINE, "rocket"},
        {StoreItemCountType::FIREBALL, "fire_ball"},
        {StoreItemCountType::ICEARROW, "ice_arrow"},
        {StoreItemCountType::THUNDERBOLT, "thunder_bolt"},
        {StoreItemCountType::TORNADO, "tornado"},
        {StoreItemCountType::INFINITELINE, "rocket_timer"},
        {StoreItemCountType::INFINITEBOMB, "bomb_timer"},
        {StoreItemCountType::INFINITERAINBOW, "spell_book_timer"},
    };
    const auto it = ids.find(type);
    return it == ids.end() ? std::string() : it->second;
}

bool StoreItemCount::IsInfiniteType() const {
    return type == StoreItemCountType::INFINITEHEART || type == StoreItemCountType::INFINITELINE ||
           type == StoreItemCountType::INFINITEBOMB || type == StoreItemCountType::INFINITERAINBOW;
}

// The same number reads differently by type: 90 is "90" for coins, "1.5h" for an infinite type and
// "x90" for other items.
void StoreItemCount::UpdateCountText(int count) {
    if (!countText) return;
    if (type == StoreItemCountType::COIN) {
        countText->SetText(fmt::format("{}", count));
    } else if (IsInfiniteType()) {
        countText->SetText(HoursText(count));
    } else {
        countText->SetText(fmt::format("x{}", count));
    }
}

void StoreItemCount::UpdateFontMaterial(host::render::Rgba outline) {
    if (countText) countText->effects.outlineColour = outline;
}

// ---- StoreItemBundle

std::string StoreItemBundle::TreasureSprite(const std::string& treasure) {
    // Keys are matched exactly, upper and lower case included. Rows made by Plain and Special use
    // their own id as the key.
    static const std::map<std::string, std::string> sprites{
        {"dizurivevbundle", "icon_bundle_dizurivevs"},
        {"mysteriousbundle", "icon_bundle_mysterious"},
        {"advancedbundle", "icon_bundle_advanced"},
        {"expertbundle", "icon_bundle_expert"},
        {"proficientbundle", "icon_bundle_Proficient"},
        {"masterbundle", "icon_bundle_master"},
        {"beginnerbundle", "icon_bundle_Beginners"},
        {"beginnerBundlePopup", "icon_bundlepopup_beginner"},
        {"luckybundle", "icon_Luckybundle"},
        {"weekendbundle", "icon_weekendbundle"},
        {"dontgiveup1", "icon_dontgive1"},
        {"dontgiveup2", "icon_dontgive2"},
        {"hardlevel", "icon_hardbundle"},
        {"superhardlevel", "icon_superhardbundle"},
    };
    const auto it = sprites.find(treasure);
    return it == sprites.end() ? "icon_bundle_dizurivevs" : it->second;
}

// Parts are switched off as well as on, so a cell that showed another bundle before does not keep
// its badge, bonus or timer.
void StoreItemBundle::InitStoreItem(ShopItem& item, StoreItemInfo& info, IStoreItemListener* listener) {
    auto& bundle = RequireInfo<StoreBundleInfo>(info);
    StoreItem::InitStoreItem(item, info, listener);

    // Badge
    SetActive(bundleBadgeImage, bundle.badge != BundleBadgeSprite::NONE);
    if (bundle.badge == BundleBadgeSprite::BEST_VALUE) {
        SetSprite(bundleBadgeImage, "icon_badge_best_value");
        if (bundleBadgeText) bundleBadgeText->SetText("Best\n<size=70%>Value</size>");
    } else if (bundle.badge == BundleBadgeSprite::MOST_POPULAR) {
        SetSprite(bundleBadgeImage, "icon_badge_most_popular");
        if (bundleBadgeText) bundleBadgeText->SetText("Most\n<size=70%>Popular</size>");
    }

    // Bonus
    SetActive(bonusBadgeRoot, bundle.bonusPercent > 0);
    if (bundle.bonusPercent > 0 && bonusBadgeText)
        bonusBadgeText->SetText(fmt::format("{}%\n<size=80%>OFF!</size>", bundle.bonusPercent));

    // Background
    SetSprite(backgroundImage, BackgroundSprite(bundle.background));

    // Title: the text on its backing, or a title picture in its place (the text would show
    // round the picture's edges). A view with no place for the picture, as the continue popup's
    // banners, keeps the text.
    const bool titlePicture = bundle.customTitle && bundleTitleImage;
    // For the weekend bundle, whose row names a title picture, the text is still set but its node
    // is hidden if the view has an image for the title.
    if (bundleTitleText) {
        bundleTitleText->SetText(item.name);
        bundleTitleText->GetNode().SetActive(!titlePicture);
    }
    SetActive(bundleTitleTextBG, !bundle.customTitle);
    SetActive(bundleTitleImage, bundle.customTitle.has_value());
    if (bundle.customTitle) SetSprite(bundleTitleImage, *bundle.customTitle);

    SetActive(onlyOneChance, bundle.isOnlyOneChance);

    // Treasure
    if (bundle.treasure && !bundle.treasure->empty() && treasureImage) {
        SetSprite(treasureImage, TreasureSprite(*bundle.treasure));
        // Different treasures have pictures of different sizes, so the rect follows the sprite.
        // The sprite is tested because the lookup may have found none and the image may have had
        // none before.
        if (setNativeSize && treasureImage->sprite)
            treasureImage->GetNode().EnsureRect().sizeDelta = treasureImage->sprite->size;
    }

    // Contents
    const bool green = IsGreenBundle(bundle.itemId);
    // The lines drive the matching: one without a reward is hidden, and a reward without a line in
    // this template is not shown.
    for (StoreItemCount* line : ItemCountLines()) {
        const std::string id = line->ItemID();
        const ShopItem::Package* package = nullptr;
        for (const auto& candidate : item.rewards) {
            if (candidate.itemId == id) {
                package = &candidate;
                // The first package of an item wins; a second one with the same id is neither
                // added to the count nor shown.
                break;
            }
        }
        line->GetNode().SetActive(package != nullptr);
        if (package) line->UpdateCountText(package->count);
        // Both outlines must be set, because either may be picked and reading an empty optional
        // here would be undefined.
        if (purpleFontMaterial && greenFontMaterial)
            line->UpdateFontMaterial(green ? *greenFontMaterial : *purpleFontMaterial);
    }

    // Timer
    SetTimer(ShopHooks::Instance().OfferEndTime(bundle.itemId));
    // Restyled only when the view has all three timer parts, so that they change colour together.
    // SetTimer has already decided whether the timer shows.
    if (timerBG && timerIcon && timerText) {
        const bool lucky = bundle.itemId == "luckybundle";
        SetSprite(timerBG, lucky ? "ui_shop_time_bg" : "ui_shop_time_purple_bg");
        SetSprite(timerIcon, lucky ? "icon_time_green" : "icon_time_purple");
        timerText->Style().colour =
            lucky ? host::render::Rgba{8, 60, 39, 255} : host::render::Rgba{45, 0, 64, 255};
    }
}

// Only direct children of itemCounts that carry a StoreItemCount are taken; other children are
// passed over.
std::vector<StoreItemCount*> StoreItemBundle::ItemCountLines() const {
    std::vector<StoreItemCount*> lines;
    if (!itemCounts) return lines;
    for (const auto& child : itemCounts->Children())
        if (auto* line = child->GetComponent<StoreItemCount>()) lines.push_back(line);
    return lines;
}

// The end time is stored first because ShowTimeLeft reads it. Writing the text at once keeps an
// earlier offer's time from showing until the next Update.
void StoreItemBundle::SetTimer(std::optional<host::DateTime> endTime) {
    timerEnd_ = endTime;
    SetActive(timerHolder, endTime.has_value());
    ShowTimeLeft();
}

void StoreItemBundle::Update() {
    // Keeps running after the offer ends, with the text staying at "0m 00s"; only another SetTimer
    // call hides the timer.
    if (timerEnd_) ShowTimeLeft();
}

void StoreItemBundle::ShowTimeLeft() {
    if (!timerEnd_ || !timerText) return;
    timerText->SetText(TimeLeftText(*timerEnd_ - foundation::DatePlayerPrefsHelper::GetStandardTime()));
}

void StoreItemCustom::InitStoreItem(ShopItem& item, StoreItemInfo& info, IStoreItemListener* listener) {
    // Called for its type check alone; the returned row is not needed.
    RequireInfo<StoreCustomItemInfo>(info);
    StoreItem::InitStoreItem(item, info, listener);
    // The offer is looked up by the row's itemId, and an unset hook gives no end time, which hides
    // the timer. The text is written once per call here, not on each Update as in a bundle cell.
    const auto end = ShopHooks::Instance().OfferEndTime(info.itemId);
    if (timerHolder) timerHolder->SetActive(end.has_value());
    if (end && timerText)
        timerText->SetText(TimeLeftText(*end - foundation::DatePlayerPrefsHelper::GetStandardTime()));
}

}  // namespace game
