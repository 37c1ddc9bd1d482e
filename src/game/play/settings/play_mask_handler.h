#pragma once
// The play scene's dimming mask, shown while an in-level booster is armed. It lifts the armed
// booster's button above itself, greys the piece creators on the board while it shows, and a tap
// on the background beside the board drops the armed booster.

#include <optional>
#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/render/image.h"
#include "ui/screen/mask_handler.h"

namespace host::render {
class SpriteRenderer;
}

namespace game {

class PlayMaskHandler : public ui::MaskHandler {
  public:
    static constexpr int kBoosterOrderInLayer = 10000;
    // The in-level boosters whose buttons the mask lifts, in order.
    static constexpr ui::BoosterType kBoosters[] = {ui::BoosterType::FIREBALL, ui::BoosterType::HORIZONTAL,
                                                    ui::BoosterType::VERTICAL, ui::BoosterType::TORNADO};

    void ToggleMaskSelf(bool active) override;
    void UpdateBoosterOrderInLayerSelf(ui::BoosterType selectedBoosterType) override;
    void UpdateBoosterOrderInLayerToDefaultSelf() override;
    int GetBoosterOrderInLayer() override { return kBoosterOrderInLayer; }
    std::string GetBoosterSortingLayerName() override { return "Front"; }

    void UpdateTilesToHide(bool active);
    void HideEntities();
    void UnHideEntities();
    // Whether the pointer is on a shown tile of the board that holds a piece (a creator does not
    // count) inside the part of the board the camera shows.
    bool IsClickingBoard() const;
    // The background behind the board: drops the armed booster one frame later.
    void OnClickMiddleBackground();
    std::size_t GreyedCount() const { return hiddenRenderers_ ? hiddenRenderers_->size() : 0; }

  protected:
    ui::IBoosterButton* GetBoosterButton(ui::BoosterType type) override;

  private:
    host::Task<> DeselectNextFrame();
    struct Greyed {
        host::Handle<host::render::SpriteRenderer> renderer;
        host::render::Rgba colour;
    };
    // Greyed renderers with the colour each had, in greying order; made at the first greying.
    std::optional<std::vector<Greyed>> hiddenRenderers_;
};

}  // namespace game
