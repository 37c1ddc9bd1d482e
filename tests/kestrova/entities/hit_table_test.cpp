// Every lock and blocker takes just its own hits and splashes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kestrova/entities/blockers/colour_blockers.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/blockers/group_blockers.h"
#include "kestrova/entities/blockers/locks.h"
#include "kestrova/entities/blockers/mission_blockers.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

// These eight types serve twice: the splash test loops over them, and a kind that lists this
// vector is expected to react to each of them. A type added here is at once demanded of those
// kinds and refused to the kinds with a narrower list.
const std::vector<HitType> kSplashTypes{HitType::MATCH,   HitType::ABILITY,          HitType::RAINBOW,
                                        HitType::LINE,    HitType::FLY_AWAY,         HitType::INFINITE,
                                        HitType::ARRIVED, HitType::SINGLE_ACTIVATION};
// A kind with this list must change on MATCH and RAINBOW and stay unchanged on the other six
// types.
const std::vector<HitType> kMatchRainbow{HitType::MATCH, HitType::RAINBOW};
const std::vector<HitType> kMatch{HitType::MATCH};
// Empty, so Contains answers false for each type and no splash may change the entity.
const std::vector<HitType> kNoSplash{};

// The flags are, in order: changed, destroyed, hit stopped. Whole results are compared, so a kind
// that wears down correctly but lets the hit through still fails its row.
constexpr HitResult kStops{true, false, true};    // worn down, the hit stops here
constexpr HitResult kPasses{true, false, false};  // worn down, the hit goes on to lower layers
constexpr HitResult kBreaks{true, true, false};   // destroyed, the hit goes on

// One row of the table. A class gets several rows when its answers depend on how it was built or
// what it holds.
struct Kind {
    std::string name;
    // A factory and not an entity, because hits leave their mark: a shared entity would carry the
    // wear and match state of one check into the next.
    std::function<host::Ref<Entity>()> make;
    HitResult firstHit;             // a direct hit on a fresh entity
    // Asked of a new entity whose match state is set to HIT by hand, so it still has the layers it
    // was built with.
    HitResult busy;                 // a direct hit while an earlier one is shown
    // Splashes are checked for a change only, so this list says nothing about whether one destroys
    // the entity or stops.
    std::vector<HitType> splashes;  // the splash types that count
};

