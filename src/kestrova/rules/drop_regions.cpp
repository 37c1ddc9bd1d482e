#include "kestrova/rules/drop_regions.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "kestrova/contracts/play_game_controller.h"

namespace kestrova {

namespace {

int Root(int* parent, int i) {
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

void Join(int* parent, int a, int b) {
    a = Root(parent, a);
    b = Root(parent, b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
}

}  // namespace

bool DropRegions::ChangesByItsState(const Tile& tile) {
    return tile.Entities().AnyMobilityChanges() || tile.HidesEntities();
}

void DropRegions::ReadInto(const Tile& tile, Read& read) {
    read.version = tile.DropSearchVersion();
    read.locks = tile.GetLockCount();
    read.dropLocked = tile.IsLockedDrop();
    read.visible = tile.IsVisible();
    read.passesPieces = tile.CanPassThroughPiece();
    read.rect = tile.Entities().AnyRect();
    read.changing = ChangesByItsState(tile);
    if (read.changing || read.rect) read.parts = ReadChangingParts(tile);
}

std::size_t DropRegions::ReadRect(const Entity& entity, const IRect& rect, std::vector<RectRead>& rects) {
    // A piece's tiles mostly come one after another.
    if (!rects.empty() && rects.back().entity == &entity) return rects.size() - 1;
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].entity == &entity) return i;
    rects.push_back({&entity, {rect.X(), rect.Y(), rect.Width(), rect.Height()}, false});
    return rects.size() - 1;
}

DropRegions::Read::ChangingParts DropRegions::ReadChangingParts(const Tile& tile,
                                                                std::vector<RectRead>* rects) {
    Read::ChangingParts parts;
    std::uint32_t bit = 1;
    // A kind that keeps its answer to CanMove, or that is no multi-tile piece, is asked nothing:
    // the entities are the same while the version is.
    bool rectSeen = !tile.Entities().AnyRect();
    for (Entity* entity : tile.Entities().Sorted()) {
        if (entity->Has(EntityTrait::MobilityChanges) && entity->CanMove()) parts.movers |= bit;
        bit <<= 1;
        if (IRect* rect = rectSeen ? nullptr : entity->AsRect()) {
            rectSeen = true;
            parts.rectEntity = entity;
            if (rects) {
                const RectRead& read = (*rects)[ReadRect(*entity, *rect, *rects)];
                std::copy(std::begin(read.place), std::end(read.place), parts.rect);
            } else {
                parts.rect[0] = rect->X();
                parts.rect[1] = rect->Y();
                parts.rect[2] = rect->Width();
                parts.rect[3] = rect->Height();
            }
        }
    }
    bit = 1;
    for (const auto& hidden : tile.HiddenEntities()) {
        if (hidden->CanPlacePiece()) parts.hiddenPlacing |= bit;
        bit <<= 1;
    }
    parts.hiddenPlacing |= bit;  // and how many there are
    return parts;
}

bool DropRegions::PartsAsBefore(const Tile& tile, const Read& read, std::vector<RectRead>& rects) {
    if (tile.Entities().AnyMobilityChanges()) {
        std::uint32_t movers = 0;
        std::uint32_t bit = 1;
        for (Entity* entity : tile.Entities().Sorted()) {
            if (entity->Has(EntityTrait::MobilityChanges) && entity->CanMove()) movers |= bit;
            bit <<= 1;
        }
        if (movers != read.parts.movers) return false;
    }
    std::uint32_t hiddenPlacing = 0;
    std::uint32_t bit = 1;
    for (const auto& hidden : tile.HiddenEntities()) {
        if (hidden->CanPlacePiece()) hiddenPlacing |= bit;
        bit <<= 1;
    }
    if ((hiddenPlacing | bit) != read.parts.hiddenPlacing) return false;
#ifndef NDEBUG
    // A multi-tile piece takes another place or size only as it moves onto other tiles or leaves
    // some, which marks them.
    if (const Entity* entity = read.parts.rectEntity) {
        const RectRead& now = rects[ReadRect(*entity, *entity->AsRect(), rects)];
        assert(std::equal(std::begin(now.place), std::end(now.place), std::begin(read.parts.rect)) &&
               "a multi-tile piece changed its place without marking its tiles");
    }
#else
    (void)rects;
#endif
    return true;
}

void DropRegions::Build(IPlayGameController& controller, const TileLinks& bottomTiles, int maxWalkSteps) {
    const TileList& tiles = controller.Tiles();
    const int count = static_cast<int>(tiles.size());
    quiet_.record = nullptr;
    rectTiles_.clear();
    heldStops_.clear();
    notes_.assign(count, Note{});
    feeds_.assign(count, 0);
    bottomTiles_.assign(bottomTiles.begin(), bottomTiles.end());
    regions_.clear();
    for (RegionSet* set : {&still_, &walks_, &moved_, &unsettled_, &renote_, &joined_, &straight_})
        set->clear();
    walkOrder_.clear();
    creatorTiles_.clear();
    creatorsGrouped_ = false;
    joinedStill_ = false;
    joinedAlways_ = false;
    everyStill_ = false;
    makesRects_ = false;
    width_ = controller.Width();
    height_ = width_ > 0 ? count / width_ : 0;
    stepInChain_.assign(count, kNoStep);
    foot_.clear();
    for (int i = 0; i < count; ++i) {
        if (Tile* tile = tiles[i].Get()) {
            Note& note = notes_[i];
            note.tile = tile;
            note.layout = LayoutOf(*tile);
            if (kNotesEveryTile || ChangesByItsState(*tile)) ReadInto(*tile, note.read);
            AskCreator(controller, *tile, note);
            // A region is found by the tile's place: a board that lists its tiles otherwise is one.
            if (tile->X() + width_ * tile->Y() != i) joinedAlways_ = true;
        }
    }
    if (joinedAlways_) return;

    // The walk of a pass, without its drops: each tile joins the tiles that feed it, and a
    // diagonal feeder also the two tiles whose walls close that corner. The walk's steps come in
    // the order of its queue, which starts with the bottom tiles. A join hangs the higher place
    // under the lower, so every tile's parent stands at or before it.
    scratch_.resize(2 * static_cast<std::size_t>(count));
    int* parent = scratch_.data();
    int* regionOfRoot = parent + count;
    std::iota(parent, parent + count, 0);
    std::fill(regionOfRoot, regionOfRoot + count, -1);
    shapes_.assign(count, 0);
    walkOrder_.reserve(bottomTiles.size() + static_cast<std::size_t>(count));
    walkOrder_.assign(bottomTiles.begin(), bottomTiles.end());
    for (std::size_t head = 0; head < walkOrder_.size(); ++head) {
        if (static_cast<int>(head) >= maxWalkSteps) {
            joinedAlways_ = true;  // the walk runs into its step limit: the order of its steps counts
            walkOrder_.clear();
            return;
        }
        Tile* tile = walkOrder_[head];
        if (!tile) continue;
        const int x = tile->X();
        const int y = tile->Y();
        const int index = x + width_ * y;
        int feeders = 0;
        for (Tile* feeder : tile->GravityRiseDirectionSpan()) {
            if (!feeder) continue;
            ++feeders;
            const int dx = x - feeder->X();
            const int dy = y - feeder->Y();
            const int at = index - dx - width_ * dy;
            feeds_[at] |= StepBit(dx, dy);
            Join(parent, index, at);
            if ((dx == 1 || dx == -1) && (dy == 1 || dy == -1)) {
                // Both corners lie on the board's grid, where it has tiles.
                for (const int corner : {index - dx, at + dx})
                    if (tiles[corner]) Join(parent, index, corner);
            }
            walkOrder_.push_back(feeder);
        }
        shapes_[index] |= feeders > 1 ? kReached | kFedBySeveral : kReached;
    }
    std::erase(walkOrder_, nullptr);
    // A region for each set of joined tiles that a walk reaches, numbered by its first reached
    // tile in board order; a corner tile that none reaches is still read with its region. Tiles
    // joined to nothing walked are never walked. In board order each tile's parent is settled to
    // its root before the tile is: one look settles it.
    for (int i = 0; i < count; ++i) {
        const int root = parent[i] = parent[parent[i]];
        if ((shapes_[i] & kReached) && regionOfRoot[root] < 0) {
            regionOfRoot[root] = static_cast<int>(regions_.size());
            regions_.emplace_back();
        }
    }
    for (int i = 0; i < count; ++i) {
        const int region = regionOfRoot[parent[i]];
        notes_[i].region = region;
        if (region >= 0) ++regions_[region].count;
    }
    // Drawn anew: none is still, and all walk this pass with their notes to be taken.
    const std::size_t setWords = (regions_.size() + 63) / 64;
    for (RegionSet* set : {&still_, &moved_, &unsettled_, &joined_, &straight_})
        set->assign(setWords, 0);
    rectsMeasured_ = false;
    walks_.assign(setWords, 0);
    for (std::size_t word = 0; word < setWords; ++word)
        walks_[word] = AllIn(word);
    renote_ = walks_;
    std::uint32_t first = 0;
    for (Region& region : regions_) {
        region.first = first;
        first += std::exchange(region.count, 0);
    }
    tilesByRegion_.resize(first);
    for (int i = 0; i < count; ++i) {
        if (const int region = notes_[i].region; region >= 0) {
            Region& each = regions_[region];
            tilesByRegion_[each.first + each.count++] = static_cast<std::uint32_t>(i);
        }
    }
    // Each region's steps as bits by their places in the walk, over the words from its first
    // step's to its last's, so that a pass marks its walking steps a word at a time; and its steps
    // in the walk's order, region by region.
    std::vector<int>& regionOfStep = scratch_;  // done with the roots
    regionOfStep.resize(walkOrder_.size());
    for (std::uint32_t place = 0; place < walkOrder_.size(); ++place) {
        const Tile& tile = *walkOrder_[place];
        const int at = notes_[tile.X() + width_ * tile.Y()].region;
        regionOfStep[place] = at;
        Region& region = regions_[at];
        if (region.steps++ == 0) region.firstWord = place / 64;
        region.words = place / 64 - region.firstWord + 1;
    }
    std::uint32_t firstMask = 0;
    std::uint32_t firstStep = 0;
    for (Region& region : regions_) {
        region.firstMask = firstMask;
        firstMask += region.words;
        region.firstStep = firstStep;
        firstStep += std::exchange(region.steps, 0);
    }
    stepMasks_.assign(firstMask, 0);
    walkingSteps_.assign((walkOrder_.size() + 63) / 64, 0);
    chainSteps_.resize(walkOrder_.size());
    for (std::uint32_t place = 0; place < walkOrder_.size(); ++place) {
        Region& region = regions_[regionOfStep[place]];
        stepMasks_[region.firstMask + place / 64 - region.firstWord] |= std::uint64_t{1} << (place % 64);
        chainSteps_[region.firstStep + region.steps++] = place;
    }
    stepInChain_.assign(count, kNoStep);
    for (std::size_t at = 0; at < regions_.size(); ++at) {
        const Region& region = regions_[at];
        if (!IsStraightChain(region)) continue;
        Set(straight_, static_cast<int>(at));
        for (std::uint32_t i = 0; i < region.steps; ++i) {
            const Tile& tile = *walkOrder_[chainSteps_[region.firstStep + i]];
            stepInChain_[static_cast<std::size_t>(tile.X() + width_ * tile.Y())] = i;
        }
    }
    foot_.assign(regions_.size(), 0);
}

void DropRegions::Draw(IPlayGameController& controller, const TileLinks& bottomTiles, int maxWalkSteps) {
    Forget();
    TileChanges* changes = controller.Changes();
    if (!changes || changes->TileCount() != controller.Tiles().size()) return;
    Build(controller, bottomTiles, maxWalkSteps);
    // What changed before now is read by no one: none of the regions is still yet.
    (void)changes_.Take(*changes);
    dropWalksSeen_ = changes->DropWalks();
}

bool DropRegions::MeasureApart(IPlayGameController& controller) {
    TileChanges* changes = controller.Changes();
    if (regions_.empty() || joinedAlways_ || makesRects_ || !changes || !changes_.Reads(*changes))
        return false;
    rectsRead_.clear();
    MeasureRects(changes);
    return !rectsCross_;
}

bool DropRegions::IsStraightChain(const Region& region) const {
    // Each tile stepped on once (a tile that feeds two, or a corner never stepped on, breaks it).
    if (region.steps != region.count) return false;
    std::uint8_t step = 0;
    for (std::uint32_t i = 0; i < region.steps; ++i) {
        const Tile& tile = *walkOrder_[chainSteps_[region.firstStep + i]];
        const auto index = static_cast<std::size_t>(tile.X() + width_ * tile.Y());
        if (shapes_[index] & kFedBySeveral) return false;
        // Only the bottom tile, the walk's start, feeds nothing.
        const std::uint8_t feeds = feeds_[index];
        if (feeds == 0) continue;
        if (feeds == kOtherStep || (feeds & (feeds - 1)) != 0 || (step != 0 && feeds != step)) return false;
        step = feeds;
    }
    return true;
}

void DropRegions::GroupCreators() {
    creatorStarts_.assign(regions_.size() + 1, 0);
    for (const std::uint32_t index : creatorTiles_)
        if (const int region = notes_[index].region; region >= 0) ++creatorStarts_[region + 1];
    for (std::size_t at = 1; at < creatorStarts_.size(); ++at)
        creatorStarts_[at] += creatorStarts_[at - 1];
    creatorsByRegion_.resize(creatorStarts_.back());
    std::vector<int>& next = scratch_;  // where each region's next creator goes
    next.assign(creatorStarts_.begin(), creatorStarts_.end() - 1);
    for (const std::uint32_t index : creatorTiles_)
        if (const int region = notes_[index].region; region >= 0)
            creatorsByRegion_[static_cast<std::size_t>(next[region]++)] = index;
    creatorsGrouped_ = true;
}

void DropRegions::MarkWalkingSteps() {
    std::fill(walkingSteps_.begin(), walkingSteps_.end(), 0);
    ForEachIn(walks_, [&](std::size_t at) {
        const Region& region = regions_[at];
        for (std::uint32_t i = 0; i < region.words; ++i)
            walkingSteps_[region.firstWord + i] |= stepMasks_[region.firstMask + i];
        if (!skipsFeet_) return;
        for (std::uint32_t i = 0; i < foot_[at]; ++i) {
            const std::uint32_t place = chainSteps_[region.firstStep + i];
            walkingSteps_[place / 64] &= ~(std::uint64_t{1} << (place % 64));
        }
    });
}

void DropRegions::BeginFeet(bool skip) {
    // Only a walk of straight chains region by region leaves the feet as it notes them: one that
    // walks as one notes none. (Where a multi-tile piece joins regions, the record hears the walk,
    // and the next pass's marks end the feet below what it changed.)
    feetNoted_ = WalksStraightChains();
    skipsFeet_ = skip && feetNoted_;
#ifndef NDEBUG
    footBefore_ = foot_;
#endif
    // A walk from the bottom notes each foot anew.
    if (!skipsFeet_) ForEachIn(walks_, [&](std::size_t at) { foot_[at] = 0; });
}

std::uint8_t DropRegions::StepBit(int dx, int dy) {
    if (dx == 0 && dy == -1) return 1;
    if (dx == -1 && dy == 0) return 2;
    if (dx == 0 && dy == 1) return 4;
    if (dx == 1 && dy == 0) return 8;
    return kOtherStep;
}

void DropRegions::AskCreatorAgain(IPlayGameController& controller, const Tile& tile, Note& note) {
    if (note.creatorAsked == kNeverAsked) {
        creatorTiles_.push_back(static_cast<std::uint32_t>(&note - notes_.data()));
        creatorsGrouped_ = false;
    }
    note.creatorAsked = tile.DropSearchVersion();
    for (Entity* entity : tile.Entities().Sorted())
        if (entity->IsCreator() && entity->MayMakeMultiTilePieces(controller)) makesRects_ = true;
}

bool DropRegions::ReadChanging(IPlayGameController& controller, std::uint32_t index) {
    Note& note = notes_[index];
    const Tile* tile = controller.Tiles()[index].Get();
    if (!Fits(controller, tile, note)) return false;
    if (!tile || note.region < 0) return true;
    // A change to its entities, locks or flags marks the tile; what the walk reads of its entities
    // by their state does not.
    if (!Has(walks_, note.region) &&
        !(tile->DropSearchVersion() == note.read.version && tile->DropCount() == note.dropCount &&
          PartsAsBefore(*tile, note.read, rectsRead_))) {
        ReadInto(*tile, note.read);
        WalkWith(note);
    }
    assert(Has(walks_, note.region) || ReadsAsBefore(*tile, note.read));
    return true;
}

bool DropRegions::ReadCount(IPlayGameController& controller, std::uint32_t index) {
    Note& note = notes_[index];
    const Tile* tile = controller.Tiles()[index].Get();
    if (!Fits(controller, tile, note)) return false;
    if (tile && note.region >= 0 && tile->DropCount() != note.dropCount) WalkWith(note);
    return true;
}

void DropRegions::MeasureRects(const TileChanges* changes) {
    for (const std::uint32_t index : rectTiles_)
        notes_[index].heldRect = false;
    rectTiles_.clear();
    if (changes) {
        const PlaceKeys& keys = changes->Keys();
        for (std::size_t at = keys.Next(TileChanges::kMultiTile, 0); at != PlaceKeys::kNone;
             at = keys.Next(TileChanges::kMultiTile, at + 1))
            if (notes_[at].region >= 0) rectTiles_.push_back(static_cast<std::uint32_t>(at));
    } else {
        for (std::uint32_t index = 0; index < notes_.size(); ++index)
            if (notes_[index].tile && notes_[index].region >= 0 && notes_[index].tile->Entities().AnyRect())
                rectTiles_.push_back(index);
    }
    for (const std::uint32_t index : rectTiles_)
        notes_[index].heldRect = true;
    if (rectTiles_.empty()) {
        std::fill(joined_.begin(), joined_.end(), 0);
        rectsCross_ = false;
    } else {
        rectsCross_ = !JoinAroundRects();
    }
    rectsMeasured_ = true;
}

bool DropRegions::JoinAroundRects() {
    std::fill(joined_.begin(), joined_.end(), 0);
    for (const std::uint32_t index : rectTiles_) {
        const Note& note = notes_[index];
        for (Entity* entity : note.tile->Entities().Sorted()) {
            const IRect* rect = entity->AsRect();
            // A kind that keeps its answer and does not move never asks for room.
            if (!rect || (!entity->Has(EntityTrait::MobilityChanges) && !entity->CanMove())) continue;
            if (note.region >= 0) Set(joined_, note.region);
            RectRead& read = rectsRead_[ReadRect(*entity, *rect, rectsRead_)];
            if (read.joined) continue;
            read.joined = true;
            if (!JoinAroundRect(read.place)) return false;
        }
    }
    return true;
}

bool DropRegions::JoinAroundRect(const std::int32_t (&place)[4]) {
    int x0 = std::max(place[0], 0);
    int y0 = std::max(place[1], 0);
    int x1 = std::min(place[0] + place[2], width_) - 1;
    int y1 = std::min(place[1] + place[3], height_) - 1;
    const auto indexAt = [&](int x, int y) { return static_cast<std::size_t>(x + width_ * y); };
    // A walk asks for room and moves the piece only from a tile that feeds another.
    std::uint8_t steps = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            steps |= feeds_[indexAt(x, y)];
    if (steps == 0) return true;
    if ((steps & (steps - 1)) != 0 || (steps & kOtherStep) != 0) return false;
    // The room check looks, and the piece moves, along that step up to the board's edge.
    if (steps == 1) y0 = 0;
    if (steps == 2) x0 = 0;
    if (steps == 4) y1 = height_ - 1;
    if (steps == 8) x1 = width_ - 1;
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            const std::size_t index = indexAt(x, y);
            // Where the band turns, the piece could leave it in one pass.
            if ((feeds_[index] & ~steps) != 0) return false;
            if (notes_[index].region >= 0) Set(joined_, notes_[index].region);
        }
    }
    return true;
}

