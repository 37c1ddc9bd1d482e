#pragma once
// A flow of the game cut off at each commit of the saved data inside it, as a kill there would
// cut it: that commit is abandoned, nothing more reaches the disk, and the next start reads what
// is left. Whatever the cut, the next start must find the flow whole or not begun: never paid
// without its goods, goods without their marks, nor anything paid twice.
//
// A flow is one call, from the test of the feature that owns it, with its own fixture's steps:
//
//     test::ExpectEachCutWholeOrNotBegun({
//         .file = PrefsFile(),
//         .drop = [&] { Drop(); },                 // the app ends as it stands
//         .launch = [&] { Launch(); Open(); },    // an app on the file, to where the flow starts
//         .flow = [&] { Tap("Buy"); Frames(10); },
//     });
//
// A flow that the services take part in (a gift received, a message marked used) also puts back
// the services' data with each start from the stage (`reset`) and names what the services keep of
// it (`outside`): that counts with the file, so a gift taken on the services and never granted is
// as half done as one granted and still waiting.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "foundation/storage/player_prefs.h"
#include "host/core/preferences.h"
#include "support/damaged_store.h"

namespace test {

struct CommitCuts {
    // The stored preferences file the app reads and writes.
    std::filesystem::path file;
    // The app ends as it stands: what it did not commit is lost.
    std::function<void()> drop;
    // An app starts on the file and goes to where the flow begins.
    std::function<void()> launch;
    // The flow, run to its end on the running app.
    std::function<void()> flow;
    // Puts back what the stage holds beside the file, before each start from the stage.
    std::function<void()> reset = {};
    // Runs once, at the cut: what the kill ends beyond the file. The cut abandons the commit, but
    // the app runs on to the flow's end; a flow that talks to the online services takes them away
    // here, so that nothing the killed app would never have sent reaches them (its `drop` brings
    // them back for the next start).
    std::function<void()> cutOff = {};
    // Stored keys that are no part of what the flow pays, delivers or marks, besides those of
    // `NoPartOfAFlow`.
    std::set<std::string> ignored = {};
    // Stored values that are part of the flow but differ from run to run by nature (ids the
    // online services hand out), each read by its function into what every run of the flow
    // shares: the number of ids kept, say.
    std::map<std::string, std::function<std::string(const std::string&)>> canonical = {};
    // What is kept of the flow outside the file, read after the next start.
    std::function<std::string()> outside = {};
};

// Keys, by their start, that no flow pays or delivers: the local notifications' schedule, whose
// texts each start draws afresh, and the marks a popup leaves of having been shown (a kill on
// the popup that thanks for a purchase may keep or lose them).
inline bool NoPartOfAFlow(const std::string& key) {
    for (const char* start : {"Alarm", "DesktopNotifications", "DID_SHOW_", "HAVE_EVER_SEEN_"})
        if (key.starts_with(start)) return true;
    return false;
}

// Every row of a stored preferences file, its values as text.
inline std::map<std::string, std::string> StoredRows(const std::filesystem::path& file) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, CAST(value AS TEXT) FROM preferences", -1, &select,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(select) == SQLITE_ROW) {
                const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
                const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
                if (key) rows[key] = value ? value : "";
            }
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return rows;
}

