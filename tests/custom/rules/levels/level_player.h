#pragma once
// Plays the shipped levels headless, as the levels tool does: the editor's form is loaded into the
// game's own controller, the level's generator and the app's shared one both start from the
// play's seed, and the board steps its own clock with every update. Needs a running host::App.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "foundation/utility/random.h"
#include "host/core/app.h"
#include "host/core/entropy.h"

namespace levels_test {

// Loads the rules' tables into the running app as the game's start-up does; throws when one is
// missing from the content beside the program (the content_data target stages them), since plays
// without them score otherwise and sign differently.
void LoadRulesTables();

// A running app with the rules' score tables and engine configuration loaded, as the game's
// start-up leaves it; make it before the initializer.
struct RulesApp {
    RulesApp();
    host::App app{{.virtualClock = true}};
};

// content/levels in the source tree: the level files as the designers keep them.
std::filesystem::path LevelFolder();
// The numbers of the shipped levels, in order.
std::vector<int> LevelNumbers();
std::string ReadLevel(int number);

// How one play ended.
struct PlayEnd {
    bool won = false;
    int moves = 0;  // moves spent
    int taps = 0;   // taps tried, moves or not
    int score = 0;
    // Empty when the board came to rest after every tap and the level ended with no tile and no
    // input left locked; else what went wrong.
    std::string fault;
};

// FNV-1a over 64 bits, fed whole values: a change to the engine that keeps play as it was keeps
// the signature of the same plays.
struct Signature {
    std::uint64_t value = 14695981039346656037ull;
    void Add(std::int64_t part);
    // Where every entity stands and its colour, tile by tile.
    void AddBoard(kestrova::IGameController& board);
};

class LevelPlay {
  public:
    // Frames one tap may take to come to rest (about five minutes of game time).
    static constexpr int kSettleFrames = 18000;

    LevelPlay(custom::CustomGameInitializer& initializer, const std::string& levelText, std::int32_t seed);
    ~LevelPlay();
    LevelPlay(const LevelPlay&) = delete;
    LevelPlay& operator=(const LevelPlay&) = delete;

    custom::CustomPlayGameController& Controller() { return *controller_; }
    bool Ended() const;
    // Taps the tile and updates until the board rests again; false when it never does. Kept out of
    // line, whatever the optimizer would do, so that a profile can count one move as one call.
    [[gnu::noinline]] bool Tap(kestrova::Tile& tile);
    // The tile a random tap lands on: any playing tile, so that some taps are no move at all.
    kestrova::Tile& RandomTile();
    // Random taps until the level ends or `tapLimit` taps were tried. With a signature, it takes in
    // the board as it starts, every tap's tile and the moves left after it.
    PlayEnd PlayRandomly(int tapLimit, Signature* signature = nullptr);

  private:
    bool AtRest();
    std::string LockFault();

    host::EntropyOverride entropy_;
    foundation::Random taps_;
    host::Ref<custom::CustomPlayGameController> controller_;
    // Kept from tap to tap, so that the player's own lists cost a move nothing.
    std::vector<kestrova::Tile*> shown_;
    kestrova::TileList tapped_;
};

// One play of each of the levels' texts in turn, seeds counting up from `seed`, by random taps
// (as the moves benchmark taps), signed: the starting boards, the taps, the outcomes, any fault and
// the end boards.
constexpr int kSignedPlayTaps = 600;  // taps a signed play may try
std::uint64_t SignRandomPlays(custom::CustomGameInitializer& initializer,
                              const std::vector<std::string>& levels, std::int32_t seed, int tapLimit);

}  // namespace levels_test
