#pragma once
// Teams: players found, join and run teams of up to 50 members. The rules are the services' own,
// never only the game's: a player is in one team at most, ranks decide who edits, promotes,
// accepts and kicks, a kicked player is barred for good, a private team's applicants wait as
// "Awaiting" until a leader or co-leader answers, and a level below the team's minimum is refused.
// Refusals answer HTTP 200 with the reason texts the team client maps (docs/services.md).
//
// The chat hears every membership change through `ChatLink`, inside the change's transaction,
// and may post a system notice for a change only once (`TakeNotice`), so no client can invent one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "local_services/core/routes.h"

namespace local_services::teams {

inline constexpr const char* kRoot = "/band/teams";
inline constexpr int kCapacity = 50;
// Player-chosen text, counted in UTF-16 units as the game counts it.
inline constexpr std::size_t kMaxUserName = 24;
inline constexpr std::size_t kMaxTeamName = 24;
inline constexpr std::size_t kMinTeamName = 3;
inline constexpr std::size_t kMaxDescription = 150;

extern const char* const kTables;
// The members' count, ids and score kept on the team for the lists (a later schema step).
extern const char* const kCountTables;

enum class Rank { None, Awaiting, Member, CoLeader, Leader };

// The rank of `userId` in `teamId` (None when they have no row there).
Rank RankIn(core::Db& db, const std::string& teamId, const std::string& userId);
// The team `userId` is a member of (rank Member or higher), or empty.
std::string TeamOf(core::Db& db, const std::string& userId);

// The length of UTF-8 text in UTF-16 units.
std::size_t Utf16Length(std::string_view text);

// A time as the team records write it: ISO 8601 in UTC ("2026-12-31T04:05:06.000Z").
std::string IsoTime(std::int64_t secondsSince1970);

// A membership change, as the team routes tell it to the chat.
struct Change {
    enum class Kind {
        Joined,    // an open team took `userId`
        Accepted,  // `actorId` accepted `userId`'s request
        Left,      // `userId` left, or withdrew a request
        Kicked,    // `actorId` kicked `userId`
        Promoted,  // the leader made `userId` a co-leader
        Demoted,   // the leader made co-leader `userId` a member again
        Closed,    // the team's last member left: the team is gone
    };
    Kind kind;
    std::string teamId;
    std::string userId;
    std::string actorId;
};

class ChatLink {
  public:
    virtual ~ChatLink() = default;
    // Runs inside the change's transaction; does nothing slow.
    virtual void MembershipChanged(core::Db& db, const Change& change) = 0;
};

// The chat notices a change allows: "join" (by who joined, or by the accepting leader), "leave"
// (by who left), "kicked" (by the kicker, about the kicked player) and "accept" (by the accepting
// leader or co-leader, about the accepted player). True once per change, within an hour of it;
// an empty `subject` matches any.
bool TakeNotice(core::Db& db, const std::string& teamId, const std::string& posterId, std::string_view kind,
                const std::string& subject, std::int64_t now);

// `chat` may be null (no chat); it must outlive the router.
void AddRoutes(core::Router& router, ChatLink* chat);

}  // namespace local_services::teams