bool DropRegions::ReadsNothing(IPlayGameController& controller, bool joined, bool portalsCut,
                               bool readChanging) const {
    if (StaysQuiet(controller, joined, portalsCut)) {
        assert(ReadsNothingNow(controller, joined, portalsCut) && "the record moved without its version");
        return true;
    }
    return ReadsNothingNow(controller, joined, portalsCut, readChanging);
}

bool DropRegions::StaysQuiet(IPlayGameController& controller, bool joined, bool portalsCut) const {
    const TileChanges* changes = controller.Changes();
    return quiet_.record != nullptr && changes == quiet_.record && changes->Version() == quiet_.version &&
           joined == quiet_.joined && portalsCut == quiet_.portalsCut && changes_.Reads(*changes) &&
           controller.Tiles().size() == notes_.size();
}

bool DropRegions::ReadsNothingNow(IPlayGameController& controller, bool joined, bool portalsCut,
                                  bool readChanging) const {
    if (!everyStill_ || lookingAway_ || regions_.empty() || portalsCut != portalsCut_ ||
        ((joined || makesRects_) && !joinedStill_))
        return false;
    // A record of other tiles than the list (a board filled but not wired) tells nothing.
    const TileChanges* changes = controller.Changes();
    if (!changes || !changes_.Reads(*changes) || changes_.HasMarks(*changes) ||
        (!readChanging && !changes->Changing().empty()) || changes->DropWalks() != dropWalksSeen_ ||
        changes->TileCount() != notes_.size() || controller.Tiles().size() != notes_.size())
        return false;
    // Multi-tile pieces that reach across regions, or were not measured since they last could
    // move, leave the pass to the regions' own reading.
    if (changes->Keys().Next(TileChanges::kMultiTile, 0) != PlaceKeys::kNone &&
        !(rectsMeasured_ && (!rectsCross_ || joinedStill_)))
        return false;
    return changes->Changing().empty() || ChangingReadAsNoted(controller);
}

