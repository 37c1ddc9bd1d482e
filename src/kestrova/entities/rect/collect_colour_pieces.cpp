/*
 * Takes colours one at a time from a list in the piece's record and reports the piece as used up
 * when the list is empty. A splash takes the colour of the splashing entity, a direct hit on the
 * multi-colour blocker takes a random one, and both end in RemoveColor. They share one vector,
 * reached through ColorIndices, which makes sure it exists on first use.
 */
#include "kestrova/entities/rect/collect_colour_pieces.h"

#include <algorithm>

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/random.h"

namespace kestrova {

BaseCollectColorPiece::BaseCollectColorPiece(EntityIndex index, const std::vector<std::string>& colorNames,
                                             std::int32_t width, std::int32_t height)
    : EntityWithRect(index), colorNames_(std::make_shared<const std::vector<std::string>>(colorNames)) {
    rules_.preventMove = true;
    rules_.canPlacePiece = false;
    rules_.preventSpread = true;
    layer_ = Layer::PIECE;
    MakeRect(width, height);
    // Three names give three true flags, which Durability counts as 3 until the index list exists.
    Required().colors = std::vector<bool>(colorNames.size(), true);
}

std::vector<std::int32_t>& BaseCollectColorPiece::ColorIndices() {
    auto& record = Required();
    // OnDeserialize gets the first chance to fill the list. If there is still none, an empty one
    // stands in, so that a reference can be returned.
    if (!record.colorIndices) record.OnDeserialize();
    if (!record.colorIndices) record.colorIndices.emplace();
    return *record.colorIndices;
}

std::int32_t BaseCollectColorPiece::Durability() const {
    const auto* record = GetParameter();
    if (!record) return kIntNone;
    // Once the index list exists it decides, because RemoveColor shortens the list and leaves the
    // flags as they were.
    if (record->colorIndices) return static_cast<std::int32_t>(record->colorIndices->size());
    if (!record->colors) return 0;
    return static_cast<std::int32_t>(std::count(record->colors->begin(), record->colors->end(), true));
}

HitResult BaseCollectColorPiece::SplashHit(IPlayGameController& controller, Tile&, HitType hitType,
                                           Entity* hitEntity, Tile&, Ability* hitAbility) {
    if (!CanSplashHitByHitType(hitType)) return HitResult::NONE;
    const IColor* coloured = hitEntity ? hitEntity->AsColor() : nullptr;
    if (!coloured) return HitResult::NONE;
    const std::int32_t value = coloured->GetColor().Value();
    const auto& indices = ColorIndices();
    if (std::find(indices.begin(), indices.end(), value) == indices.end()) return HitResult::NONE;
    return RemoveColor(controller, hitAbility, value);
}

// The colour is passed by value, which matters to MultiColorBlockerPiece::Hit: its argument is an
// element of the very vector that is erased from here.
HitResult BaseCollectColorPiece::RemoveColor(IPlayGameController& controller, Ability* hitAbility,
                                             std::int32_t colorValue) {
    auto& indices = ColorIndices();
    if (auto at = std::find(indices.begin(), indices.end(), colorValue); at != indices.end())
        indices.erase(at);
    if (PreventMultiHitByAbility(hitAbility)) AddResistanceFromAbility(controller, hitAbility);
    return {true, indices.empty(), true};
}

CollectColorPiece::CollectColorPiece(const std::vector<std::string>& colorNames, std::int32_t width,
                                     std::int32_t height)
    : BaseCollectColorPiece(EntityIndex::COLLECT_COLOR_PIECE, colorNames, width, height) {
    ability = released::HitAll();
}

HitResult MultiColorBlockerPiece::Hit(IPlayGameController& controller, Tile&, HitType, Ability* hitAbility) {
    const auto& indices = ColorIndices();
    if (indices.empty()) return HitResult::NONE;
    // The result is used directly as an index, so with three colours left it has to be 0, 1 or 2.
    // The test above keeps an empty piece from drawing a number at all.
    const int index = controller.Random().Next(0, static_cast<int>(indices.size()));
    return RemoveColor(controller, hitAbility, indices[static_cast<std::size_t>(index)]);
}

}  // namespace kestrova
