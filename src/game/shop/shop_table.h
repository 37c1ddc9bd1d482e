#pragma once
// The scrolling list of the shop, in the main page's shop tab and in the shop popup. It lists the
// rows on offer: a short list of two offer rows (available specials first, plain bundles filling
// up) and two coin packs above a "More Offers" row, or, once that is tapped, every row. Cells are
// pooled per template and recycled by the table view; this handler is every cell's buy listener.

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "game/economy/store/store_data.h"
#include "game/economy/store/store_items.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"

namespace ui {
class TableView;
}

namespace game {

class ShopTableHandler : public host::Component, public IStoreItemListener {
  public:
    static constexpr const char* BUNDLE_ITEM_TEMPLATE_NAME = "StoreItemBundle";
    static constexpr const char* COIN_ITEM_TEMPLATE_NAME = "StoreItemCoin";
    static constexpr float BUNDLE_ITEM_WIDTH = 684;
    static constexpr float BUNDLE_ITEM_HEIGHT = 267;
    static constexpr float COIN_ITEM_WIDTH = 684;
    static constexpr float COIN_ITEM_HEIGHT = 126;
    static constexpr float MORE_OFFER_WIDTH = 684;
    static constexpr float MORE_OFFER_HEIGHT = 120;
    static constexpr int MAX_PRIORITY_BUNDLE_COUNT = 2;
    static constexpr const char* kZone = "shop_scene";  // where purchases from here are made

    host::Handle<ui::TableView> tableScrollRect;
    host::Handle<host::Node> trContent;
    host::Handle<host::Node> moreOfferBase;

    bool fullOffers = false;
    StoreItemInfoList storeItemInfoList;
    StoreItemInfoList specialInfos, bundleInfos, coinInfos;

    // Binds the table's callbacks and rebuilds the list.
    void Initialize();
    // The short list, rebuilt.
    void OnWillLoad();
    // The short list, rebuilt and scrolled back to the top.
    void OnDidUnload();
    void OnStoreItemBuy() { UpdateStoreItemTable(); }
    void OnClickMoreOffer();
    void Buy(ShopItem& shopItem) override;

    void UpdateStoreItemTable();
    // Fills the four lists from the store data.
    void ListUpStoreKey();
    // The row ids in order, for tests and tools.
    std::vector<std::string> ListedIds() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int CellCount();
    glm::vec2 CellSize(int index) const;
    host::Node* Cell(int index);
    void ReleaseCell(host::Node& cell);
    void RefreshMoreOffer();
    bool IsListed(const std::string& id) const;

    bool bound_ = false;
    host::Subscription released_;
    host::Subscription statusChanged_;
};

}  // namespace game
