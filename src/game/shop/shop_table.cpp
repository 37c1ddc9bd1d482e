/*
 * Builds the shop's list of offers and serves it to a table view cell by cell.
 * UpdateStoreItemTable lists the rows anew and has the view refresh, and the view calls back for
 * the count, sizes and cells through the functions set in Initialize. All of these use the
 * position in storeItemInfoList as the cell index, so they must agree on it. The flag fullOffers
 * chooses between a short list, ended by one extra cell for more offers, and the long one. Buy
 * starts the purchase of an item and rebuilds the list when the beginner bundle is bought.
 */
#include "game/shop/shop_table.h"

#include <algorithm>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/asset_pool.h"
#include "game/economy/popups/popup_names.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/store_system.h"
#include "game/logs/log_helper.h"
#include "game/seams/store.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "ui/list/table_view.h"
#include "ui/page/page_manager.h"
#include "ui/popup/base_popup.h"
#include "ui/popup/popup_manager.h"

namespace game {
namespace {

constexpr const char* kBeginnerBundleId = "beginnerbundle";

// The kind of a row is its dynamic type, which decides both its cell size and its template.
bool IsCoinRow(const StoreItemInfo& info) {
    return dynamic_cast<const StoreCoinInfo*>(&info) != nullptr;
}

bool IsBundleRow(const StoreItemInfo& info) {
    return dynamic_cast<const StoreBundleInfo*>(&info) != nullptr;
}

// Gives null for an id the catalogue lacks, and the short list then goes without that row.
std::shared_ptr<StoreItemInfo> BundleRow(const std::string& id) {
    for (const auto& row : StoreData::BundleItems())
        if (row->itemId == id) return row;
    return nullptr;
}

}  // namespace

void ShopTableHandler::Initialize() {
    // The callbacks are bound once, however often the popup or tab initializes the table; a second
    // Connect would release each cell twice. The list below is still rebuilt on each call.
    if (tableScrollRect && !bound_) {
        tableScrollRect->onGetTotalCellItemCount = [this] { return CellCount(); };
        tableScrollRect->onGetCellItemSize = [this](int index) { return CellSize(index); };
        tableScrollRect->onGetCellItem = [this](int index) { return Cell(index); };
        released_ =
            tableScrollRect->onReleaseCellItem.Connect([this](host::Node& cell) { ReleaseCell(cell); });
        bound_ = true;
    }
    UpdateStoreItemTable();
}

void ShopTableHandler::OnWillLoad() {
    fullOffers = false;
    UpdateStoreItemTable();
}

void ShopTableHandler::OnDidUnload() {
    fullOffers = false;
    UpdateStoreItemTable();
    if (trContent) trContent->EnsureRect().anchoredPosition = {0, 0};
}

void ShopTableHandler::OnClickMoreOffer() {
    ui::PopupHooks::Instance().PlayButtonFeedback();
    fullOffers = true;
    if (tableScrollRect) tableScrollRect->SetEnabled(true);
    UpdateStoreItemTable();
}

void ShopTableHandler::UpdateStoreItemTable() {
    // A main scene loaded without the splash's start-up has not filled the lookups yet.
    if (StoreData::ShopItems().empty()) StoreData::Initialize();
    storeItemInfoList.clear();
    ListUpStoreKey();
    // Before Initialize has bound the callbacks the view could not ask for cells, so only the list
    // is built.
    if (tableScrollRect && bound_) tableScrollRect->RefreshAll(false);
}

// Fills the three groups and joins them. Specials take their places first, and in the short list
// the bundles get what is left of MAX_PRIORITY_BUNDLE_COUNT.
void ShopTableHandler::ListUpStoreKey() {
    specialInfos.clear();
    bundleInfos.clear();
    coinInfos.clear();

    StoreItemInfoList specials;
    // Custom rows come before special ones, so they survive the cut below first.
    for (const auto* table : {&StoreData::CustomBundleItems(), &StoreData::SpecialBundleItems()})
        for (const auto& row : *table)
            if (row->IsAvailable()) specials.push_back(row);

    const bool beginnerOnSale = ShopHooks::Instance().IsBeginnerBundlePurchasable();
    StoreItemInfoList candidates;
    if (!fullOffers) {
        for (const char* id : {"advancedbundle", "dizurivevbundle"}) {
            // While the beginner bundle can be bought, this row is held back in the short and the
            // long list alike.
            if (beginnerOnSale && std::string_view(id) == "dizurivevbundle") continue;
            if (auto row = BundleRow(id)) candidates.push_back(row);
        }
    } else {
        for (const auto& row : StoreData::BundleItems())
            if (!beginnerOnSale || row->itemId != "dizurivevbundle") candidates.push_back(row);
    }
    // The order is turned before the cut, so it also changes which bundles remain. With both
    // short-list candidates and room for one, a rich player sees dizurivevbundle and others see
    // advancedbundle.
    if (StoreData::IsRich()) std::reverse(candidates.begin(), candidates.end());

    std::size_t specialCount = 0, bundleCount = 0;
    if (!fullOffers) {
        specialCount = std::min<std::size_t>(specials.size(), MAX_PRIORITY_BUNDLE_COUNT);
        // Cannot wrap below zero, since specialCount is capped at the same maximum. If the maximum
        // were 3, two specials would leave room for one bundle and three or more for none.
        bundleCount = MAX_PRIORITY_BUNDLE_COUNT - specialCount;
    } else {
        specialCount = StoreData::SpecialBundleItems().size();
        bundleCount = StoreData::BundleItems().size();
    }
    specialInfos.assign(specials.begin(), specials.begin() + std::min(specialCount, specials.size()));
    bundleInfos.assign(candidates.begin(), candidates.begin() + std::min(bundleCount, candidates.size()));
    const auto& coins = StoreData::CoinItems();
    // The short list shows the first two coin packs, or fewer when the catalogue has fewer.
    coinInfos.assign(coins.begin(),
                     coins.begin() + (fullOffers ? coins.size() : std::min<std::size_t>(2, coins.size())));

    // This order is the order on screen: specials, bundles, coins.
    for (const auto* group : {&specialInfos, &bundleInfos, &coinInfos})
        storeItemInfoList.insert(storeItemInfoList.end(), group->begin(), group->end());
}

std::vector<std::string> ShopTableHandler::ListedIds() const {
    std::vector<std::string> ids;
    for (const auto& row : storeItemInfoList)
        ids.push_back(row->itemId);
    return ids;
}

// The short list counts one cell more than its rows. With 4 rows it returns 5, and index 4 is the
// more-offers cell, which CellSize and Cell recognise by index == count. Asking for the count also
// shows or hides that cell's node.
int ShopTableHandler::CellCount() {
    RefreshMoreOffer();
    return static_cast<int>(storeItemInfoList.size()) + (fullOffers ? 0 : 1);
}

void ShopTableHandler::RefreshMoreOffer() {
    if (!moreOfferBase) return;
    if (trContent) moreOfferBase->SetParent(trContent.Get(), false);
    moreOfferBase->SetActive(!fullOffers);
}

glm::vec2 ShopTableHandler::CellSize(int index) const {
    const auto count = static_cast<int>(storeItemInfoList.size());
    if (!fullOffers && index == count) return {MORE_OFFER_WIDTH, MORE_OFFER_HEIGHT};
    if (index >= 0 && index < count) {
        const auto& row = *storeItemInfoList[static_cast<std::size_t>(index)];
        if (IsCoinRow(row)) return {COIN_ITEM_WIDTH, COIN_ITEM_HEIGHT};
        return {BUNDLE_ITEM_WIDTH, BUNDLE_ITEM_HEIGHT};
    }
    foundation::Debugger::Assert(false, "Error: Check List of Keys");
    return {1, 1};
}

// Gives the view a filled node for the index, or null when the index is out of range, the row has
// no template, its shop data is missing or the pool has no cell.
host::Node* ShopTableHandler::Cell(int index) {
    const auto count = static_cast<int>(storeItemInfoList.size());
    if (!fullOffers && index == count) {
        if (!moreOfferBase) return nullptr;
        if (trContent) moreOfferBase->SetParent(trContent.Get(), false);
        moreOfferBase->SetActive(true);
        return moreOfferBase.Get();
    }
    if (index < 0 || index >= count) return nullptr;
    const auto& row = storeItemInfoList[static_cast<std::size_t>(index)];
    std::string templateName;
    if (IsCoinRow(*row)) {
        templateName = COIN_ITEM_TEMPLATE_NAME;
    } else if (IsBundleRow(*row)) {
        templateName = BUNDLE_ITEM_TEMPLATE_NAME;
    } else if (const auto* custom = dynamic_cast<const StoreCustomItemInfo*>(row.get())) {
        templateName = custom->bundleTemplateName;
    }
    if (templateName.empty()) {
        foundation::Debugger::Assert(false, "ShopTableHandler : the row " + row->itemId + " has no template");
        return nullptr;
    }
    // Checked before a cell is taken from the pool, so a row without shop data does not leave an
    // unfilled cell behind.
    StoreItemInfo* info = StoreData::FindInfo(row->itemId);
    ShopItem* shopItem = StoreData::FindShopItem(row->itemId);
    if (!info || !shopItem) {
        foundation::Debugger::Assert(false, "ShopTableHandler : no shop item for " + row->itemId);
        return nullptr;
    }
    host::Node* parent = trContent ? trContent.Get() : nullptr;
    auto* cell = foundation::Pool::GetItem<StoreItem>(templateName, parent);
    if (!cell) return nullptr;
    // A pooled cell may still carry the name, depth and scale of its last use, so these are set
    // anew before it is filled.
    host::Node& node = cell->GetNode();
    node.name = row->itemId;
    node.SetLocalPosition({node.LocalPosition().x, node.LocalPosition().y, 0});
    node.SetLocalScale({1, 1, 1});
    node.SetAsLastSibling();
    cell->InitStoreItem(*shopItem, *info, this);
    return &node;
}

void ShopTableHandler::ReleaseCell(host::Node& cell) {
    // The more-offers node is a single node of this table and not from the pool, so it is parked,
    // hidden, under the table for the next short list. Abandoning it to the pool would take it
    // from moreOfferBase.
    if (moreOfferBase && &cell == moreOfferBase.Get()) {
        cell.SetParent(&GetNode(), false);
        cell.SetActive(false);
        return;
    }
    foundation::Pool::AbandonImmediate(cell);
}

bool ShopTableHandler::IsListed(const std::string& id) const {
    auto has = [&](const StoreItemInfoList& rows) {
        return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row->itemId == id; });
    };
    return has(storeItemInfoList) || has(specialInfos);
}