bool DropRegions::ChangingReadAsNoted(IPlayGameController& controller) const {
    const TileList& tiles = controller.Tiles();
    std::vector<RectRead> rects;  // for debug builds' check of a multi-tile piece's place
    for (const std::uint32_t index : controller.Changes()->Changing()) {
        const Note& note = notes_[index];
        const Tile* tile = tiles[index].Get();
        if (tile != note.tile || (tile && LayoutOf(*tile) != note.layout)) return false;
        // The same entities had their creator asked as they were noted.
        if (!tile || note.region < 0) continue;
        if (tile->DropSearchVersion() != note.read.version || tile->DropCount() != note.dropCount ||
            !PartsAsBefore(*tile, note.read, rects))
            return false;
        assert(ReadsAsBefore(*tile, note.read));
    }
    return true;
}

void DropRegions::Prepare(IPlayGameController& controller, const TileLinks& bottomTiles, bool joined,
                          bool portalsCut, int maxWalkSteps) {
    // Nothing the last pass that read nothing looked at has moved since: neither does this one.
    if (StaysQuiet(controller, joined, portalsCut)) {
        assert(ReadsNothingNow(controller, joined, portalsCut) && "the record moved without its version");
        settles_ = false;
        orderedStepsDone_ = false;
#ifndef NDEBUG
        CheckUnreadAsNoted(controller.Tiles(), TileChanges::Reader::Marks{false, {}}, *controller.Changes());
#endif
        return;
    }
    quiet_.record = nullptr;
    feetNoted_ = false;
    const TileList& tiles = controller.Tiles();
    // A walk that did not finish may have changed anything: the regions are drawn anew.
    const bool walkUnfinished = lookingAway_;
    Listen(controller);
    // Every region still, and since the last pass nothing marked, no tile that changes by its own
    // state and no other search's walk: nothing walks, and there is nothing to read.
    // (Tiles that change by their own state read as noted leave it so for this pass alone.)
    const bool readsNothing = !walkUnfinished && ReadsNothingNow(controller, joined, portalsCut, true);
    if (readsNothing && controller.Changes()->Changing().empty())
        quiet_ = {controller.Changes(), controller.Changes()->Version(), joined, portalsCut};
    const bool portalsChanged = portalsCut != portalsCut_;
    portalsCut_ = portalsCut;
    joined = joined || makesRects_;
    TileChanges* changes = controller.Changes();
    if (changes && changes->TileCount() != tiles.size()) changes = nullptr;
    // The walks' starts stay while the regions do: a new list comes with Forget.
    assert((regions_.empty() && !joinedAlways_) ||
           std::equal(bottomTiles.begin(), bottomTiles.end(), bottomTiles_.begin(), bottomTiles_.end()));
    settles_ = false;
    orderedStepsDone_ = false;
    if (readsNothing) {
        std::fill(walks_.begin(), walks_.end(), 0);
        std::fill(renote_.begin(), renote_.end(), 0);
        std::fill(moved_.begin(), moved_.end(), 0);
        anyWalks_ = allWalk_ = false;
#ifndef NDEBUG
        CheckUnreadAsNoted(tiles, TileChanges::Reader::Marks{false, {}}, *changes);
#endif
        return;
    }
    const TileChanges::Reader::Marks marks = changes ? changes_.Take(*changes) : TileChanges::Reader::Marks{};
    // A record new to the reader: the board wired its tiles anew, and any of them may be a new tile
    // at an old one's address with the same versions, so the notes that know tiles by address tell
    // nothing. (A reader that found no room on the record starts anew every pass.)
    const bool rewired = changes && marks.all;
    // Another search's walk wrote drop counts, which mark nothing.
    const bool readAll = changes && changes->DropWalks() != dropWalksSeen_;
    bool fits =
        !rewired && !walkUnfinished && (!regions_.empty() || joinedAlways_) && tiles.size() == notes_.size();
    rectsRead_.clear();
    walking_ = 0;
    // The multi-tile pieces stand as last measured until one of their tiles is marked (a piece
    // takes another place only as it moves onto other tiles or leaves some).
    bool rectsMoved = !rectsMeasured_ || !changes;
    // With the portals' limit crossed, or after another search's walk, what the walks left may
    // read otherwise.
    if (portalsChanged || readAll || !changes) ForgetFeet();
    for (std::size_t word = 0; word < walks_.size(); ++word) {
        const std::uint64_t walks = portalsChanged ? AllIn(word) : AllIn(word) & ~still_[word];
        walks_[word] = renote_[word] = walks;
        moved_[word] = unsettled_[word] = 0;
        walking_ += static_cast<std::size_t>(std::popcount(walks));
    }
    if (fits && !changes) {
        // With no record of what changed, every region walks.
        for (std::uint32_t i = 0; fits && i < tiles.size(); ++i)
            fits = Fits(controller, tiles[i].Get(), notes_[i]);
        for (std::size_t word = 0; word < walks_.size(); ++word)
            walks_[word] = renote_[word] = AllIn(word);
        walking_ = regions_.size();
    } else if (fits) {
        // A marked tile walks its region; one whose entities change by their state walks it where
        // it reads otherwise than its note, and after another search's walk, any tile whose drop
        // count is not the one noted.
        const std::vector<std::uint32_t>& changing = changes->Changing();
        const PlaceKeys& keys = changes->Keys();
        for (const std::uint32_t index : marks.tiles) {
            // A mark alone walks the tile's region.
            Note& note = notes_[index];
            if (!Fits(controller, tiles[index].Get(), note)) {
                fits = false;
                break;
            }
            if (note.region >= 0) CutFoot(note.region, index);
            if (!heldStops_.empty() && LetGoAsHeld(index, *note.tile)) {
                // What the region's walk would find of the tile is what its rest noted.
                if (kNotesEveryTile || ChangesByItsState(*note.tile)) ReadInto(*note.tile, note.read);
                continue;
            }
            WalkWith(note);
            rectsMoved = rectsMoved || note.heldRect || (keys.At(index) & TileChanges::kMultiTile) != 0;
        }
        heldStops_.clear();
        for (std::size_t i = 0; fits && i < changing.size(); ++i) {
            // What such a tile answers may change with no mark: no foot reaches it.
            if (const int region = notes_[changing[i]].region; region >= 0) CutFoot(region, changing[i]);
            fits = ReadChanging(controller, changing[i]);
        }
        for (std::uint32_t i = 0; fits && readAll && i < tiles.size(); ++i)
            fits = ReadCount(controller, i);
#ifndef NDEBUG
        if (fits) CheckUnreadAsNoted(tiles, marks, *changes);
#endif
    }
    if (!fits) {
        Build(controller, bottomTiles, maxWalkSteps);
        anyWalks_ = allWalk_ = true;
        // Drawn anew, every region walks, and each settles on its own as on any pass: unless the
        // state's drops or a multi-tile piece reach across them.
        if (!joinedAlways_) {
            settles_ = !(joined || makesRects_);
            if (settles_) {
                MeasureRects(changes);
                settles_ = !rectsCross_;
            }
        }
    } else if (joinedAlways_) {
        anyWalks_ = allWalk_ = true;
    } else {
        // Regions that read each other's tiles are still only together: those a multi-tile piece
        // reaches, or the whole board.
        bool crossing = joined || makesRects_;
        if (rectsMoved) rectsMeasured_ = false;
        if (!crossing) {
            if (!rectsMeasured_) MeasureRects(changes);
            crossing = rectsCross_;
            if (!crossing && !rectTiles_.empty()) JoinWalks();
        }
        anyWalks_ = walking_ > 0;
        allWalk_ = walking_ == regions_.size();
        if (crossing && (anyWalks_ || !joinedStill_)) anyWalks_ = allWalk_ = true;
        settles_ = !crossing;
    }
    // Every tile holding a multi-tile piece is read each pass: with none, no region is joined.
    if (settles_ && rectTiles_.empty()) std::fill(joined_.begin(), joined_.end(), 0);
    if (allWalk_)
        for (std::size_t word = 0; word < walks_.size(); ++word)
            walks_[word] = AllIn(word);
    if (changes && anyWalks_) dropWalksSeen_ = changes->CountDropWalk();
    // A pass whose regions walk each on its own knows what its walk changes; one whose regions walk
    // together (or that a multi-tile piece joins) leaves the walk's marks to the next pass. A piece
    // that joins only regions left out stays where it is: none of its tiles walks.
    walkKnown_ = anyWalks_ && settles_;
    for (std::size_t word = 0; walkKnown_ && word < walks_.size(); ++word)
        walkKnown_ = (joined_[word] & walks_[word]) == 0;
    if (kLooksAwayDuringWalks && changes && walkKnown_) {
        changes_.Listen(*changes, false);
        lookingAway_ = true;
    }
}