namespace commit_cuts {

inline constexpr int kNoKill = 0;   // the flow runs whole
inline constexpr int kNoFlow = -1;  // the app starts and ends, and the flow never runs

// The stage's file as it was; no file when there was none (a fresh install writes nothing until
// it has something to keep).
inline void PutBack(const std::filesystem::path& file, const std::optional<std::string>& bytes) {
    std::error_code ignored;
    for (const char* suffix : {"-journal", "-wal", "-shm", ".held"}) {
        auto side = file;
        side += suffix;
        std::filesystem::remove(side, ignored);
    }
    if (bytes) {
        WriteBytes(file, *bytes);
        auto held = file;
        held += ".held";
        WriteBytes(held, "\n");
    } else {
        std::filesystem::remove(file, ignored);
    }
}

struct Outcome {
    std::map<std::string, std::string> stored;
    int commits = 0;
};

// Set once the running flow's cut has come: the app counts as killed from then on, and no commit
// goes through.
inline bool& Killed() {
    static bool killed = false;
    return killed;
}

// From the stage: a start, the flow cut at `cut`, the app dropped, and one more start, whose
// reading of the flow's state is what counts.
inline Outcome Run(const CommitCuts& cuts, const std::optional<std::string>& stage, int cut) {
    PutBack(cuts.file, stage);
    if (cuts.reset) cuts.reset();
    cuts.launch();
    auto& store = foundation::StoredPreferences();
    Killed() = false;
    store.SetCommitGate([cut, &cuts](int commit) {
        if (cut > kNoKill && commit >= cut && !Killed()) {
            Killed() = true;
            if (cuts.cutOff) cuts.cutOff();
        }
        return !Killed();
    });
    if (cut != kNoFlow) cuts.flow();
    Killed() = false;
    Outcome outcome{.stored = {}, .commits = store.Commits()};
    cuts.drop();
    cuts.launch();
    foundation::StoredPreferences().Save();
    const std::string outside = cuts.outside ? cuts.outside() : std::string();
    cuts.drop();
    outcome.stored = StoredRows(cuts.file);
    std::erase_if(outcome.stored, [&](const auto& row) {
        return cuts.ignored.contains(row.first) || NoPartOfAFlow(row.first);
    });
    for (auto& [key, value] : outcome.stored)
        if (const auto read = cuts.canonical.find(key); read != cuts.canonical.end())
            value = read->second(value);
    if (cuts.outside) outcome.stored["(kept outside the file)"] = outside;
    return outcome;
}

inline std::string Difference(const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& after,
                              const std::map<std::string, std::string>& cut) {
    std::set<std::string> keys;
    for (const auto* rows : {&before, &after, &cut})
        for (const auto& [key, value] : *rows)
            keys.insert(key);
    auto read = [](const std::map<std::string, std::string>& rows, const std::string& key) {
        const auto it = rows.find(key);
        return it == rows.end() ? std::string("(absent)") : it->second;
    };
    std::string text;
    for (const auto& key : keys) {
        const auto b = read(before, key), a = read(after, key), c = read(cut, key);
        if (b == a && a == c) continue;
        // Long values are shown from a little before where the cut one parts from the others.
        std::size_t from = 0;
        while (from < c.size() &&
               ((from < b.size() && b[from] == c[from]) || (from < a.size() && a[from] == c[from])))
            ++from;
        from = from > 60 ? from - 60 : 0;
        auto part = [from](const std::string& value) {
            return value.substr(std::min(from, value.size()), 200);
        };
        text +=
            fmt::format("  {} (from character {})\n    not begun: {}\n    whole:     {}\n    cut:       {}\n",
                        key, from, part(b), part(a), part(c));
    }
    return text;
}

}  // namespace commit_cuts

// The app must be running, at the flow's stage, when this is called; it is dropped on return.
inline void ExpectEachCutWholeOrNotBegun(const CommitCuts& cuts) {
    foundation::StoredPreferences().Save();
    cuts.drop();
    std::optional<std::string> stage;
    if (std::filesystem::exists(cuts.file)) stage = ReadBytes(cuts.file);

    const auto notBegun = commit_cuts::Run(cuts, stage, commit_cuts::kNoFlow);
    const auto whole = commit_cuts::Run(cuts, stage, commit_cuts::kNoKill);
    ASSERT_NE(whole.stored, notBegun.stored) << "the flow changed nothing that is kept";
    ASSERT_GT(whole.commits, 0);
    for (int cut = 1; cut <= whole.commits; ++cut) {
        const auto outcome = commit_cuts::Run(cuts, stage, cut);
        if (outcome.stored == whole.stored || outcome.stored == notBegun.stored) continue;
        ADD_FAILURE() << "cut at commit " << cut << " of " << whole.commits
                      << ", the next start finds it half done:\n"
                      << commit_cuts::Difference(notBegun.stored, whole.stored, outcome.stored);
    }
}

}  // namespace test
