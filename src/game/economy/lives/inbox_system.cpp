/*
 * Holds the mails in a map ordered by key and mirrors it in stored preferences and red-dot badges.
 * Add and Remove are the two ways a single mail changes: each edits the map, calls Save, which
 * rewrites the stored mails and emits the count, and then adjusts the badge. The static methods
 * work on the app's one InboxSystem and finish their batch of changes with SaveStoredPreferences.
 * Load reverses Save when the object is built, and LoadData rebuilds everything from a bare count.
 */
#include "game/economy/lives/inbox_system.h"

#include <fmt/format.h>

#include <charconv>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/seams/cloud_save.h"
#include "host/core/app.h"
#include "ui/badge/badge.h"

namespace game {
namespace {

host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

ui::BadgeManager& Badges() {
    return ui::BadgeManager::Instance();
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// A life taken from the inbox fits under the cap; otherwise its mail stays.
bool RoomForALife() {
    auto& hearts = HeartManager::Instance();
    return !hearts.IsInfiniteHeart() && hearts.GetCurrentHeartCount() < hearts.GetMaxHeartCount();
}

}  // namespace

InboxSystem::InboxSystem() {
    Load();
}

InboxSystem& InboxSystem::instance() {
    return host::App::Get().Service<InboxSystem>();
}

// Key 3 is stored under "INBOX_MAIL_KEY_3".
std::string InboxSystem::MailKey(int key) {
    return fmt::format("{}_{}", SavedContentsKey, key);
}

std::string InboxSystem::BadgePath(int key) {
    return fmt::format("{}/{}", BADGE_PATH, key);
}

int InboxSystem::MailCount() {
    return static_cast<int>(instance().contents_.size());
}

void InboxSystem::AddDefault(const std::string& sentFrom) {
    instance().Add({kMailTitle, sentFrom});
    SaveStoredPreferences();
}

void InboxSystem::AddHeartMail(int amount, const std::string& sentFrom) {
    for (int i = 0; i < amount; ++i)
        instance().Add({kMailTitle, sentFrom});
    SaveStoredPreferences();
}

const MailItemContents* InboxSystem::GetIndexOf(int index) const {
    if (index < 0 || index >= static_cast<int>(contents_.size())) {
        foundation::Debugger::Assert(false, "Exceed the amount of mail contents");
        return nullptr;
    }
    // Walks from the lowest key, since a map has no access by position. The pointer aims into the
    // map, so it holds only until that mail is removed or the inbox is cleared.
    return &std::next(contents_.begin(), index)->second;
}

const MailItemContents* InboxSystem::TakeMailOf(int index) {
    return instance().GetIndexOf(index);
}

void InboxSystem::ReceiveHeartMailOf(int index) {
    auto& inbox = instance();
    // A bad index is ignored quietly here, without the assertion of GetIndexOf. Room is checked
    // before the removal, so a refused mail is not lost.
    if (index < 0 || index >= static_cast<int>(inbox.contents_.size()) || !RoomForALife()) return;
    // Turns the position into a key: with keys 2, 5 and 7, index 1 removes key 5.
    inbox.Remove(std::next(inbox.contents_.begin(), index)->first);
    Wallet::Gain(std::string(item::kHeart), 1, "Inbox");
    // The mail and the life go out in one write.
    Wallet::Save();
    SaveStoredPreferences();
}

void InboxSystem::ReceiveFirstHeartMail() {
    auto& inbox = instance();
    if (inbox.contents_.empty() || !RoomForALife()) return;
    // Remove takes the key by value, so erasing the entry it was read from does no harm.
    inbox.Remove(inbox.contents_.rbegin()->first);
    Wallet::Gain(std::string(item::kHeart), 1, "Inbox");
    Wallet::Save();
    SaveStoredPreferences();
}

void InboxSystem::GetRidOfMainFromFirst(int mailAmount) {
    auto& inbox = instance();
    // Asking for 5 with 3 mails waiting removes 3; zero or a negative amount removes none.
    for (int i = 0; i < mailAmount && !inbox.contents_.empty(); ++i)
        inbox.Remove(inbox.contents_.rbegin()->first);
    SaveStoredPreferences();
}

void InboxSystem::Clear() {
    instance().contents_.clear();
}

void InboxSystem::RefreshInboxCount() {
    auto& inbox = instance();
    inbox.countChanged_.Emit(MailCount());
}

// Only the number travels in the user data, so LoadData cannot bring back titles or senders.
void InboxSystem::SaveData(UserGlobalData& data) {
    data.inboxCount = MailCount();
}

void InboxSystem::LoadData(const UserGlobalData& data) {
    auto& inbox = instance();
    // The stored mails go too, or they would come back at the next start.
    for (const auto& [key, mail] : inbox.contents_) {
        Prefs().DeleteKey(MailKey(key));
        Badges().RemoveBadge(ui::BadgeType::RedDot(), BadgePath(key));
    }
    // Must follow the loop above, which needs the keys to find each stored mail and badge.
    Clear();
    // Writes the empty list and emits 0 before the new mails come in; with a count of 0 this is
    // the final state.
    inbox.Save();
    for (int i = 0; i < data.inboxCount; ++i)
        inbox.Add({kMailTitle, "Play"});
    Badges().UpdateAllBadges();
    SaveStoredPreferences();
}

host::Signal<int>& InboxSystem::OnSavedHeartCountChanged() {
    return instance().countChanged_;
}

void InboxSystem::Add(MailItemContents mail) {
    // One above the highest key, so the newest mail stays last in the map: keys 1, 2 and 5 give 6.
    // Gaps are not filled.
    const int key = contents_.empty() ? 1 : contents_.rbegin()->first + 1;
    contents_.emplace(key, std::move(mail));
    // The count is emitted in here, so listeners run before the new mail's badge is added.
    Save();
    Badges().AddBadge(ui::BadgeType::RedDot(), BadgePath(key), true);
    Badges().UpdateAllBadges();
}

void InboxSystem::Remove(int key) {
    contents_.erase(key);
    // Save writes only mails still in the map, so the text of a removed one has to be deleted
    // here.
    Prefs().DeleteKey(MailKey(key));
    Save();
    Badges().RemoveBadge(ui::BadgeType::RedDot(), BadgePath(key));
    Badges().UpdateAllBadges();
}

void InboxSystem::Save() {
    // The list is written also when empty, so that an emptied inbox stays empty.
    std::string list;
    for (const auto& [key, mail] : contents_) {
        Prefs().SetString(MailKey(key), foundation::ToJson(mail));
        // Keys 1 and 3 give "1/3/"; Load relies on the closing slash.
        list += fmt::format("{}/", key);
    }
    Prefs().SetString(SavedIndicesListKey, list);
    countChanged_.Emit(static_cast<int>(contents_.size()));
}

// Runs from the constructor and emits no count, as nobody can have subscribed to this object yet.
void InboxSystem::Load() {
    const auto stored = Prefs().GetString(SavedIndicesListKey, "NONE");
    if (stored == "NONE" || stored.empty()) return;
    std::vector<std::string> keys;
    // Cuts the closing slash, so "1/3/" splits into "1" and "3" with no empty key at the end. The
    // text is not empty here, so the length minus one cannot wrap around.
    const auto listed = Trim(std::string_view(stored).substr(0, stored.size() - 1));
    for (std::size_t start = 0; start <= listed.size();) {
        const auto slash = listed.find('/', start);
        keys.push_back(listed.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    const auto red = ui::BadgeType::RedDot();
    // When the badges do not match the listed keys in number, they are all dropped and the loop
    // below adds them again, one per mail that loads.
    if (Badges().GetLastNodesCount(red, BADGE_PATH) != static_cast<int>(keys.size()))
        Badges().ClearAllBadge(red, BADGE_PATH);
    contents_.clear();
    for (const auto& text : keys) {
        int key = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), key);
        // The whole piece must be a number: "3x" or an empty piece is skipped.
        if (error != std::errc() || end != text.data() + text.size()) continue;
        const auto json = Prefs().GetString(MailKey(key), "NONE");
        if (json == "NONE") continue;
        try {
            contents_.emplace(key, foundation::FromJson<MailItemContents>(json));
        } catch (const foundation::JsonError&) {
            foundation::Debugger::Warning(fmt::format("{} does not read; the mail is skipped", MailKey(key)));
            continue;
        }
        // With matching badges kept from before, the count is already high enough and nothing is
        // added twice.
        if (Badges().GetLastNodesCount(red, BADGE_PATH) < static_cast<int>(contents_.size()))
            Badges().AddBadge(red, BadgePath(key), true);
    }
    if (!contents_.empty()) {
        Badges().Save();
        Badges().UpdateAllBadges();
    }
}

}  // namespace game
