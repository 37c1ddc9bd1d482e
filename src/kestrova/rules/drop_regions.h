#pragma once
// The drop search's regions. A pass walks up the feeders from every bottom tile; a region is what
// those walks reach, joined wherever two of them meet (a tile that feeds two, the ends of a portal,
// the corner tiles that close a diagonal drop). Walking one region reads and writes the tiles of
// that region only: its drops, its drop counts, the pieces its creators make. So a region that
// moved nothing on its last walk and whose tiles still read the same would walk the same way again,
// and the pass leaves it out; the walks of the others run in the order they had in the whole walk.
//
// What tells a still region to walk again is the board's record of changes (`TileChanges`): a
// tile marked since the last pass walks its region, without a read of its own. A pass takes the
// marks when it begins, and the walk's own at its end: a region that walked and stays still finds
// its tiles as its walk left them, so those marks are spent there, and a pass that follows a
// settled fall reads nothing. (A still region that walked only because the others did, or that
// did not walk, keeps those marks for the next pass.) What changes with no mark is read each pass
// and compared with a note: the tiles the record lists as changing (kinds that answer by their
// state, hidden entities), by their entities' version, locks, flags, drop count
// and those answers. A pass that follows another search's walk over the board reads every tile's
// drop count.
// The notes know a tile by its address, so a pass that is new to the record (the board wired its
// tiles anew) draws the regions anew. Debug builds note every tile and check that each tile a pass
// leaves out reads as its note.
//
// Whatever reaches across regions makes the regions it reaches walk all together or not at all. A
// multi-tile piece that can move measures its room, and moves, along the one straight step its
// tiles feed by, over several columns: the regions of its tiles and of the band from them to the
// board's edge in that step's direction walk as one. Where its tiles or that band feed by another
// step (a turn, a diagonal, a portal's far end), and for side drops (they take from a neighbouring
// region), the whole board walks or none of it. So it does on a board where a creator may make a
// multi-tile piece: that piece lands over the columns beside the creator's as the pass comes to it,
// too late for their regions to walk along. The pass on which the portals' frame limit is crossed
// walks them all. A change to the board's tiles or to any tile's gravity draws the regions
// anew.

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kestrova/contracts/fwd.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/tile_changes.h"