void ShopTableHandler::Buy(ShopItem& shopItem) {
    // A feature's own item (the season pass's) is bought the feature's way.
    if (const StoreItemEntry* item = StoreSeam::Get().Find(shopItem.id); item && item->buy) {
        // The return keeps the store's purchase from starting as well; this path writes nothing to
        // the offer log.
        StoreSystem::Tasks().Start(item->buy());
        return;
    }
    // The table is on screen, so its offer was seen, even where a shop popup opened and closed
    // above the shop tab has ended the tab's offer log.
    LogHelper::CreateChanceLoggerIfNotExist(kZone, common_log::How::ICON_TOUCH);
    LogHelper::ChanceClassification(kZone, common_log::Classification::IAP, shopItem.id);
    // The purchase runs on the store's tasks and may outlast this table, so the callback holds a
    // handle it can test and its own copy of the id.
    host::Handle<ShopTableHandler> self(this);
    StoreSystem::Tasks().Start(StoreSystem::BuyItemAsync(
        &shopItem, kZone,
        [self, id = shopItem.id](const PurchaseOutput& output) {
            // The log ends on success and failure alike, and before the rebuild, even when the
            // table is gone.
            LogHelper::EndChanceProcessIfExist(kZone, output);
            // The grant has counted the bundle's purchase; the beginner's row gives way.
            if (output.ok && id == kBeginnerBundleId && self) self->UpdateStoreItemTable();
        },
        true));
}

// Listens only while enabled. Changes missed in between are caught up by the next Initialize or
// OnWillLoad, which rebuild the list without asking what changed.
void ShopTableHandler::OnEnable() {
    statusChanged_ = StoreSystem::OnShopItemStatusChanged().Connect([this](const std::string& id) {
        if (IsListed(id)) UpdateStoreItemTable();
    });
}

void ShopTableHandler::OnDisable() {
    statusChanged_.Reset();
}

}  // namespace game
