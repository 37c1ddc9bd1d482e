/*
 * Throws one pooled fragment from the jar to each target, waits for the flight, then reports the
 * tiles in a single loop. HandleAbility checks the ability's kind and awaits PerformPower only for
 * the JAMJAR type; other types report their tiles without a throw. PerformPower leases and dresses
 * the fragments, starts their tweens and waits a fixed time, while a guard in its frame holds the
 * leases.
 */
#include "custom/view/effects/hit_same_color_handler.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "custom/rules/abilities/rainbow_abilities.h"
#include "custom/rules/config/colors.h"
#include "custom/view/effects/effect_hits.h"
#include "custom/view/entity/custom_entity_view.h"
#include "foundation/scene/asset_pool.h"
#include "foundation/utility/random.h"
#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "host/render/renderer.h"
#include "host/scene/node.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"

namespace custom::view {

std::string HitSameColorAbilityHandler::ColorToString(kestrova::ColorIndex color) {
    if (color == CustomColorIndex::YELLOW) return "yellow";
    if (color == CustomColorIndex::GREEN) return "green";
    if (color == CustomColorIndex::BLUE) return "blue";
    if (color == CustomColorIndex::PURPLE) return "purple";
    if (color == CustomColorIndex::ORANGE) return "orange";
    return "red";
}

float HitSameColorAbilityHandler::GetAngle(glm::vec3 from, glm::vec3 to) const {
    // atan2 gives 0 for right and 90 for up, so up becomes 360, a full turn, and right becomes
    // 270. Results run from 90 to 450 and are not wrapped.
    return RadianToDegree(std::atan2(to.y - from.y, to.x - from.x)) + 270;
}

host::Task<> HitSameColorAbilityHandler::HandleAbility(PlayGameView& view, Ability& ability,
                                                       TileList targetTiles, TileList affectedTiles,
                                                       TileCallback onTileComplete) {
    auto* jar = dynamic_cast<CustomHitSameColorAbility*>(&ability);
    if (!jar) throw std::bad_cast();
    if (jar->type == CustomHitSameColorAbility::TYPE::JAMJAR) {
        if (targetTiles.empty() || !targetTiles.front())
            throw std::invalid_argument("a jar needs its own tile");
        // The list is passed as a copy because the loop below still needs it once the throw has
        // ended.
        co_await PerformPower(view, jar->GetColor(), targetTiles.front(), affectedTiles);
    }
    // Reporting goes by the affected tiles, not by the fragments, so a tile whose fragment could
    // not be taken from the pool is still hit.
    if (onTileComplete)
        for (const auto& tile : affectedTiles)
            if (tile) onTileComplete(*tile);
}

host::Task<> HitSameColorAbilityHandler::PerformPower(PlayGameView& view, kestrova::ColorIndex color,
                                                      host::Ref<Tile> startTile, TileList targetTiles) {
    const glm::vec3 s = TilePosition(view, *startTile);
    // The fragment's path is laid out in world units of the board.
    const float worldUnit = BoardWorldUnit(view);
    // Height of the first jump above the jar, scaled with the board like the sideways scatter
    // below.
    const float up = 2.5f * worldUnit;
    const host::render::Sprite* sprite = CachedSprite("block_candyjar_particle_" + ColorToString(color));
    // Back to the pool in the order taken, also when the level's scope drops the throw mid-flight.
    struct Fragments {
        std::vector<host::Lease<foundation::Recycler>> taken;
        // Runs when the coroutine frame is destroyed, after a finished wait or a cancelled one. A
        // lease that no longer yields its item is passed over.
        ~Fragments() {
            for (auto& fragment : taken)
                if (auto* recycler = fragment.Get()) foundation::Pool::Abandon(recycler->GetNode());
        }
    } fragments;
    for (const auto& tile : targetTiles) {
        if (!tile) continue;
        // Cosmetic: the app's generator, never the level's.
        const float r = static_cast<float>(foundation::SharedRandom().NextDouble() - 0.5) * worldUnit;
        host::Lease<foundation::Recycler> fragment = foundation::Pool::GetItem("Fragments");
        auto* recycler = fragment.Get();
        if (!recycler) continue;
        host::Node& node = recycler->GetNode();
        if (host::Node* art = node.Find("Sprite"))
            if (auto* renderer = art->GetComponent<host::render::SpriteRenderer>()) renderer->sprite = sprite;
        const glm::vec3 from(s.x + r, s.y, s.z);
        node.SetWorldPosition(from);
        // A pooled fragment can still carry the turn of its last flight, so it starts again from
        // no rotation.
        node.SetWorldRotation(glm::quat(1, 0, 0, 0));
        const glm::vec3 raised(from.x, from.y + up, from.z);
        const glm::vec3 e = TilePosition(view, *tile);
        // Measured from the top of the jump, where the straight flight begins, not from the jar.
        // The 270 is the same offset as in GetAngle.
        const float heading = std::atan2(e.y - raised.y, e.x - raised.x) * 57.295776f + 270;
        host::Sequence flight;
        // The fragment rises until 0.3 s, hangs until 0.5 s while it starts to turn, and reaches
        // the tile at 1.0 s. That landing time must stay equal to kFlightMs, or the hits and the
        // landings drift apart.
        flight.Insert(0, host::Tween::Move(node, raised, 0.3))
            .Insert(0.3,
                    host::Tween::Rotate(node, glm::angleAxis(glm::radians(heading), glm::vec3(0, 0, 1)), 0.8))
            .Insert(0.5, host::Tween::Move(node, e, 0.5));
        fragments.taken.push_back(std::move(fragment));
    }
    // Not tied to the level: the fragments land and go back however the level goes.
    co_await host::Delay(kFlightMs / 1000.0, host::TimeKind::Scaled);
}

}  // namespace custom::view
