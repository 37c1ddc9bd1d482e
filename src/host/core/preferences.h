#pragma once
// Stored preferences: a string-keyed store of integers, floats and strings, kept in memory and
// written to one SQLite file in the app's data folder by Save. A save is one transaction, so a
// process killed while saving leaves the previous or the new preferences, never a mix; a SaveHold
// makes several changes, whoever saves on the way, one such transaction. A file that cannot be
// read, fails SQLite's integrity check or has no table of preferences is renamed aside with a
// logged error and never written over; the values that still read from it are kept and go into a
// new file with the next save.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "host/core/signal.h"

namespace host {

struct AppOptions;

// The folder for stored data: `options.dataDir` when set, else $XDG_DATA_HOME/<name>, else
// ~/.local/share/<name>.
std::filesystem::path DataFolder(const AppOptions& options);
// The running app's data folder, or the default one when no app runs.
std::filesystem::path DataFolder();

class Preferences {
  public:
    // The store in the running app's data folder; saved when the app pauses or quits, and when
    // the store goes with the app.
    Preferences();
    // The store in the file at `path` (made, with its folder, on first save).
    explicit Preferences(std::filesystem::path path);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;
    ~Preferences();

    enum class Kind { Int, Float, String };
    // The kind of the stored value; none when the key is absent.
    std::optional<Kind> KindOf(std::string_view key) const;
    // The stored value as text whatever its kind; empty when the key is absent.
    std::string AsText(std::string_view key) const;

    // The stored value, or `fallback` when the key is absent or holds another kind.
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    std::string GetString(std::string_view key, std::string fallback = {}) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the changes since the last save. Answers false, with a logged error, when they could
    // not be written; they stay pending for the next save. While a hold lives it writes nothing
    // and answers true: the changes go out when the outermost hold ends.
    bool Save();

    // Holds back every save while it lives, and saves once when the outermost hold ends, so that
    // the goods of one purchase or claim, its marks, its counts and its log records reach the disk
    // in one transaction: a kill keeps all of them or none. Holds nest; a store that goes while
    // held still saves on its way out if it would have.
    class [[nodiscard]] SaveHold {
      public:
        explicit SaveHold(Preferences& prefs) : prefs_(&prefs) { ++prefs.holds_; }
        SaveHold(SaveHold&& other) noexcept : prefs_(std::exchange(other.prefs_, nullptr)) {}
        SaveHold(const SaveHold&) = delete;
        SaveHold& operator=(const SaveHold&) = delete;
        SaveHold& operator=(SaveHold&&) = delete;
        ~SaveHold() {
            if (prefs_) prefs_->Release();
        }

      private:
        Preferences* prefs_;
    };
    SaveHold HoldSaves() { return SaveHold(*this); }
    bool SavesHeld() const noexcept { return holds_ > 0; }

    // What a kill leaves, for tests: `gate` is asked before each commit with the commit's number
    // (counted from 1 since the gate was set). When it answers false the transaction is abandoned
    // as a killed process would leave it, and the store writes nothing from then on, its own
    // save on the way out included.
    void SetCommitGate(std::function<bool(int commit)> gate);
    // Commits made since the gate was set (or since the store opened).
    int Commits() const noexcept { return commits_; }

    const std::filesystem::path& Path() const noexcept { return path_; }
    // False when the file could neither be read nor set aside; changes then stay in memory.
    bool CanSave() const noexcept { return canSave_; }
    // True when a file was found that could not be taken whole: set aside, recovered from, or
    // holding values of no kind a preference has; or none was found where one had been saved (a
    // mark beside the file, left at its first commit, says so). Such a start is not a first run.
    bool FoundDamage() const noexcept { return damaged_; }
    // Raised with the reason each time a save fails (a full disk, a folder that cannot be written).
    Signal<const std::string&> onSaveFailed;

  private:
    using Stored = std::variant<std::int64_t, double, std::string>;
    void Load();
    void Set(std::string_view key, Stored value);
    void Release();
    bool Write();

    std::filesystem::path path_;
    std::map<std::string, Stored, std::less<>> values_;
    // Keys changed or deleted since the last save (absent from values_ when deleted).
    std::map<std::string, bool, std::less<>> dirty_;
    bool clearAll_ = false;
    bool canSave_ = true;
    bool saveOnExit_ = false;
    bool damaged_ = false;
    int holds_ = 0;
    std::function<bool(int)> commitGate_;
    int commits_ = 0;
    bool abandoned_ = false;
    bool heldMarked_ = false;
    Subscriptions appEvents_;
};

}  // namespace host
