/*
 * Follows a written score from text to sound: parsing, timing of note events, folding of the
 * loop's tail and scaling to 16-bit samples. ParseScore fills a Score or reports the line, column
 * and message of an error; ScheduleScore turns a parsed score into note-on and note-off events at
 * sample frames. The last two tests feed made-up waves straight to FoldLoopTail and
 * NormaliseToPcm, so they need no score. Sample values are worked out from the input and not read
 * from a recording.
 */
#include "host/audio/score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace {

using host::audio::ParseScore;
using host::audio::Score;
using host::audio::ScoreError;
using host::audio::ScoreNote;

// Flattens a track to (beat, beats, key, velocity) in stored order, so a whole track can be
// compared at once. The doubles are compared exactly, which works because the expected values are
// whole or half beats.
std::vector<std::tuple<double, double, int, int>> Notes(const host::audio::ScoreTrack& track) {
    std::vector<std::tuple<double, double, int, int>> notes;
    for (const ScoreNote& n : track.notes)
        notes.emplace_back(n.beat, n.beats, n.key, n.velocity);
    return notes;
}

TEST(Score, ReadsSettingsPitchesChordsRestsAndRepeats) {
    // With bars of 3 beats, the lead fills 0.5 + 0.5 + 2 = 3 beats up to its first bar line and 1
    // + 2 up to the second. The kit plays six half beats and then rests for 3, so both tracks end
    // at beat 6.
    const char* text = R"(# settings first
tempo 96
bar 3
loop 2
instrument lead 74
instrument kit 1 drums   # the standard kit
track lead volume 90 pan 20
  C4:1/2@100 F#3 Bb5:2 | r:1 E-1+G9:2 |
track kit
  ( 36:1/2 ( 42 )x2 )x2 r:3 |
)";
    Score score;
    ScoreError error;
    ASSERT_TRUE(ParseScore(text, score, &error)) << error.ToString();
    EXPECT_EQ(score.tempo, 96);
    EXPECT_EQ(score.beatsPerBar, 3);
    // The loop is written in bars but kept in beats: 2 bars of 3.
    EXPECT_EQ(score.loopBeats, 6);
    ASSERT_EQ(score.instruments.size(), 2u);
    EXPECT_EQ(score.instruments[0].program, 74);
    EXPECT_FALSE(score.instruments[0].drums);
    EXPECT_TRUE(score.instruments[1].drums);
    ASSERT_EQ(score.tracks.size(), 2u);
    EXPECT_EQ(score.tracks[0].volume, 90);
    EXPECT_EQ(score.tracks[0].pan, 20);
    // A track holds its instrument as an index in order of definition; "kit" came second. Its
    // notes below have velocity 90, so the lead's @100 does not carry over to another track.
    EXPECT_EQ(score.tracks[1].instrument, 1);
    // Length and velocity hold until changed; a chord starts its notes together.
    using N = std::tuple<double, double, int, int>;
    EXPECT_EQ(
        Notes(score.tracks[0]),
        (std::vector<N>{
            {0, 0.5, 60, 100}, {0.5, 0.5, 54, 100}, {1, 2, 82, 100}, {4, 2, 4, 100}, {4, 2, 127, 100}}));
    // Nested groups: (36 42 42) twice, then a rest to the bar line.
    EXPECT_EQ(Notes(score.tracks[1]), (std::vector<N>{{0, 0.5, 36, 90},
                                                      {0.5, 0.5, 42, 90},
                                                      {1, 0.5, 42, 90},
                                                      {1.5, 0.5, 36, 90},
                                                      {2, 0.5, 42, 90},
                                                      {2.5, 0.5, 42, 90}}));
    // Set by the lead's closing chord, which starts at beat 4 and lasts 2; the kit's last note is
    // over at beat 3.
    EXPECT_EQ(score.EndBeat(), 6);
}