namespace kestrova {

class DropRegions {
  public:
    // Reads the tiles that changed and decides which regions this pass walks. `bottomTiles` are where the
    // walks start, the same list while the regions stand (a caller that changes it calls `Forget`
    // first; debug builds compare it); `joined` asks for the whole board or nothing (a state whose drops
    // reach across regions); `portalsCut` is whether the portals' frame limit is passed; a board whose walks
    // take more than `maxWalkSteps` steps (gravity in a loop) is one region.
    void Prepare(IPlayGameController& controller, const TileLinks& bottomTiles, bool joined, bool portalsCut,
                 int maxWalkSteps);
    // Whether the tile's region walks this pass. A tile outside every region is never walked.
    bool Walks(const Tile& tile) const {
        if (allWalk_) return true;
        const int region = RegionOf(tile);
        return region >= 0 && Has(walks_, region);
    }
    // Calls `each` with the place in the board's tile list of every tile whose region walks this
    // pass: every place below `tileCount` when all of them walk.
    template <class Each>
    void ForEachWalkingPlace(std::size_t tileCount, Each&& each) const {
        if (allWalk_) {
            for (std::size_t i = 0; i < tileCount; ++i)
                each(i);
            return;
        }
        ForEachIn(walks_, [&](std::size_t at) {
            const Region& region = regions_[at];
            for (std::uint32_t i = 0; i < region.count; ++i)
                each(std::size_t{tilesByRegion_[region.first + i]});
        });
    }
    // A piece came to the tile (or a drop was started there) in this pass. After the walk's
    // ordered steps, a drop leaves its region unsettled too: it emptied a tile no later step fills.
    void NoteDrop(const Tile& tile) {
        if (const int region = RegionOf(tile); region >= 0) {
            Set(moved_, region);
            if (orderedStepsDone_) Set(unsettled_, region);
            CutFoot(region, static_cast<std::uint32_t>(tile.X() + width_ * tile.Y()));
        }
    }
    // A step of this pass's walk found the tile holding a piece that can move, with no piece
    // waited for: where the steps below it in its chain did too, it extends the chain's resting
    // foot (RestingFoot).
    void NoteResting(const Tile& tile) {
        const auto index = static_cast<std::uint32_t>(tile.X() + width_ * tile.Y());
        if (const int region = RegionOf(tile); region >= 0 && stepInChain_[index] == foot_[region])
            ++foot_[region];
    }
    // The walking regions' feet for this pass: the known ones where it leaves them out (a walk,
    // ForEachWalkStep, or a landed fall, which moves nothing of them), else from their bottoms.
    void BeginFeet(bool skip);
    // Whether this pass notes the walking regions' feet: it walks straight chains region by region,
    // each on its own.
    bool NotesFeet() const { return feetNoted_; }
    // How many steps of the tile's chain, from its bottom tile up, are known to stand as the last
    // walk over them left them: each holding a piece that can move, with no piece waited for and
    // nothing marked since. A walk finds them as it left them: each keeps its empty count, passes
    // none up and lists no source, so a walk of straight chains region by region leaves them out
    // (ForEachWalkStep). None for a tile outside the straight chains.
    std::uint32_t RestingFoot(const Tile& tile) const {
        const int region = RegionOf(tile);
        return region >= 0 ? foot_[region] : 0;
    }
    // The region's chain rests with `steps` pieces that can move from its bottom up, each holding
    // no count and listing no source: its foot, as a walk would note it.
    void NoteRestedFoot(std::size_t region, std::uint32_t steps) {
        assert(steps >= foot_[region] && "a rested chain's foot is shorter than the one it stood on");
        foot_[region] = steps;
    }
    // The same by region number.
    std::uint32_t RestingFootOf(std::size_t region) const { return foot_[region]; }
#ifndef NDEBUG
    // The same as the pass began: a walk that notes the feet checks its steps against it.
    std::uint32_t RestingFootBefore(const Tile& tile) const {
        const int region = RegionOf(tile);
        return region >= 0 && !footBefore_.empty() ? footBefore_[region] : 0;
    }
#endif
    // The tile's step in its straight chain, from the bottom (0); kNoStep outside them.
    static constexpr std::uint32_t kNoStep = ~std::uint32_t{0};
    std::uint32_t StepInChain(const Tile& tile) const {
        const int index = tile.X() + width_ * tile.Y();
        return RegionOf(tile) >= 0 ? stepInChain_[index] : kNoStep;
    }
    // A tile the walk left that may yet take a piece or pass one on at a later walk: open with no
    // piece come, held by a lock, or a passage. A region whose walk moved pieces and left no such
    // tile has settled: a walk now would move nothing more, so it is noted as still at once.
    void NoteWaiting(const Tile& tile) {
#ifndef NDEBUG
        if (holdWaiting_) return;
#endif
        if (const int region = RegionOf(tile); region >= 0) Set(unsettled_, region);
    }
    // A tile of a rested chain that stops the fall, held only by splashes' holds, and whose count
    // does not hang on them: once they let it go it is the same stop with the same count, so the
    // mark of that let-go tells its region nothing. The next pass that reads the marks leaves the
    // region still for that mark where the tile reads as now but for its locks, all let go.
    void NoteHeldStop(const Tile& tile);
    // The walk's ordered steps are over (ForEachWalkStep): what drops from here on is not theirs.
    void EndOrderedSteps() { orderedStepsDone_ = true; }
    // After the walk: a region that walked and moved nothing, or that settled (NoteWaiting), is
    // remembered as still, with what its tiles read and the drop counts its walk left. The regions left out
    // are not touched, and a still region that walked only because the others did notes its drop counts
    // alone: its tiles read as noted when the pass began, and a change made during the walk is marked for the
    // next. `landed`: the pass landed its falls (fall_landing.h) and walked nothing, so the only tiles it
    // changed held no creator before or after (a landing moves pieces between open tiles and pieces).
    void Finish(IPlayGameController& controller, bool landed = false);
    // Draws the regions for the board as it stands and reads its record of changes from here on,
    // as a level is read: the first pass then reads the marks made since, as any pass does, and
    // every region walks on it but those noted still since (NoteRestingChains). A board whose
    // record is not wired to its tiles draws them at its first pass.
    void Draw(IPlayGameController& controller, const TileLinks& bottomTiles, int maxWalkSteps);
    // As the regions are drawn: each straight chain whose every tile `rests` (a walk would find it
    // as it stands: it takes nothing, waits for nothing and keeps its empty count) is noted as
    // still, its resting foot up to its first tile whose piece cannot move, as a walk would leave
    // it; the first pass then walks the chains changed since, as any pass does. The multi-tile
    // pieces are measured as a first pass would measure them; where one reaches across regions by
    // more than one straight step, or a creator may make one, every region walks on the first
    // pass.
    template <class Rests>
    void NoteRestingChains(IPlayGameController& controller, Rests&& rests) {
        if (!MeasureApart(controller)) return;
        everyStill_ = true;
        for (std::size_t at = 0; at < regions_.size(); ++at) {
            const Region& region = regions_[at];
            bool still = Has(straight_, static_cast<int>(at));
            std::uint32_t foot = 0;
            for (std::uint32_t i = 0; still && i < region.steps; ++i) {
                const Tile& tile = WalkStep(chainSteps_[region.firstStep + i]);
                still = rests(tile);
                if (still && foot == i && tile.CanMove()) ++foot;
            }
            if (still) {
                Set(still_, static_cast<int>(at));
                foot_[at] = foot;
            }
            everyStill_ = everyStill_ && still;
        }
    }
    // Every region walks on the next pass.
    void Forget() {
        quiet_.record = nullptr;
        regions_.clear();
        still_.clear();
        walks_.clear();
        moved_.clear();
        unsettled_.clear();
        renote_.clear();
        joined_.clear();
        straight_.clear();
        heldStops_.clear();
        creatorTiles_.clear();
        creatorsGrouped_ = false;
        rectTiles_.clear();
        rectsMeasured_ = false;
        joinedAlways_ = false;
        everyStill_ = false;
    }
    bool AnyWalks() const { return anyWalks_; }
    // Whether every region walks this pass (and every tile counts as walking).
    bool AllWalk() const { return allWalk_; }
    // Whether a pass now would read nothing and walk nothing: every region still, and since the
    // last pass nothing marked, no tile that changes by its own state, no other search's walk and
    // the portals' frame limit on the same side. Takes nothing from the board's record. With
    // `readChanging`, whether a pass now would walk nothing: tiles that change by their own state
    // may stand on the board where each reads as its note (a later pass reads them again).
    bool ReadsNothing(IPlayGameController& controller, bool joined, bool portalsCut,
                      bool readChanging = false) const;
    // Whether the regions know the order of the whole walk: then the straight steps of a pass are
    // that order, kept to the walking regions (each region's walk reaches only its own tiles, so
    // leaving the others out keeps the order of the rest). None while they walk as one.
    bool HasWalkOrder() const { return !joinedAlways_ && !walkOrder_.empty(); }
    // Calls `each` with the tile of every step of the walking regions (of all, with `all`), in order.
    // Where some walk, their steps are marked by their places in the walk and taken in that order,
    // so a pass goes over its own steps only.
    // With `skipFeet` (a walk of straight chains region by region, WalksStraightChains, by a state
    // whose walk passes a movable piece's count up as it is), the steps of each walking chain's
    // resting foot are left out, and the walk's NoteResting extends the foot from there; without,
    // the walk notes each foot from its bottom.
    template <class Each>
    void ForEachWalkStep(bool all, bool skipFeet, Each&& each) {
        BeginFeet(skipFeet && !all);
        if (all || (allWalk_ && !skipsFeet_)) {
            for (Tile* tile : walkOrder_)
                each(*tile);
            return;
        }
        MarkWalkingSteps();
        for (std::size_t word = 0; word < walkingSteps_.size(); ++word)
            for (std::uint64_t bits = walkingSteps_[word]; bits != 0; bits &= bits - 1)
                each(*walkOrder_[word * 64 + static_cast<std::size_t>(std::countr_zero(bits))]);
    }

