#pragma once
// The daily mission ("Daily Quest"): one quest a day, chosen by the weekday from a fixed table
// (collect rockets, clear levels at the first try, ...), worth 30 coins. A quest runs until the
// next midnight of the trusted clock and keeps the goal of the day it started on until it is
// reset. Levels report what they achieved through CountUpAchieveOf; the side-bar button commits
// the level's share on the main page.

#include <array>
#include <string>

#include "custom/rules/play/play_hooks.h"
#include "game/events/quest_button.h"

namespace host::render {
class UiImage;
}

namespace game {

enum class DailyMissionType {
    COLLECT_PIECE = 0,
    COLLECT_ROCKET = 1,
    COLLECT_BOMB = 2,
    COLLECT_ROCKET_BOMB = 3,
    LEAVE_5MOVE = 4,
    COLLECT_POP_POP = 5,
    NO_FAIL = 6,
    RAINBOWRAINBOW = 7,
    COLLECT_RAINBOW = 8,
    FIRST_TRY_CLEAR = 9,
    COLLECT_REMAIN_MOVE = 10,
    CLEAR_3STAR = 11,
};

struct DailyMissionData {
    DailyMissionType type = DailyMissionType::COLLECT_PIECE;
    int howMany = 0;
    int dayOfWeek = 0;  // Sunday 0
};

class DailyMissionManager : public CollectEventController, public custom::IDailyMissionEvent {
  public:
    static constexpr const char* kName = "DailyMissionManager";
    static constexpr const char* kPopup = "DailyMissionPopup";

    DailyMissionManager();
    static DailyMissionManager& Instance();

    int UnlockLevel() const override { return 42; }
    bool IsAvailableDay() const override { return true; }
    std::string RelatedPopupName() const override { return kPopup; }
    int GoalCount() const override { return GetCurrentQuest().howMany; }
    // Not part of the cloud-save document.
    void SaveData(UserGlobalData&) const override {}
    void LoadData(const UserGlobalData&) override {}

    // By Sunday-based weekday.
    const std::array<DailyMissionData, 7>& DailyQuests() const noexcept { return quests_; }
    // The quest of today's weekday.
    const DailyMissionData& GetTodayQuest() const;
    // The quest of the day the current quest started on.
    const DailyMissionData& GetCurrentQuest() const;
    // Counts toward today's quest while it collects.
    void CountUpAchieveOf(DailyMissionType type, int howMany);
    // A rocket, bomb or rainbow that a level set off.
    void CountSpecialPiece(custom::SpecialPieceKind kind) override;

    static std::string GetQuestIconSprite(DailyMissionType type, bool small);
    static std::string GetQuestDestription(const DailyMissionData& data);

  protected:
    // The next midnight of the trusted clock.
    host::DateTime CalculateEventEndTime() const override;

  private:
    std::array<DailyMissionData, 7> quests_;
};

class DailyMissionButton : public QuestButton {
  public:
    host::Handle<host::render::UiImage> targetImage;

    CollectEventController& TargetEvent() override { return DailyMissionManager::Instance(); }
    void Redraw() override;
    void InitGainIcon(int count, bool isDoubleScore) override;

  protected:
    void ShowRelatedPopup() override;
};

class DailyMissionPopup : public CollectEventPopup {
  public:
    static constexpr const char* kName = "DailyMissionPopup";
    static constexpr int REWARD_COIN_COUNT = 30;
    static constexpr const char* kRewardPlace = "dailyquest";
    static constexpr const char* kOpenTitle = "Daily Quest has Opened!";
    static constexpr const char* kClearText = "You made it! Congratulation!";

    host::Handle<host::text::Label> description;
    host::Handle<host::render::UiImage> questTargetImage;
    host::Handle<host::render::UiImage> questTargetImageSmall;
    host::Handle<host::text::Label> rewardCoinCountText;

    CollectEventController& TargetEvent() override { return DailyMissionManager::Instance(); }
    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void Redraw() override;
    void OnClickQuit();
    // Grants the coins and records it in one write, then animates them and closes (or, for the
    // quest of a past day, starts today's in the same popup).
    void OnClickClaim() override;

  protected:
    void DrawOpen() override;
    void DrawNormal() override;
    void DrawClaim() override;
    void DrawClear() override;
    void SetTitle(bool openPopup) override;

  private:
    host::Task<> Claim();
    void ShowGauge(bool shown);
    DailyMissionData targetMission_;
    bool claiming_ = false;
};

}  // namespace game
