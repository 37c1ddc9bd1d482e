#pragma once
// The rules the offer popups consult around rewarded videos.
//
// - ContinueVideoGuide: whether the play-on offer after a lost level may offer a video instead
//   of coins, and the ad zone of each offer. The play page tells it of each level start, the
//   continue popup of its openings, videos and continues.
// - VideoShowFailHandleGuide: failed videos per zone; a zone's video button goes grey after two
//   failures, and a consolation is owed, at most once a day.

#include <map>
#include <string>

#include "platform/promotion/ad_formats.h"

namespace platform::promotion {

enum class ContinueVideoStatus {
    CanShow = 0,
    NotInitialized = 1,
    BeforeUnlockLevel = 2,
    IsPurchasedUser = 3,
    ContinuedWithCoin = 4,
    ContinuedWithVideo = 5,
    PassThisTry = 6,
    LastContinuedIn5Minute = 7,
    BlockVideo = 8
};
std::string_view ToString(ContinueVideoStatus status) noexcept;

class ContinueVideoGuide {
  public:
    static constexpr const char* kCurrentLevelKey = "PromotionGuidelines_ContinueVideoGuide_CurrentLevel";
    static constexpr const char* kTryCountKey =
        "PromotionGuidelines_ContinueVideoGuide_CurrentLevelContinueTryCount";
    static constexpr const char* kLastCoinLevelKey =
        "PromotionGuidelines_ContinueVideoGuide_LastLevelContinueWithCoin";
    static constexpr const char* kLastVideoLevelKey =
        "PromotionGuidelines_ContinueVideoGuide_LastLevelShownVideo";
    static constexpr const char* kLastVideoTimeKey =
        "PromotionGuidelines_ContinueVideoGuide_LastTimeShownVideo";
    static constexpr int kUnlockLevel = 19;
    static constexpr const char* kRewardVideoItem = "reward_video";

    // "continue_<openings>_<videos + 1>".
    static std::string ChanceInfoZone();
    static int ContinuePopupEnterCountOnThisPlay();
    static int ContinueCountWithVideoOnThisPlay();
    static int CurrentLevel();
    static int CurrentLevelContinueTryCount();

    // `level` counts from 1.
    static void OnLevelStartWithoutContinue(int level);
    static void OnEnterContinuePopup();
    static void OnShowVideo();
    static void OnContinueWithCoin();
    static void OnContinueWithVideo();
    static ContinueVideoStatus CanShowVideo();
    static bool IsPassTryCount(int tryCount) {
        return tryCount == 5 || tryCount == 9 || tryCount == 13 || tryCount == 17;
    }
};

class VideoShowFailHandleGuide {
  public:
    static constexpr int MaxFailCountOnThisTry = 2;
    static constexpr const char* kLastRewardKey =
        "PromotionGuidelines_VideoShowFailHandleGuide_LastTimeRewardGranted";

    static void RecordVideoShowResult(Video::Result result, const std::string& zone);
    static void ResetFailCount();
    static void AddFailCount(const std::string& zone);
    static int GetFailCount(const std::string& zone);
    static int LastFailCount();
    static void RecordAfterFailRewardGranted();
    static bool IsVideoButtonEnabled(const std::string& zone);
    static bool IsRewardNeed();
};

}  // namespace platform::promotion
