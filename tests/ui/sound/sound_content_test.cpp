// The built sounds and music, measured: even loudness, no clipping, sounds that a player would
// tell apart sound apart, and music that loops without a click.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

#include "host/audio/score.h"
#include "host/audio/sound.h"

namespace {

namespace fs = std::filesystem;
using host::audio::SoundBuffer;

// The largest positive 16-bit sample; levels below are fractions of it.
constexpr int kFullScale = 32767;
constexpr double kPeakLimit = 0.89;  // about -1 dBFS

// Returns null after recording the failure with its path, so callers only have to skip or stop and
// need not report it again.
host::Ref<SoundBuffer> Load(const fs::path& path) {
    std::string error;
    auto sound = SoundBuffer::LoadWav(path.string(), &error);
    EXPECT_TRUE(sound) << path << ": " << error;
    return sound;
}

// The loudest 50 ms of a mono sound, as RMS of full scale: how loud a short effect is heard.
double ShortTermLoudness(const std::vector<std::int16_t>& samples) {
    // 50 ms at 44100 Hz. Windows advance by half their length, so a burst cut by one window's edge
    // falls further inside the next.
    const std::size_t window = 2205;
    double loudest = 0;
    for (std::size_t start = 0; start < samples.size(); start += window / 2) {
        const std::size_t end = std::min(samples.size(), start + window);
        double sum = 0;
        for (std::size_t i = start; i < end; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        // Divides by the full window even when fewer samples remain, so a very short sound counts
        // as quieter: a steady 25 ms tone reads about 3 dB below the same tone held for 50 ms.
        loudest = std::max(loudest, std::sqrt(sum / static_cast<double>(window)) / kFullScale);
        // This window already reached the end; later ones would hold only part of the same
        // samples.
        if (end == samples.size()) break;
    }
    return loudest;
}

// How the energy spreads over octave bands (Goertzel at band centres), with the length: enough to
// tell a boom from a whoosh or a chime, and to catch two names built from one recipe.
std::vector<double> Fingerprint(const SoundBuffer& sound) {
    const auto& samples = sound.Samples();
    std::vector<double> out;
    double total = 0;
    for (const double frequency : {80.0, 160.0, 320.0, 640.0, 1280.0, 2560.0, 5120.0, 10240.0}) {
        // The angle the band's centre advances per sample. The top band, 10240 Hz, needs a sample
        // rate above 20480 Hz.
        const double w = 2 * std::numbers::pi * frequency / sound.SampleRate();
        const double coefficient = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (const std::int16_t sample : samples) {
            // The recurrence resonates at the centre frequency; s1 and s2 carry its last two
            // values from sample to sample.
            const double s0 = sample / static_cast<double>(kFullScale) + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // The power at that frequency, whatever the phase, from the last two values alone.
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        out.push_back(power);
        total += power;
    }
    // Each band becomes its share of the total, so loudness drops out. The 1e-12 avoids dividing
    // by zero on silence, and the 1e-6 keeps an empty band at -6 instead of minus infinity.
    for (double& band : out)
        band = std::log10(band / std::max(total, 1e-12) + 1e-6);
    // Doubling the length moves this entry by 4, so a length ratio of about 1.3 is by itself a
    // distance of 1.5. The duration must be above zero.
    out.push_back(4 * std::log2(sound.Duration()));
    return out;
}

// Euclidean distance; b must have at least as many entries as a. Fingerprints have nine: eight
// bands and the length.
double Distance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum);
}

TEST(SoundContent, EveryEffectIsUnclippedAndAboutAsLoudAsTheOthers) {
    std::map<std::string, double> loudness;
    for (const auto& entry : fs::directory_iterator(fs::path(GF_CONTENT_DIR) / "sounds")) {
        if (entry.path().extension() != ".wav") continue;
        const auto sound = Load(entry.path());
        // Load has already failed the test for this file; the rest are still measured.
        if (!sound) continue;
        const auto name = entry.path().stem().string();
        const auto& samples = sound->Samples();
        ASSERT_FALSE(samples.empty()) << name;
        int peak = 0;
        for (const std::int16_t sample : samples)
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        // 0.89 * 32767 is 29162.6, cut to 29162; the extra 1 leaves room for rounding. Samples are
        // widened to int before abs, so that -32768 has a positive counterpart.
        EXPECT_LE(peak, static_cast<int>(kPeakLimit * kFullScale) + 1) << name << " clips";
        EXPECT_LT(sound->Duration(), 3.0) << name;
        loudness[name] = ShortTermLoudness(samples);
    }
    // Stops here if the folder is nearly empty, which also keeps the median below from indexing an
    // empty list.
    ASSERT_GT(loudness.size(), 150u);
    std::vector<double> levels;
    for (const auto& [name, level] : loudness)
        levels.push_back(level);
    // Puts the median in its place without sorting the rest; with an even count it is the upper of
    // the two middle levels.
    std::nth_element(levels.begin(), levels.begin() + static_cast<long>(levels.size() / 2), levels.end());
    const double median = levels[levels.size() / 2];
    for (const auto& [name, level] : loudness) {
        // Within 4 dB means between about 0.63 and 1.58 times the median. A silent file gives
        // minus infinity and fails as too quiet.
        const double decibels = 20 * std::log10(level / median);
        EXPECT_GT(decibels, -4.0) << name << " is too quiet beside the others";
        EXPECT_LT(decibels, 4.0) << name << " is too loud beside the others";
    }
}

TEST(SoundContent, SoundsThatMeanDifferentThingsSoundDifferent) {
    const fs::path folder = fs::path(GF_CONTENT_DIR) / "sounds";
    std::map<std::string, std::vector<double>> prints;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".wav") continue;
        if (const auto sound = Load(entry.path())) prints[entry.path().stem().string()] = Fingerprint(*sound);
    }
    // Pairs a player must not confuse are far apart...
    const std::pair<const char*, const char*> unlike[] = {
        {"rocket", "bomb"},         {"crash_pop", "all_collect"},
        {"btn_click", "wrong"},     {"coin_get", "bomb"},
        {"clear_star", "wrong"},    {"icearrow", "fireball"},
        {"thunderbolt", "tornado"}, {"mission_collect", "mission_complete"},
    };
    for (const auto& [a, b] : unlike) {
        // Has to stop the test: prints[...] would insert an empty fingerprint for a missing name,
        // and Distance would then compare the wrong lengths.
        ASSERT_TRUE(prints.contains(a) && prints.contains(b)) << a << " " << b;
        EXPECT_GT(Distance(prints[a], prints[b]), 1.5) << a << " and " << b;
    }
    // ...and no two names share one sound.
    for (auto a = prints.begin(); a != prints.end(); ++a) {
        // Starts after a, so each pair is compared once and no sound with itself.
        for (auto b = std::next(a); b != prints.end(); ++b)
            EXPECT_GT(Distance(a->second, b->second), 0.05) << a->first << " and " << b->first;
    }
}