void DropRegions::NoteHeldStop(const Tile& tile) {
    assert(tile.LockedOnlyBySplashHolds() && RegionOf(tile) >= 0);
    heldStops_.push_back({static_cast<std::uint32_t>(tile.X() + width_ * tile.Y()), tile.DropSearchVersion(),
                          tile.IsLockedDrop(), tile.IsVisible(), tile.CanPassThroughPiece()});
}

bool DropRegions::LetGoAsHeld(std::uint32_t index, const Tile& tile) const {
    for (const HeldStop& held : heldStops_)
        if (held.index == index)
            return tile.GetLockCount() == 0 && tile.DropSearchVersion() == held.version &&
                   tile.IsLockedDrop() == held.dropLocked && tile.IsVisible() == held.visible &&
                   tile.CanPassThroughPiece() == held.passesPieces;
    return false;
}

void DropRegions::Listen(IPlayGameController& controller) {
    if (!lookingAway_) return;
    lookingAway_ = false;
    if (TileChanges* changes = controller.Changes()) changes_.Listen(*changes, true);
}

void DropRegions::JoinWalks() {
    bool any = false;
    for (std::size_t word = 0; word < walks_.size(); ++word)
        any = any || (joined_[word] & walks_[word]) != 0;
    if (!any) return;
    for (std::size_t word = 0; word < walks_.size(); ++word) {
        walking_ += static_cast<std::size_t>(std::popcount(joined_[word] & ~walks_[word]));
        walks_[word] |= joined_[word];
    }
}

