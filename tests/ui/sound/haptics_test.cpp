/*
 * Runs the haptic helper under a simulated game clock and checks the pulses that reach the
 * package. Each test builds a SoundRun, most attach a PulseLog to the package's onPulse signal,
 * then trigger presets, patterns or the on/off toggle and let frames pass. The log stamps pulses
 * with the run's time, so order, spacing and silence can all be read back. Stored preferences and
 * the package's own switch are separate states, and Initialize carries the first into the second,
 * so it matters when it is called.
 */
#include "ui/sound/haptics.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/utility/random.h"
#include "ui/sound/sound_fixture.h"

namespace {

using ui::HapticHelper;
using Preset = HapticHelper::PresetType;

// Every pulse the package plays, with the game time it came at.
struct PulseLog {
    struct Entry {
        double time;
        ui::HapticPulse pulse;
    };
    // The handler keeps this and a reference to run, so a log must stay where it was built and
    // must not outlive its run.
    explicit PulseLog(test::SoundRun& run)
        : subscription(ui::HapticPackage::Instance().onPulse.Connect(
              [this, &run](ui::HapticPulse pulse) { entries.push_back({run.Now(), pulse}); })) {}
    std::vector<float> Amplitudes() const {
        std::vector<float> out;
        for (const auto& entry : entries)
            out.push_back(entry.pulse.amplitude);
        return out;
    }
    std::vector<Entry> entries;
    // Declared after entries, so the list exists before the handler is connected and is destroyed
    // after the subscription.
    host::Subscription subscription;
};

TEST(Haptics, TheStoredFlagIsOnOnlyForOneAndTheToggleStartsFromThePackage) {
    {
        test::SoundRun run;
        EXPECT_TRUE(HapticHelper::EnableHaptic());  // nothing stored, on a desktop
        // A 2 tells "equal to one" from "not zero": haptics count it as off, though notifications
        // count the same value as on.
        foundation::IntPlayerPrefs{HapticHelper::kEnableHapticKey}.Set(2);
        EXPECT_FALSE(HapticHelper::EnableHaptic());
    }
    test::SoundRun run;
    foundation::IntPlayerPrefs{HapticHelper::kEnableHapticKey}.Set(0);
    // Before start-up the package's own switch is on, whatever is stored: the flip starts there.
    EXPECT_FALSE(HapticHelper::ToggleHapticSetting());
    // Both the stored 0 and the flip above say off, so start-up has to leave the package's switch
    // off; the next toggle then goes to on and stores 1.
    HapticHelper::Initialize();
    EXPECT_FALSE(ui::HapticPackage::Instance().hapticsEnabled);
    EXPECT_TRUE(HapticHelper::ToggleHapticSetting());
    EXPECT_EQ(foundation::IntPlayerPrefs{HapticHelper::kEnableHapticKey}.Get(), 1);
}

TEST(Haptics, PresetsPlayOnePulseOrATimedSeriesWithinTheirRanges) {
    struct Case {
        Preset type;
        int pulses;
        double spacing;  // seconds between pulses
        float frequencyMin, frequencyMax;
    };
    for (const Case& c :
         {Case{Preset::Match, 1, 0, 0.3f, 0.8f}, Case{Preset::RainbowConvert, 1, 0, 0.5f, 0.5f},
          Case{Preset::Tornado, 20, 0.05, 0.3f, 0.7f}, Case{Preset::Bomb, 4, 0.015, 0.5f, 0.5f}}) {
        test::SoundRun run;
        // A fixed seed repeats the same frequency draws on every run, so the check that they vary
        // cannot fail by chance.
        foundation::SharedRandom() = foundation::Random(7);
        PulseLog log(run);
        HapticHelper::PlayPreset(c.type);
        // Long enough for the longest series here: Tornado has 19 gaps, each under 0.05 + 1/60 s,
        // so about 1.27 s at the most.
        run.Seconds(2);
        const auto name = static_cast<int>(c.type);
        ASSERT_EQ(static_cast<int>(log.entries.size()), c.pulses) << name;
        const auto& preset = HapticHelper::Presets().at(c.type);
        bool frequenciesVary = false;
        for (std::size_t i = 0; i < log.entries.size(); ++i) {
            const auto& pulse = log.entries[i].pulse;
            EXPECT_FLOAT_EQ(pulse.amplitude, preset.amplitudeRange.min) << name;
            EXPECT_GE(pulse.frequency, c.frequencyMin) << name;
            EXPECT_LE(pulse.frequency, c.frequencyMax) << name;
            if (i > 0) {
                frequenciesVary |= pulse.frequency != log.entries[0].pulse.frequency;
                // Waits resume on frames, so a gap is the delay rounded up to a frame.
                const double gap = log.entries[i].time - log.entries[i - 1].time;
                EXPECT_GE(gap, c.spacing - 1e-9) << name;
                EXPECT_LT(gap, c.spacing + 1.0 / 60 + 1e-9) << name;
            }
        }
        // Only Tornado gets here: Match has a range but a single pulse, and the other two have a
        // range of one value.
        if (c.frequencyMax > c.frequencyMin && c.pulses > 1) {
            EXPECT_TRUE(frequenciesVary) << name;  // drawn afresh for every pulse
        }
    }
}

TEST(Haptics, TurningHapticsOffSilencesASeriesThatRunsOn) {
    test::SoundRun run;
    HapticHelper::Initialize();
    PulseLog log(run);
    HapticHelper::PlayPreset(Preset::BombReady);  // 15 pulses, 80 ms apart
    // Even if every wait stretches to nearly 97 ms, the third pulse comes about 0.19 s after the
    // first, hence at least 3.
    run.Seconds(0.3);
    const auto before = log.entries.size();
    EXPECT_GE(before, 3u);
    EXPECT_FALSE(HapticHelper::ToggleHapticSetting());
    // Outlasts the 14 gaps of the whole series, so a pulse that still got through would show, and
    // none is left to disturb the counts after haptics go back on.
    run.Seconds(2);
    EXPECT_EQ(log.entries.size(), before);
    HapticHelper::PlayButton();
    HapticHelper::PlayLast5Moves();
    EXPECT_EQ(log.entries.size(), before);
    EXPECT_TRUE(HapticHelper::ToggleHapticSetting());
    HapticHelper::PlayPiggyBankFull();
    // No frame has run since the call, so the pulse must be played inside it.
    ASSERT_EQ(log.entries.size(), before + 1);
    EXPECT_TRUE(log.entries.back().pulse.failure);
}

TEST(Haptics, PatternsPlayTheirPulsesInOrder) {
    struct Case {
        const char* name;
        host::Task<> (*play)();
        std::vector<float> amplitudes;
        double lasts;  // from the first pulse to the last, at the least
    };
    const Case cases[] = {
        {"big bomb", &HapticHelper::PlayBigBomb, {0.7f, 0.7f}, 0.04},
        {"big rainbow",
         &HapticHelper::PlayBigRainbow,
         {0.8f, 0.75f, 0.7f, 0.65f, 0.6f, 0.55f, 0.5f, 0.45f, 0.4f, 0.35f, 0.3f},
         0.19},
        {"match failed", &HapticHelper::PlayMatchFailed, {0.4f, 0.4f}, 0.1},
        {"fireball", &HapticHelper::PlayFireball, {0.6f, 0.4f, 0.5f}, 0.02},
        {"thunderbolt", &HapticHelper::PlayThunderbolt, {0.8f, 0.5f, 0.6f, 0.4f, 0.3f, 0.2f}, 0.05},
    };
    for (const Case& c : cases) {
        test::SoundRun run;
        PulseLog log(run);
        auto task = c.play();
        run.Seconds(1);
        EXPECT_TRUE(task.IsDone()) << c.name;
        // Compares floats exactly, so a ramp summed up in steps could miss these values by a
        // rounding error.
        EXPECT_EQ(log.Amplitudes(), c.amplitudes) << c.name;
        ASSERT_FALSE(log.entries.empty());
        EXPECT_GE(log.entries.back().time - log.entries.front().time, c.lasts - 1e-9) << c.name;
    }
    test::SoundRun run;
    PulseLog log(run);
    auto task = HapticHelper::PlayMatchFailed();
    // The first pulse must come before any frame runs. Both have amplitude 0.4, so only the
    // frequency, 0.7 and then 0.3, shows their order.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_FLOAT_EQ(log.entries[0].pulse.frequency, 0.7f);
    run.Seconds(0.2);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_FLOAT_EQ(log.entries[1].pulse.frequency, 0.3f);
}

}  // namespace