TEST(Score, ErrorsSayWhere) {
    const std::string head = "instrument lead 1\ntrack lead\n";
    // The message is only a part that the full error text has to contain, while line and column,
    // both counted from 1, must match exactly.
    struct Case {
        std::string text;
        int line, column;
        std::string message;
    };
    // An unclosed group is reported at its opening bracket, too many repeats at the closing one.
    // In the note limit's case two groups give 64 * 64 = 4096 notes and the third 262144, so the
    // error points at the outermost bracket, column 26. Without a "bar" setting a bar has 4 beats:
    // in the "loop 1" case C4 and D4 fill them, and E4 at column 9 starts too late. At tempo 20
    // ten minutes are 200 beats, which "loop 60" passes with 240.
    const Case cases[] = {
        {head + "C4 H4", 3, 4, "unknown pitch \"H4\""},
        {head + "C4 C4+", 3, 7, "a chord needs a pitch"},
        {head + "C10 ", 3, 1, "unknown pitch \"C10\""},
        {head + "C4:1/2 |", 3, 8, "bar line falls at beat 0.5"},
        {head + "C4\n( D4 E4", 4, 1, "never closed"},
        {head + "C4 )x2", 3, 4, "closes no group"},
        {head + "( C4 )x0", 3, 6, "\")xN\""},
        {head + "C4:0", 3, 4, "bad length \"0\""},
        {head + "C4@128", 3, 4, "bad velocity \"128\""},
        {head + "C4:", 3, 3, "needs a length"},
        {"instrument lead 129\n", 1, 17, "program must be 1-128"},
        {"instrument lead 1\ninstrument lead 2\n", 2, 12, "defined twice"},
        {"track lead\n", 1, 7, "unknown instrument \"lead\""},
        {"C4 E4\n", 1, 1, "before any track"},
        {head + "C4\ntempo 90", 4, 1, "before the tracks"},
        {"tempo fast\n", 1, 7, "20-400"},
        {"instrument lead 1\ntrack lead pan 200\nC4", 2, 16, "0-127"},
        {"loop 1\n" + head + "C4:2 D4 E4 F4 G4", 4, 9, "at or after the loop's end"},
        {head + "# nothing but a comment\n", 4, 1, "no notes"},
        {"tempo 400\n" + head + "( ( ( C4:1/100 )x64 )x64 )x64", 4, 26, "more than 100000 notes"},
        {"tempo 20\n" + head + "C4:64 ( C4 )x64", 4, 12, "past ten minutes"},
        {"tempo 20\nloop 60\n" + head + "C4", 2, 6, "longer than ten minutes"},
    };
    for (const auto& c : cases) {
        // New objects for each case, so a position left from the case before cannot pass for this
        // one's.
        Score score;
        ScoreError error;
        EXPECT_FALSE(ParseScore(c.text, score, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text << "\n" << error.ToString();
        EXPECT_EQ(error.column, c.column) << c.text << "\n" << error.ToString();
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text << "\n" << error.ToString();
    }
}

TEST(Score, SchedulesNotesAtExactFramesWithOffsBeforeOns) {
    Score score;
    ScoreError error;
    // At 90 beats a minute a beat is 29400 frames; a third of a beat is 9800.
    ASSERT_TRUE(
        ParseScore("tempo 90\ninstrument a 1\ntrack a\nC4:1/3 C4 C4 D4:1\ntrack a\nr:1 E4", score, &error))
        << error.ToString();
    const auto events = host::audio::ScheduleScore(score, 44100);
    // Five notes, each with an on and an off; the rests give no events.
    ASSERT_EQ(events.size(), 10u);
    std::vector<std::tuple<std::int64_t, int, int, bool>> got;
    // A velocity of zero marks a note's end, so the last field reads true for an on and false for
    // an off.
    for (const auto& e : events)
        got.emplace_back(e.frame, e.track, e.key, e.velocity > 0);
    using E = std::tuple<std::int64_t, int, int, bool>;
    // At frame 9800 key 60 ends and starts again. With the on first, the off that follows would
    // end the new note at once. The three added thirds must also land on 29400 exactly, without a
    // frame lost to rounding.
    EXPECT_EQ(got, (std::vector<E>{{0, 0, 60, true},
                                   {9800, 0, 60, false},
                                   {9800, 0, 60, true},
                                   {19600, 0, 60, false},
                                   {19600, 0, 60, true},
                                   {29400, 0, 60, false},
                                   {29400, 0, 62, true},
                                   {29400, 1, 64, true},
                                   {58800, 0, 62, false},
                                   {58800, 1, 64, false}}));
}

TEST(Score, FoldsTheRingOutIntoTheStartSoTheLoopIsSeamless) {
    // A steady tone that a long release carries past the loop point, which is where a cut clicks.
    constexpr std::size_t kLoop = 1000, kTail = 300;
    std::vector<float> stereo;
    for (std::size_t i = 0; i < kLoop + kTail; ++i) {
        // Full level through the loop, then a straight fall towards zero over the 300 tail frames.
        const float fade = i < kLoop ? 1.0f : 1.0f - static_cast<float>(i - kLoop) / kTail;
        const float s = 0.5f * std::sin(static_cast<float>(i) * 0.037f) * fade;
        stereo.push_back(s);
        // Frames are interleaved left and right. The right channel mirrors the left, so a fold
        // that mixes up the channels gives wrong values.
        stereo.push_back(-s);
    }
    // Left sample of the last loop frame against the first: about 0.34, where a normal step of
    // this wave is about 0.02.
    const float cutJump = std::abs(stereo[2 * kLoop - 2] - stereo[0]);
    // The fold works in place, so the original is kept to work out the expected sums.
    auto folded = stereo;
    host::audio::FoldLoopTail(folded, kLoop);
    ASSERT_EQ(folded.size(), 2 * kLoop);
    // The frame after the last is the first: the jump across is a normal step of the wave.
    const float seam = std::abs(folded[2 * kLoop - 2] - folded[0]);
    // The sine starts at zero, where it is steepest, so this is about its largest step.
    const float step = std::abs(stereo[2] - stereo[0]);
    EXPECT_LT(seam, 2 * step);
    EXPECT_GT(cutJump, 4 * step);  // cut plainly, it would click
    // Frame 10 receives frame 1010, the tail's eleventh, on top of its own sample; the next line
    // checks the right channel.
    EXPECT_FLOAT_EQ(folded[2 * 10], stereo[2 * 10] + stereo[2 * (kLoop + 10)]);
    EXPECT_FLOAT_EQ(folded[2 * 10 + 1], stereo[2 * 10 + 1] + stereo[2 * (kLoop + 10) + 1]);
    EXPECT_FLOAT_EQ(folded[2 * 500], stereo[2 * 500]);  // past the tail: untouched

    // 20 floats are 10 stereo frames, so a loop of 40 frames has to grow to 80 floats.
    std::vector<float> shortPiece(20, 0.25f);
    host::audio::FoldLoopTail(shortPiece, 40);  // a loop longer than its notes is padded with silence
    ASSERT_EQ(shortPiece.size(), 80u);
    EXPECT_EQ(shortPiece[79], 0.0f);
}

TEST(Score, NormalisesToEvenLoudnessUnderThePeak) {
    struct Case {
        float level, spike;  // a sine at `level` with a spike every 1000 samples
        bool peakLimited;    // else the loudness is reached
    };
    // Only the spike decides which limit holds, since the level scales out. Bringing a sine to 0.2
    // takes its peak to about 0.28; a threefold spike stays under 0.89, but a tenfold one would
    // reach about 2.4, so there the peak sets the gain and the loudness falls short.
    for (const Case& c : {Case{0.01f, 3, false}, Case{4.0f, 3, false}, Case{0.3f, 10, true}}) {
        std::vector<float> samples;
        for (int i = 0; i < 4410; ++i)
            samples.push_back(c.level * std::sin(static_cast<float>(i) * 0.05f) *
                              (i % 1000 == 20 ? c.spike : 1.0f));
        const auto pcm = host::audio::NormaliseToPcm(samples, 0.2f, 0.89f);
        double sum = 0;
        int highest = 0;
        for (auto s : pcm) {
            sum += static_cast<double>(s) * s;
            highest = std::max(highest, std::abs(static_cast<int>(s)));
        }
        // No rounding step is allowed here: the highest sample may be 29162 at most.
        EXPECT_LE(highest, static_cast<int>(0.89 * 32767)) << c.level;
        const double rms = std::sqrt(sum / pcm.size()) / 32767;
        if (c.peakLimited) {
            EXPECT_GE(highest, static_cast<int>(0.88 * 32767));
            EXPECT_LT(rms, 0.15);
        } else {
            EXPECT_NEAR(rms, 0.2, 0.02) << c.level;
        }
    }
    // Silence has a loudness of zero, so a gain found by dividing by it would be undefined; the
    // samples must stay zero.
    const auto silence = host::audio::NormaliseToPcm(std::vector<float>(100, 0.0f));
    EXPECT_EQ(silence, std::vector<std::int16_t>(100, 0));
}

}  // namespace
