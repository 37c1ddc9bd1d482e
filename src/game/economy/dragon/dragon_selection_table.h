#pragma once
// The list of dragons to choose from, in the nest tab and in the selection popup: every dragon of
// the catalogue in order, then the "no dragon" row. The list picks its cell by where it stands
// (the nest's cells, the popup's, or a tutorial cell first), pools the cells, and keeps the
// choice the cells compare against: the dragon system's selection, or in the popup the choice
// not yet confirmed.
//
// The cell templates are prefab names set in the scene; each one set is a pool of its own.

#include <memory>
#include <string>
#include <vector>

#include "game/economy/dragon/dragon_system.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"

namespace ui {
class TableView;
}

namespace game {

class DragonSelectionTableHandler : public host::Component {
  public:
    static constexpr const char* kPagePool = "DragonSelection_Page";
    static constexpr const char* kPopupPool = "DragonSelection_Popup";
    static constexpr const char* kTutorialPool = "TutorialDragonSelection";
    static constexpr float PAGE_SELECTION_WIDTH = 180;
    static constexpr float PAGE_SELECTION_HEIGHT = 185;
    static constexpr float POPUP_SELECTION_WIDTH = 160;
    static constexpr float POPUP_SELECTION_HEIGHT = 160;

    host::Handle<ui::TableView> tableScrollRect;
    // Prefab names of the cell templates; empty when not used here.
    std::string dragonPageObjectBase;
    std::string dragonPopupObjectBase;
    std::string tutorialDragonObjectBase;

    std::vector<std::shared_ptr<DragonInfo>> dragonList;
    bool isJustInitialized = false;

    // Binds the list once, registers the pools and takes the current selection.
    void Initialize();
    // Rebuilds the rows and refreshes the list from the top.
    void OnWillLoad();
    void OnDidUnload() { isJustInitialized = false; }

    const std::shared_ptr<DragonInfo>& GetSelectedDragon() const noexcept { return selectedDragonCache_; }
    void SetSelectedDragon(std::shared_ptr<DragonInfo> dragonInfo);

    void RegisterPool();
    void UnregisterPool();

  protected:
    void OnDestroy() override { UnregisterPool(); }

  private:
    void AddCallbacksForTable();
    host::Node* IndexingItemOnSetTable(int index);

    std::shared_ptr<DragonInfo> selectedDragonCache_;
    const ui::TableView* boundTable_ = nullptr;  // compared only
    host::Subscription released_;
};

}  // namespace game