void DropRegions::Finish(IPlayGameController& controller, bool landed) {
    Listen(controller);
    // A pass that walked no region leaves the board as quiet as it found it. (Debug builds walk
    // every region anyway and check that the walk moved nothing, so their next pass takes the
    // quiet answer and checks it too.)
    if (!anyWalks_) return;
    quiet_.record = nullptr;
    if (joinedAlways_) return;
    // A walk that noted no feet leaves none.
    if (!feetNoted_) ForEachIn(walks_, [&](std::size_t at) { foot_[at] = 0; });
    everyStill_ = true;
    for (std::size_t word = 0; word < walks_.size(); ++word) {
        // A region that moved and settled walks alone (none that a multi-tile piece joins).
        const std::uint64_t settled =
            settles_ ? walks_[word] & moved_[word] & ~unsettled_[word] & ~joined_[word] : 0;
        const std::uint64_t stillNow = (walks_[word] & ~moved_[word]) | settled;
        still_[word] = (still_[word] & ~walks_[word]) | stillNow;
        everyStill_ = everyStill_ && still_[word] == AllIn(word);
        // What a still region's walk left is what its next walk would find: the drop counts (the
        // walk writes them and marks nothing) and what its changing tiles answer (NoteWalkChanges).
        // Debug builds note every tile of a region whose tiles read otherwise or that settled.
        renote_[word] = (renote_[word] | settled) & stillNow;
        if (!kNotesEveryTile) continue;
        for (std::uint64_t bits = stillNow; bits != 0; bits &= bits - 1) {
            const int at = static_cast<int>(word * 64) + std::countr_zero(bits);
            const Region& region = regions_[static_cast<std::size_t>(at)];
            for (std::uint32_t i = 0; i < region.count; ++i) {
                Note& note = notes_[tilesByRegion_[region.first + i]];
                note.dropCount = note.tile->DropCount();
                if (Has(renote_, at)) ReadInto(*note.tile, note.read);
            }
        }
    }
    joinedStill_ = allWalk_ && everyStill_;
    NoteWalkChanges(controller, landed);
}

