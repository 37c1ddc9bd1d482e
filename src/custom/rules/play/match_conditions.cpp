/*
 * Grades a tapped colour group by its size and makes the special piece that size earns. CanMatch
 * reads the group from the selected tile and keeps its size in connectedCount; MakeEntity chooses
 * by that number without reading the group again, so CanMatch has to accept the group on the same
 * object first. The cross rule builds its piece directly, and the colour table stands apart from
 * both.
 */
#include "custom/rules/play/match_conditions.h"

#include "custom/rules/entities/pieces.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/match_interaction.h"

namespace custom {

namespace {

// An empty reference, or an entity that has no colour, comes back unchanged.
host::Ref<Entity> Coloured(host::Ref<Entity> entity, ColorIndex color) {
    if (IColor* colored = entity ? entity->AsColor() : nullptr) colored->SetColor(color);
    return entity;
}

constexpr Rgba Bytes(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            1.0f};
}

}  // namespace

bool CustomSameMatchCondition::CanMatch(MatchInteraction& data) {
    if (!data.SelectedTile) return false;
    const auto& group = data.SelectedTile->CachedColorConnectedTiles();
    if (!group) return false;
    const int count = static_cast<int>(group->Count());
    if (count < 2) return false;
    connectedCount = count;
    // The largest limit is tested first because a group of nine also passes the two lower ones: 8
    // fails 9, passes 7 and gets 70.
    if (count >= MinCountRainbow)
        hintPriority = 180;
    else if (count >= MinCountBomb)
        hintPriority = 70;
    else if (count >= MinCountLine)
        hintPriority = 50;
    return true;
}

host::Ref<Entity> CustomSameMatchCondition::MakeEntity(IPlayGameController& controller,
                                                       const MatchInteraction& data) {
    if (connectedCount >= MinCountRainbow)
        return Coloured(controller.CreateEntity(EntityIndex::RAINBOW_PIECE), GetColor(data, true));
    if (connectedCount >= MinCountBomb)
        return Coloured(controller.CreateEntity(EntityIndex::BOMB_PIECE), ColorIndex::NO_COLOR);
    // Five or six tiles end here; two to four go on to the empty reference, so such a group
    // matches but leaves no piece.
    if (connectedCount >= MinCountLine) return MakeLineEntity(controller);
    return {};
}

host::Ref<Entity> CustomCrossMatchCondition::MakeEntity(IPlayGameController& controller,
                                                        const MatchInteraction& data) {
    return host::MakeRef<CustomCrossPiece>(GetColor(data, true));
}

namespace ScoreColorMatcher {

const std::map<int, Rgba>& COLORS() {
    static const std::map<int, Rgba> colors{
        {0, Bytes(255, 56, 35)},  {1, Bytes(255, 228, 47)}, {2, Bytes(130, 255, 38)},
        {3, Bytes(40, 214, 255)}, {4, Bytes(251, 55, 255)}, {5, Bytes(255, 168, 35)},
    };
    return colors;
}

Rgba GetScoreColorByColorIndex(ColorIndex color) {
    const auto& colors = COLORS();
    auto it = colors.find(color.Value());
    return it == colors.end() ? Rgba{} : it->second;
}

}  // namespace ScoreColorMatcher

}  // namespace custom
