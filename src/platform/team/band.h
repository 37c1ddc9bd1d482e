#pragma once
// The team settings: how a game customises teams (unlock rule, texts, badge sprites, system chat
// lines, metadata, cache spans, hooks after team events) and where teams read the player's
// identity and keep the player's team state. The game derives its own class and hands one to
// `TeamDBController::Initialize`; the controller and both connectors read that one for the run.
//
// The team state (`Level` ... `Rank`) is written only by the team module and is not stored: the
// controller refills it from the team server. The team user name is stored at once when written.

#include <chrono>
#include <string>

#include "host/core/counted.h"
#include "platform/team/team_records.h"

namespace platform::band {

class Band : public host::Counted {
  public:
    Band() = default;
    ~Band() override = default;

    std::string UserNameKey = "NorvBand_UserName_Key";

    // --- the player's team state, written by the controller
    std::int32_t Level = 0;
    std::int32_t Crown = 0;
    std::int32_t HelpCount = 0;
    std::string MyTeamId;
    std::string MyTeamName;
    MemberRank Rank = MemberRank::None;

    // --- identity, from the account service and the stored preferences
    // The team and chat addresses of the "band" section; empty without one.
    static std::string TeamServerURL();
    static std::string ChatServerURL();
    // The account service is ready (logged in, with a session key).
    static bool IsReady();
    static std::string SessionKey();
    static std::string MyUserId();
    std::string MyUserName() const;
    void SetMyUserName(const std::string& name);
    // A snapshot of my identity and team state; reads the stored name again on every call.
    User GetUserData() const;

    // --- what a game customises
    // The default country of searches and of a new team: the device's locale.
    virtual std::string CurrentLocale() const;
    // The team feature is unlocked for the player.
    virtual bool IsOpen() const { return false; }
    // Lives move between team mates.
    virtual bool EnableHeartSystem() const { return true; }
    // Asked before a lives request; false cancels it and `failMessage` is shown.
    virtual bool BeforeRequestHeart(std::string& failMessage) {
        failMessage.clear();
        return true;
    }
    virtual void AfterRequestHeart() {}
    // Asked by the create screen; false cancels and `failMessage` is shown.
    virtual bool BeforeCreateMyTeam(std::string& failMessage) {
        failMessage.clear();
        return true;
    }
    // After my team was created (the game charges the price here).
    virtual void AfterCreateMyTeam(const Team& team) { (void)team; }
    // Once per life received, with the giver's name, then with the gift's record.
    virtual void AfterReceiveHeart(const std::string& senderName) { (void)senderName; }
    virtual void AfterReceiveHeart(const Heart& heart) { (void)heart; }
    // After I gave a life to a team mate.
    virtual void AfterSendHeart() {}
    virtual std::string GetTeamCreatePriceText() const { return "Create <sprite=0>50"; }
    virtual std::string GetUnlockText() const { return "Pass <color=yellow>Level 23</color> to unlock"; }
    // "img_teamBadge_01" for index 0: one-based, at least two digits.
    virtual std::string GetTeamBadgeSpriteKey(int badgeIndex) const;
    virtual std::string GetMemberJoinedSystemMessage(const std::string& userName) const {
        return userName + " joined the team!";
    }
    virtual std::string GetMemberLeftSystemMessage(const std::string& userName) const {
        return userName + " has left the team!";
    }
    virtual std::string GetJoinRequestSystemMessage(const std::string& userName) const {
        return userName + " wants to join the team!";
    }
    virtual std::string GetHeartRequestSystemMessage(const std::string& userName) const {
        return userName + " asking for lives!";
    }
    virtual std::string GetMemberAcceptedSystemMessage(const std::string& userName,
                                                       const std::string& allowUserName) const {
        return userName + " was accepted to the team by " + allowUserName + "!";
    }
    virtual std::string GetMemberKickedOutSystemMessage(const std::string& userName,
                                                        const std::string& kickerUserName) const {
        return userName + " has been kicked out by " + kickerUserName + "!";
    }
    // My member metadata sent to the team server, and a new team's metadata.
    virtual StringMap GetTeamMemberMetaData(const std::string& helpCount) const {
        return {{"helpCount", helpCount}};
    }
    virtual StringMap GetTeamMetaData(const std::string& badgeIndex) const {
        return {{"badgeIndex", badgeIndex}};
    }
    // How long a fetched team list, and a fetched team record, are reused.
    virtual std::chrono::milliseconds TeamListCachingTimeSpan() const { return std::chrono::seconds(5); }
    virtual std::chrono::milliseconds TeamInfoCachingTimeSpan() const { return std::chrono::seconds(1); }
};

}  // namespace platform::band