void DropRegions::NoteWalkChanges(IPlayGameController& controller, bool landed) {
    TileChanges* changes = controller.Changes();
    if (!changes || !changes_.Reads(*changes)) return;
    const TileList& tiles = controller.Tiles();
#ifndef NDEBUG
    // Release builds look away from the record while regions walk each on its own: a walk changes
    // the tiles of its own regions only, and a region that walked either walks again or stays
    // still as its walk left it. Debug builds listen, and check that.
    if (walkKnown_ && changes_.HasMarks(*changes)) {
        for (const std::uint32_t index : changes_.Take(*changes).tiles) {
            Note& note = notes_[index];
            if (note.heldRect || (changes->Keys().At(index) & TileChanges::kMultiTile) != 0)
                rectsMeasured_ = false;
            assert(Fits(controller, tiles[index].Get(), note) && "a walk changed a tile's gravity");
            assert((note.region < 0 || !Has(still_, note.region) ||
                    (Has(walks_, note.region) && Has(renote_, note.region))) &&
                   "a walk changed a tile of a region that stays still by its old notes");
        }
    }
#endif
    // A creator on a walked tile may have made pieces: asked again for its new entities. (The
    // record is the one the tiles were wired with, so they are the tiles noted.) A landing changed
    // no creator's tile, so each reads as it was asked (debug builds ask them and check).
    if (!landed || !kLooksAwayDuringWalks) {
        if (!creatorsGrouped_) GroupCreators();
        ForEachIn(walks_, [&](std::size_t at) {
            for (std::uint32_t i = creatorStarts_[at]; i < creatorStarts_[at + 1]; ++i) {
                const std::uint32_t index = creatorsByRegion_[i];
                Note& note = notes_[index];
                assert(note.tile == tiles[index].Get());
                assert((!landed || makesRects_ || !note.tile->HasCreator() ||
                        note.creatorAsked == note.tile->DropSearchVersion()) &&
                       "a landed fall changed a creator's tile");
                AskCreator(controller, *note.tile, note);
            }
        });
    }
#ifndef NDEBUG
    for (const std::uint32_t index : creatorTiles_) {
        const Note& note = notes_[index];
        assert((makesRects_ || note.region < 0 || !Has(walks_, note.region) || !note.tile->HasCreator() ||
                note.creatorAsked == note.tile->DropSearchVersion()) &&
               "a creator of a walked region was not asked again");
    }
#endif
    // The changing tiles of a region that walked and stays still: their drop counts and, where its
    // tiles read otherwise, their answers as the walk left them. (Release builds read the drop
    // counts of the other tiles only after another search's walk, against older notes: a region
    // walks once more where those differ.)
    for (const std::uint32_t index : changes->Changing()) {
        Note& note = notes_[index];
        if (note.tile != tiles[index].Get() || note.region < 0 || !Has(walks_, note.region) ||
            !Has(still_, note.region))
            continue;
        note.dropCount = note.tile->DropCount();
        if (Has(renote_, note.region)) ReadInto(*note.tile, note.read);
    }
}

