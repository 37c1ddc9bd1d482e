#pragma once
// The team chat: the real-time protocol 5 spoken over the long-polling sessions of `Polling`, a
// room per team, chat lines kept in the database, and lives moved between team mates.
//
// Who speaks is always the connection's session key (the connect packet's `{"apiKey": KEY}`):
// an event that names another player is refused, a player hears only their own team's room, and
// a key that is revoked or whose account goes ends its connection. Rooms fan out through a
// `RoomAdapter`. docs/services.md lists the events and what each may do.
//
// Locks are taken in one order: the store's, then the connections', then the rooms', then the
// transport's; nothing here waits on the store while holding one of the others.

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "local_services/chat/polling.h"
#include "local_services/chat/rooms.h"
#include "local_services/core/routes.h"
#include "local_services/teams/teams.h"

namespace local_services::chat {

inline constexpr const char* kPath = "/band/chat/socket/";
// The longest chat text, in UTF-16 units, as the chat view bounds it.
inline constexpr std::size_t kMaxMessage = 450;
// The lines a chat log answers, newest last.
inline constexpr int kLogLines = 100;
// The lines a team keeps; older ones go as new ones come.
inline constexpr int kKeptLines = 1000;
// A lives request closes at this many givers.
inline constexpr int kGiversPerRequest = 5;

// A player asks for lives once in this many seconds (four hours, as the chat view waits).
inline constexpr std::int64_t kRequestCooldown = 240 * 60;

extern const char* const kTables;
// When each player last asked for lives (a later schema step).
extern const char* const kRequestTables;
// Each line's place in its team's chat, the order every client shows (a later schema step).
extern const char* const kSequenceTables;

class ChatServer final : public teams::ChatLink {
  public:
    // Serves the transport at `kPath` on `http`, over the router's store and clock.
    ChatServer(httplib::Server& http, core::Router& router, PollingOptions options);
    ~ChatServer() override;

    // Ends every connection; call before the HTTP server stops.
    void Shutdown();

    void MembershipChanged(core::Db& db, const teams::Change& change) override;

  private:
    struct Connection {
        std::string sid;
        std::string userId;
        std::string keyDigest;
        std::string socketId;
        bool registered = false;
        std::vector<std::string> offeredGifts;  // the last "heartMessage" answer
    };
    // What an event sends, published once its transaction has committed.
    struct Outbox {
        std::vector<std::pair<std::string, std::string>> toRooms;
        std::vector<std::string> toCaller;
        void Room(const std::string& room, const std::string& event, const core::Json& payload);
        void Caller(const std::string& event, const core::Json& payload);
    };
    class Refused;

    void OnMessage(const std::string& sid, std::string_view message);
    void OnConnect(const std::string& sid, std::string_view payload);
    void OnEvent(const std::string& sid, std::string_view body, const std::string& ackId);
    void OnClosed(const std::string& sid);
    void CheckSession(const std::string& sid);
    void Disconnect(const std::string& sid);
    void Dispatch(core::Db& db, Connection& connection, const std::string& event, const core::Json& data,
                  Outbox& out, std::int64_t now);
    // Ends the player's connections' hearing of a team's room.
    void LeaveTeamRoom(const std::string& userId, const std::string& teamId);
    bool IsOnline(const std::string& userId) const;

    core::Router& router_;
    const std::chrono::milliseconds connectWait_;  // how long a session may stay unconnected
    mutable std::mutex mutex_;
    std::map<std::string, Connection> connections_;  // by transport session
    // Sessions a ping found unconnected, and when it first did.
    std::map<std::string, std::chrono::steady_clock::time_point> unconnectedSince_;
    std::unique_ptr<LocalRooms> rooms_;
    std::unique_ptr<Polling> polling_;
};

}  // namespace local_services::chat
