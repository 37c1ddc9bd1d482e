// The score format. A line holds one directive or some notes; a word that begins with `#` starts
// a comment to the end of the line (inside a word, as in F#4, it is a sharp).
//
//   tempo 96                  quarter-note beats per minute (20-400; 120 if left out)
//   bar 4                     beats per bar (1-16; 4 if left out); "|" in the notes checks it
//   loop 8                    the piece loops after this many bars; without it, it plays once
//   instrument flute 74       a name and its General MIDI program, 1-128 as the list numbers them
//   instrument kit 1 drums    a drum kit: its notes are the kit's keys, on the percussion channel
//   track flute volume 90 pan 40
//                             starts a track for an instrument (volume and pan 0-127, optional);
//                             the lines after it, up to the next track, hold its notes
//
// Notes, separated by spaces, follow each other in time:
//   C4 F#3 Bb5 E-1 60         a pitch (C4 is middle C, key 60) or a MIDI key number
//   C4+E4+G4                  a chord: the pitches sound together
//   r                         a rest
//   C4:2  r:1/2  G4:1.5       a length in beats after ":" (a number or a fraction)
//   C4@100                    a velocity (1-127) after "@"
//   C4:1/2@70                 both; a length or velocity holds for the track's later notes
//                             until changed (to begin with, 1 beat at 90)
//   |                         a bar line: it must fall on a bar boundary
//   ( C4 E4 )x3               a group played three times; groups nest, ")" alone plays it once
//
// With a loop, no note may start at or after the loop's end; a note may ring past it, and the
// build folds what rings past into the start so that the piece joins without a seam. A piece
// lasts at most ten minutes, with at most 100000 notes a track.

#include "host/audio/score.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace host::audio {
namespace {

constexpr double kBeatEpsilon = 1e-6;
// A piece is rendered whole in memory: keep a slip (a repeat inside a repeat) from asking for hours.
constexpr double kMaxScoreSeconds = 600;
constexpr std::size_t kMaxScoreNotes = 100000;

struct ScoreToken {
    std::string_view text;
    int column = 0;  // 1-based
};

std::vector<ScoreToken> SplitScoreLine(std::string_view line) {
    std::vector<ScoreToken> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == '#') break;
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        tokens.push_back({line.substr(start, i - start), static_cast<int>(start) + 1});
    }
    return tokens;
}

bool ParseScoreInt(std::string_view text, int& value) {
    if (text.empty()) return false;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// "2", "1.5", ".5" or "1/3".
bool ParseScoreNumber(std::string_view text, double& value) {
    if (text.empty()) return false;
    if (const auto slash = text.find('/'); slash != std::string_view::npos) {
        int numerator = 0, denominator = 0;
        if (!ParseScoreInt(text.substr(0, slash), numerator) ||
            !ParseScoreInt(text.substr(slash + 1), denominator) || denominator <= 0)
            return false;
        value = static_cast<double>(numerator) / denominator;
        return true;
    }
    bool digits = false, dot = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    value = std::strtod(std::string(text).c_str(), nullptr);  // plain digits: the locale cannot matter
    return true;
}

// A pitch name with its octave, or a key number. Returns -1 when it is neither.
int ParseScorePitch(std::string_view text) {
    if (text.empty()) return -1;
    if (text[0] >= '0' && text[0] <= '9') {
        int key = -1;
        return ParseScoreInt(text, key) && key >= 0 && key <= 127 ? key : -1;
    }
    static constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text[0] < 'A' || text[0] > 'G') return -1;
    int semitone = kSteps[text[0] - 'A'];
    std::size_t at = 1;
    if (at < text.size() && (text[at] == '#' || text[at] == 'b')) {
        semitone += text[at] == '#' ? 1 : -1;
        ++at;
    }
    int octave = 0;
    if (!ParseScoreInt(text.substr(at), octave) || octave < -1 || octave > 9) return -1;
    const int key = (octave + 1) * 12 + semitone;
    return key >= 0 && key <= 127 ? key : -1;
}

struct ScoreGroup {
    std::size_t firstNote = 0;
    double beat = 0;
    int line = 0, column = 0;
};

struct NotePlace {
    int line = 0, column = 0;
};

class ScoreParser {
  public:
    ScoreParser(Score& score, ScoreError* error) : score_(score), error_(error) {}