// Builds the table anew on each call. A durability of 2 lets one hit wear the entity without
// destroying it, which is what tells kStops and kPasses apart from kBreaks.
std::vector<Kind> Kinds() {
    // The colour rows capture this by value because their factories run after this function has
    // returned; a captured reference would dangle.
    const ColorIndex red = ColorIndex(0);
    // What the lock holds decides its splash answer: over a blocker it takes MATCH and RAINBOW,
    // over nothing it takes none. Hence the two rows for the same class and durability.
    auto lockOverBlocker = [] {
        auto lock = host::MakeRef<FixedChangeableLock>(2);
        lock->lockedPiece = host::MakeRef<FixedBlockerPiece>(1);
        return lock;
    };
    // The busy answer cannot be worked out from the first one, so each row states both.
    // AbsorbPiece and FixedDurableColorBlockerPiece both stop a fresh hit, yet when busy the
    // former answers PREVENT and the latter NONE.
    return {
        {"FixedMatchLock", [] { return host::MakeRef<FixedMatchLock>(2); }, kStops, HitResult::PREVENT,
         kNoSplash},
        {"MovableMatchLock", [] { return host::MakeRef<MovableMatchLock>(2); }, kStops, HitResult::PREVENT,
         kNoSplash},
        {"CaptureLock", [] { return host::MakeRef<CaptureLock>(2); }, kStops, HitResult::PREVENT,
         kSplashTypes},
        {"BlockerLock", [] { return host::MakeRef<BlockerLock>(2); }, kStops, HitResult::PREVENT,
         kMatchRainbow},
        {"MovableCaptureLock", [] { return host::MakeRef<MovableCaptureLock>(2); }, kStops,
         HitResult::PREVENT, kSplashTypes},
        {"FixedChangeableLock over a blocker", lockOverBlocker, kStops, HitResult::PREVENT, kMatchRainbow},
        {"FixedChangeableLock over nothing", [] { return host::MakeRef<FixedChangeableLock>(2); }, kStops,
         HitResult::PREVENT, kNoSplash},
        {"UnmovableMatchLock", [] { return host::MakeRef<UnmovableMatchLock>(2); }, kStops,
         HitResult::PREVENT, kMatchRainbow},
        // Built with 3, it holds 1: the first hit breaks it.
        {"PassableBlockerLock",
         [] { return host::MakeRef<PassableBlockerLock>(3); },
         {true, true, true},
         HitResult::PREVENT,
         kMatchRainbow},
        // No busy test: a second hit while the first is shown still counts.
        {"PassThroughMatchLock", [] { return host::MakeRef<PassThroughMatchLock>(2); }, kStops, kStops,
         kNoSplash},
        {"FixedBlockerPiece", [] { return host::MakeRef<FixedBlockerPiece>(2); }, kStops, HitResult::PREVENT,
         kMatchRainbow},
        {"FixedSpecialBlockerPiece", [] { return host::MakeRef<FixedSpecialBlockerPiece>(2); }, kStops,
         HitResult::PREVENT, kNoSplash},
        {"MovableBlockerPiece", [] { return host::MakeRef<MovableBlockerPiece>(2, false); }, kPasses,
         HitResult::NONE, kMatch},
        {"MovableBlockerPiece splashed by rainbows",
         [] { return host::MakeRef<MovableBlockerPiece>(2, true); }, kPasses, HitResult::NONE, kMatchRainbow},
        // Built with 3, the clamp leaves 1 after the first hit, which does not destroy it.
        {"MovableSpecialBlockerPiece", [] { return host::MakeRef<MovableSpecialBlockerPiece>(3); }, kPasses,
         HitResult::NONE, kNoSplash},
        {"MixedBlockerPiece with outer layers", [] { return host::MakeRef<MixedBlockerPiece>(2); }, kStops,
         HitResult::PREVENT, kNoSplash},
        {"MixedBlockerPiece at its last layer",
         [] { return host::MakeRef<MixedBlockerPiece>(1); },
         {true, true, true},
         HitResult::PREVENT,
         kSplashTypes},
        {"ChainObstaclePiece", [] { return host::MakeRef<ChainObstaclePiece>(2); }, kStops,
         HitResult::PREVENT, kMatchRainbow},
        {"PermanentBlockerPiece", [] { return host::MakeRef<PermanentBlockerPiece>(); }, kStops,
         HitResult::PREVENT, kMatchRainbow},
        {"HitReactionMobilityChangeableBlockerPiece",
         [] { return host::MakeRef<HitReactionMobilityChangeableBlockerPiece>(false, 2); }, kStops,
         HitResult::PREVENT, kMatchRainbow},
        {"MovableTurnInvincibleBlockerPiece",
         [] { return host::MakeRef<MovableTurnInvincibleBlockerPiece>(false, 2); }, kStops,
         HitResult::PREVENT, kMatchRainbow},
        {"MovableTurnInvincibleBlockerPiece while invincible",
         [] { return host::MakeRef<MovableTurnInvincibleBlockerPiece>(true, 2); }, HitResult::PREVENT,
         HitResult::PREVENT, kNoSplash},
        {"RegenerateBlockerPiece",
         [] { return host::MakeRef<RegenerateBlockerPiece>(RegenerateType::RegenerateByOne, 2); }, kPasses,
         HitResult::NONE, kMatch},
        {"FixedColorBlockerPiece", [red] { return host::MakeRef<FixedColorBlockerPiece>(red); }, kBreaks,
         HitResult::NONE, kMatchRainbow},
        {"MovableColorBlockerPiece", [red] { return host::MakeRef<MovableColorBlockerPiece>(red); }, kBreaks,
         HitResult::NONE, kMatchRainbow},
        {"FixedDurableColorBlockerPiece",
         [red] { return host::MakeRef<FixedDurableColorBlockerPiece>(red, 2); }, kStops, HitResult::NONE,
         kMatchRainbow},
        {"AbsorbPiece", [] { return host::MakeRef<AbsorbPiece>(2, EntityIndex::ABSORBED_COLOR_PIECE); },
         kStops, HitResult::PREVENT, kMatchRainbow},
        {"LineResistancePiece", [] { return host::MakeRef<LineResistancePiece>(2); }, kStops,
         HitResult::PREVENT, kMatch},
        {"MovableDestroyWithShadeBlockerPiece",
         [] { return host::MakeRef<MovableDestroyWithShadeBlockerPiece>(2); }, kStops, HitResult::NONE,
         kMatch},
        {"GroupBlockerPiece", [] { return host::MakeRef<GroupBlockerPiece>(2); }, kStops, HitResult::PREVENT,
         kMatch},
        {"TurnOnPiece", [] { return host::MakeRef<TurnOnPiece>(2); }, kStops, HitResult::PREVENT,
         kMatchRainbow},
        {"FlyAwayBlockerPiece", [] { return host::MakeRef<FlyAwayBlockerPiece>(2, 3); }, kStops,
         HitResult::PREVENT, kMatch},
        {"AddMovePiece", [] { return host::MakeRef<AddMovePiece>(2, 5); }, kStops, HitResult::NONE,
         kMatchRainbow},
        {"PassThroughBlocker", [] { return host::MakeRef<PassThroughBlocker>(2); }, kStops,
         HitResult::PREVENT, kMatchRainbow},
        {"DurableCover", [] { return host::MakeRef<DurableCover>(2); }, kStops, kStops, kNoSplash},
    };
}

