#pragma once
// The inbox of free lives: each life received and not yet taken is one mail, kept in stored
// preferences. Positions count from the oldest mail (the lowest key); taking "the first" mail
// takes the newest. Every change is stored at once, an empty inbox included.

#include <map>
#include <string>

#include "foundation/data/json_record.h"
#include "host/core/signal.h"

namespace game {

struct UserGlobalData;

struct MailItemContents {
    std::string Title;
    std::string SentFrom;

    template <class V>
    void Fields(V& v) {
        v("Title", Title);
        v("SentFrom", SentFrom);
    }
};

class InboxSystem {
  public:
    static constexpr const char* SavedContentsKey = "INBOX_MAIL_KEY";
    static constexpr const char* SavedIndicesListKey = "MAIL_CONTENTS_KEY";
    static constexpr const char* BADGE_PATH = "inbox/heart";
    static constexpr const char* kMailTitle = "You've Got a Life!";

    // Loads the stored mails.
    InboxSystem();
    static InboxSystem& instance();

    static int MailCount();
    static void AddDefault(const std::string& sentFrom = "editor");
    static void AddHeartMail(int amount, const std::string& sentFrom = "editor");
    // The mail at that position, or null with an assertion line.
    const MailItemContents* GetIndexOf(int index) const;
    static const MailItemContents* TakeMailOf(int index);
    // Removes the mail at that position and gains one life in the wallet; with lives full (or
    // infinite) nothing moves, so that no life goes past the cap.
    static void ReceiveHeartMailOf(int index);
    // Removes the newest mail and gains one life in the wallet, under the cap as above.
    static void ReceiveFirstHeartMail();
    // Removes up to that many mails, newest first, with no life gained.
    static void GetRidOfMainFromFirst(int mailAmount);
    // Empties the inbox in memory only.
    static void Clear();
    static void RefreshInboxCount();
    static void SaveData(UserGlobalData& data);
    // Replaces the inbox, stored mails included, by that many mails from "Play".
    static void LoadData(const UserGlobalData& data);

    // The number of mails after each change.
    static host::Signal<int>& OnSavedHeartCountChanged();

    const std::map<int, MailItemContents>& contents() const noexcept { return contents_; }

  private:
    static std::string MailKey(int key);
    static std::string BadgePath(int key);
    void Add(MailItemContents mail);
    void Remove(int key);
    void Save();
    void Load();

    std::map<int, MailItemContents> contents_;
    host::Signal<int> countChanged_;
};

}  // namespace game
