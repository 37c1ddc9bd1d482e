// The entity view's set-up per draw mode, its renderer lists and its path piece helpers.

#include <gtest/gtest.h>

#include "host/input/input.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/game_view.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/support/view_scene.h"

namespace {

using namespace view_test;

class EntityViews : public ViewScene {
  protected:
    // Makes another view of the entity with no parent tile given, next to the one the board
    // already shows. The limit is the highest layer still visible, which by default leaves nothing
    // out.
    EntityView& Make(Entity& entity, DrawMode mode, Layer limit = Layer::END) {
        EntityView* made =
            ViewFactory::CreateEntityView(board->controller.Get(), nullptr, entity, mode, limit);
        EXPECT_NE(made, nullptr);
        return *made;
    }
};

TEST_F(EntityViews, EffectChildrenKeepTheirMaterialButTakeTheSortingLayer) {
    Load({"R"});
    EntityView& view = Make(*board->At(0, 0).Piece(), DrawMode::GAME);
    // The piece has two renderers, but the child marked [Effect] is left out of the sprite list.
    // That list decides who gets a new material; the full list decides who gets the sorting layer.
    ASSERT_EQ(view.Renderers().size(), 2u);
    ASSERT_EQ(view.SpriteRenderers().size(), 1u);
    auto* glow = view.GetNode().FindChild("Glow [Effect]")->GetComponent<host::render::SpriteRenderer>();
    auto* sprite = view.GetNode().FindChild("Sprite")->GetComponent<host::render::SpriteRenderer>();
    EXPECT_EQ(sprite->material, "MaskSprite3");
    view.ResetRenderers("MissionEffect", "MaskSprite0");
    EXPECT_EQ(sprite->sortingLayer, host::render::SortingLayer::MissionEffect);
    EXPECT_EQ(glow->sortingLayer, host::render::SortingLayer::MissionEffect);
    EXPECT_EQ(sprite->material, "MaskSprite0");
    EXPECT_EQ(glow->material, "Default");
}

TEST_F(EntityViews, EachUseSetsUpItsModeAfresh) {
    Load({"R X"});
    Entity& piece = *board->At(0, 0).Piece();
    EntityView& placement = Make(piece, DrawMode::EDITOR_FOR_PLACEMENT);
    auto* collider = placement.GetNode().GetComponent<host::input::BoxCollider2D>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->size, glm::vec2(60, 60));
    EXPECT_EQ(collider->layer, ObjectLayerByName(kToolViewLayer));
    // A lease stands for one use of a pooled object, not for the object itself: it turns false on
    // return to the pool, even though the same object is handed out again below.
    const host::Lease<EntityView> firstUse(&placement);
    placement.DestroySelf();
    EXPECT_FALSE(firstUse);

    // The same pooled object, now for a mission icon: no collider left, back on the entity layer.
    EntityView& icon = Make(piece, DrawMode::MISSION_FOR_PLACEMENT);
    // The same address proves that the object was reused, so the collider and layer of its first
    // use really had to be undone.
    EXPECT_EQ(&icon, &placement);
    EXPECT_EQ(icon.GetNode().GetComponent<host::input::BoxCollider2D>(), nullptr);
    EXPECT_EQ(icon.GetNode().LocalScale(), glm::vec3(1));

    // In the editor a view above the visible layer limit stays hidden.
    EntityView& limited = Make(piece, DrawMode::EDITOR, Layer::NONE);
    EXPECT_FALSE(limited.GetNode().IsActiveSelf());
    // Being hidden does not cut the set-up short: the sprite still gets the editor's material,
    // where game mode gives MaskSprite3.
    EXPECT_EQ(limited.GetNode().FindChild("Sprite")->GetComponent<host::render::SpriteRenderer>()->material,
              "MaskSprite1");
}