#ifndef NDEBUG
void DropRegions::RememberSkippedCounts(IPlayGameController& controller) {
    const TileList& tiles = controller.Tiles();
    skippedCounts_.assign(tiles.size(), -1);
    if (!anyWalks_) {
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i]) skippedCounts_[i] = tiles[i]->DropCount();
        return;
    }
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i] && !Walks(*tiles[i])) skippedCounts_[i] = tiles[i]->DropCount();
}

void DropRegions::CheckUnreadAsNoted(const TileList& tiles, const TileChanges::Reader::Marks& marks,
                                     const TileChanges& changes) const {
    std::vector<bool> read(tiles.size(), false);
    for (const std::uint32_t index : marks.tiles)
        read[index] = true;
    for (const std::uint32_t index : changes.Changing())
        read[index] = true;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (read[i]) continue;
        const Note& note = notes_[i];
        const Tile* tile = tiles[i].Get();
        assert(tile == note.tile && "a tile came into the board's list unwired");
        if (!tile) continue;
        assert(LayoutOf(*tile) == note.layout && "a tile's gravity changed without marking it");
        // A region left out of the pass reads as its notes.
        if (note.region < 0 || !Has(still_, note.region) || Has(walks_, note.region)) continue;
        assert(ReadsAsBefore(*tile, note.read) && "a tile changed without marking it");
        assert(tile->DropCount() == note.dropCount && "a tile's drop count changed outside a drop walk");
    }
}

void DropRegions::CheckSkippedWalkedInVain(IPlayGameController& controller) const {
    const TileList& tiles = controller.Tiles();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (skippedCounts_[i] < 0) continue;
        const Tile& tile = *tiles[i].Get();
        const int region = notes_[i].region;
        assert((region < 0 || !Has(moved_, region)) && "a region left out moved");
        assert(tile.DropCount() == skippedCounts_[i] && "a region left out came to other drop counts");
        assert((region < 0 || ReadTile(tile) == notes_[i].read) && "a region left out reads otherwise");
    }
}
#endif

}  // namespace kestrova
