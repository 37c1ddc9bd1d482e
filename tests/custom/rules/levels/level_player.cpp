/*
 * Takes a level from its JSON text to an outcome and folds the run into one 64-bit number by which
 * two runs can be compared. SignRandomPlays makes one LevelPlay per text, PlayRandomly picks the
 * taps, and Tap updates the controller until AtRest holds. AtRest and the closing check both ask
 * LockFault, so a lock that never opens shows up as a board that never rests. Replay depends on
 * the constructor seeding every generator before the level loads, and on plays running one after
 * another, since the shared generator belongs to the whole program.
 */
#include "level_player.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "custom/rules/config/rules_data.h"
#include "host/core/resources.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova/serializer/json_serializer.h"

namespace levels_test {

using kestrova::GameStateIndex;

void LoadRulesTables() {
    // The qualifier is needed: without it the name would find this function and call itself.
    if (!custom::LoadRulesTables())
        throw std::runtime_error("the rules' score tables are missing from " +
                                 host::App::Get().Service<host::Resources>().Root().string());
}

RulesApp::RulesApp() {
    // The app member is already constructed when this body runs, so the loader and its error text
    // have an app to ask.
    LoadRulesTables();
}

std::filesystem::path LevelFolder() {
    return std::filesystem::path(GF_SOURCE_DIR) / "content" / "levels";
}

std::vector<int> LevelNumbers() {
    std::vector<int> numbers;
    for (const auto& entry : std::filesystem::directory_iterator(LevelFolder())) {
        if (entry.path().extension() != ".json") continue;
        // The stem must start with a number, or std::stoi throws.
        numbers.push_back(std::stoi(entry.path().stem().string()));
    }
    // Directory order is unspecified. Sorting numbers and not names puts 2 before 10.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string ReadLevel(int number) {
    const auto path = LevelFolder() / fmt::format("{}.json", number);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot be opened");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Feeds eight bytes, lowest first, whatever the size of the value, so the result does not depend
// on the machine's byte order. Add(1) mixes in 01 and then seven zero bytes, each of which still
// multiplies; Add(-1) mixes in ff eight times.
void Signature::Add(std::int64_t part) {
    for (int i = 0; i < 8; ++i) {
        value ^= static_cast<std::uint64_t>(part >> (8 * i)) & 0xffu;
        value *= 1099511628211ull;
    }
}

// The order of tiles, and of entities within a tile, is part of the result. Only place, index and
// colour go in, so a change in durability alone leaves this part as it was.
void Signature::AddBoard(kestrova::IGameController& board) {
    for (const auto& tile : board.Tiles()) {
        if (!tile) continue;
        Add(tile->X());
        Add(tile->Y());
        for (const auto& entity : tile->Entities()) {
            Add(static_cast<std::int64_t>(entity->Index()));
            Add(entity->GetColor().Value());
        }
    }
}

// The entropy override is the first member, so it is in force before the controller is made and is
// lifted after the controller is released. Taps draw from their own generator and so take no
// numbers from the rules.
LevelPlay::LevelPlay(custom::CustomGameInitializer& initializer, const std::string& levelText,
                     std::int32_t seed)
    : entropy_([draw = std::mt19937(static_cast<std::uint32_t>(seed))]() mutable {
          return static_cast<std::uint32_t>(draw());
      }),
      taps_(seed) {
    // As the levels tool plays: the rules that draw from the app's shared generator replay too.
    foundation::SharedRandom() = foundation::Random(seed);
    controller_ = host::MakeRef<custom::CustomPlayGameController>(initializer, nullptr, seed);
    kestrova::json_level::Load(*controller_, levelText);
    // The starting allowance is read once the level is loaded and set before the game starts.
    controller_->SetAllowedMove(controller_->InitialAllowedMove());
    controller_->StartGame();
}

LevelPlay::~LevelPlay() {
    // Runs before any member is destroyed, so the controller shuts down with the entropy override
    // still in place.
    controller_->DestroySelf();
}

bool LevelPlay::Ended() const {
    const auto state = controller_->GetCurrentStateIndex();
    return state == GameStateIndex::FAIL || state == GameStateIndex::SUCCESS;
}

bool LevelPlay::AtRest() {
    // An ended level counts as at rest even with tiles still locked; PlayRandomly reports those
    // afterwards.
    if (Ended()) return true;
    if (controller_->GetCurrentStateIndex() != GameStateIndex::READY) return false;
    return LockFault().empty();
}

// Tiles are reported before input, so with two tiles held and the input locked the text is "2
// tiles left locked". An empty text means nothing is held.
std::string LevelPlay::LockFault() {
    const auto held = [](const kestrova::Tile& tile) { return tile.IsLocked() || tile.IsLockedDrop(); };
    int locked = 0;
    if (const kestrova::TileChanges* record = controller_->Changes()) {
        // A locked tile is busy: the board lists those.
        for (const std::uint32_t place : record->Busy())
            if (held(*controller_->Tiles()[place])) ++locked;
    } else {
        for (const auto& tile : controller_->Tiles())
            if (held(*tile)) ++locked;
    }
    if (locked > 0) return fmt::format("{} tiles left locked", locked);
    if (controller_->IsLockedInput()) return "input left locked";
    return {};
}

bool LevelPlay::Tap(kestrova::Tile& tile) {
    tapped_.assign(1, host::RefOf(tile));
    controller_->HandleUserInput(tapped_);
    tapped_.clear();
    // Rest is checked before each update, so a tap that changes nothing costs no frame. The check
    // after the loop catches a board that settles on the very last update.
    for (int frame = 0; frame < kSettleFrames; ++frame) {
        if (AtRest()) return true;
        controller_->Update();
    }
    return AtRest();
}

// At least one playing tile must be visible, as the draw indexes the list directly. The order of
// the list decides which tile a draw picks, so it is part of the replay.
kestrova::Tile& LevelPlay::RandomTile() {
    shown_.clear();
    for (const auto& tile : controller_->PlayingTiles())
        if (tile->IsVisible()) shown_.push_back(tile.Get());
    return *shown_[static_cast<std::size_t>(taps_.Next(static_cast<std::int32_t>(shown_.size())))];
}

PlayEnd LevelPlay::PlayRandomly(int tapLimit, Signature* signature) {
    PlayEnd end;
    const int start = controller_->AllowedMove();
    // The board comes to rest after its start too (start boosters, first shuffles).
    for (int frame = 0; frame < kSettleFrames && !AtRest(); ++frame)
        controller_->Update();
    if (!AtRest()) end.fault = "the board never rested after its start";
    if (signature) signature->AddBoard(*controller_);
    // Reaching tapLimit is no fault: the text stays empty, and the caller has to ask Ended() to
    // tell that case from a finished level.
    while (end.fault.empty() && !Ended() && end.taps < tapLimit) {
        ++end.taps;
        kestrova::Tile& tile = RandomTile();
        const bool rested = Tap(tile);
        if (signature) {
            signature->Add(tile.X());
            signature->Add(tile.Y());
            signature->Add(controller_->AllowedMove());
        }
        if (!rested)
            end.fault = fmt::format("tap {} never came to rest (state {})", end.taps,
                                    kestrova::ToString(controller_->GetCurrentStateIndex()));
    }
    // An earlier fault is kept; locks are looked for only when the level ended without one.
    if (end.fault.empty() && Ended()) end.fault = LockFault();
    end.won = controller_->GetCurrentStateIndex() == GameStateIndex::SUCCESS;
    end.moves = start - controller_->AllowedMove();
    end.score = controller_->Score();
    return end;
}

std::uint64_t SignRandomPlays(custom::CustomGameInitializer& initializer,
                              const std::vector<std::string>& levels, std::int32_t seed, int tapLimit) {
    Signature signature;
    for (const std::string& text : levels) {
        // Each play is destroyed before the next begins. Seeds follow position, so inserting a
        // text changes the seed of every level after it.
        LevelPlay play(initializer, text, seed++);
        const PlayEnd end = play.PlayRandomly(tapLimit, &signature);
        for (const std::int64_t part :
             {std::int64_t{end.won}, std::int64_t{end.moves}, std::int64_t{end.taps}, std::int64_t{end.score},
              std::int64_t{play.Ended()}})
            signature.Add(part);
        // An empty fault adds nothing, so clean plays are signed by their numbers and boards
        // alone.
        for (const char c : end.fault)
            signature.Add(c);
        signature.AddBoard(play.Controller());
    }
    return signature.value;
}

}  // namespace levels_test
