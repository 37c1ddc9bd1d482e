#pragma once
// The leaderboard's rows ranked: each list of rows from the service becomes a collection of item
// data, sorted by score (highest first), equal scores by name, stable beyond that, ranked 1, 2,
// 3 ... with no shared ranks, and with the player's own row picked out. A row without a name
// shows as "AnonymousPlayer"; a null row is reported and left out. `Update` empties the list the
// collection held in place before it fills it again, so a screen that holds the collection sees
// the new rows.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/leaderboard/quorrel_backend.h"
#include "platform/util/team_info.h"

namespace platform::quorrel {

inline constexpr const char* kAnonymousPlayer = "AnonymousPlayer";

// A ranked player or friend row.
template <class Row>
class PlayerRowItemData {
  public:
    void SetData(const Row& row, int rank);

    int Rank() const noexcept { return rank_; }
    void SetRank(int rank) noexcept { rank_ = rank; }
    const Row& Data() const noexcept { return data_; }
    const std::string& Name() const noexcept { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // The team's badge; 0 without team information, -1 when the team has none.
    int TeamBadgeIndex() const noexcept { return teamBadgeIndex_; }
    void SetTeamBadgeIndex(int badge) noexcept { teamBadgeIndex_ = badge; }
    bool HasTeam() const noexcept { return hasTeam_; }
    void SetHasTeam(bool hasTeam) noexcept { hasTeam_ = hasTeam; }
    const std::string& UserId() const noexcept { return data_.userId; }
    int Score1() const noexcept { return data_.score1; }
    int Score2() const noexcept { return data_.score2; }
    const std::string& Country() const noexcept { return data_.country; }
    std::optional<std::string> TeamId() const;
    std::optional<std::string> TeamName() const;
    const std::optional<TeamInfo>& GetTeamInfo() const noexcept { return teamInfo_; }

  private:
    Row data_;
    int rank_ = 0;
    std::string name_;
    int teamBadgeIndex_ = 0;
    bool hasTeam_ = false;
    std::optional<TeamInfo> teamInfo_;
};

class QuorrelPlayerItemData : public PlayerRowItemData<PlayerItemData> {};
class QuorrelFriendItemData : public PlayerRowItemData<FriendItemData> {};

class QuorrelTeamItemData {
  public:
    void SetData(const TeamItemData& row, int rank);

    int Rank() const noexcept { return rank_; }
    void SetRank(int rank) noexcept { rank_ = rank; }
    const TeamItemData& Data() const noexcept { return data_; }
    // The row's "badgeIndex"; 0 without one.
    int TeamBadgeIndex() const noexcept { return teamBadgeIndex_; }
    void SetTeamBadgeIndex(int badge) noexcept { teamBadgeIndex_ = badge; }
    const std::string& TeamId() const noexcept { return data_.teamId; }
    const std::string& Name() const noexcept { return data_.name; }
    int Score() const noexcept { return data_.score; }
    int MemberCount() const noexcept { return data_.memberCount; }
    const std::string& Country() const noexcept { return data_.country; }

  private:
    TeamItemData data_;
    int rank_ = 0;
    int teamBadgeIndex_ = 0;
};

// Ranked rows of one kind. `Traits` gives the sort keys and the own-row test of the row type.
template <class Item, class Row>
class QuorrelItemDataCollection {
  public:
    using Rows = quorrel::Rows<Row>;
    using Items = std::vector<Item>;

    QuorrelItemDataCollection() = default;
    QuorrelItemDataCollection(const QuorrelItemDataCollection&) = delete;
    QuorrelItemDataCollection& operator=(const QuorrelItemDataCollection&) = delete;
    virtual ~QuorrelItemDataCollection() = default;

    // Rebuilds from the rows; none gives a collection without data.
    void Update(const Rows& rows);
    // Empties the list in place and forgets the own row.
    void Reset();

    bool HasData() const noexcept { return hasData_; }
    bool HasRank() const noexcept { return myItemData_.has_value(); }
    // The ranked items (empty without data).
    const Items& Datas() const noexcept { return datas_; }
    const Item* MyItemData() const noexcept { return myItemData_ ? &datas_[*myItemData_] : nullptr; }
    typename Items::const_iterator begin() const noexcept { return datas_.begin(); }
    typename Items::const_iterator end() const noexcept { return datas_.end(); }

  protected:
    virtual int DataToOrder(const Row& row) const = 0;
    virtual const std::string& DataToName(const Row& row) const = 0;
    virtual bool IsMine(const Item& item) const = 0;
    virtual const char* ClassName() const = 0;

  private:
    Items datas_;
    bool hasData_ = false;
    std::optional<std::size_t> myItemData_;
};

class QuorrelPlayerItemDataCollection
    : public QuorrelItemDataCollection<QuorrelPlayerItemData, PlayerItemData> {
  protected:
    int DataToOrder(const PlayerItemData& row) const override { return row.score1; }
    const std::string& DataToName(const PlayerItemData& row) const override { return row.name; }
    bool IsMine(const QuorrelPlayerItemData& item) const override;
    const char* ClassName() const override { return "QuorrelPlayerItemDataCollection"; }
};

class QuorrelFriendItemDataCollection
    : public QuorrelItemDataCollection<QuorrelFriendItemData, FriendItemData> {
  protected:
    int DataToOrder(const FriendItemData& row) const override { return row.score1; }
    const std::string& DataToName(const FriendItemData& row) const override { return row.name; }
    bool IsMine(const QuorrelFriendItemData& item) const override;
    const char* ClassName() const override { return "QuorrelFriendItemDataCollection"; }
};

class QuorrelTeamItemDataCollection : public QuorrelItemDataCollection<QuorrelTeamItemData, TeamItemData> {
  protected:
    int DataToOrder(const TeamItemData& row) const override { return row.score; }
    const std::string& DataToName(const TeamItemData& row) const override { return row.name; }
    // The team the game's hooks name; none without hooks.
    bool IsMine(const QuorrelTeamItemData& item) const override;
    const char* ClassName() const override { return "QuorrelTeamItemDataCollection"; }
};

}  // namespace platform::quorrel
