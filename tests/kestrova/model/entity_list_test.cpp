#include "kestrova/model/entity_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <vector>

#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;

// An entity that only stands on its layer: it hears nothing, so the list keeps it by the short
// paths alone.
class OnLayer : public test::PlainEntity<OnLayer> {
  public:
    explicit OnLayer(Layer layer) : PlainEntity(EntityIndex::NONE) { layer_ = layer; }
};

// Highest first, as the layer order keeps them; the piece among them, so that the list's piece is
// found wherever it stands. Two of them fit inside the list, the rest go to the block apart.
constexpr std::array kLayers = {Layer::FOLLOWER, Layer::LOCK,  Layer::COVER,
                                Layer::PIECE,    Layer::PANEL, Layer::SHADE};

std::vector<host::Ref<Entity>> MakeEntities() {
    std::vector<host::Ref<Entity>> made;
    for (const Layer layer : kLayers)
        made.push_back(host::MakeRef<OnLayer>(layer));
    return made;
}

// The list holds exactly `held` (in insertion order), its layer order is theirs by layer, and
// every layer of the table answers from it.
void ExpectHolds(const EntityListWithCache& list, const std::vector<Entity*>& held, const std::string& what) {
    std::vector<Entity*> inserted;
    for (const auto& entity : list.List())
        inserted.push_back(entity.Get());
    EXPECT_EQ(inserted, held) << what;
    std::vector<Entity*> sorted = held;
    std::sort(sorted.begin(), sorted.end(),
              [](const Entity* a, const Entity* b) { return a->GetLayer() > b->GetLayer(); });
    const auto view = list.Sorted();
    EXPECT_EQ(std::vector<Entity*>(view.begin(), view.end()), sorted) << what;
    EXPECT_EQ(list.Count(), held.size()) << what;
    EXPECT_EQ(list.Empty(), held.empty()) << what;
    Entity* piece = nullptr;
    for (const Layer layer : kLayers) {
        Entity* found = nullptr;
        for (Entity* entity : held)
            if (entity->GetLayer() == layer) found = entity;
        EXPECT_EQ(list.Find(layer), found) << what << ", layer " << static_cast<int>(layer);
        if (layer == Layer::PIECE) piece = found;
    }
    EXPECT_EQ(list.Piece(), piece) << what;
}

std::string Named(const char* step, std::size_t size, std::size_t at) {
    return std::string(step) + " at " + std::to_string(at) + " of " + std::to_string(size);
}

// Every size from inside the list to well past it, with the entity that comes or goes at every
// place of the layer order: the crossings between inside and apart happen on the way.
TEST(EntityList, AnEntityComesAndGoesAtEveryPlaceInsideAndApart) {
    const auto entities = MakeEntities();
    for (std::size_t size = 1; size <= kLayers.size(); ++size) {
        for (std::size_t at = 0; at < size; ++at) {
            // The others first, then the one that goes in at `at` of the layer order.
            EntityListWithCache list;
            std::vector<Entity*> held;
            for (std::size_t i = 0; i < size; ++i) {
                if (i == at) continue;
                list.Add(entities[i]);
                held.push_back(entities[i].Get());
            }
            ExpectHolds(list, held, Named("before an add", size, at));
            list.Add(entities[at]);
            held.push_back(entities[at].Get());
            ExpectHolds(list, held, Named("added", size, at));
            EXPECT_THROW(list.Add(host::MakeRef<OnLayer>(kLayers[at])), ConstraintError);
            ExpectHolds(list, held, Named("a taken layer refused", size, at));

            // The one at `at` of the layer order goes, and comes back at the end of the list.
            EXPECT_TRUE(list.Remove(kLayers[at]));
            std::erase(held, entities[at].Get());
            ExpectHolds(list, held, Named("removed", size, at));
            EXPECT_FALSE(list.Remove(kLayers[at]));
            list.Add(entities[at]);
            held.push_back(entities[at].Get());
            ExpectHolds(list, held, Named("added again", size, at));

            // All go, from that place on round the order, each answered still counted.
            for (std::size_t k = 0; k < size; ++k) {
                const Layer layer = kLayers[(at + k) % size];
                host::Ref<Entity> taken = list.Take(layer);
                ASSERT_TRUE(taken) << Named("emptied", size, at);
                EXPECT_EQ(taken->GetLayer(), layer);
                std::erase(held, taken.Get());
                ExpectHolds(list, held, Named("emptying", size, at));
            }
        }
    }
}

// A clear from inside the list and from a block apart leaves it as a new one, and it fills again
// either way; a list made from a counted list of either form keeps it in its order.
TEST(EntityList, ClearedOrMadeFromAListOfEitherFormItHoldsWhatItIsGiven) {
    static_assert(!std::is_copy_constructible_v<LayerOrder> && !std::is_move_constructible_v<LayerOrder>,
                  "a copy of the layer order would share its block apart");
    const auto entities = MakeEntities();
    for (const std::size_t size : {1u, 2u, 3u, 6u}) {
        for (const std::size_t refill : {1u, 2u, 5u}) {
            EntityListWithCache list;
            for (std::size_t i = 0; i < size; ++i)
                list.Add(entities[i]);
            list.Clear();
            ExpectHolds(list, {}, "cleared from " + std::to_string(size));
            std::vector<Entity*> held;
            for (std::size_t i = 0; i < refill; ++i) {
                // From the lowest layer up: each goes in at the top of the order.
                const auto& entity = entities[kLayers.size() - 1 - i];
                list.Add(entity);
                held.push_back(entity.Get());
            }
            ExpectHolds(list, held, Named("refilled", refill, size));
        }
        EntityList given(entities.rbegin(), entities.rbegin() + static_cast<std::ptrdiff_t>(size));
        const EntityListWithCache made(given);
        std::vector<Entity*> held;
        for (const auto& entity : given)
            held.push_back(entity.Get());
        ExpectHolds(made, held, "made from " + std::to_string(size));
    }
}

// A lone entity handed over leaves its list as a new one, also where the list had spread apart
// before it was emptied down to that one.
TEST(EntityList, ALoneEntityHandedOverLeavesAnEmptyListBehind) {
    const auto entities = MakeEntities();
    EntityListWithCache from;
    for (const auto& entity : entities)
        from.Add(entity);
    for (std::size_t i = 1; i < entities.size(); ++i)
        EXPECT_TRUE(from.Remove(kLayers[i]));
    ASSERT_TRUE(from.HoldsOnlyQuiet(*entities[0]));
    EntityListWithCache to;
    from.MoveOnlyInto(to);
    ExpectHolds(from, {}, "handed over");
    ExpectHolds(to, {entities[0].Get()}, "taken over");
    from.Add(entities[3]);
    from.Add(entities[1]);
    from.Add(entities[5]);
    ExpectHolds(from, {entities[3].Get(), entities[1].Get(), entities[5].Get()},
                "refilled after a hand-over");
}

}  // namespace