bool Contains(const std::vector<HitType>& types, HitType type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// GoogleTest makes a new fixture for each test, but within one test all kinds share this board.
// The board must stay the first member: members are initialised in order of declaration, and the
// references below point into it.
class KindHits : public ::testing::Test {
  protected:
    // A red piece beside the tile under test, which is what a splash comes from.
    Board board = Board::Build({"R ."});
    // At takes the column first, then the row: in the single row "R ." the red piece is at (0, 0)
    // and the target at (1, 0).
    Tile& caller = board.At(0, 0);
    Tile& target = board.At(1, 0);
    IPlayGameController& controller = *board.controller;
};

// The entities are never placed on the target; they are only handed the tile. EXPECT keeps the
// loop going after a failure, so one run reports each kind that is wrong, named by the trace.
TEST_F(KindHits, EachKindAnswersItsOwnDirectHitAndBusyHit) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        host::Ref<Entity> entity = kind.make();
        EXPECT_EQ(entity->Hit(controller, target, HitType::ABILITY, nullptr), kind.firstHit);
        // A second entity, since the first has just lost a layer or been destroyed by the hit
        // above.
        host::Ref<Entity> busy = kind.make();
        busy->SetMatchState(MatchState::HIT);
        EXPECT_EQ(busy->Hit(controller, target, HitType::ABILITY, nullptr), kind.busy);
    }
}

TEST_F(KindHits, EachKindTakesOnlyItsOwnSplashes) {
    for (const Kind& kind : Kinds()) {
        for (HitType type : kSplashTypes) {
            SCOPED_TRACE(kind.name + " splashed by hit type " + std::to_string(ToInt(type)));
            // Made anew for each type; otherwise a kind changed by the MATCH splash would meet the
            // later types already worn or busy.
            host::Ref<Entity> entity = kind.make();
            const HitResult result =
                entity->SplashHit(controller, caller, type, caller.Piece(), target, nullptr);
            // Checks both directions. MovableBlockerPiece built with false lists MATCH alone, so
            // MATCH must report a change and RAINBOW must not. The colour blockers in the table
            // are red like the caller's piece, so colour does not hold their splashes back.
            EXPECT_EQ(result.changed, Contains(kind.splashes, type));
        }
    }
}

TEST_F(KindHits, ColourBlockersIgnoreSplashesFromOtherColours) {
    Board blue = Board::Build({"B ."});
    // The casts give the three elements one common type, without which the braced list could not
    // be deduced.
    for (host::Ref<Entity> blocker :
         {host::Ref<Entity>(host::MakeRef<FixedColorBlockerPiece>(ColorIndex(0))),
          host::Ref<Entity>(host::MakeRef<FixedDurableColorBlockerPiece>(ColorIndex(0), 2)),
          host::Ref<Entity>(host::MakeRef<MovableColorBlockerPiece>(ColorIndex(0)))}) {
        Tile& from = blue.At(0, 0);
        // MATCH is on the splash list of all three kinds, so only the difference between blue and
        // red can turn it away here.
        EXPECT_EQ(
            blocker->SplashHit(*blue.controller, from, HitType::MATCH, from.Piece(), blue.At(1, 0), nullptr),
            HitResult::NONE);
    }
}

}  // namespace
