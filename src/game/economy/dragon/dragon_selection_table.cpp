/*
 * Backs a scrolling table with a list of dragons and fills its rows with pooled cells. Initialize
 * has to run before OnWillLoad, because the refresh there relies on the table callbacks and on the
 * registered pools. The callbacks read dragonList whenever the table asks, so the rows are rebuilt
 * first and the table refreshed after. Cells handed back by the table return to their pool through
 * the release subscription.
 */
#include "game/economy/dragon/dragon_selection_table.h"

#include <fmt/format.h>

#include "foundation/scene/asset_pool.h"
#include "game/economy/dragon/dragon_screens.h"
#include "host/core/log.h"
#include "host/scene/node.h"
#include "ui/list/table_view.h"
#include "ui/popup/popup_handler.h"
#include "ui/popup/popup_manager.h"

namespace game {

namespace {
constexpr const char* kLog = "DragonSelectionTableHandler";
}  // namespace

void DragonSelectionTableHandler::Initialize() {
    // Calling this again with the same table keeps the existing callbacks; a different table gets
    // its own set.
    if (tableScrollRect && boundTable_ != tableScrollRect.Get()) AddCallbacksForTable();
    RegisterPool();
    selectedDragonCache_ = DragonSystemHelper::Model().SelectedDragon;
    isJustInitialized = true;
}

void DragonSelectionTableHandler::AddCallbacksForTable() {
    ui::TableView& table = *tableScrollRect;
    boundTable_ = &table;
    table.onGetTotalCellItemCount = [this] { return static_cast<int>(dragonList.size()); };
    table.onGetCellItemSize = [](int) {
        // The popup's cells are smaller; the popup is on top while its list asks.
        auto* top = dynamic_cast<DragonSelectionPopup*>(ui::PopupManager::Instance().CurrentPopup());
        return top ? glm::vec2(POPUP_SELECTION_WIDTH, POPUP_SELECTION_HEIGHT)
                   : glm::vec2(PAGE_SELECTION_WIDTH, PAGE_SELECTION_HEIGHT);
    };
    table.onGetCellItem = [this](int index) { return IndexingItemOnSetTable(index); };
    released_ =
        table.onReleaseCellItem.Connect([](host::Node& cell) { foundation::Pool::AbandonImmediate(cell); });
}

void DragonSelectionTableHandler::RegisterPool() {
    if (!dragonPageObjectBase.empty())
        foundation::Pool::RegisterPrefabPool(kPagePool, dragonPageObjectBase, kLog);
    if (!tutorialDragonObjectBase.empty())
        foundation::Pool::RegisterPrefabPool(kTutorialPool, tutorialDragonObjectBase, kLog);
    if (!dragonPopupObjectBase.empty())
        foundation::Pool::RegisterPrefabPool(kPopupPool, dragonPopupObjectBase, kLog);
}

// Repeats the name tests of RegisterPool, so the template names must not change in between, or the
// pools released would not match those registered.
void DragonSelectionTableHandler::UnregisterPool() {
    if (!foundation::PoolManager::Find()) return;  // the app is going
    if (!dragonPageObjectBase.empty()) foundation::Pool::UnregisterPool(kPagePool);
    if (!tutorialDragonObjectBase.empty()) foundation::Pool::UnregisterPool(kTutorialPool);
    if (!dragonPopupObjectBase.empty()) foundation::Pool::UnregisterPool(kPopupPool);
}

void DragonSelectionTableHandler::OnWillLoad() {
    dragonList.clear();
    for (int i = 0; i < DragonSystemHelper::ExistingDragonCount(); ++i)
        dragonList.push_back(DragonSystemHelper::PickDragonFromCollection(i));
    // The nil entry goes last and counts as a row: with 5 dragons the table is told 6, and index 5
    // is the nil row.
    dragonList.push_back(DragonSystemHelper::NilDragonInfo());
    if (tableScrollRect) tableScrollRect->RefreshAll(true, 0, 0, 0);
}

void DragonSelectionTableHandler::SetSelectedDragon(std::shared_ptr<DragonInfo> dragonInfo) {
    selectedDragonCache_ = std::move(dragonInfo);
    if (tableScrollRect) tableScrollRect->RefreshAll(true, 0, 0, 0);
}

host::Node* DragonSelectionTableHandler::IndexingItemOnSetTable(int index) {
    const char* pool = nullptr;
    // The tutorial template serves row 0 only, and the page template wins over the popup one. With
    // tutorial and page set, row 0 is a tutorial cell and row 1 a page cell; with the tutorial
    // alone, row 1 ends in the error below.
    if (index == 0 && !tutorialDragonObjectBase.empty()) {
        pool = kTutorialPool;
    } else if (!dragonPageObjectBase.empty()) {
        pool = kPagePool;
    } else if (!dragonPopupObjectBase.empty()) {
        pool = kPopupPool;
    } else {
        host::LogError(kLog, "No cell template for row {}", index);
        return nullptr;
    }
    // Checked before a cell is taken, so a bad index takes nothing from the pool.
    if (!tableScrollRect || !tableScrollRect->content || index < 0 ||
        index >= static_cast<int>(dragonList.size()))
        return nullptr;
    host::Lease<foundation::Recycler> item = foundation::Pool::GetItem(pool, tableScrollRect->content.Get());
    if (!item) return nullptr;
    host::Node& node = item->GetNode();
    // A pooled cell may still carry state from its last use, so order, scale, depth and visibility
    // are set each time.
    node.SetAsLastSibling();
    node.SetLocalScale({1, 1, 1});
    glm::vec3 world = node.WorldPosition();
    world.z = 0;
    node.SetWorldPosition(world);
    node.SetActive(true);
    const auto& row = dragonList[static_cast<std::size_t>(index)];
    node.name = fmt::format("Dragon_{}_{}", index, row->GetTypeString());
    // Compares addresses, not text, which works because pool was assigned from this same constant.
    if (pool == kPopupPool) {
        if (auto* cell = node.GetComponent<PopupDragonDisplayHandler>()) {
            // Set before Init so the cell already knows its table while it is being filled.
            cell->table = host::Handle<DragonSelectionTableHandler>(this);
            cell->Init(row);
        }
    } else if (auto* cell = node.GetComponent<DragonDisplayHandler>()) {
        // The flag stays true from Initialize until OnDidUnload, so refreshes in between pass it
        // too.
        cell->Init(row, isJustInitialized);
    }
    return &node;
}

}  // namespace game