TEST_F(EntityViews, PathPiecesTurnByTheirDirections) {
    Load({"R"});
    host::Ref<host::Node> node = host::Node::Create("Curve");
    struct Rotation {
        Direction direction;
        float angle;
    };
    // Angles run counter-clockwise from RIGHT in quarter turns. A diagonal takes the angle of its
    // horizontal side: DOWN_LEFT turns like LEFT, 180, and DOWN_RIGHT like RIGHT, 0.
    for (Rotation r :
         {Rotation{Direction::RIGHT, 0}, Rotation{Direction::UP_RIGHT, 0}, Rotation{Direction::UP, 90},
          Rotation{Direction::LEFT, 180}, Rotation{Direction::DOWN_LEFT, 180}, Rotation{Direction::DOWN, 270},
          Rotation{Direction::DOWN_RIGHT, 0}}) {
        // A mirrored scale is set before every turn, since SetRotation must also undo an earlier
        // mirroring: (-1, 2, -3) has to come out as (1, 2, 3).
        node->SetLocalScale({-1, 2, -3});
        EntityView::SetRotation(*node, r.direction);
        const float z = node->LocalEulerAngles().z;
        // Adding 360 first lets an angle reported as -90 compare equal to 270.
        EXPECT_NEAR(std::fmod(z + 360.0f, 360.0f), r.angle, 1e-3) << ToString(r.direction);
        EXPECT_EQ(node->LocalScale(), glm::vec3(1, 2, 3));
    }
    // Two directions are straight when they are opposite or the same; DOWN with LEFT bends and is
    // not.
    EXPECT_TRUE(EntityView::IsStraight(Direction::DOWN_LEFT, Direction::UP_RIGHT));
    EXPECT_TRUE(EntityView::IsStraight(Direction::UP, Direction::UP));
    EXPECT_FALSE(EntityView::IsStraight(Direction::DOWN, Direction::LEFT));

    EntityView& view = Make(*board->At(0, 0).Piece(), DrawMode::GAME);
    // A bend is drawn by turning the piece and flipping it through a negative y scale. The given
    // sizes 100 and 100 become (100, -100, 1).
    view.SetMirror(*node, Direction::UP, Direction::RIGHT, 100, 100);
    EXPECT_EQ(node->LocalScale(), glm::vec3(100, -100, 1));
    EXPECT_NEAR(node->LocalEulerAngles().z, -90, 1e-3);
    // The sizes differ from the earlier call on purpose: had the straight pair been applied, the
    // scale would no longer be 100.
    view.SetMirror(*node, Direction::UP, Direction::DOWN, 1, 1);  // a straight pair is not a turn
    EXPECT_EQ(node->LocalScale(), glm::vec3(100, -100, 1));
}

TEST_F(EntityViews, TheDisplayTextListsWhatTheEntityHas) {
    Load({"R X2"});
    // The text is the type's name followed by one line for each property the entity has: a colour
    // for the piece, a durability of 2 for the blocker written as X2.
    EXPECT_EQ(Make(*board->At(0, 0).Piece(), DrawMode::GAME).GetDisplayText(),
              "NORMAL_PIECE\n - color : 0\n");
    EXPECT_EQ(Make(*board->At(1, 0).Piece(), DrawMode::GAME).GetDisplayText(),
              "FIXED_BLOCKER_PIECE\n - durability : 2\n");
}

TEST_F(EntityViews, MovingInGlidesFromANeighbourAndPopsInFromAfar) {
    Load({"R G B"});
    // Both passes use the same view, so the first must leave it centred and at full scale for the
    // second to start properly.
    for (int from : {1, 2}) {
        EntityView& view = *TileAt(0, 0).VisibleViews().front();
        // Puts the view where the source tile lies, seen from the target. A tile is 71 wide, so
        // that is x = 71 for the neighbour and 142 for the tile two away.
        view.GetNode().SetLocalPosition({71.0f * static_cast<float>(from), 0, 0});
        auto task = view.OnMoveEntity(board->At(from, 0), board->At(0, 0));
        // One frame catches the move midway: a glide is still off centre at full scale, while a
        // pop-in is already centred but not yet full size.
        Frames(1);
        if (from == 1) {
            EXPECT_GT(view.GetNode().LocalPosition().x, 0);
            EXPECT_EQ(view.GetNode().LocalScale(), glm::vec3(1));
        } else {
            EXPECT_EQ(view.GetNode().LocalPosition(), glm::vec3(0));
            EXPECT_LT(view.GetNode().LocalScale().x, 1);
        }
        Frames(20);
        EXPECT_TRUE(task.IsDone());
        EXPECT_EQ(view.GetNode().LocalPosition(), glm::vec3(0));
    }
}

}  // namespace
