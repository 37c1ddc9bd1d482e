#pragma once
// The game's tuning asset: drop speeds, the match delay, the bonus score and the timings and curves
// of beams, fly-away projectiles, mission flights, shock waves and landing bounces. Loaded once
// from the packaged "GameParametersManager" text of the rules' data folder and only read afterwards.

#include <string_view>
#include <utility>
#include <vector>

#include "foundation/data/json_record.h"

namespace custom {

// The standard easing curves, named as the host's tweens name them; a view maps one to the other by
// the table of custom/view/mission/ease_conversion.h, which checks that the two lists stay in step.
enum class ParameterEase {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// A range the views draw a cosmetic random value from; it never varies the board.
struct MinMaxParameter {
    float min = 0;
    float max = 0;

    template <class V>
    void Fields(V& v) {
        v("min", min);
        v("max", max);
    }
};

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;

    template <class V>
    void Fields(V& v) {
        v("time", time);
        v("value", value);
        v("inTangent", inTangent);
        v("outTangent", outTangent);
    }
};

// One bounce layer of a piece that lands after a fall; `modifier` is evaluated from 0 to 1.
struct BounceInfo {
    std::vector<CurveKey> modifier;
    std::vector<CurveKey> second;

    template <class V>
    void Fields(V& v) {
        v("modifier", modifier);
        v("second", second);
    }
};

struct GameParametersManager {
    // Under the rules' data folder.
    static constexpr std::string_view GetPathUnderResourcesFolder() { return "GameParametersManager"; }
    static constexpr float specialHitDelaySecond = 0.05f;

    // The loaded asset. A missing or unreadable asset is logged once and the defaults serve.
    static const GameParametersManager& Instance();
    // The asset read from a text; throws foundation::JsonError when it does not read.
    static GameParametersManager FromText(std::string_view text);

    std::vector<BounceInfo> bounces;
    float endDropSpeed = 1000;
    float startDropSpeed = 0;
    float dropAcceleration = 2000;
    int matchDelay = 300;  // milliseconds
    // Unset in the text: the score tables' bonus score, as a whole number (0 while they are not loaded).
    int bonusScore = 0;
    bool useHeartSystem = false;
    MinMaxParameter beamChargeInterval{0.05f, 0.1f};
    MinMaxParameter beamStartRandomDelay{0, 0.15f};
    MinMaxParameter beamExpandRandomDuration{0.4f, 0.6f};
    MinMaxParameter beamDisappearRamdomDelay{0, 0.3f};
    float beamFadeDuration = 0.1f;
    float puzzleModeDelay = 0.4f;
    float puzzleMoveSecond = 0.4f;
    ParameterEase puzzleMoveEasing = ParameterEase::InQuad;
    ParameterEase puzzleScaleEasing = ParameterEase::Linear;
    float flyAwaySpeed = 750;
    float flyAwayAngleSpeed = 360;
    float flyAwayLastMaxSpeed = 1500;
    float flyAwayLastAcceleration = 1500;
    float flyAwayDelay = 0.2f;
    float waitTrailSecond = 0.5f;
    float flyAwayDepartureDelay = 0.35f;
    MinMaxParameter missionScaleRandomDuration{0.15f, 0.25f};
    MinMaxParameter missionMoveRandomDuration{0.8f, 1.0f};
    ParameterEase missionMoveEase = ParameterEase::InOutQuad;
    float lawnMowerMoveDurationPerTile = 0.15f;
    float waitCapturePieceAnimation = 0.3f;
    float shockWaveStrength = 0.25f;
    float shockWaveDuration = 0.3f;
    float shockWaveTransmissionTiming = 0.4f;
    float shockWaveComebackTiming = 0.4f;

    // Carried for the designers; nothing reads them.
    int minMatchViewEventCount = 3;
    float swapSpeed = 0.15f;
    float afterBeamDelay = 0.4f;
    float treasurePieceMoveDelaySecond = 0.1096173f;
    float hintAnimDuration = 1.6f;
    float hintMoveDistance = 0.15f;
    float hintMoveBounceDuration = 0.3f;
    float hintMoveBounceDistance = 0.3f;
    float hintShineMax = 0.12f;
    float hintScaleMax = 1.05f;
    float hintRotationMax = 7;
    float shakePositionDuration = 0.25f;
    float shakePositionStrength = 50;
    int shakePositionVibrato = 15;

