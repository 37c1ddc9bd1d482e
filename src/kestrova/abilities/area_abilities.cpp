/*
 * Turns a list of target tiles into the list of tiles an ability affects. Most shapes start from
 * the first target and append walks made by FindAdjacentTile, while the bomb and square shapes
 * scan a block of coordinates instead. The searches only append to the caller's list and never
 * look for duplicates, so each shape must choose starts and directions that do not overlap.
 * Targets that do not fit a shape give nullopt, which is distinct from an empty list, where the
 * shape was valid but no tile was found.
 */
#include "kestrova/abilities/area_abilities.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/board_services.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/util/editor_logger.h"

namespace kestrova {

namespace {

// True when the two values share at least one bit, so a flag with value 0 never matches.
bool HasFlag(FindSquareOption option, FindSquareOption flag) {
    return (static_cast<std::int32_t>(option) & static_cast<std::int32_t>(flag)) != 0;
}

// ALL (15) matches HORIZONTAL (1) because 15 & 1 is 1, while RANDOM (0) matches no flag at all.
bool HasFlag(FlagLineDirection lines, FlagLineDirection flag) {
    return (static_cast<std::int32_t>(lines) & static_cast<std::int32_t>(flag)) != 0;
}

// The default limit of -1 lets the walk run until the board or the camera stops it. A null start
// adds nothing, so the result of Link can be passed on unchecked.
void Walk(IPlayGameController& controller, Tile* from, Direction direction, TileList& affected,
          int limit = -1) {
    TileSearchUtility::FindAdjacentTile(controller, from, direction, affected, limit);
}

// One step from a tile, giving the tile itself rather than adding it to a list. The result can be
// null, and unlike a walk this step makes no camera test.
Tile* Link(IPlayGameController& controller, Tile& tile, Direction direction) {
    return controller.GetTile(&tile, direction);
}

}  // namespace

// Each result is a string literal, so callers need not free or copy it. A value that matches no
// case yields "?" rather than null, which keeps it usable as a format argument.
const char* LineDirectionName(LineDirection direction) {
    switch (direction) {
        case LineDirection::ALL:
            return "ALL";
        case LineDirection::RANDOM:
            return "RANDOM";
        case LineDirection::HORIZONTAL:
            return "HORIZONTAL";
        case LineDirection::VERTICAL:
            return "VERTICAL";
        case LineDirection::END:
            return "END";
    }
    return "?";
}

// Steps first and appends afterwards, which is why the starting tile is never listed. The walk
// ends for good at the first gap: tiles beyond a missing one are not reached even if they exist.
void TileSearchUtility::FindAdjacentTile(IPlayGameController& controller, Tile* tile, Direction direction,
                                         TileList& affectedTiles, int limit) {
    // A full list makes room for the longest walk at once, rather than growing tile by tile.
    if (affectedTiles.size() == affectedTiles.capacity()) {
        // The longer board side bounds a straight walk, so on a 7 by 9 board an unlimited walk
        // reserves 9 more places and a walk of limit 2 reserves 2. This affects allocation only,
        // not which tiles are found.
        const int longest = std::max(controller.Width(), controller.Height());
        affectedTiles.reserve(affectedTiles.size() +
                              static_cast<std::size_t>(limit > 0 ? std::min(limit, longest) : longest));
    }
    // Only a positive limit is counted down. A limit of 2 goes 2, 1, 0 and stops after two tiles;
    // -1 never reaches 0, and a limit of 0 adds nothing.
    while (tile && limit != 0) {
        tile = controller.GetTile(tile, direction);
        if (!tile || !controller.IsInsideCurrentCamera(*tile)) return;
        affectedTiles.push_back(host::RefOf(tile));
        if (limit > 0) --limit;
    }
}

// Scans the whole square around the tile and keeps cells by their Manhattan distance. Gaps do not
// block it as they block a walk: a missing or off-camera cell is skipped and the scan goes on.
void TileSearchUtility::FindTileWithRange(IPlayGameController& controller, Tile* tile,
                                          TileList& affectedTiles, int explosionRange, bool isRhombus) {
    if (!tile) return;
    const int range = explosionRange;
    // With range 2 the rhombus keeps distances up to 2, at most 12 tiles. The other shape keeps
    // distances up to 3, which drops only the four corners at distance 4 and leaves at most 20.
    // With range 1 its bound of 2 keeps all eight neighbours.
    const int bound = isRhombus ? range : range + 1;
    for (int y = tile->Y() - range; y <= tile->Y() + range; ++y) {
        for (int x = tile->X() - range; x <= tile->X() + range; ++x) {
            Tile* candidate = controller.GetTile(x, y);
            if (!candidate || candidate == tile || !controller.IsInsideCurrentCamera(*candidate)) continue;
            if (std::abs(tile->X() - x) + std::abs(tile->Y() - y) <= bound)
                affectedTiles.push_back(host::RefOf(candidate));
        }
    }
}

// Missing cells are skipped, so the list can be shorter than the rectangle. Both options may be
// set together, as each is tested on its own.
void TileSearchUtility::FindSquareTiles(IGameController& controller, TileList& affectedTiles,
                                        int explosionRange, int centerX, int centerY, int width, int height,
                                        FindSquareOption option) {
    // The -1 makes the upper bounds inclusive. With centerX 3, width 2 and range 1, x runs from 2
    // to 5: the two columns of the rectangle and one on either side.
    const int minX = centerX - explosionRange, maxX = centerX + width - 1 + explosionRange;
    const int minY = centerY - explosionRange, maxY = centerY + height - 1 + explosionRange;
    // An inverted rectangle, such as width 0 with range 0, would give a zero or negative span, and
    // a negative one turns into a huge size_t when cast. The check skips the reserve, and the
    // loops below then add nothing.
    if (maxX >= minX && maxY >= minY)
        affectedTiles.reserve(affectedTiles.size() + static_cast<std::size_t>(maxX - minX + 1) *
                                                         static_cast<std::size_t>(maxY - minY + 1));
    for (int x = minX; x <= maxX; ++x) {
        for (int y = minY; y <= maxY; ++y) {
            // Corners belong to the grown rectangle, whereas the inner test below uses the
            // rectangle before it was grown. Around a single tile with range 2, the 25 cells
            // become 24 without the centre and 20 without the corners too.
            const bool corner = (x == minX || x == maxX) && (y == minY || y == maxY);
            if (HasFlag(option, FindSquareOption::ExcludeVertices) && corner) continue;
            const bool inner = centerX <= x && x < centerX + width && centerY <= y && y < centerY + height;
            if (HasFlag(option, FindSquareOption::ExcludeCenter) && inner) continue;
            if (Tile* tile = controller.GetTile(x, y)) affectedTiles.push_back(host::RefOf(tile));
        }
    }
}

// Only the first target counts; further ones are ignored. The centre, when wanted, goes in before
// the walks so that it leads the list.
std::optional<TileList> RemoveLineAbility::GetAffectedTiles(IPlayGameController& controller,
                                                            const TileList& targets) {
    if (targets.empty()) return std::nullopt;
    Tile& center = *targets[0];
    TileList affected;
    if (includeCenter) affected.push_back(targets[0]);
    switch (lineDirection_) {
        case LineDirection::VERTICAL:
            Walk(controller, &center, Direction::UP, affected);
            Walk(controller, &center, Direction::DOWN, affected);
            break;
        case LineDirection::HORIZONTAL:
            Walk(controller, &center, Direction::LEFT, affected);
            Walk(controller, &center, Direction::RIGHT, affected);
            break;
        // ALL, RANDOM and END are not resolved to a line here. They are logged when error logging
        // is on, and the result is still a list, holding the centre or nothing, not nullopt.
        default:
            if (controller.Services().logger.ErrorEnabled())
                EditorLogger::LogError(
                    fmt::format("INVALID LineDirection: {}", LineDirectionName(lineDirection_)));
    }
    return affected;
}

// Each arm is walked to its end before the next begins, so the list is grouped by arm and not by
// distance from the target.
std::optional<TileList> RemoveCrossAbility::GetAffectedTiles(IPlayGameController& controller,
                                                             const TileList& targets) {
    if (targets.empty()) return std::nullopt;
    TileList affected;
    if (includeCenter) affected.push_back(targets[0]);
    for (Direction d : {Direction::UP, Direction::DOWN, Direction::LEFT, Direction::RIGHT})
        Walk(controller, targets[0].Get(), d, affected);
    return affected;
}

// Insists on exactly one target, so two or more give nullopt just as none does. The limit of 1
// keeps each walk to the direct neighbour.
std::optional<TileList> RemoveShortCrossAbility::GetAffectedTiles(IPlayGameController& controller,
                                                                  const TileList& targets) {
    if (targets.size() != 1) return std::nullopt;
    TileList affected;
    for (Direction d : {Direction::UP, Direction::DOWN, Direction::LEFT, Direction::RIGHT})
        Walk(controller, targets[0].Get(), d, affected, 1);
    return affected;
}

// Same four neighbours as the short cross, but several targets are accepted and the first is used.
// entityIndex plays no part in the search.
std::optional<TileList> RemoveSameAdjacentPieceAbility::GetAffectedTiles(IPlayGameController& controller,
                                                                         const TileList& targets) {
    if (targets.empty()) return std::nullopt;
    TileList affected;
    for (Direction d : {Direction::UP, Direction::DOWN, Direction::LEFT, Direction::RIGHT})
        Walk(controller, targets[0].Get(), d, affected, 1);
    return affected;
}

// Leaves the target itself out, so a shape that wants it must add it.
void RemoveDiagonalCrossAbility::AddDiagonals(IPlayGameController& controller, Tile& target,
                                              TileList& affected) {
    for (Direction d : {Direction::DOWN_LEFT, Direction::UP_RIGHT, Direction::DOWN_RIGHT, Direction::UP_LEFT})
        Walk(controller, &target, d, affected);
}

std::optional<TileList> RemoveDiagonalCrossAbility::GetAffectedTiles(IPlayGameController& controller,
                                                                     const TileList& targets) {
    if (targets.empty()) return std::nullopt;
    TileList affected;
    AddDiagonals(controller, *targets[0], affected);
    return affected;
}

// Up to eight tiles. If the first tile of a diagonal is missing or off camera, the second is not
// reached either.
std::optional<TileList> RemoveShortDiagonalAbility::GetAffectedTiles(IPlayGameController& controller,
                                                                     const TileList& targets) {
    if (targets.size() != 1) return std::nullopt;
    TileList affected;
    for (Direction d : {Direction::DOWN_LEFT, Direction::UP_RIGHT, Direction::DOWN_RIGHT, Direction::UP_LEFT})
        Walk(controller, targets[0].Get(), d, affected, 2);
    return affected;
}

// Thickens both diagonals by starting two more walks from each direct neighbour of the target. The
// target is added by hand because AddDiagonals omits it.
std::optional<TileList> RemoveWideDiagonalCrossAbility::GetAffectedTiles(IPlayGameController& controller,
                                                                         const TileList& targets) {
    if (targets.empty()) return std::nullopt;
    Tile& center = *targets[0];
    TileList affected;
    AddDiagonals(controller, center, affected);
    affected.push_back(targets[0]);
    struct Side {
        Direction link, first, second;
    };
    // Each neighbour sends walks only along the two diagonals that lead away from the target. With
    // the target at (0,0), the upper one at (0,1) covers (1,2), (2,3) and (-1,2), (-2,3), which
    // neither the main diagonals nor the other sides touch.
    for (const Side side : {Side{Direction::UP, Direction::UP_RIGHT, Direction::UP_LEFT},
                            Side{Direction::LEFT, Direction::UP_LEFT, Direction::DOWN_LEFT},
                            Side{Direction::DOWN, Direction::DOWN_LEFT, Direction::DOWN_RIGHT},
                            Side{Direction::RIGHT, Direction::DOWN_RIGHT, Direction::UP_RIGHT}}) {
        Tile* neighbour = Link(controller, center, side.link);
        if (!neighbour) continue;
        affected.push_back(host::RefOf(neighbour));
        Walk(controller, neighbour, side.first, affected);
        Walk(controller, neighbour, side.second, affected);
    }
    return affected;
}

// The target comes first, then the four straight arms, then the four diagonal ones. The eight
// directions meet only at the target, so no tile is listed twice.
std::optional<TileList> RemoveLineAndCrossAbility::GetAffectedTiles(IPlayGameController& controller,
                                                                    const TileList& targets) {
    if (targets.empty()) return std::nullopt;
    TileList affected{targets[0]};
    for (Direction d : {Direction::UP, Direction::DOWN, Direction::LEFT, Direction::RIGHT,
                        Direction::DOWN_LEFT, Direction::UP_RIGHT, Direction::DOWN_RIGHT, Direction::UP_LEFT})
        Walk(controller, targets[0].Get(), d, affected);
    return affected;
}

// The diagonals are always walked, so of the line flags only HORIZONTAL and VERTICAL change the
// result. The target is not in the list.
std::optional<TileList> RemoveLineAndDiagonalCrossAbility::GetAffectedTiles(IPlayGameController& controller,
                                                                            const TileList& targets) {
    if (targets.empty()) return std::nullopt;
    TileList affected;
    AddDiagonals(controller, *targets[0], affected);
    if (HasFlag(line, FlagLineDirection::HORIZONTAL)) {
        Walk(controller, targets[0].Get(), Direction::LEFT, affected);
        Walk(controller, targets[0].Get(), Direction::RIGHT, affected);
    }
    if (HasFlag(line, FlagLineDirection::VERTICAL)) {
        Walk(controller, targets[0].Get(), Direction::UP, affected);
        Walk(controller, targets[0].Get(), Direction::DOWN, affected);
    }
    return affected;
}

std::optional<TileList> RemoveWideCrossAbility::GetAffectedTiles(IPlayGameController& controller,
                                                                 const TileList& targets) {
    if (targets.empty()) return std::nullopt;
    Tile& center = *targets[0];
    TileList affected{targets[0]};
    Walk(controller, &center, Direction::LEFT, affected);
    Walk(controller, &center, Direction::RIGHT, affected);
    // The row walks leave out their own start, the tile directly above or below the target. The
    // vertical walks from the centre further down add it, so listing it here would repeat it.
    for (Direction row : {Direction::UP, Direction::DOWN}) {
        Tile* start = Link(controller, center, row);
        Walk(controller, start, Direction::LEFT, affected);
        Walk(controller, start, Direction::RIGHT, affected);
    }
    Walk(controller, &center, Direction::UP, affected);
    Walk(controller, &center, Direction::DOWN, affected);
    // The side columns start at the diagonal neighbours, which the row walks have already listed.
    // Walking on from them adds only what lies further out: from (-1,1) the first new tile is
    // (-1,2).
    Walk(controller, Link(controller, center, Direction::UP_LEFT), Direction::UP, affected);
    Walk(controller, Link(controller, center, Direction::DOWN_LEFT), Direction::DOWN, affected);
    Walk(controller, Link(controller, center, Direction::UP_RIGHT), Direction::UP, affected);
    Walk(controller, Link(controller, center, Direction::DOWN_RIGHT), Direction::DOWN, affected);
    return affected;
}

// The target is put in first because FindTileWithRange skips it.
std::optional<TileList> RemoveRhombusBombAbility::GetAffectedTiles(IPlayGameController& controller,
                                                                   const TileList& targets) {
    if (targets.empty()) return std::nullopt;
    TileList affected{targets[0]};
    TileSearchUtility::FindTileWithRange(controller, targets[0].Get(), affected, explosionRange, isRhombus);
    return affected;
}

// The flag is spelled out by hand because fmt prints a bool in lower case. Range 2 with the
// rhombus gives "(RemoveRhombusBombAbility: 2, True)".
std::string RemoveRhombusBombAbility::ToString() const {
    return fmt::format("(RemoveRhombusBombAbility: {}, {})", explosionRange, isRhombus ? "True" : "False");
}

// Treats the target as a rectangle of one tile, so ExcludeCenter removes exactly the target.
// Without that flag the target is listed in its column's turn, not first.
std::optional<TileList> RemoveAroundAbility::GetAffectedTiles(IPlayGameController& controller,
                                                              const TileList& targets) {
    if (targets.empty()) return std::nullopt;
    TileList affected;
    TileSearchUtility::FindSquareTiles(controller, affected, explosionRange, targets[0]->X(), targets[0]->Y(),
                                       1, 1, option);
    return affected;
}

// The rectangle comes from the ability's own fields, and the targets decide only between a list
// and nullopt. A 2 by 2 rectangle with range 2 spans 6 by 6 cells, so ExcludeCenter leaves at most
// 32 tiles.
std::optional<TileList> RemoveAroundRectAbility::GetAffectedTiles(IPlayGameController& controller,
                                                                  const TileList& targets) {
    if (targets.empty()) return std::nullopt;
    TileList affected;
    TileSearchUtility::FindSquareTiles(controller, affected, explosionRange, centerX, centerY, width, height,
                                       option);
    return affected;
}

}  // namespace kestrova