    bool Run(std::string_view text) {
        int lineNumber = 0;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            ++lineNumber;
            if (!Line(text.substr(start, end - start), lineNumber)) return false;
            start = end + 1;
        }
        if (!EndTrack()) return false;
        if (score_.tracks.empty() || score_.EndBeat() <= 0)
            return Fail(lineNumber, 1, "the score has no notes");
        if (loopBars_ > 0) {
            if (loopBars_ * score_.beatsPerBar * score_.SecondsPerBeat() > kMaxScoreSeconds)
                return Fail(loopLine_, loopColumn_, "the loop is longer than ten minutes");
            score_.loopBeats = static_cast<double>(loopBars_) * score_.beatsPerBar;
            for (std::size_t t = 0; t < score_.tracks.size(); ++t) {
                const auto& notes = score_.tracks[t].notes;
                for (std::size_t n = 0; n < notes.size(); ++n) {
                    if (notes[n].beat >= score_.loopBeats - kBeatEpsilon) {
                        const auto place = places_[t][n];
                        return Fail(
                            place.line, place.column,
                            fmt::format("the note starts at beat {:g}, at or after the loop's end ({:g})",
                                        notes[n].beat, score_.loopBeats));
                    }
                }
            }
        }
        return true;
    }

  private:
    bool Fail(int line, int column, std::string message) {
        if (error_) *error_ = {line, column, std::move(message)};
        return false;
    }

    bool Line(std::string_view line, int number) {
        const auto tokens = SplitScoreLine(line);
        if (tokens.empty()) return true;
        const auto word = tokens[0].text;
        if (word == "tempo" || word == "bar" || word == "loop") return Setting(tokens, number);
        if (word == "instrument") return Instrument(tokens, number);
        if (word == "track") return Track(tokens, number);
        if (track_ < 0) return Fail(number, tokens[0].column, fmt::format("\"{}\" before any track", word));
        for (const auto& token : tokens) {
            if (!Note(token, number)) return false;
        }
        return true;
    }

    bool Setting(const std::vector<ScoreToken>& tokens, int line) {
        const auto word = tokens[0].text;
        if (track_ >= 0)
            return Fail(line, tokens[0].column, fmt::format("\"{}\" must come before the tracks", word));
        if (tokens.size() != 2)
            return Fail(line, tokens[0].column, fmt::format("\"{}\" takes one number", word));
        double value = 0;
        const bool number = ParseScoreNumber(tokens[1].text, value);
        if (word == "tempo") {
            if (!number || value < 20 || value > 400)
                return Fail(line, tokens[1].column, "the tempo must be 20-400 beats per minute");
            score_.tempo = value;
        } else if (word == "bar") {
            int beats = 0;
            if (!ParseScoreInt(tokens[1].text, beats) || beats < 1 || beats > 16)
                return Fail(line, tokens[1].column, "a bar holds 1-16 beats");
            score_.beatsPerBar = beats;
        } else {
            int bars = 0;
            if (!ParseScoreInt(tokens[1].text, bars) || bars < 1 || bars > 999)
                return Fail(line, tokens[1].column, "the loop must be 1-999 bars");
            loopBars_ = bars;
            loopLine_ = line;
            loopColumn_ = tokens[1].column;
        }
        return true;
    }

    bool Instrument(const std::vector<ScoreToken>& tokens, int line) {
        if (tokens.size() < 3 || tokens.size() > 4 || (tokens.size() == 4 && tokens[3].text != "drums"))
            return Fail(line, tokens[0].column, "expected: instrument NAME PROGRAM [drums]");
        const std::string name(tokens[1].text);
        for (const auto& instrument : score_.instruments) {
            if (instrument.name == name)
                return Fail(line, tokens[1].column, fmt::format("instrument \"{}\" is defined twice", name));
        }
        ScoreInstrument instrument{.name = name};
        if (!ParseScoreInt(tokens[2].text, instrument.program) || instrument.program < 1 ||
            instrument.program > 128)
            return Fail(line, tokens[2].column, "the program must be 1-128");
        instrument.drums = tokens.size() == 4;
        score_.instruments.push_back(std::move(instrument));
        return true;
    }

    bool Track(const std::vector<ScoreToken>& tokens, int line) {
        if (!EndTrack()) return false;
        if (tokens.size() < 2)
            return Fail(line, tokens[0].column, "expected: track INSTRUMENT [volume N] [pan N]");
        ScoreTrack track;
        const auto found = std::find_if(score_.instruments.begin(), score_.instruments.end(),
                                        [&](const ScoreInstrument& i) { return i.name == tokens[1].text; });
        if (found == score_.instruments.end())
            return Fail(line, tokens[1].column, fmt::format("unknown instrument \"{}\"", tokens[1].text));
        track.instrument = static_cast<int>(found - score_.instruments.begin());
        for (std::size_t i = 2; i < tokens.size(); i += 2) {
            const auto key = tokens[i].text;
            if (key != "volume" && key != "pan")
                return Fail(line, tokens[i].column, fmt::format("unknown track setting \"{}\"", key));
            int value = -1;
            if (i + 1 >= tokens.size() || !ParseScoreInt(tokens[i + 1].text, value) || value < 0 ||
                value > 127)
                return Fail(line, i + 1 < tokens.size() ? tokens[i + 1].column : tokens[i].column,
                            fmt::format("\"{}\" takes a number 0-127", key));
            (key == "volume" ? track.volume : track.pan) = value;
        }
        score_.tracks.push_back(std::move(track));
        places_.emplace_back();
        track_ = static_cast<int>(score_.tracks.size()) - 1;
        beat_ = 0;
        length_ = 1;
        velocity_ = 90;
        return true;
    }

    bool EndTrack() {
        if (!groups_.empty()) {
            const auto open = groups_.back();
            return Fail(open.line, open.column, "the group is never closed");
        }
        return true;
    }

    bool Note(const ScoreToken& token, int line) {
        auto& track = score_.tracks[static_cast<std::size_t>(track_)];
        auto& places = places_[static_cast<std::size_t>(track_)];
        const auto text = token.text;
        if (text == "|") {
            const double bars = beat_ / score_.beatsPerBar;
            if (std::abs(bars - std::round(bars)) > kBeatEpsilon)
                return Fail(line, token.column,
                            fmt::format("the bar line falls at beat {:g}, inside a bar of {}", beat_,
                                        score_.beatsPerBar));
            return true;
        }
        if (text == "(") {
            groups_.push_back({track.notes.size(), beat_, line, token.column});
            return true;
        }
        if (text[0] == ')') {
            if (groups_.empty()) return Fail(line, token.column, "\")\" closes no group");
            int times = 1;
            if (text.size() > 1 &&
                (text[1] != 'x' || !ParseScoreInt(text.substr(2), times) || times < 1 || times > 64))
                return Fail(line, token.column, "a group repeats as \")xN\" with N 1-64");
            const auto group = groups_.back();
            groups_.pop_back();
            const double span = beat_ - group.beat;
            const std::size_t end = track.notes.size();
            for (int pass = 1; pass < times; ++pass) {
                for (std::size_t i = group.firstNote; i < end; ++i) {
                    auto copy = track.notes[i];
                    copy.beat += span * pass;
                    const auto place = places[i];
                    track.notes.push_back(copy);
                    places.push_back(place);
                }
            }
            beat_ = group.beat + span * times;
            return WithinLimits(track, line, token.column);
        }
        // Pitches, then ":length", then "@velocity".
        std::string_view pitches = text, length, velocity;
        if (const auto at = pitches.find('@'); at != std::string_view::npos) {
            velocity = pitches.substr(at + 1);
            pitches = pitches.substr(0, at);
            if (velocity.empty())
                return Fail(line, token.column + static_cast<int>(at), "\"@\" needs a velocity");
        }
        if (const auto colon = pitches.find(':'); colon != std::string_view::npos) {
            length = pitches.substr(colon + 1);
            pitches = pitches.substr(0, colon);
            if (length.empty())
                return Fail(line, token.column + static_cast<int>(colon), "\":\" needs a length");
        }
        if (!length.empty()) {
            double beats = 0;
            if (!ParseScoreNumber(length, beats) || beats <= 0 || beats > 64)
                return Fail(line, token.column + static_cast<int>(pitches.size()) + 1,
                            fmt::format("bad length \"{}\": beats, as 2, 1.5 or 1/3", length));
            length_ = beats;
        }
        if (!velocity.empty()) {
            int value = 0;
            if (!ParseScoreInt(velocity, value) || value < 1 || value > 127)
                return Fail(line, token.column + static_cast<int>(text.size() - velocity.size()),
                            fmt::format("bad velocity \"{}\": 1-127", velocity));
            velocity_ = value;
        }
        if (pitches != "r") {
            std::size_t start = 0;
            while (start <= pitches.size()) {
                std::size_t end = pitches.find('+', start);
                if (end == std::string_view::npos) end = pitches.size();
                const auto name = pitches.substr(start, end - start);
                const int key = ParseScorePitch(name);
                if (key < 0)
                    return Fail(line, token.column + static_cast<int>(start),
                                name.empty() ? std::string("a chord needs a pitch on each side of \"+\"")
                                             : fmt::format("unknown pitch \"{}\"", name));
                track.notes.push_back({beat_, length_, key, velocity_});
                places.push_back({line, token.column + static_cast<int>(start)});
                start = end + 1;
            }
        }
        beat_ += length_;
        return WithinLimits(track, line, token.column);
    }

    bool WithinLimits(const ScoreTrack& track, int line, int column) {
        if (beat_ * score_.SecondsPerBeat() > kMaxScoreSeconds)
            return Fail(line, column, "the track runs past ten minutes");
        if (track.notes.size() > kMaxScoreNotes)
            return Fail(line, column, fmt::format("the track has more than {} notes", kMaxScoreNotes));
        return true;
    }

    Score& score_;
    ScoreError* error_;
    int loopBars_ = 0;
    int loopLine_ = 0, loopColumn_ = 0;
    int track_ = -1;
    double beat_ = 0;
    double length_ = 1;
    int velocity_ = 90;
    std::vector<ScoreGroup> groups_;
    std::vector<std::vector<NotePlace>> places_;  // where each note was written, per track
};

}  // namespace

