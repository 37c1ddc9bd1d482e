/*
 * Fills the shared team blocks from Team and TeamMember records and passes taps on. Text that
 * players typed goes through SetPlayerText, while numbers, ids and fixed words are set directly.
 * Member order and totals are worked out from the record's member map at each call, so nothing
 * here is cached between screens.
 */
#include "game/team/team_widgets.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/economy/popups/popup_parts.h"
#include "game/team/team_info_popup.h"
#include "game/team/team_popups.h"
#include "host/render/graphics.h"
#include "host/render/window.h"
#include "host/text/label.h"
#include "platform/team/team_db_controller.h"

namespace game::team {

using platform::band::TeamDBController;

void SetPlayerText(const host::Handle<host::text::Label>& label, std::string_view text) {
    SetText(label, host::text::EscapeRichText(text));
}

// Negative puts me first: level 30 against 20 gives 20 - 30 = -10. Help counts matter only when
// levels are equal, and 0 means a tie.
int CompareMembers(const TeamMember& me, const TeamMember& other) {
    if (me.Level != other.Level) return other.Level - me.Level;
    return other.HelpCount - me.HelpCount;
}

// The stable sort leaves tied members in the order the team's map yields them, so rows do not swap
// places between two calls on the same data.
std::vector<TeamMember> SortedMembers(const Team& team) {
    std::vector<TeamMember> members;
    members.reserve(team.Members.size());
    for (const auto& [id, member] : team.Members)
        members.push_back(member);
    std::stable_sort(members.begin(), members.end(),
                     [](const TeamMember& a, const TeamMember& b) { return CompareMembers(a, b) < 0; });
    return members;
}

int TeamScore(const Team& team) {
    int sum = 0;
    for (const auto& [id, member] : team.Members)
        sum += member.Level;
    return sum;
}

int TeamHelpCount(const Team& team) {
    int sum = 0;
    for (const auto& [id, member] : team.Members)
        sum += member.HelpCount;
    return sum;
}

void TeamInfoHolder::Setup(const Team& team) {
    // Returning here leaves whatever the labels showed before.
    if (team.Members.empty()) return;
    SetSprite(badgeImage, FindSprite(TeamDBController::Instance().GetTeamBadgeSpriteKey(team.BadgeIndex)));
    SetPlayerText(teamNameText, team.Name);
    SetText(memberCountText, fmt::format("{}/{}", team.CurrentMemberCount, team.MaxMemberCount));
    SetPlayerText(descriptionText, team.Description);
    SetText(teamScoreText, fmt::format("{}", TeamScore(team)));
    SetText(helpCountText, fmt::format("{}", TeamHelpCount(team)));
    SetText(reqLevelText, fmt::format("{}", team.MinLevel));
    SetText(teamTypeText, team.IsClosed ? "Closed" : "Opened");
    SetText(teamIdText, team.UId);
}

// The id comes from the player's own team data, not from the team last given to Setup.
void TeamInfoHolder::OnClickInfo() {
    PlayTeamClick();
    TeamInfoPopup::OpenPopup(TeamDBController::Instance().TeamData().UId, "ByTeams");
}

void TeamInfoHolder::OnClickTeamId() {
    if (!teamIdText) return;
    // The id label was set without escaping, so its text can be copied as the plain id.
    host::render::SetClipboardText(teamIdText->GetText());
    Toast("Copied");
}

void JobPositionTag::Initialize(MemberRank rank) {
    const bool shown = rank == MemberRank::CoLeader || rank == MemberRank::Leader;
    GetNode().SetActive(shown);
    if (!shown) return;
    SetText(label, std::string(platform::band::ToString(rank)));
    SetShown(leaderBadge, rank == MemberRank::Leader);
    SetShown(coleaderBadge, rank == MemberRank::CoLeader);
}

void TeamMemberListItem::SetData(int index, const TeamMember& member) {
    // The row keeps its own copy, which OnClick later hands to the listener.
    memberData = member;
    if (jobPositionTag) jobPositionTag->Initialize(member.Rank);
    SetText(rank, fmt::format("{}", index + 1));
    SetPlayerText(memberName, member.UserName);
    SetText(level, fmt::format("{}", member.Level));
    SetText(helpCount, fmt::format("{}", member.HelpCount));
    const bool mine = member.UserId == TeamDBController::Instance().MyData().UId;
    SetSprite(bg, FindSprite(mine ? "team_member_you_list_bg_scale" : "team_member_list_bg_scale"));
}

void TeamMemberListItem::OnClick() {
    auto* listener = FindInAncestors<ITeamMemberClickListener>(GetNode());
    if (!listener) return;
    // The middle of the row, whatever its pivot.
    const host::Node& row = bg ? bg->GetNode() : GetNode();
    // The rectangle is relative to the pivot. With min (0, -20) and size (100, 40) the middle is
    // (50, 0), which is then taken to world space.
    const host::Rect box = row.LocalRect();
    const glm::vec3 position = row.TransformPoint(glm::vec3(box.min + box.size * 0.5f, 0));
    listener->OnClickTeamMember(memberData, position);
}

}  // namespace game::team
