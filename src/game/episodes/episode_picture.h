#pragma once
// The picture of a finished episode: its scene as it stands with every task done, drawn once into
// an image at half the screen's size. It is shown behind the board of every level, framed when an
// episode is completed, and on whatever else carries a BackgroundImageHandler.
//
// The generator keeps the last picture; a new one replaces it. Whoever shows a picture holds its
// atlas, so replacing the picture never pulls the pixels from under an image still showing the
// old one, and every image takes the new one at its next frame. The picture is pixels held in
// memory (not a texture of one context), so it survives a window opened again.

#include <cstdint>

#include "foundation/scene/singleton_component.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/render/sprite.h"
#include "host/scene/component.h"

namespace host::prefab {
class Registry;
}
namespace host::render {
class Camera;
class Canvas;
class UiImage;
}  // namespace host::render

namespace game::episode {

class EpisodeRenderTextureGenerator : public foundation::SingletonComponent<EpisodeRenderTextureGenerator> {
  public:
    static constexpr const char* kPictureSprite = "episode_picture";

    host::Handle<host::render::Camera> renderCamera;  // looks at this object alone
    host::Handle<host::render::Canvas> canvas;        // on this object; on only for the shot
    host::Handle<host::Node> root;                    // holds the scene being drawn

    // The generator, made on an object of its own that outlives every scene when there is none;
    // null without a scene manager to keep it.
    static EpisodeRenderTextureGenerator* Create();
    // Generate on the generator, made if need be.
    static host::Task<> Draw(int targetIndex);
    // The generator when one was made, without making one.
    static EpisodeRenderTextureGenerator* Existing();

    // Draws episode `targetIndex` as the stored progress shows it, every task done once the
    // episode is behind the player. Without a window to draw with the last picture stays.
    host::Task<> Generate(int targetIndex);
    // Lets the picture go; images showing it drop it at their next frame.
    void Release();

    // The last picture, or null.
    const host::Ref<host::render::SpriteAtlas>& CurrentTexture2D() const noexcept { return picture_; }
    const host::render::Sprite* CurrentSprite() const;
    // Changes with every picture made or let go.
    std::uint32_t Generation() const noexcept { return generation_; }

  protected:
    void Init() override;

  private:
    host::Ref<host::render::SpriteAtlas> picture_;
    std::uint32_t generation_ = 0;
};

// Shows the generator's picture on an image (by default the one on its node) while enabled;
// with `envelopeParent` the image is sized to cover its parent's rectangle at the picture's
// shape (the parent clips it). With `finishedOnly` it shows the picture only once the player has
// finished an episode: the picture the start draws for a newcomer is the first episode still
// undone, which the scene behind stands for until then. With no picture the image draws nothing.
class BackgroundImageHandler : public host::Component {
  public:
    host::Handle<host::render::UiImage> rawImage;
    bool envelopeParent = false;
    bool finishedOnly = false;

    bool ShowsPicture() const noexcept { return static_cast<bool>(shown_); }

  protected:
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Show();
    // Whether the picture may show now (`finishedOnly` asks for a finished episode).
    bool Allowed() const;
    host::render::UiImage* Image();
    host::Ref<host::render::SpriteAtlas> shown_;
    bool allowed_ = true;
    std::uint32_t generation_ = 0;
};

// The picture's tag for prefabs ("BackgroundImageHandler"), once per registry: the play page and
// the episodes' screens both show it.
void RegisterEpisodePicture(host::prefab::Registry& registry);

}  // namespace game::episode
