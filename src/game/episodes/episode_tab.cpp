/*
 * Feeds the episode list to a table view from a pool of rows and picks the cell it opens on.
 * Loading binds the callbacks before the refresh, which needs them to size and draw the rows.
 * Drawing a row can advance the stored last-shown finish, so the loading task compares the focus
 * before and after the refresh to decide whether to slide. A separate component registers its own
 * node with the picture popup while enabled.
 */
#include "game/episodes/episode_tab.h"

#include <algorithm>

#include "foundation/scene/asset_pool.h"
#include "foundation/scene/screen_lock.h"
#include "game/episodes/episode_manager.h"
#include "game/episodes/episode_popups.h"
#include "game/episodes/episode_unlock.h"
#include "game/seams/main_page_tabs.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "ui/list/table_view.h"

namespace game::episode {

ui::TabType EpisodeTab::GetTabType() const {
    return MainPageTabType::Episode;
}

int EpisodeTab::FocusIndex() {
    const int count = EpisodeManager::EpisodeCount();
    // Cells run opposite to episodes: with 10 cells and finish 3 last shown, 10 - 1 - 3 gives cell
    // 6, which draws episode 4. The min keeps a negative stored value on the last cell.
    return std::min(count - 1, count - 1 - EpisodeManager::Instance().LastShownCompleteOnEpisodeItem());
}

void EpisodeTab::Bind() {
    if (!tableView) return;
    foundation::Pool::RegisterPrefabPool(kItem, kItemPrefab, "Episode");
    tableView->onGetTotalCellItemCount = [] { return EpisodeManager::EpisodeCount(); };
    tableView->onGetCellItemSize = [](int) { return glm::vec2(ItemWidth, ItemHeight); };
    host::Handle<EpisodeTab> self(this);
    tableView->onGetCellItem = [self](int index) -> host::Node* {
        if (!self || !self->tableView) return nullptr;
        auto* item = foundation::Pool::GetItem<EpisodeItem>(kItem, self->tableView->content.Get());
        if (!item) return nullptr;
        host::Node& node = item->GetNode();
        // Rows are reused from the pool, so the transform left by earlier use is reset.
        node.SetLocalScale(glm::vec3(1));
        node.SetLocalPosition(glm::vec3(0));
        // The first cell is the newest row ("Coming Soon"), the last one episode 1.
        item->SetData(EpisodeManager::EpisodeCount() - index);
        return &node;
    };
    release_ = tableView->onReleaseCellItem.Connect(
        [](host::Node& node) { foundation::Pool::AbandonImmediate(node); });
}

void EpisodeTab::Unbind() {
    release_ = {};
    if (!tableView) return;
    tableView->onGetTotalCellItemCount = {};
    tableView->onGetCellItemSize = {};
    tableView->onGetCellItem = {};
}

void EpisodeTab::OnWillLoad() {
    ui::Tab::OnWillLoad();
    Tasks().Start(LoadList());
}

host::Task<> EpisodeTab::LoadList() {
    Bind();
    if (!tableView) co_return;
    const int focus = FocusIndex();
    tableView->RefreshAll(true, focus, 0, 0);
    const int next = FocusIndex();
    if (next == focus) co_return;
    // A row just showed its finish: rest on it, then slide on to the next episode.
    const auto lock = foundation::ScreenMultiLock::Hold();
    co_await host::Delay(1.0);
    if (tableView) tableView->FocusItem(next, 0, 0.5f);
    // Lasts as long as the slide, so the screen lock is held until the list rests.
    co_await host::Delay(0.5);
}

void EpisodeTab::OnDidUnload() {
    ui::Tab::OnDidUnload();
    // Must precede Unbind, while release_ still hands released cells back to the pool.
    if (tableView) tableView->ClearAllCells();
    Unbind();
    foundation::Pool::UnregisterPool(kItem);
}

void EpisodeTabTarget::OnEnable() {
    EpisodeCompletePicturePopup::SetEpisodeTab(&GetNode());
}

void EpisodeTabTarget::OnDisable() {
    // Another target may have registered since; its node must stay.
    if (EpisodeCompletePicturePopup::EpisodeTab() == &GetNode())
        EpisodeCompletePicturePopup::SetEpisodeTab(nullptr);
}

}  // namespace game::episode
