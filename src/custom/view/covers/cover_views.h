#pragma once
// Views of what lies over or under the pieces of a tile: the durable cover (a glass lid in the
// colour of the piece beneath), the bubble shade, and the tablecloth, whose tiles join into one
// cloth with hems and corners chosen from the eight neighbours.

#include <array>
#include <string>
#include <vector>

#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/entity/redrawn_view.h"
#include "custom/view/view_setup.h"

namespace host::prefab {
class Registry;
}

namespace custom::view {

class CustomDurableCoverView : public RedrawnView<CustomDurableCoverView> {
  public:
    host::Task<> OnDestroyEntity(kestrova::view::GameView&, bool) override { return host::Task<>::Done(); }
    // Grows in from nothing a little after it is made.
    host::Task<> AnimateMakeEntity() override;

    // Shows the child of the colour of the tile's piece; the first child over no colour.
    void Redraw(const Tile* tile);
    void HideAllChildren();
};

class CustomNormalShadeView : public RedrawnView<CustomNormalShadeView> {
  public:
    host::Handle<host::render::SpriteRenderer> spriteRenderer;

    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    bool HasGainAnimation(Tile*, Entity*) override { return false; }
    void Redraw();

  protected:
    void Awake() override;
};

class CustomSpreadView : public CustomEntityView {
  public:
    enum Edge : int {
        D_IN,
        U_IN,
        L_IN,
        R_IN,
        UL_IN,
        UR_IN,
        DL_IN,
        DR_IN,
        UL_OUT,
        UR_OUT,
        DL_OUT,
        DR_OUT,
        DR_DOWN,
        DR_RIGHT,
        DL_DOWN,
        DL_LEFT,
        EDGE_COUNT
    };
    static constexpr const char* kEdgeNames[EDGE_COUNT] = {
        "d_in",   "u_in",   "l_in",   "r_in",   "ul_in",   "ur_in",    "dl_in",   "dr_in",
        "ul_out", "ur_out", "dl_out", "dr_out", "dr_down", "dr_right", "dl_down", "dl_left"};
    // The cloth's pattern repeats every this many tiles both ways.
    static constexpr int kSheetSide = 9;

    host::Handle<host::render::SpriteRenderer> mainSprite;
    host::Handle<host::Node> mission;
    std::array<host::Handle<host::Node>, EDGE_COUNT> edges;
    // The tile the view was created on.
    host::Ref<Tile> tile;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    // A counted cloth stays where it lies.
    host::Task<> OnAchieveMission(PlayGameView&, glm::vec3, Tile*, Entity*) override {
        return host::Task<>::Done();
    }
    host::Task<> OnMakeEntity(Tile& tile, Entity& made, kestrova::MakeEntityReason reason,
                              host::CancellationToken token) override;
    bool IsRequireAdjacentUpdateOnCreate() const override { return true; }
    bool IsRequireAdjacentUpdateOnDestroy() const override { return true; }

    void Redraw();
    void HideAll();
    void DrawEdges();
    static bool HasSpread(const Tile* tile);
    // The sheet's sprite index for a tile: row 8 - (y mod 9), column x mod 9.
    static int SheetIndex(int x, int y);
    // The edges a tile shows, from which of its eight neighbours carry cloth.
    static std::array<bool, EDGE_COUNT> EdgesFor(bool l, bool r, bool u, bool d, bool ul, bool ur, bool dl,
                                                 bool dr);

  protected:
    // A view going back to its pool shows no edge when it is taken again.
    void OnDisable() override {
        HideAll();
        tile = nullptr;  // a pooled view keeps no board alive
    }
};

void RegisterCoverViews(host::prefab::Registry& registry);
const std::vector<ViewPrefab>& CoverViewPrefabs();

// The pooled effects these views play, each a prefab under board/effects.
const std::vector<const char*>& CoverViewEffects();

}  // namespace custom::view
