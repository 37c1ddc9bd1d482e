#pragma once
// The game's team rules, handed to the team controller by the main page's Team tab: teams open
// after level 23 is cleared, lives are asked for and received only while the lives inbox holds
// fewer than 10 mails, a team costs 100 coins (taken only once the server has created it), a
// life given earns 5 coins, and the system lines of the team chat call a team a "guild".
//
// The rules keep no state: each answer is read from the player's economy when asked, so any
// instance answers alike.

#include <string>

#include "platform/team/band.h"

namespace game::team {

class BandCustom : public platform::band::Band {
  public:
    static constexpr int TeamCreatePrice = 100;
    static constexpr int UnlockLevel = 23;
    static constexpr int kMaxInboxLives = 10;
    static constexpr int kSendHeartReward = 5;
    static constexpr const char* kUserNameKey = "NorvBand_UserName_Key";

    // The player's team user name as stored (the cloud save's "myUserName").
    static std::string MyUserNameCached();
    static void SetMyUserNameCached(const std::string& name);
    // The level the player's progress has reached (the next to play), the figure a won level
    // sends the team server as the player's level.
    static int ReachedLevel();

    bool IsOpen() const override;
    bool EnableHeartSystem() const override;
    bool BeforeRequestHeart(std::string& failMessage) override;
    bool BeforeCreateMyTeam(std::string& failMessage) override;
    void AfterCreateMyTeam(const platform::band::Team& team) override;
    using Band::AfterReceiveHeart;
    void AfterReceiveHeart(const std::string& senderName) override;
    // Grants and saves the coins at once; their flight into the coin counter runs on by itself.
    void AfterSendHeart() override;

    std::string GetMemberJoinedSystemMessage(const std::string& userName) const override;
    std::string GetMemberLeftSystemMessage(const std::string& userName) const override;
    std::string GetJoinRequestSystemMessage(const std::string& userName) const override;
    std::string GetHeartRequestSystemMessage(const std::string& userName) const override;
    std::string GetMemberAcceptedSystemMessage(const std::string& userName,
                                               const std::string& allowUserName) const override;
    std::string GetMemberKickedOutSystemMessage(const std::string& userName,
                                                const std::string& kickerUserName) const override;
    platform::band::StringMap GetTeamMemberMetaData(const std::string& helpCount) const override;
};

}  // namespace game::team