    // Whether this pass walks region by region (no region reads another's tiles) and every region
    // that walks is one straight chain: each of its tiles fed by at most one other, all of them by
    // the same straight step, from a bottom tile up. A fall there may land in one pass
    // (fall_landing.h).
    bool WalksStraightChains() const {
        if (!settles_ || !HasWalkOrder()) return false;
        for (std::size_t word = 0; word < walks_.size(); ++word)
            if ((walks_[word] & ~straight_[word]) != 0) return false;
        return true;
    }
    // Calls `each` with the places in the walk of every walking region's steps, in the walk's
    // order: for a straight chain, its tiles from the bottom up (WalkStep gives the tile of a place).
    // `each` takes the region's number and its steps.
    template <class Each>
    void ForEachWalkingChain(Each&& each) const {
        ForEachIn(walks_, [&](std::size_t at) {
            const Region& region = regions_[at];
            each(at, std::span<const std::uint32_t>(chainSteps_).subspan(region.firstStep, region.steps));
        });
    }
    Tile& WalkStep(std::uint32_t place) const { return *walkOrder_[place]; }

#ifndef NDEBUG
    // Debug builds walk every region and check that those left out would have walked in vain:
    // nothing moved there and the drop counts came out as they were.
    void RememberSkippedCounts(IPlayGameController& controller);
    void CheckSkippedWalkedInVain(IPlayGameController& controller) const;
    // While held, NoteWaiting notes nothing: for the walk over chains that have settled.
    void HoldWaiting(bool hold) { holdWaiting_ = hold; }
#endif

