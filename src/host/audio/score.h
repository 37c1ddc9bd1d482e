#pragma once
// Music scores: the game's pieces as small text files, read into timed notes. The content build
// renders them with a General MIDI sound font; the format is described in score.cpp.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::audio {

struct ScoreInstrument {
    std::string name;
    int program = 1;  // General MIDI program, 1-128 as the list numbers them
    bool drums = false;
};

struct ScoreNote {
    double beat = 0;   // start, in beats from the top of the piece
    double beats = 1;  // held for
    int key = 60;      // MIDI key; 60 is C4
    int velocity = 90;
};

struct ScoreTrack {
    int instrument = 0;            // index into Score::instruments
    int volume = 100;              // 0-127
    int pan = 64;                  // 0 left, 64 centre, 127 right
    std::vector<ScoreNote> notes;  // in start order
};

struct Score {
    double tempo = 120;  // quarter-note beats per minute
    int beatsPerBar = 4;
    double loopBeats = 0;  // 0: the piece plays once and rings out
    std::vector<ScoreInstrument> instruments;
    std::vector<ScoreTrack> tracks;

    // Where the last note ends, in beats.
    double EndBeat() const;
    bool Loops() const noexcept { return loopBeats > 0; }
    double SecondsPerBeat() const noexcept { return 60.0 / tempo; }
};

struct ScoreError {
    int line = 0;
    int column = 0;
    std::string message;

    std::string ToString() const;  // "line:column: message"
};

// Reads a score; on failure returns false and says where in `error`.
bool ParseScore(std::string_view text, Score& score, ScoreError* error);

// A note switched on or off at an exact sample frame, for driving a synthesiser.
struct ScoreEvent {
    std::int64_t frame = 0;
    int track = 0;
    int key = 0;
    int velocity = 0;  // 0 switches the note off
};

// Every note of the score as events in time order; at one frame, offs come before ons, so a
// repeated key starts again.
std::vector<ScoreEvent> ScheduleScore(const Score& score, int sampleRate);
std::int64_t BeatToFrame(const Score& score, double beat, int sampleRate);

// Folds whatever rings past `loopFrames` (interleaved stereo) back onto the start and cuts there,
// so that the last frame flows into the first when the piece repeats.
void FoldLoopTail(std::vector<float>& stereo, std::size_t loopFrames);

// Scales to an even loudness (target RMS) with the peak kept at or under `peak`, and rounds to
// 16-bit samples.
std::vector<std::int16_t> NormaliseToPcm(const std::vector<float>& samples, float loudness = 0.2f,
                                         float peak = 0.89f);

}  // namespace host::audio
