#pragma once
// Vibration feedback: the game's named presets and hand-timed patterns over the haptics
// package, and the player's haptics setting.
//
//   ui::HapticHelper::PlayButton();                                   // a short tap
//   ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::Bomb);  // four pulses, 15 ms apart
//
// - The package plays nothing while its enable switch is off; the helper never checks the stored
//   flag itself. Initialize sets the switch from the flag at start-up; ToggleHapticSetting flips
//   the switch and stores it. A series running when the switch goes off runs on, silently.
// - Series and patterns are tasks on the app's scope, waiting on game time; callers do not wait
//   for them, and several may run at once with their pulses interleaved.
// - The stored flag "HapticHelper.enableHaptic" is on only when it holds 1; with nothing stored
//   it is off on Android (the player turns it on) and on elsewhere.

#include <map>

#include "host/core/signal.h"
#include "host/core/task.h"

namespace host::audio {
class Haptics;
}

namespace ui {

// One emphasis pulse: strength and sharpness, each 0 to 1.
struct HapticPulse {
    float amplitude = 0;
    float frequency = 0;
    bool failure = false;  // the package's failure preset rather than a pulse
};

// The device side: emphasis pulses and a failure preset on the host's haptics, behind one
// enable switch. An app service.
class HapticPackage {
  public:
    static HapticPackage& Instance();
    HapticPackage();

    bool hapticsEnabled = true;

    // Whether the device can play the pulses at all.
    bool IsSupported() const;
    void PlayEmphasis(float amplitude, float frequency);
    void PlayFailure();

    // Every pulse played (while enabled), for the debug overlay and tests.
    host::Signal<HapticPulse> onPulse;

  private:
    host::audio::Haptics* haptics_;
};

class HapticHelper {
  public:
    static constexpr const char* kEnableHapticKey = "HapticHelper.enableHaptic";

    enum class PresetType {
        None = 0,
        Reward = 1,
        Match = 2,
        AppearBooster = 3,
        Linebreaker = 4,
        Bomb = 5,
        BombReady = 6,
        RainbowConvert = 7,
        IceArrow = 8,
        Tornado = 9,
        CoinGet = 10,
        DragonGet = 11,
    };
    struct Range {
        float min = 0;
        float max = 0;
    };
    struct Preset {
        Range amplitudeRange;
        Range frequencyRange;
        int loops = 1;
        int delay = 0;  // milliseconds after each pulse of a series
    };

    // The game's presets; None has none.
    static const std::map<PresetType, Preset>& Presets();

    static bool EnableHaptic();
    static void SetEnableHaptic(bool value);
    static bool IsSupported();
    static void Initialize();
    static bool ToggleHapticSetting();

    static void PlayButton();
    static void Play(float amplitude, float frequency);
    // Amplitude first, then frequency, each drawn from the game's shared random.
    static void PlayRange(Range amplitudeRange, Range frequencyRange);
    static void PlayPreset(PresetType type);
    static host::Task<> PlayLoopAsync(PresetType type, int loops, int delay);

    static host::Task<> PlayBigBomb();
    static host::Task<> PlayBigRainbow();
    static host::Task<> PlayMatchFailed();
    static host::Task<> PlayFireball();
    static host::Task<> PlayThunderbolt();
    static void PlayLast5Moves();
    static void PlayPiggyBankFull();
};

}  // namespace ui
