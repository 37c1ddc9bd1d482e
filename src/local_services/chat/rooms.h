#pragma once
// The chat's rooms: who hears what is published to a room. This process keeps them in memory
// (`LocalRooms`); services spread over several processes would put a publish-subscribe service
// behind the same interface, each process delivering to the connections it holds.

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace local_services::chat {

class RoomAdapter {
  public:
    virtual ~RoomAdapter() = default;
    virtual void Join(const std::string& room, const std::string& connection) = 0;
    virtual void Leave(const std::string& room, const std::string& connection) = 0;
    virtual void LeaveAll(const std::string& connection) = 0;
    // Hands `packet` to every connection in `room`.
    virtual void Publish(const std::string& room, const std::string& packet) = 0;
};

// Rooms of this process. `deliver` runs under the rooms' lock, so it must only queue.
class LocalRooms final : public RoomAdapter {
  public:
    using Deliver = std::function<void(const std::string& connection, const std::string& packet)>;
    explicit LocalRooms(Deliver deliver) : deliver_(std::move(deliver)) {}

    void Join(const std::string& room, const std::string& connection) override;
    void Leave(const std::string& room, const std::string& connection) override;
    void LeaveAll(const std::string& connection) override;
    void Publish(const std::string& room, const std::string& packet) override;

  private:
    Deliver deliver_;
    std::mutex mutex_;
    std::map<std::string, std::set<std::string>> rooms_;        // room: its connections
    std::map<std::string, std::set<std::string>> memberships_;  // connection: its rooms
};

}  // namespace local_services::chat
