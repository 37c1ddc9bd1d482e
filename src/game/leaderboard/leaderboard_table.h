#pragma once
// One ranking as a scrolling list: `LeaderboardTableView` over the recycling list, with a pinned
// copy of the player's own row (and a curtain behind it) at the list's lower edge while the real
// row is scrolled out of sight above or below. The screen keeps two tables and swaps them
// (`IBufferObject`); the one sent behind clears itself.
//
// Rows are pooled, one kind per group: `LeaderboardPlayerItem`, `LeaderboardTeamItem` and
// `LeaderboardFriendItem`, all of one height. The player's own row (the account's player, or the
// player's team) takes the "my" colours and sprites of `LeaderboardItemDrawInfo` and
// `LeaderboardItemSpriteInfo`. A tap on another player's row with a team, or another team's row,
// goes to the first `ILeaderboardItemClickListener` among the row's ancestors.
//
// Ranks 1 to 3 show their medal: the rank text is the medal's sprite tag, drawn by the row's
// medal image (`SetRank` gives the text, `DrawRank` draws it).

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/leaderboard/leaderboard_data.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/input/input.h"
#include "host/render/graphics.h"
#include "host/scene/component.h"
#include "host/text/text_draw.h"
#include "ui/ranking/ranking_helpers.h"
#include "ui/ranking/ranking_list.h"

namespace host::text {
class Label;
}

namespace game::leaderboard {

class ILeaderboardItemClickListener {
  public:
    virtual ~ILeaderboardItemClickListener() = default;
    virtual void OnClickLeaderboardItem(const LeaderboardRow& data, glm::vec2 position) = 0;
};

class LeaderboardItemDrawInfo : public host::Component {
  public:
    host::render::Rgba titleColor{90, 61, 138, 255};
    host::render::Rgba labelColor{154, 122, 200, 255};
    host::text::TextEffects fontMaterial;
    host::render::Rgba myTitleColor{122, 61, 12, 255};
    host::render::Rgba myLabelColor{207, 129, 32, 255};
    host::text::TextEffects myFontMaterial;
};

class LeaderboardItemSpriteInfo : public host::Component {
  public:
    std::string bgSprite = "ranking_row";
    std::string textBGSprite = "ranking_score_pill";
    std::string myBGSprite = "ranking_row_me";
    std::string myTextBGSprite = "ranking_score_pill_me";
};

class LeaderboardItem : public host::Component, public host::input::IPointerClickHandler {
  public:
    std::optional<LeaderboardRow> Data;
    host::Handle<host::render::UiImage> medal;  // shows the rank's medal in place of its number

    virtual void SetData(const std::optional<LeaderboardRow>& row);
    void OnPointerClick(host::input::PointerEvent& event) override;

    // The pooled row of `group` under `parent` at scale one, filled when a row is given; null
    // for a group without rows.
    static LeaderboardItem* Create(host::Node& parent, Group group, const std::optional<LeaderboardRow>& row);
    static void Destroy(host::Node& row);
    static std::string PoolName(Group group);
    // "-" below 1; 1 to 3 with `showMedal` the medal's sprite tag (friends: the text's own
    // sprites 7 to 9); the rank up to `max` (-1: no bound); past it, "max+".
    static std::string SetRank(int rank, int max, bool showMedal, bool friendRow = false);
    // The medal named by a rank text's sprite tag, or none for a plain rank.
    static std::optional<std::string> MedalOf(const std::string& rankText);

  protected:
    virtual bool IsMine() const = 0;
    virtual bool TakesTap() const = 0;
    virtual host::Node* Background() const = 0;
    void DrawRank(const host::Handle<host::text::Label>& label, const std::string& text);
};

class LeaderboardPlayerItem : public LeaderboardItem {
  public:
    host::Handle<host::render::UiImage> bg, teamBadge, starTextBG, levelTextBG;
    host::Handle<host::text::Label> rank, userName, userTeamName, starLabel, starCount, levelLabel,
        levelCount;
    host::Handle<LeaderboardItemDrawInfo> drawInfo;
    host::Handle<LeaderboardItemSpriteInfo> spriteInfo;
    std::optional<PlayerRow> castedData;

    void SetData(const std::optional<LeaderboardRow>& row) override;
    void SetUserName(const std::string& name);

  protected:
    bool IsMine() const override;
    bool TakesTap() const override { return castedData && !IsMine() && castedData->HasTeam(); }
    host::Node* Background() const override { return bg ? &bg->GetNode() : nullptr; }
};

class LeaderboardTeamItem : public LeaderboardItem {
  public:
    host::Handle<host::render::UiImage> bg, teamBadge, capacityTextBG, scoreTextBG;
    host::Handle<host::text::Label> rank, teamName, capacityLabel, capacityText, scoreLabel, scoreText;
    host::Handle<LeaderboardItemDrawInfo> drawInfo;
    host::Handle<LeaderboardItemSpriteInfo> spriteInfo;
    std::optional<TeamRow> castedData;

    void SetData(const std::optional<LeaderboardRow>& row) override;

  protected:
    bool IsMine() const override;
    bool TakesTap() const override { return castedData && !IsMine(); }
    host::Node* Background() const override { return bg ? &bg->GetNode() : nullptr; }
};

class LeaderboardFriendItem : public LeaderboardItem {
  public:
    host::Handle<host::render::UiImage> bg, teamBadge, userProfile;
    host::Handle<host::text::Label> rank, userName, userTeamName, levelCount;
    std::optional<FriendRow> castedData;

    void SetData(const std::optional<LeaderboardRow>& row) override;
    void SetUserName(const std::string& name);

  protected:
    bool IsMine() const override;
    bool TakesTap() const override { return castedData && !IsMine() && castedData->HasTeam(); }
    host::Node* Background() const override { return bg ? &bg->GetNode() : nullptr; }
};

class LeaderboardTableView : public ui::ranking::RankingListView, public ui::ranking::IBufferObject {
  public:
    static constexpr float kPinnedScale = 1.03f;
    static constexpr float kPinnedLift = 10;

    host::Handle<host::Node> myItemsRoot;
    host::Handle<host::Node> backgroundCurtain;
    Group groupType = Group::Players;
    std::vector<LeaderboardRow> itemDatas;

    std::string Name() const override { return GetNode().name; }
    void SetActiveObject(bool active) override { GetNode().SetActive(active); }
    void OnChangedToFrontBuffer() override {}
    void OnChangedToBackBuffer() override { Abandon(); }

    void SetItemDatas(Group group, std::vector<LeaderboardRow> list);
    void UpdateData(std::vector<LeaderboardRow> list) { itemDatas = std::move(list); }
    void Abandon();
    LeaderboardItem* MyItem();
    void PrepareMyItem();
    void UpdateMyItem();
    void CheckAndActiveMyItem();
    bool MyItemShown() const;

  protected:
    int RowCount() const override { return static_cast<int>(itemDatas.size()); }
    host::Node* MakeRow(host::Node& content, int index) override;
    void ReleaseRow(host::Node& row) override { LeaderboardItem::Destroy(row); }
    void MakeSizeRow() override { MyItem(); }
    void OnScrolled() override;

  private:
    void ShowMyItem(bool shown);
    std::map<Group, host::Handle<LeaderboardItem>> myItems_;
};

}  // namespace game::leaderboard