TEST(SoundContent, TheGamesMusicLoopsForHalfAMinuteAndJoinsWithoutAClick) {
    for (const char* name : {"bgm_main", "bgm_play1", "bgm_play2", "bgm_play3"}) {
        const auto piece = Load(fs::path(GF_CONTENT_DIR) / "music" / (std::string(name) + ".wav"));
        ASSERT_TRUE(piece) << name;
        // The checks below rely on two interleaved channels: even indices are one channel, odd the
        // other.
        ASSERT_EQ(piece->Channels(), 2) << name;
        EXPECT_GE(piece->Duration(), 30.0) << name;

        // Exactly the score's loop, so that it repeats in time.
        std::ifstream file(fs::path(GF_SOURCE_DIR) / "content/music" / (std::string(name) + ".score"));
        std::stringstream text;
        text << file.rdbuf();
        host::audio::Score score;
        host::audio::ScoreError error;
        ASSERT_TRUE(host::audio::ParseScore(text.str(), score, &error)) << name << ": " << error.ToString();
        // Checked before loopBeats is used as the length of the piece.
        ASSERT_TRUE(score.Loops()) << name;
        const auto& samples = piece->Samples();
        // Two samples per frame, with the loop's end converted at 44100 Hz; a file one frame
        // longer or shorter fails.
        ASSERT_EQ(samples.size(),
                  2 * static_cast<std::size_t>(host::audio::BeatToFrame(score, score.loopBeats, 44100)))
            << name;

        int peak = 0;
        // Half a minute of stereo is over 2.6 million samples, so a sum of steps in the thousands
        // would overflow 32 bits.
        long long stepSum = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
            // Two samples back is the same channel one frame earlier.
            if (i >= 2) stepSum += std::abs(samples[i] - samples[i - 2]);
        }
        EXPECT_LE(peak, static_cast<int>(kPeakLimit * kFullScale) + 1) << name;
        // A lower bound too: the music must reach at least half of full scale.
        EXPECT_GE(peak, static_cast<int>(0.5 * kFullScale)) << name;
        // Across the seam, each channel's step and slope are like those anywhere else.
        const double meanStep = static_cast<double>(stepSum) / static_cast<double>(samples.size() - 2);
        const std::size_t n = samples.size();
        for (std::size_t channel = 0; channel < 2; ++channel) {
            // The last two frames and the first two of this channel, the four samples that meet
            // when the piece repeats.
            const int last = samples[n - 2 + channel], beforeLast = samples[n - 4 + channel];
            const int first = samples[channel], second = samples[2 + channel];
            // The jump from the end to the start may be at most a few ordinary steps: with a mean
            // step of 300 the limit is 1264. The 64 keeps quiet music from getting a limit near
            // zero.
            EXPECT_LT(std::abs(first - last), 4 * meanStep + 64) << name << " channel " << channel;
            // Compares the slope after the seam with the one before it, since a sudden bend can be
            // heard even where the levels meet.
            EXPECT_LT(std::abs((second - first) - (last - beforeLast)), 4 * meanStep + 64)
                << name << " channel " << channel;
        }
    }
}

}  // namespace
