#pragma once
// The main page's episode tab: the list of every episode, newest at the top with "Coming Soon"
// above it, each row drawn from the stored progress. It opens on the first episode whose
// finished mark has not been shown yet; when a row shows one for the first time, the list pauses
// on it and then slides on to the next episode.

#include "host/core/handle.h"
#include "host/core/task.h"
#include "ui/list/tab_swiper.h"

namespace ui {
class TableView;
}

namespace game::episode {

class EpisodeTab : public ui::Tab {
  public:
    static constexpr const char* kItem = "EpisodeItem";
    static constexpr const char* kItemPrefab = "episodes/episode_item";
    static constexpr float ItemWidth = 576;
    static constexpr float ItemHeight = 520;

    host::Handle<ui::TableView> tableView;

    ui::TabType GetTabType() const override;
    void OnWillLoad() override;
    void OnDidUnload() override;

    // The cell of the first episode whose finish has not been shown, never past the last cell.
    static int FocusIndex();

  private:
    host::Task<> LoadList();
    void Bind();
    void Unbind();
    host::Subscription release_;
};

// On the episode tab's button: where the picture of a finished episode flies in.
class EpisodeTabTarget : public host::Component {
  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace game::episode
