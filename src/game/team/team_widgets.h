#pragma once
// Blocks that several team screens share: the team summary, the member row with its rank tag,
// the member order, and the search for a listener among a node's ancestors.

#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/handle.h"
#include "host/scene/component.h"
#include "host/scene/node.h"
#include "platform/team/team_records.h"

namespace host::controls {
class Button;
}
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}

namespace game::team {

using platform::band::MemberRank;
using platform::band::Team;
using platform::band::TeamMember;

// Player-chosen text (names, descriptions, chat) on a label that reads rich tags: shown as typed.
void SetPlayerText(const host::Handle<host::text::Label>& label, std::string_view text);

// The first T on the node's ancestors, nearest first; the node itself is not searched.
template <class T>
T* FindInAncestors(const host::Node& node) {
    for (host::Node* parent = node.Parent(); parent; parent = parent->Parent())
        for (const auto& component : parent->Components())
            if (auto* found = dynamic_cast<T*>(component.Get())) return found;
    return nullptr;
}

// Highest level first, then the member who helped most.
int CompareMembers(const TeamMember& me, const TeamMember& other);
std::vector<TeamMember> SortedMembers(const Team& team);
// The members' levels summed (the team's score) and their help counts summed.
int TeamScore(const Team& team);
int TeamHelpCount(const Team& team);

// A team's summary: every block is optional, a layout uses the ones it needs.
class TeamInfoHolder : public host::Component {
  public:
    host::Handle<host::render::UiImage> badgeImage;
    host::Handle<host::text::Label> teamNameText;
    host::Handle<host::text::Label> memberCountText;
    host::Handle<host::text::Label> descriptionText;
    host::Handle<host::text::Label> teamScoreText;
    host::Handle<host::text::Label> helpCountText;
    host::Handle<host::text::Label> reqLevelText;
    host::Handle<host::text::Label> teamTypeText;
    host::Handle<host::text::Label> teamIdText;

    // Draws nothing for a team read without its members.
    void Setup(const Team& team);
    // Opens my own team's details.
    void OnClickInfo();
    // Copies the shown id to the clipboard.
    void OnClickTeamId();
};

class JobPositionTag : public host::Component {
  public:
    host::Handle<host::text::Label> label;
    host::Handle<host::Node> leaderBadge;
    host::Handle<host::Node> coleaderBadge;

    // Shown only for a leader and a co-leader.
    void Initialize(MemberRank rank);
};

class ITeamMemberClickListener {
  public:
    virtual ~ITeamMemberClickListener() = default;
    virtual void OnClickTeamMember(const TeamMember& member, glm::vec3 clickPos) = 0;
};

// One member of a team's list ("Band_TeamMemberListItem"): place, name, level, lives given.
class TeamMemberListItem : public host::Component {
  public:
    static constexpr const char* kItem = "Band_TeamMemberListItem";

    host::Handle<host::render::UiImage> bg;
    host::Handle<host::text::Label> rank;
    host::Handle<host::text::Label> memberName;
    host::Handle<host::text::Label> helpCount;
    host::Handle<host::text::Label> level;
    host::Handle<JobPositionTag> jobPositionTag;
    TeamMember memberData;

    void SetData(int index, const TeamMember& member);
    // A press on the row: the nearest member listener above it hears of it.
    void OnClick();
};

}  // namespace game::team