    template <class V>
    void Fields(V& v) {
        v("bounces", bounces);
        v("endDropSpeed", endDropSpeed);
        v("startDropSpeed", startDropSpeed);
        v("dropAcceleration", dropAcceleration);
        v("matchDelay", matchDelay);
        v("bonusScore", bonusScore);
        v("useHeartSystem", useHeartSystem);
        v("beamChargeInterval", beamChargeInterval);
        v("beamStartRandomDelay", beamStartRandomDelay);
        v("beamExpandRandomDuration", beamExpandRandomDuration);
        v("beamDisappearRamdomDelay", beamDisappearRamdomDelay);
        v("beamFadeDuration", beamFadeDuration);
        v("puzzleModeDelay", puzzleModeDelay);
        v("puzzleMoveSecond", puzzleMoveSecond);
        v("puzzleMoveEasing", puzzleMoveEasing);
        v("puzzleScaleEasing", puzzleScaleEasing);
        v("flyAwaySpeed", flyAwaySpeed);
        v("flyAwayAngleSpeed", flyAwayAngleSpeed);
        v("flyAwayLastMaxSpeed", flyAwayLastMaxSpeed);
        v("flyAwayLastAcceleration", flyAwayLastAcceleration);
        v("flyAwayDelay", flyAwayDelay);
        v("waitTrailSecond", waitTrailSecond);
        v("flyAwayDepartureDelay", flyAwayDepartureDelay);
        v("missionScaleRandomDuration", missionScaleRandomDuration);
        v("missionMoveRandomDuration", missionMoveRandomDuration);
        v("missionMoveEase", missionMoveEase);
        v("lawnMowerMoveDurationPerTile", lawnMowerMoveDurationPerTile);
        v("waitCapturePieceAnimation", waitCapturePieceAnimation);
        v("shockWaveStrength", shockWaveStrength);
        v("shockWaveDuration", shockWaveDuration);
        v("shockWaveTransmissionTiming", shockWaveTransmissionTiming);
        v("shockWaveComebackTiming", shockWaveComebackTiming);
        v("minMatchViewEventCount", minMatchViewEventCount);
        v("swapSpeed", swapSpeed);
        v("afterBeamDelay", afterBeamDelay);
        v("treasurePieceMoveDelaySecond", treasurePieceMoveDelaySecond);
        v("hintAnimDuration", hintAnimDuration);
        v("hintMoveDistance", hintMoveDistance);
        v("hintMoveBounceDuration", hintMoveBounceDuration);
        v("hintMoveBounceDistance", hintMoveBounceDistance);
        v("hintShineMax", hintShineMax);
        v("hintScaleMax", hintScaleMax);
        v("hintRotationMax", hintRotationMax);
        v("shakePositionDuration", shakePositionDuration);
        v("shakePositionStrength", shakePositionStrength);
        v("shakePositionVibrato", shakePositionVibrato);
    }
};

}  // namespace custom

template <>
struct foundation::JsonEnumNames<custom::ParameterEase> {
    using E = custom::ParameterEase;
    static constexpr std::pair<std::string_view, E> table[] = {
        {"Linear", E::Linear},
        {"InSine", E::InSine},
        {"OutSine", E::OutSine},
        {"InOutSine", E::InOutSine},
        {"InQuad", E::InQuad},
        {"OutQuad", E::OutQuad},
        {"InOutQuad", E::InOutQuad},
        {"InCubic", E::InCubic},
        {"OutCubic", E::OutCubic},
        {"InOutCubic", E::InOutCubic},
        {"InQuart", E::InQuart},
        {"OutQuart", E::OutQuart},
        {"InOutQuart", E::InOutQuart},
        {"InQuint", E::InQuint},
        {"OutQuint", E::OutQuint},
        {"InOutQuint", E::InOutQuint},
        {"InExpo", E::InExpo},
        {"OutExpo", E::OutExpo},
        {"InOutExpo", E::InOutExpo},
        {"InCirc", E::InCirc},
        {"OutCirc", E::OutCirc},
        {"InOutCirc", E::InOutCirc},
        {"InElastic", E::InElastic},
        {"OutElastic", E::OutElastic},
        {"InOutElastic", E::InOutElastic},
        {"InBack", E::InBack},
        {"OutBack", E::OutBack},
        {"InOutBack", E::InOutBack},
        {"InBounce", E::InBounce},
        {"OutBounce", E::OutBounce},
        {"InOutBounce", E::InOutBounce},
    };
};