  private:
    // What the drop search reads of one tile, beyond the drop count its walk writes. A kind's
    // fixed answers and a tile's hidden entities change only with its entities, so with the same
    // version only the tiles with changing parts are asked again.
    struct Read {
        std::uint64_t version = 0;
        int locks = 0;
        bool dropLocked = false;
        bool visible = false;
        bool passesPieces = false;
        bool rect = false;      // holds a multi-tile piece
        bool changing = false;  // holds a kind that moves by its state, or hidden ones
        // Only for a changing tile or one holding a multi-tile piece: the answers and places that
        // can change while its entities stay.
        struct ChangingParts {
            std::uint32_t movers = 0;  // bit i: the i-th entity by layer moves by its state and now moves
            std::uint32_t hiddenPlacing = 0;     // bit i: the i-th hidden entity allows placing a piece
            std::int32_t rect[4] = {};           // the first multi-tile entity's place and size
            const Entity* rectEntity = nullptr;  // that entity
            bool operator==(const ChangingParts&) const = default;
        } parts;
        // The parts count only for a changing tile or one holding a multi-tile piece; a note
        // leaves them as they were otherwise.
        bool operator==(const Read& other) const {
            return version == other.version && locks == other.locks && dropLocked == other.dropLocked &&
                   visible == other.visible && passesPieces == other.passesPieces && rect == other.rect &&
                   changing == other.changing && (!(changing || rect) || parts == other.parts);
        }
    };
    static Read ReadTile(const Tile& tile) {
        Read read;
        ReadInto(tile, read);
        return read;
    }
    static void ReadInto(const Tile& tile, Read& read);
    // Whether what the tile answers can change while its entities stay (its note is read each pass).
    // A multi-tile piece changes its place only as it moves, which marks its tiles.
    static bool ChangesByItsState(const Tile& tile);
    // Release builds note only the changing tiles: the others are told by their marks.
#ifdef NDEBUG
    static constexpr bool kNotesEveryTile = false;
#else
    static constexpr bool kNotesEveryTile = true;
#endif
    // The place and size of a multi-tile piece as one pass read them: one read serves all its tiles.
    struct RectRead {
        const Entity* entity;
        std::int32_t place[4];  // x, y, width, height
        bool joined;            // JoinAroundRects has joined what it reaches
    };
    // Where `rects` holds the entity's read, reading it first when it does not.
    static std::size_t ReadRect(const Entity& entity, const IRect& rect, std::vector<RectRead>& rects);
    // With `rects`, a multi-tile piece already read there is not asked again.
    static Read::ChangingParts ReadChangingParts(const Tile& tile, std::vector<RectRead>* rects = nullptr);
    // For a tile whose entities are the ones `read` noted: whether their answers by their state
    // and the multi-tile piece's place are as noted, asking only the kinds that change them.
    static bool PartsAsBefore(const Tile& tile, const Read& read, std::vector<RectRead>& rects);
    // The same as `ReadTile(tile) == read`, reading no more than it must.
    static bool ReadsAsBefore(const Tile& tile, const Read& read, std::vector<RectRead>* rects = nullptr) {
        return tile.DropSearchVersion() == read.version && tile.GetLockCount() == read.locks &&
               tile.IsLockedDrop() == read.dropLocked && tile.IsVisible() == read.visible &&
               tile.CanPassThroughPiece() == read.passesPieces &&
               (!(read.changing || read.rect) || ReadChangingParts(tile, rects) == read.parts);
    }

