/*
 * Keeps room membership as two maps that mirror each other, one by room and one by connection,
 * both guarded by one mutex. Joining and leaving change both sides under the same lock, and a set
 * that becomes empty is erased with its key, so neither map gathers dead entries.
 */
#include "local_services/chat/rooms.h"

namespace local_services::chat {

void LocalRooms::Join(const std::string& room, const std::string& connection) {
    std::lock_guard lock(mutex_);
    rooms_[room].insert(connection);
    memberships_[connection].insert(room);
}

void LocalRooms::Leave(const std::string& room, const std::string& connection) {
    std::lock_guard lock(mutex_);
    if (const auto found = rooms_.find(room); found != rooms_.end()) {
        found->second.erase(connection);
        if (found->second.empty()) rooms_.erase(found);
    }
    if (const auto found = memberships_.find(connection); found != memberships_.end()) {
        found->second.erase(room);
        if (found->second.empty()) memberships_.erase(found);
    }
}

void LocalRooms::LeaveAll(const std::string& connection) {
    std::lock_guard lock(mutex_);
    const auto found = memberships_.find(connection);
    if (found == memberships_.end()) return;
    // The connection's own set names the rooms to visit, so the other rooms are not scanned; it is
    // erased only after the loop.
    for (const std::string& room : found->second) {
        const auto members = rooms_.find(room);
        if (members == rooms_.end()) continue;
        members->second.erase(connection);
        if (members->second.empty()) rooms_.erase(members);
    }
    memberships_.erase(found);
}

void LocalRooms::Publish(const std::string& room, const std::string& packet) {
    std::lock_guard lock(mutex_);
    const auto found = rooms_.find(room);
    if (found == rooms_.end()) return;
    // The mutex is not recursive: a callback that joined, left or published here would lock it
    // again.
    for (const std::string& connection : found->second)
        deliver_(connection, packet);
}

}  // namespace local_services::chat