double Score::EndBeat() const {
    double end = 0;
    for (const auto& track : tracks) {
        for (const auto& note : track.notes)
            end = std::max(end, note.beat + note.beats);
    }
    return end;
}

std::string ScoreError::ToString() const {
    return fmt::format("{}:{}: {}", line, column, message);
}

bool ParseScore(std::string_view text, Score& score, ScoreError* error) {
    Score parsed;
    ScoreParser parser(parsed, error);
    if (!parser.Run(text)) return false;
    score = std::move(parsed);
    return true;
}

std::int64_t BeatToFrame(const Score& score, double beat, int sampleRate) {
    return std::llround(beat * score.SecondsPerBeat() * sampleRate);
}

std::vector<ScoreEvent> ScheduleScore(const Score& score, int sampleRate) {
    std::vector<ScoreEvent> events;
    for (std::size_t t = 0; t < score.tracks.size(); ++t) {
        for (const auto& note : score.tracks[t].notes) {
            const auto on = BeatToFrame(score, note.beat, sampleRate);
            const auto off = std::max(on + 1, BeatToFrame(score, note.beat + note.beats, sampleRate));
            events.push_back({on, static_cast<int>(t), note.key, note.velocity});
            events.push_back({off, static_cast<int>(t), note.key, 0});
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const ScoreEvent& a, const ScoreEvent& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        return (a.velocity == 0) > (b.velocity == 0);
    });
    return events;
}

void FoldLoopTail(std::vector<float>& stereo, std::size_t loopFrames) {
    const std::size_t loopSamples = loopFrames * 2;
    if (loopSamples == 0) {
        stereo.clear();
        return;
    }
    if (stereo.size() < loopSamples) stereo.resize(loopSamples, 0.0f);
    for (std::size_t i = loopSamples; i < stereo.size(); ++i)
        stereo[i % loopSamples] += stereo[i];
    stereo.resize(loopSamples);
}

std::vector<std::int16_t> NormaliseToPcm(const std::vector<float>& samples, float loudness, float peak) {
    double sum = 0, highest = 0;
    for (float s : samples) {
        sum += static_cast<double>(s) * s;
        highest = std::max(highest, std::abs(static_cast<double>(s)));
    }
    std::vector<std::int16_t> pcm(samples.size());
    if (highest <= 0) return pcm;
    const double rms = std::sqrt(sum / static_cast<double>(samples.size()));
    const double gain = std::min(loudness / rms, peak / highest);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Truncating towards zero after scaling keeps every sample at or under the peak.
        pcm[i] = static_cast<std::int16_t>(std::trunc(samples[i] * gain * 32767.0));
    }
    return pcm;
}

}  // namespace host::audio