    struct Region {
        std::uint32_t first = 0;  // its tiles' places, in tilesByRegion_
        std::uint32_t count = 0;
        // Its steps' places in the walk as bits: `words` words of stepMasks_ from `firstMask`, for
        // the words of walkingSteps_ from `firstWord`.
        std::uint32_t firstMask = 0;
        std::uint32_t firstWord = 0;
        std::uint32_t words = 0;
        // Its steps' places in the walk, in order: `steps` of chainSteps_ from `firstStep`.
        std::uint32_t firstStep = 0;
        std::uint32_t steps = 0;
    };

    static constexpr std::uint64_t kNeverAsked = ~std::uint64_t{0};
    // What the regions know of one tile of the board's tile list.
    // What a pass reads of a marked tile's note (the tile, its layout and region, whether it held a
    // multi-tile piece, its creator's last ask) stands in its first 32 bytes, on one cache line
    // whatever the note's place in the list; the read, which only changing tiles need, follows.
    struct alignas(32) Note {
        const Tile* tile = nullptr;  // the tile the regions were drawn for
        std::uint32_t layout = 0;    // its gravity version then
        int region = -1;             // -1 outside every region
        int dropCount = 0;           // as the region's last still walk left the tile
        bool heldRect = false;       // held a multi-tile piece when they were last measured (rectTiles_)
        // The version of its entities at which its creator was last asked.
        std::uint64_t creatorAsked = kNeverAsked;
        Read read;  // the same, for a changing tile (for every tile in debug builds)
    };
    static_assert(offsetof(Note, read) <= 32, "a note's first fields stand on one line");

