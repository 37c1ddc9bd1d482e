/*
 * Turns service rows into ranked collections. Update drops null rows, sorts the rest by the
 * virtual keys each collection supplies, then copies them into items through SetData, which also
 * derives the shown fields. The own row is marked in that same pass, by user id or team id, so a
 * change of account or team shows only after the next Update.
 */
#include "platform/leaderboard/quorrel_item_data.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/diagnostics/debugger.h"
#include "foundation/utility/text.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/leaderboard/quorrel_helper.h"

namespace platform::quorrel {

using foundation::Debugger;

namespace {

// An empty string counts as blank. The parameter is unsigned char because isspace is undefined for
// negative values.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

template <class Row>
const char* ItemClassName() {
    if constexpr (std::is_same_v<Row, FriendItemData>)
        return "QuorrelFriendItemData";
    else
        return "QuorrelPlayerItemData";
}

bool IsSignedInUser(const std::string& userId) {
    const auto mine = orlim::OrlimHelper::Instance().UserId();
    return mine && *mine == userId;
}

}  // namespace

template <class Row>
void PlayerRowItemData<Row>::SetData(const Row& row, int rank) {
    if (rank < 1)
        Debugger::LogAssert(
            fmt::format("Quorrel :: {} :: SetData : rank is wrong (rank < 1)", ItemClassName<Row>()));
    rank_ = rank;
    data_ = row;
    // Only the shown name is replaced; Data() keeps the empty one, and sorting goes by that.
    name_ = row.name.empty() ? kAnonymousPlayer : row.name;
    teamInfo_ = TeamInfo::FromRowMetaData(row.metaData ? &*row.metaData : nullptr);
    teamBadgeIndex_ = teamInfo_ ? teamInfo_->TeamBadge() : 0;
    // A team id of nothing but spaces means no team here, though TeamId() still returns it.
    hasTeam_ = teamInfo_ && !IsBlank(teamInfo_->teamId);
}

template <class Row>
std::optional<std::string> PlayerRowItemData<Row>::TeamId() const {
    if (!teamInfo_) return std::nullopt;
    return teamInfo_->teamId;
}

template <class Row>
std::optional<std::string> PlayerRowItemData<Row>::TeamName() const {
    if (!teamInfo_) return std::nullopt;
    return teamInfo_->teamName;
}

// The member bodies live in this file, so a new row type needs its own line here to link.
template class PlayerRowItemData<PlayerItemData>;
template class PlayerRowItemData<FriendItemData>;

void QuorrelTeamItemData::SetData(const TeamItemData& row, int rank) {
    if (rank < 1) Debugger::LogAssert("Quorrel :: QuorrelTeamItemData :: SetData : rank is wrong (rank < 1)");
    rank_ = rank;
    data_ = row;
    teamBadgeIndex_ = GetMetaDataToIntSafely(row.metaData ? &*row.metaData : nullptr, "badgeIndex", 0);
}

template <class Item, class Row>
void QuorrelItemDataCollection<Item, Row>::Reset() {
    datas_.clear();
    myItemData_.reset();
}

template <class Item, class Row>
void QuorrelItemDataCollection<Item, Row>::Update(const Rows& rows) {
    Reset();
    // No rows and an empty list differ: both leave nothing to show, but the empty list sets
    // HasData to true.
    hasData_ = rows.has_value();
    if (!rows) return;
    std::vector<const Row*> sorted;
    sorted.reserve(rows->size());
    for (const auto& row : *rows) {
        if (row)
            sorted.push_back(&*row);
        else
            Debugger::LogAssert(fmt::format("{} :: DataToOrder : data is null", ClassName()));
    }
    // Rows of 50 Bo, 70 Cy and 50 without a name come out as Cy, the nameless row, Bo, since an
    // empty name sorts first.
    std::stable_sort(sorted.begin(), sorted.end(), [this](const Row* a, const Row* b) {
        const int orderA = DataToOrder(*a), orderB = DataToOrder(*b);
        if (orderA != orderB) return orderA > orderB;
        return DataToName(*a) < DataToName(*b);
    });
    datas_.reserve(sorted.size());
    for (const Row* row : sorted) {
        Item& item = datas_.emplace_back();
        // The size after the append is the rank, the index one less: the third row gets rank 3 and
        // index 2.
        item.SetData(*row, static_cast<int>(datas_.size()));
        if (IsMine(item)) myItemData_ = datas_.size() - 1;
    }
}

template class QuorrelItemDataCollection<QuorrelPlayerItemData, PlayerItemData>;
template class QuorrelItemDataCollection<QuorrelFriendItemData, FriendItemData>;
template class QuorrelItemDataCollection<QuorrelTeamItemData, TeamItemData>;

bool QuorrelPlayerItemDataCollection::IsMine(const QuorrelPlayerItemData& item) const {
    return IsSignedInUser(item.UserId());
}

bool QuorrelFriendItemDataCollection::IsMine(const QuorrelFriendItemData& item) const {
    return IsSignedInUser(item.UserId());
}

bool QuorrelTeamItemDataCollection::IsMine(const QuorrelTeamItemData& item) const {
    const auto hooks = QuorrelHelper::ExFunctions();
    return hooks && item.TeamId() == hooks->MyTeamId();
}

}  // namespace platform::quorrel
