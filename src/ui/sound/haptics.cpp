/*
 * Turns named presets and short timed patterns into single motor pulses, behind one enable switch.
 * Calls of HapticHelper end in HapticPackage, which checks the switch, rumbles the device and then
 * announces the pulse on its signal. Presets with one loop play inside the call, while longer ones
 * and the timed patterns are coroutines that wait between pulses. The switch starts out on, so
 * Initialize has to run before the stored setting takes effect.
 */
#include "ui/sound/haptics.h"

#include <algorithm>

#include "foundation/storage/player_prefs.h"
#include "foundation/utility/random.h"
#include "host/audio/haptics.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"

namespace ui {
namespace {

#if defined(__ANDROID__)
constexpr int kDefaultEnableHaptic = 0;
#else
constexpr int kDefaultEnableHaptic = 1;
#endif

// The motor knows only strength and length: a sharper pulse is a shorter one.
int PulseMilliseconds(float frequency) {
    // Sharpness 0 gives 48 ms, 0.5 gives 12 + 18 = 30 ms and 1 gives 12 ms; the clamp keeps every
    // pulse within those bounds.
    return 12 + static_cast<int>(std::lround(36.0f * (1.0f - std::clamp(frequency, 0.0f, 1.0f))));
}

host::Delay Wait(int milliseconds) {
    return host::Delay(milliseconds / 1000.0);
}

}  // namespace

// ---- HapticPackage

HapticPackage& HapticPackage::Instance() {
    return host::App::Get().Service<HapticPackage>();
}

HapticPackage::HapticPackage() : haptics_(&host::App::Get().Service<host::audio::Haptics>()) {}

bool HapticPackage::IsSupported() const {
    return haptics_->HasDevice();
}

void HapticPackage::PlayEmphasis(float amplitude, float frequency) {
    if (!hapticsEnabled) return;
    amplitude = std::clamp(amplitude, 0.0f, 1.0f);
    frequency = std::clamp(frequency, 0.0f, 1.0f);
    haptics_->Rumble(amplitude, PulseMilliseconds(frequency));
    onPulse.Emit({amplitude, frequency, false});
}

void HapticPackage::PlayFailure() {
    if (!hapticsEnabled) return;
    // One long, heavy buzz: distinct from every pulse of the game's presets.
    haptics_->Rumble(0.9f, 180);
    onPulse.Emit({0.9f, 0.1f, true});
}

// ---- HapticHelper

const std::map<HapticHelper::PresetType, HapticHelper::Preset>& HapticHelper::Presets() {
    static const std::map<PresetType, Preset> presets = {
        {PresetType::Reward, {{0.5f, 0.5f}, {0.5f, 0.5f}, 1, 100}},
        {PresetType::Match, {{0.4f, 0.4f}, {0.3f, 0.8f}, 1, 100}},
        {PresetType::AppearBooster, {{0.4f, 0.4f}, {0.5f, 0.5f}, 1, 100}},
        {PresetType::Linebreaker, {{0.4f, 0.4f}, {0.4f, 0.4f}, 5, 30}},
        {PresetType::Bomb, {{0.4f, 0.4f}, {0.5f, 0.5f}, 4, 15}},
        {PresetType::BombReady, {{0.3f, 0.3f}, {0.5f, 0.5f}, 15, 80}},
        {PresetType::RainbowConvert, {{0.3f, 0.3f}, {0.5f, 0.5f}, 1, 100}},
        {PresetType::IceArrow, {{0.5f, 0.5f}, {0.5f, 0.5f}, 5, 40}},
        {PresetType::Tornado, {{0.5f, 0.5f}, {0.3f, 0.7f}, 20, 50}},
        {PresetType::CoinGet, {{0.3f, 0.3f}, {0.5f, 0.5f}, 1, 100}},
        {PresetType::DragonGet, {{0.3f, 0.3f}, {0.5f, 0.5f}, 3, 15}},
    };
    return presets;
}

bool HapticHelper::EnableHaptic() {
    return foundation::IntPlayerPrefs{kEnableHapticKey}.Get(kDefaultEnableHaptic) == 1;
}

void HapticHelper::SetEnableHaptic(bool value) {
    foundation::IntPlayerPrefs{kEnableHapticKey}.Set(value ? 1 : 0);
}

bool HapticHelper::IsSupported() {
    return HapticPackage::Instance().IsSupported();
}

void HapticHelper::Initialize() {
    HapticPackage::Instance().hapticsEnabled = EnableHaptic();
}

bool HapticHelper::ToggleHapticSetting() {
    auto& package = HapticPackage::Instance();
    package.hapticsEnabled = !package.hapticsEnabled;
    // The live switch is flipped, not the stored flag, and the result is then stored, so both
    // agree afterwards even if they differed before.
    SetEnableHaptic(package.hapticsEnabled);
    return package.hapticsEnabled;
}

void HapticHelper::PlayButton() {
    Play(0.2f, 1.0f);
}

void HapticHelper::Play(float amplitude, float frequency) {
    HapticPackage::Instance().PlayEmphasis(amplitude, frequency);
}

void HapticHelper::PlayRange(Range amplitudeRange, Range frequencyRange) {
    auto& random = foundation::SharedRandom();
    // Drawn into named values one after the other, because C++ does not fix the order in which
    // function arguments are evaluated, and the shared random could then give its numbers in
    // either order.
    const double a = random.NextDouble();
    const double f = random.NextDouble();
    const auto within = [](Range range, double k) {
        // For the range 0.3 to 0.8, a draw of 0.5 gives 0.55; a range with equal ends gives that
        // value whatever the draw.
        return range.min + static_cast<float>(k) * (range.max - range.min);
    };
    Play(within(amplitudeRange, a), within(frequencyRange, f));
}

void HapticHelper::PlayPreset(PresetType type) {
    const auto found = Presets().find(type);
    // None has no entry, so it ends here with a warning, as does a number outside the enum.
    if (found == Presets().end()) {
        host::LogWarning("Haptics", "no haptic preset {}", static_cast<int>(type));
        return;
    }
    const Preset& preset = found->second;
    // A preset with one loop is played at once without a task, so its delay of 100 is never
    // waited.
    if (preset.loops > 1) {
        host::App::Get().Tasks().Start(PlayLoopAsync(type, preset.loops, preset.delay));
        return;
    }
    PlayRange(preset.amplitudeRange, preset.frequencyRange);
}

host::Task<> HapticHelper::PlayLoopAsync(PresetType type, int loops, int delay) {
    for (int i = 0; i < loops; ++i) {
        const auto found = Presets().find(type);
        if (found != Presets().end()) PlayRange(found->second.amplitudeRange, found->second.frequencyRange);
        // The wait also follows the last pulse: the 4 pulses of Bomb, 15 ms apart, keep the task
        // alive for about 60 ms.
        co_await Wait(delay);
    }
}

host::Task<> HapticHelper::PlayBigBomb() {
    Play(0.7f, 0.8f);
    co_await Wait(40);
    Play(0.7f, 0.2f);
}

host::Task<> HapticHelper::PlayBigRainbow() {
    Play(0.8f, 0.5f);
    co_await Wait(10);
    // Nine falling steps of 20 ms follow the opening 10 ms, so the closing pulse comes about 190
    // ms after the first.
    for (const float amplitude : {0.75f, 0.7f, 0.65f, 0.6f, 0.55f, 0.5f, 0.45f, 0.4f, 0.35f}) {
        Play(amplitude, 0.5f);
        co_await Wait(20);
    }
    Play(0.3f, 0.5f);
}

host::Task<> HapticHelper::PlayMatchFailed() {
    Play(0.4f, 0.7f);
    co_await Wait(100);
    Play(0.4f, 0.3f);
}

host::Task<> HapticHelper::PlayFireball() {
    Play(0.6f, 0.5f);
    co_await Wait(10);
    Play(0.4f, 0.5f);
    co_await Wait(10);
    Play(0.5f, 0.5f);
}

host::Task<> HapticHelper::PlayThunderbolt() {
    bool first = true;
    for (const float amplitude : {0.8f, 0.5f, 0.6f, 0.4f, 0.3f, 0.2f}) {
        // Waiting before each pulse but the first leaves no wait after the last: six pulses take
        // five waits, about 50 ms.
        if (!first) co_await Wait(10);
        first = false;
        Play(amplitude, 0.5f);
    }
}

void HapticHelper::PlayLast5Moves() {
    HapticPackage::Instance().PlayFailure();
}

void HapticHelper::PlayPiggyBankFull() {
    HapticPackage::Instance().PlayFailure();
}

}  // namespace ui