    // What the regions are this pass, as sets of regions by their numbers: a bit for each, a word
    // for 64 (a board has a dozen or so), so that a pass sets, clears and walks them a word at a time.
    using RegionSet = std::vector<std::uint64_t>;
    static bool Has(const RegionSet& set, int region) {
        return (set[static_cast<std::size_t>(region) / 64] >> (region % 64)) & 1u;
    }
    static void Set(RegionSet& set, int region) {
        set[static_cast<std::size_t>(region) / 64] |= std::uint64_t{1} << (region % 64);
    }
    template <class Each>
    static void ForEachIn(const RegionSet& set, Each&& each) {
        for (std::size_t word = 0; word < set.size(); ++word)
            for (std::uint64_t bits = set[word]; bits != 0; bits &= bits - 1)
                each(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    }
    // Every region: the bits below regions_.size().
    std::uint64_t AllIn(std::size_t word) const {
        const std::size_t left = regions_.size() - word * 64;
        return left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
    }
    int RegionOf(const Tile& tile) const {
        const int index = tile.X() + width_ * tile.Y();
        return index >= 0 && index < static_cast<int>(notes_.size()) ? notes_[index].region : -1;
    }
    void Build(IPlayGameController& controller, const TileLinks& bottomTiles, int maxWalkSteps);
    // Whether the drawn regions walk each on its own or joined by the multi-tile pieces' reach
    // (MeasureRects, which this does), reading the board's record.
    bool MeasureApart(IPlayGameController& controller);
    // ReadsNothing, asked of the regions and the record as they stand.
    bool ReadsNothingNow(IPlayGameController& controller, bool joined, bool portalsCut,
                         bool readChanging = false) const;
    // Whether every tile on the record's changing list reads as its note (ReadChanging would
    // leave every region still).
    bool ChangingReadAsNoted(IPlayGameController& controller) const;
    // Whether the last pass read nothing, with the same arguments, and the record has not moved
    // since (TileChanges::Version): only a pass that reads something changes the regions.
    bool StaysQuiet(IPlayGameController& controller, bool joined, bool portalsCut) const;
    // Whether the mark of the tile at this place is the let-go of a held stop (NoteHeldStop).
    bool LetGoAsHeld(std::uint32_t index, const Tile& tile) const;
    // Fills creatorsByRegion_ and creatorStarts_ from creatorTiles_.
    void GroupCreators();
    // Fills walkingSteps_ for this pass (less the resting feet, where the walk skips them).
    void MarkWalkingSteps();
    // The tile at this place changed, or came into a walk in a way the foot does not follow: the
    // region's foot ends below it.
    void CutFoot(int region, std::uint32_t index) {
        if (foot_[region] > stepInChain_[index]) foot_[region] = stepInChain_[index];
    }
    void ForgetFeet() { std::fill(foot_.begin(), foot_.end(), 0); }
    // Whether the region is one straight chain (WalksStraightChains), as its tiles were wired.
    bool IsStraightChain(const Region& region) const;
    // Whether the regions still fit the tile at a place of the board's list (its note's tile, with
    // the same gravity), asking a creator put there since.
    bool Fits(IPlayGameController& controller, const Tile* tile, Note& note) {
        if (tile != note.tile) return false;
        if (!tile) return true;
        AskCreator(controller, *tile, note);
        // The version holds the gravity's: a change there draws the regions anew.
        return LayoutOf(*tile) == note.layout;
    }
    // The tile's gravity version (the high half of its drop search version).
    static std::uint32_t LayoutOf(const Tile& tile) {
        return static_cast<std::uint32_t>(tile.DropSearchVersion() >> 32);
    }
    // The tile's region walks this pass.
    void WalkWith(const Note& note) {
        if (note.region < 0 || Has(walks_, note.region)) return;
        Set(walks_, note.region);
        Set(renote_, note.region);
        ++walking_;
    }
    // Reads the tile at this place again (one that changes by its entities' state; any, for its
    // drop count, after another search's walk): whether the regions still fit it, and whether its
    // region must walk. A changing tile's note follows what it reads; a creator there that may
    // make a multi-tile piece joins the board.
    bool ReadChanging(IPlayGameController& controller, std::uint32_t index);
    bool ReadCount(IPlayGameController& controller, std::uint32_t index);
    // What the walk changed: the creators on its tiles asked again, and the changing tiles of the
    // regions that stay still noted as it left them. The marks of a walk of regions each on its
    // own tell nothing (debug builds check); the others' are read by the next pass.
    void NoteWalkChanges(IPlayGameController& controller, bool landed);
    // The reader listens to the record again.
    void Listen(IPlayGameController& controller);
#ifdef NDEBUG
    static constexpr bool kLooksAwayDuringWalks = true;
#else
    static constexpr bool kLooksAwayDuringWalks = false;
#endif
    // Asks the tile's creator, once for each version of its entities (most tiles hold none).
    void AskCreator(IPlayGameController& controller, const Tile& tile, Note& note) {
        if (!makesRects_ && tile.HasCreator() && note.creatorAsked != tile.DropSearchVersion())
            AskCreatorAgain(controller, tile, note);
    }
    void AskCreatorAgain(IPlayGameController& controller, const Tile& tile, Note& note);
    // Marks in joined_ the regions that the movable multi-tile pieces on rectTiles_ reach: false
    // where one reaches by more than one straight step, which joins the whole board.
    bool JoinAroundRects();
    // Lists in rectTiles_ the tiles of the regions that hold a multi-tile piece (by the record's
    // keys; by every tile without a record) and measures what those pieces reach (JoinAroundRects).
    void MeasureRects(const TileChanges* changes);
    bool JoinAroundRect(const std::int32_t (&place)[4]);
    // Every joined region walks if any of them does.
    void JoinWalks();
    // How a tile feeds the tiles that the walk reaches it from: a bit for each of the four straight
    // steps to a neighbour (down, left, up, right), and one for any other step.
    static constexpr std::uint8_t kOtherStep = 16;
    // The step from a feeder to the tile it feeds, by the tile's place less the feeder's.
    static std::uint8_t StepBit(int dx, int dy);
#ifndef NDEBUG
    void CheckUnreadAsNoted(const TileList& tiles, const TileChanges::Reader::Marks& marks,
                            const TileChanges& changes) const;
#endif

    std::vector<Note> notes_;          // by the tile's place in the board's tile list, its index
    std::vector<std::uint8_t> feeds_;  // the same: the steps the tile feeds by (StepBit)
    // The same, as the regions were drawn: whether the walk reached the tile, and whether more
    // than one tile feeds it.
    static constexpr std::uint8_t kReached = 1;
    static constexpr std::uint8_t kFedBySeveral = 2;
    std::vector<std::uint8_t> shapes_;
    std::vector<int> scratch_;  // what drawing the regions works with
    int width_ = 0;
    int height_ = 0;
    std::vector<Tile*> bottomTiles_;  // the walks' starts the regions were drawn for
    std::vector<Region> regions_;     // empty until drawn; cleared to draw them anew
    // The regions whose last walk moved nothing: their tiles' notes hold what they read then.
    RegionSet still_;
    RegionSet walks_;  // those that walk this pass
    RegionSet moved_;  // those where a piece came this pass
    // Those whose walk left a tile waiting (NoteWaiting) this pass, or had a drop after its steps.
    RegionSet unsettled_;
    // Those whose tiles' notes may not hold what they read this pass: not still, or a tile reads
    // otherwise. A still region that walks only with the others keeps its notes but the counts.
    RegionSet renote_;
    RegionSet joined_;                          // this pass: those a movable multi-tile piece reaches
    std::size_t walking_ = 0;                   // how many of them walk this pass, as read so far
    std::vector<std::uint32_t> tilesByRegion_;  // the places of each region's tiles, region by region
    std::vector<Tile*> walkOrder_;              // the whole walk's steps, as the regions were drawn
    std::vector<std::uint64_t> stepMasks_;      // each region's steps, region by region (Region::firstMask)
    std::vector<std::uint64_t> walkingSteps_;   // a bit for each step of a walking region, by place
    std::vector<std::uint32_t> chainSteps_;     // each region's steps' places in the walk, region by region
    RegionSet straight_;                        // the regions that are straight chains
    // By tile place: its step in its region's chain from the bottom, for a straight chain's tile
    // (kNoStep elsewhere, which no foot reaches).
    std::vector<std::uint32_t> stepInChain_;
    std::vector<std::uint32_t> foot_;  // by region: its resting foot, as this pass's walk notes it
    bool feetNoted_ = false;           // this pass notes the walking regions' feet
    bool skipsFeet_ = false;           // this pass's walk leaves the known feet out
#ifndef NDEBUG
    std::vector<std::uint32_t> footBefore_;  // the feet as the pass began, for debug builds' check
#endif
    TileChanges::Reader changes_;              // the board's tiles marked since the last pass
    std::vector<std::uint32_t> creatorTiles_;  // the places of the tiles a creator was asked on
    // The same by region (those in none left out): region r's from creatorStarts_[r] up to the
    // next region's start. Grouped again after a creator joins the list.
    std::vector<std::uint32_t> creatorsByRegion_;
    std::vector<std::uint32_t> creatorStarts_;
    bool creatorsGrouped_ = false;
    // This pass's regions walk each on its own, so the walk's changes tell nothing to the next pass.
    bool walkKnown_ = false;
    // The reader stopped listening while the regions walk (release builds: kLooksAwayDuringWalks).
    bool lookingAway_ = false;
    // The multi-tile pieces were measured (MeasureRects) with none of their tiles marked since, and
    // whether they reached across regions then.
    bool rectsMeasured_ = false;
    bool rectsCross_ = false;
    std::vector<std::uint32_t>
        rectTiles_;                    // as last measured: the places in regions that hold a multi-tile piece
    std::vector<RectRead> rectsRead_;  // this pass: the multi-tile pieces read
    // The held stops noted since the last pass that read the marks, with what they read then.
    struct HeldStop {
        std::uint32_t index;
        std::uint64_t version;
        bool dropLocked;
        bool visible;
        bool passesPieces;
    };
    std::vector<HeldStop> heldStops_;
    std::uint64_t dropWalksSeen_ = 0;  // the record's count of walks after this one's last
    // The last pass that read nothing: the record, its version then, and the pass's arguments
    // (no record once a pass reads something).
    struct Quiet {
        const TileChanges* record = nullptr;
        std::uint64_t version = 0;
        bool joined = false;
        bool portalsCut = false;
    } quiet_;
    bool joinedAlways_ = false;  // one region: a walk over its step limit, or tiles out of place
    bool makesRects_ = false;    // a creator on the board may make a multi-tile piece
    // The last pass that walked, walked every region and all of them stayed still: what a joined
    // pass needs before it skips, as its regions read each other's tiles.
    bool joinedStill_ = false;
    bool everyStill_ = false;  // every region is still (none while they walk as one)
    bool portalsCut_ = false;
    // This pass walks region by region in the order of the whole walk, with no region reading
    // another's tiles: a region that moved can settle.
    bool settles_ = false;
    bool orderedStepsDone_ = false;
    bool anyWalks_ = true;
    bool allWalk_ = true;
#ifndef NDEBUG
    std::vector<int> skippedCounts_;  // -1 for a tile whose region walks
    bool holdWaiting_ = false;
#endif
};

}  // namespace kestrova
