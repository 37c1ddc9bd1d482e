/*
 * Fills pooled rows from ranking data and keeps a pinned copy of the player's own row for the
 * times when the real one is out of sight. The list asks the table for a row by index,
 * `LeaderboardItem::Create` takes one from the group's pool, and the row's `SetData` draws it.
 * Since rows are reused, drawing sets both the shown and the hidden case of optional parts. The
 * table expects its data first, then a refresh of the list, then `UpdateMyItem`; scrolling
 * afterwards only repeats the visibility check.
 */
#include "game/leaderboard/leaderboard_table.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/asset_pool.h"
#include "game/economy/popups/popup_parts.h"
#include "host/text/label.h"
#include "platform/accounts/orlim_helper.h"
#include "ui/list/table_view.h"

namespace game::leaderboard {

namespace {

using foundation::Debugger;
using host::Node;
using host::text::Label;

// An empty text counts as blank too.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// While no account id is known, no row counts as the player's own.
bool IsAccount(const std::string& userId) {
    const std::optional<std::string> mine = platform::orlim::OrlimHelper::Instance().UserId();
    return mine && userId == *mine;
}

void SetSprite(const host::Handle<host::render::UiImage>& image, const std::string& name) {
    if (auto* live = image.Get()) live->sprite = FindSprite(name);
}

void SetText(const host::Handle<Label>& label, std::string text) {
    if (Label* live = label.Get()) live->SetText(std::move(text));
}

void SetColour(const host::Handle<Label>& label, host::render::Rgba colour) {
    if (Label* live = label.Get()) live->colour = colour;
}

void SetMaterial(const host::Handle<Label>& label, const host::text::TextEffects& material) {
    if (Label* live = label.Get()) live->effects = material;
}

// The colours of a row: its own player's or the others'.
struct Look {
    host::render::Rgba title, label;
    host::text::TextEffects material;
    std::string bg, textBg;
};

// Either component may be missing on its own; the default member values of its class then stand in
// for it.
Look LookOf(const LeaderboardItemDrawInfo* draw, const LeaderboardItemSpriteInfo* sprites, bool mine) {
    static const LeaderboardItemDrawInfo kDraw;
    static const LeaderboardItemSpriteInfo kSprites;
    const LeaderboardItemDrawInfo& d = draw ? *draw : kDraw;
    const LeaderboardItemSpriteInfo& s = sprites ? *sprites : kSprites;
    if (mine) return {d.myTitleColor, d.myLabelColor, d.myFontMaterial, s.myBGSprite, s.myTextBGSprite};
    return {d.titleColor, d.labelColor, d.fontMaterial, s.bgSprite, s.textBGSprite};
}

}  // namespace

// ---- LeaderboardItem

std::string LeaderboardItem::PoolName(Group group) {
    switch (group) {
        case Group::Players:
            return "Quorrel_LeaderboardPlayerItem";
        case Group::Team:
            return "Quorrel_LeaderboardTeamItem";
        case Group::Friends:
            return "Quorrel_LeaderboardFriendItem";
    }
    // A value outside the enum gives an empty name, which `Create` answers with null.
    return {};
}

LeaderboardItem* LeaderboardItem::Create(Node& parent, Group group,
                                         const std::optional<LeaderboardRow>& row) {
    const std::string pool = PoolName(group);
    if (pool.empty()) return nullptr;
    LeaderboardItem* item = foundation::Pool::GetItem<LeaderboardItem>(pool, &parent);
    if (!item) return nullptr;
    // A pooled row may come back with another scale, such as that of a pinned one. `MyItem`
    // therefore enlarges its row after this call, not before.
    item->GetNode().SetLocalScale({1, 1, 1});
    // The pinned row is created without data; passing none on to the row kinds would only log
    // their warning.
    if (row) item->SetData(row);
    return item;
}

void LeaderboardItem::Destroy(Node& row) {
    foundation::Pool::AbandonImmediate(row);
}

void LeaderboardItem::SetData(const std::optional<LeaderboardRow>& row) {
    Data = row;
}

std::string LeaderboardItem::SetRank(int rank, int max, bool showMedal, bool friendRow) {
    // With a maximum of 1000, rank 0 gives "-", 1000 gives "1000" and 1001 gives "1000+". Rank 2
    // with a medal gives the tag for "number_2", or for a friend the tag with index 8.
    if (rank < 1) return "-";
    if (rank <= 3 && showMedal)
        return friendRow ? fmt::format("<sprite={}>", rank + 6)
                         : fmt::format("<sprite name=\"number_{}\">", rank);
    if (max == -1 || rank <= max) return std::to_string(rank);
    return fmt::format("{}+", max);
}

std::optional<std::string> LeaderboardItem::MedalOf(const std::string& rankText) {
    constexpr std::string_view named = "<sprite name=\"";
    // Cuts the prefix of 14 characters and the closing two. A rank 2 tag has 24 characters, which
    // leaves the 8 of "number_2".
    if (rankText.starts_with(named) && rankText.ends_with("\">"))
        return rankText.substr(named.size(), rankText.size() - named.size() - 2);
    constexpr std::string_view indexed = "<sprite=";
    if (rankText.starts_with(indexed) && rankText.ends_with(">")) {
        // The text's own medal sprites 7, 8 and 9 are ranks 1, 2 and 3.
        const int index = std::atoi(rankText.c_str() + indexed.size());
        // `atoi` stops at the closing bracket, so index 8 is read as 8 and becomes "number_2". Any
        // other index is no medal, and the text is drawn as it stands.
        if (index >= 7 && index <= 9) return fmt::format("number_{}", index - 6);
    }
    return std::nullopt;
}

void LeaderboardItem::DrawRank(const host::Handle<Label>& label, const std::string& text) {
    const std::optional<std::string> medalName = MedalOf(text);
    // The label is emptied for a medal, or the tag would be drawn as well as the image.
    SetText(label, medalName ? std::string() : text);
    if (auto* image = medal.Get()) {
        // Switched both ways, because a reused row may still show the medal of its earlier rank.
        image->GetNode().SetActive(medalName.has_value());
        if (medalName) image->sprite = FindSprite(*medalName);
    }
}

void LeaderboardItem::OnPointerClick(host::input::PointerEvent&) {
    // A row that hasn't been filled, or whose kind refuses the tap, ignores it without a sound.
    if (!Data || !TakesTap()) return;
    ExternalFunctionsDelegate::PlayButtonClickSound();
    // Looked up at each tap, as a pooled row can be placed under another parent later.
    auto* listener =
        ui::ranking::Extensions::GetComponentInParentRecursive<ILeaderboardItemClickListener>(GetNode());
    if (!listener) return;
    // The position handed on is that of the row's background, or of the row itself without one,
    // not the point touched.
    const Node* background = Background();
    const glm::vec3 at = (background ? *background : GetNode()).WorldPosition();
    listener->OnClickLeaderboardItem(*Data, {at.x, at.y});
}

// ---- LeaderboardPlayerItem

bool LeaderboardPlayerItem::IsMine() const {
    return castedData && IsAccount(castedData->UserId());
}

void LeaderboardPlayerItem::SetUserName(const std::string& name) {
    SetText(userName, name);
}

void LeaderboardPlayerItem::SetData(const std::optional<LeaderboardRow>& row) {
    const auto* player = row ? std::get_if<PlayerRow>(&*row) : nullptr;
    // No data and a row of another kind are treated alike: the row keeps what it had. `Data` and
    // `castedData` are thus replaced together or not at all.
    if (!player) {
        Debugger::Warning("Quorrel :: LeaderboardPlayerItem :: data is null");
        return;
    }
    LeaderboardItem::SetData(row);
    // Must be set before `IsMine` is asked, which reads it. Otherwise a reused row would take its
    // colours from the player it showed before.
    castedData = *player;
    const Look look = LookOf(drawInfo.Get(), spriteInfo.Get(), IsMine());
    SetSprite(bg, look.bg);
    if (auto* badge = teamBadge.Get())
        badge->sprite =
            ExternalFunctionsDelegate::GetTeamBadgeSprite(player->HasTeam() ? player->TeamBadgeIndex() : -1);
    SetMaterial(rank, look.material);
    DrawRank(rank, SetRank(player->Rank(), 1000, true));
    SetColour(userName, look.title);
    SetUserName(player->Name());
    const std::string team = player->TeamName().value_or("");
    if (Label* label = userTeamName.Get()) {
        label->colour = look.label;
        // A missing or blank team name hides the label; a reused row needs it switched on again
        // for a named team.
        label->GetNode().SetActive(!IsBlank(team));
        label->SetText(team);
    }
    SetColour(starLabel, look.label);
    SetColour(starCount, look.title);
    SetText(starCount, std::to_string(player->Score1()));
    SetSprite(starTextBG, look.textBg);
    SetColour(levelCount, look.title);
    SetText(levelCount, std::to_string(player->Score2()));
    SetColour(levelLabel, look.label);
    SetSprite(levelTextBG, look.textBg);
}

// ---- LeaderboardTeamItem

bool LeaderboardTeamItem::IsMine() const {
    // Ownership goes by the player's current team here, not by the account.
    return castedData && castedData->TeamId() == ExternalFunctionsDelegate::CurrentTeamId();
}

void LeaderboardTeamItem::SetData(const std::optional<LeaderboardRow>& row) {
    const auto* team = row ? std::get_if<TeamRow>(&*row) : nullptr;
    if (!team) {
        Debugger::Warning("Quorrel :: LeaderboardTeamItem :: data is null");
        return;
    }
    LeaderboardItem::SetData(row);
    castedData = *team;
    const Look look = LookOf(drawInfo.Get(), spriteInfo.Get(), IsMine());
    SetSprite(bg, look.bg);
    SetText(teamName, team->Name());
    SetColour(teamName, look.title);
    SetColour(capacityLabel, look.label);
    SetColour(capacityText, look.label);
    // A team of 12 with a capacity of 30 would read "12/30".
    SetText(capacityText, fmt::format("{}/{}", team->MemberCount(), LeaderboardDataHelper::TeamCapacity()));
    SetSprite(capacityTextBG, look.textBg);
    SetColour(scoreLabel, look.label);
    SetColour(scoreText, look.label);
    SetText(scoreText, std::to_string(team->Score()));
    SetSprite(scoreTextBG, look.textBg);
    SetMaterial(rank, look.material);
    DrawRank(rank, SetRank(team->Rank(), 1000, true));
    if (auto* badge = teamBadge.Get())
        badge->sprite = ExternalFunctionsDelegate::GetTeamBadgeSprite(team->TeamBadgeIndex());
}

// ---- LeaderboardFriendItem

bool LeaderboardFriendItem::IsMine() const {
    return castedData && IsAccount(castedData->UserId());
}

void LeaderboardFriendItem::SetUserName(const std::string& name) {
    SetText(userName, name);
}

void LeaderboardFriendItem::SetData(const std::optional<LeaderboardRow>& row) {
    const auto* friendRow = row ? std::get_if<FriendRow>(&*row) : nullptr;
    if (!friendRow) {
        Debugger::Warning("Quorrel :: LeaderboardFriendItem :: data is null");
        return;
    }
    LeaderboardItem::SetData(row);
    castedData = *friendRow;
    // Friend rows have no draw or sprite components, so the background alone marks the player's
    // own row.
    SetSprite(bg, IsMine() ? "team_member_you_list_bg_scale" : "team_member_list_bg_scale");
    if (auto* badge = teamBadge.Get()) {
        // Without a team the badge is hidden, where a player row asks for the sprite of index -1
        // instead.
        badge->GetNode().SetActive(friendRow->HasTeam());
        if (friendRow->HasTeam())
            badge->sprite = ExternalFunctionsDelegate::GetTeamBadgeSprite(friendRow->TeamBadgeIndex());
    }
    const std::string team = friendRow->TeamName().value_or("");
    if (Label* label = userTeamName.Get()) {
        label->GetNode().SetActive(!IsBlank(team));
        label->SetText(team);
    }
    SetUserName(friendRow->Name());
    // The friend form gives index 7 for rank 1, which `MedalOf` turns into "number_1". The medal
    // image is therefore the same as in the other rankings.
    DrawRank(rank, SetRank(friendRow->Rank(), 1000, true, true));
    SetText(levelCount, std::to_string(friendRow->Score2()));
}

// ---- LeaderboardTableView

host::Node* LeaderboardTableView::MakeRow(Node& content, int index) {
    // The index isn't checked here and must be below `RowCount`, so a change of `itemDatas` has to
    // be followed by a refresh of the list.
    LeaderboardItem* row =
        LeaderboardItem::Create(content, groupType, itemDatas[static_cast<std::size_t>(index)]);
    return row ? &row->GetNode() : nullptr;
}

void LeaderboardTableView::OnScrolled() {
    // Without an own row in the ranking there is nothing to pin, and just a curtain left over is
    // put away.
    if (LeaderboardDataHelper::MyLeaderboardItemData()) {
        CheckAndActiveMyItem();
    } else if (Node* curtain = backgroundCurtain.Get(); curtain && curtain->IsActiveSelf()) {
        curtain->SetActive(false);
    }
}

// Stores only; nothing is drawn until the list is refreshed. The group also decides which pool the
// rows come from and which pinned row is current.
void LeaderboardTableView::SetItemDatas(Group group, std::vector<LeaderboardRow> list) {
    groupType = group;
    itemDatas = std::move(list);
}

void LeaderboardTableView::Abandon() {
    itemDatas.clear();
    if (ui::TableView* table = tableView.Get()) table->ClearAllCells();
    // Looks in the map instead of calling `MyItem`, which would create a row just to hide it.
    if (auto found = myItems_.find(groupType); found != myItems_.end())
        if (LeaderboardItem* row = found->second.Get()) row->GetNode().SetActive(false);
    if (Node* curtain = backgroundCurtain.Get()) curtain->SetActive(false);
}

// One pinned row per group, standing on the lower edge of its root, a little larger than the
// rows of the list.
LeaderboardItem* LeaderboardTableView::MyItem() {
    // A stored row whose handle has gone dead is replaced by a new one further down.
    if (auto found = myItems_.find(groupType); found != myItems_.end())
        if (LeaderboardItem* row = found->second.Get()) return row;
    Node* root = myItemsRoot.Get();
    if (!root) return nullptr;
    LeaderboardItem* row = LeaderboardItem::Create(*root, groupType, std::nullopt);
    if (!row) return nullptr;
    Node& node = row->GetNode();
    host::RectTransform& rect = node.EnsureRect();
    rect.anchorMin = rect.anchorMax = {0.5f, 0};
    rect.pivot = {0.5f, 0.5f};
    node.SetLocalScale(glm::vec3(kPinnedScale));
    // The pivot is the row's middle, so half the height plus the lift goes above the root's lower
    // edge: a row 100 high stands at 50 + 10 = 60. The scale isn't counted in.
    rect.anchoredPosition = {0, rect.sizeDelta.y * 0.5f + kPinnedLift};
    myListItemRect = &node;
    myItems_[groupType] = row;
    return row;
}

void LeaderboardTableView::PrepareMyItem() {
    for (auto& [group, row] : myItems_)
        if (LeaderboardItem* live = row.Get()) live->GetNode().SetActive(false);
    // Creates the current group's row if there is none yet. It is hidden at once, since it holds
    // no data for this ranking until `UpdateMyItem` runs.
    if (LeaderboardItem* row = MyItem()) row->GetNode().SetActive(false);
}

void LeaderboardTableView::UpdateMyItem() {
    const std::optional<LeaderboardRow>& mine = LeaderboardDataHelper::MyLeaderboardItemData();
    LeaderboardItem* row = MyItem();
    if (!mine) {
        ShowMyItem(false);
        return;
    }
    // Filled before the check below, so the row can't appear with old content.
    if (row) row->SetData(mine);
    CheckAndActiveMyItem();
}

// The row and its curtain are switched together, so the curtain doesn't stay behind alone.
void LeaderboardTableView::ShowMyItem(bool shown) {
    if (LeaderboardItem* row = MyItem()) row->GetNode().SetActive(shown);
    if (Node* curtain = backgroundCurtain.Get()) curtain->SetActive(shown);
}

void LeaderboardTableView::CheckAndActiveMyItem() {
    const std::optional<LeaderboardRow>& mine = LeaderboardDataHelper::MyLeaderboardItemData();
    // With no rows or no own row there is nothing to compare, and the pinned row stays as it was.
    if (itemDatas.empty() || !mine) return;
    // The rank serves as the position in the list, counted from 0: rank 1 is row 0.
    const std::optional<RowPlace> place = PlaceOf(RankOf(*mine) - 1);
    if (!place) return;
    // The pinned copy stands `lift` above the list's lower edge.
    const Node* root = myItemsRoot.Get();
    const float lift = root && root->rect ? root->rect->anchoredPosition.y : 0;
    // With a view from 500 that is 800 high, rows of 100 and a lift of 20, the copy shows when the
    // real row's lower edge is under 480 or over 500 + 800 + 100 + 20 = 1420. In between, both
    // limits included, it is hidden.
    ShowMyItem(place->rowLower < place->viewLower - lift ||
               place->viewLower + place->viewHeight + place->rowHeight + lift < place->rowLower);
}

bool LeaderboardTableView::MyItemShown() const {
    // Reads the map directly, so that asking doesn't create a row.
    auto found = myItems_.find(groupType);
    const LeaderboardItem* row = found == myItems_.end() ? nullptr : found->second.Get();
    return row && row->GetNode().IsActiveSelf();
}

}  // namespace game::leaderboard
