#pragma once
// The view that the ranking screens share (the events' groups, the league's and the leaderboard):
// one ranking's rows in the recycling list, and where the player's own row stands against the
// list's window as it scrolls, so that a screen can pin a copy of it while it is out of sight.
//
// - `RankingListView` answers the list's questions from the screen's rows: how many, each made by
//   the screen when it scrolls in and given back when it scrolls out, all of the size of the
//   screen's pinned copy (`myListItemRect`, which the screen makes on the first need). Each
//   scroll step is the screen's, to show or hide its pinned copies; `PlaceOf` says where a row
//   stands then. The window's corners are taken again at each look: a popup opens scaled up from
//   small, so corners taken when the list starts would be those of the opening's first frame.
// - `RankingState` and `RankingStateIndicator`: a screen's fetch of its ranking (nothing,
//   loading, connected, disconnected) and the overlays that show the loading and the failure.
//
// A screen fills in its own parts: which rows it holds, how each is made and drawn, where its
// pinned copies stand and when they show, and what it fetches.

#include <array>
#include <glm/vec3.hpp>
#include <optional>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"

namespace ui {
class TableView;
}

namespace ui::ranking {

enum class RankingState { None = 0, Loading = 1, Connected = 2, Disconnected = 3 };

class RankingStateIndicator : public host::Component {
  public:
    host::Handle<host::Node> loading;
    host::Handle<host::Node> disconnected;

    void Init() { ChangeState(RankingState::None); }
    // The loading overlay shows exactly while loading, the disconnected one while disconnected.
    void ChangeState(RankingState state);
};

class RankingListView : public host::Component {
  public:
    // Where a row stands against the list's window at the present scroll, in the content's space
    // (y up): its lower edge, the window's lower edge and height, and a row's height.
    struct RowPlace {
        float rowLower = 0;
        float viewLower = 0;
        float viewHeight = 0;
        float rowHeight = 0;
    };

    host::Handle<ui::TableView> tableView;
    host::Handle<host::Node> myListItemRect;     // the pinned copy made last: every row's size
    std::array<glm::vec3, 4> viewportCorners{};  // bottom-left first, world space, at the last look

    // Rebuilds the list from its top.
    void RefreshAll();
    // None without a list to look at.
    std::optional<RowPlace> PlaceOf(int index);

  protected:
    virtual int RowCount() const = 0;
    virtual host::Node* MakeRow(host::Node& content, int index) = 0;
    virtual void ReleaseRow(host::Node& row) = 0;
    // Makes the pinned copy that gives the rows their size.
    virtual void MakeSizeRow() = 0;
    virtual void OnScrolled() = 0;

    // The list asks while the view is enabled.
    void OnEnable() override;
    void OnDisable() override;
    void Start() override { TakeViewportCorners(); }

  private:
    void TakeViewportCorners();
    host::Subscription released_;
    host::Subscription scrolled_;
};

}  // namespace ui::ranking
