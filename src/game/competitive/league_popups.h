#pragma once
// The league's popups over their cores, and the button's delegate that opens them:
// - "LeagueJoinPopup": Continue joins; joined (or already in) opens "LeaguePopup", any failure
//   "NoConnectionPopup".
// - "LeaguePopup": the group's standings, the season's countdown and, once it is over, the
//   reward and its claim. A claimed reward is paid here, once per season (`LeagueRewards`), before
//   the reveal opens; any other answer opens "NoConnectionPopup" and pays nothing.
// - "LeagueGainRewardPopup" (a `Parameter`): the crown of the final rank; a tap confirms the
//   season with the server, then flies what was paid to the counters. A failed confirm opens
//   "NoConnectionPopup" and keeps the paid mark, so a later claim or the next start confirms
//   again without paying.

#include <optional>

#include "game/competitive/league_screens.h"
#include "game/economy/reward/reward_info.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "ui/popup/base_popup.h"

namespace game::league {

inline constexpr const char* kNoConnectionPopup = "NoConnectionPopup";

class LeagueButtonDelegate : public host::Component {
  public:
    host::Handle<LeagueButton> leagueButton;
    static void ShowLeaguePopup();
    static void ShowLeagueJoinPopup();

  protected:
    void Start() override;

  private:
    host::Subscription popup_, joinPopup_;
};

class LeagueJoinPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "LeagueJoinPopup";
    host::Handle<LeagueJoinPopupCore> core;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnEscape() override;
    void OnClickContinueButton();
    void OnReceiveJoinResult(platform::varda::JoinResultType result);
    void OnClickCloseButton();

  protected:
    void Start() override;
};

class LeaguePopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "LeaguePopup";
    host::Handle<LeaguePopupCore> core;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnEscape() override;
    void OnClickCloseButton();
    void OnClickClaimButton(const platform::varda::ReceiveRewardResult& result);

  protected:
    void Start() override;
};

class LeagueGainRewardPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "LeagueGainRewardPopup";
    struct Parameter {
        platform::varda::ReceiveRewardResult result;
        RewardList granted;  // what the claim paid now (none when it had been paid before)
    };

    host::Handle<LeagueGainRewardPopupCore> core;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnEscape() override;
    bool CanEscape() const override;
    void OnClickCurtain() override {}
    void OnClickTap(const std::optional<platform::varda::ReceiveRewardResult>& result);

  protected:
    void Start() override;

  private:
    RewardList granted_;
};

// The whole claim after "LeaguePopup" has closed, by value.
host::Task<> ClaimLeagueReward(platform::varda::ReceiveRewardResult result);

}  // namespace game::league
