#pragma once
// Drawing the scene into images held in memory, and the screen into a file:
// - RenderTextureHelper renders a camera once into a new texture that a screen then shows; the
//   caller owns the texture and lets it go with Release.
// - ScreenshotManager renders its own camera into temporary render targets, optionally behind
//   its blur and black curtains, and releases them together.
// - SaveScreenshot writes the screen as the window shows it into a PNG file.
//
// A shot draws the loaded scenes through its own camera (or only the camera's subject). Drawing
// needs a renderer of the window: the one lent through SnapshotRenderer, else the one that last
// drew the window; without either a shot draws nothing (its target stays as it was).

#include <filesystem>
#include <optional>
#include <vector>

#include "foundation/scene/singleton_component.h"
#include "host/core/counted.h"
#include "host/core/handle.h"
#include "host/render/renderer.h"

namespace host::render {
class Camera;
class Canvas;
}  // namespace host::render

namespace ui {

struct SnapshotRenderer {
    host::Ref<host::render::Renderer> renderer;
    static SnapshotRenderer& Get();
    // The renderer lent, else the window's; null when there is neither.
    static host::render::Renderer* Renderer();
};

// Render targets by size, reused once released.
class TemporaryTargets {
  public:
    static TemporaryTargets& Get();
    host::Ref<host::render::RenderTarget> Take(int width, int height);
    void Give(host::Ref<host::render::RenderTarget> target);
    std::size_t FreeCount() const noexcept { return free_.size(); }

  private:
    std::vector<host::Ref<host::render::RenderTarget>> free_;
};

// Draws the loaded scenes as `camera` sees them into `target` (width x height).
bool RenderCameraOnce(host::render::Camera& camera, host::render::RenderTarget& target);

// The whole screen through the main camera at the window's size, opaque; false, logged, without a
// renderer or when the file cannot be written.
bool SaveScreenshot(const std::filesystem::path& file);

struct RenderTextureHelper {
    // One frame of `renderCam` at width x height, opaque; empty without a renderer.
    static host::Ref<host::render::Texture> RenderTexture2D(host::render::Camera& renderCam, int width,
                                                            int height);
    static void Release(host::Ref<host::render::Texture>& texture) { texture.Reset(); }
    // The same frame as pixels held in memory, for a picture that must outlive the window's
    // context; nothing without a renderer.
    static std::optional<host::render::Image> RenderImage(host::render::Camera& renderCam, int width,
                                                          int height);
};

class ScreenshotManager : public foundation::SingletonComponent<ScreenshotManager> {
  public:
    host::Handle<host::render::Camera> renderCam;
    host::Handle<host::render::Canvas> canvas;
    host::Handle<host::Node> blurCurtain;
    host::Handle<host::Node> blackCurtain;
    std::vector<host::Ref<host::render::RenderTarget>> renderTextures;

    host::render::Canvas* Canvas() const { return canvas.Get(); }
    void SetLocalPosition(glm::vec3 position);

    // Half the screen size unless given; no curtains unless asked.
    host::render::RenderTarget* TakeScreenshot() { return TakeScreenshot(false); }
    host::render::RenderTarget* TakeScreenshot(bool enableCurtain);
    host::render::RenderTarget* TakeScreenshot(int width, int height) {
        return TakeScreenshot(false, width, height);
    }
    host::render::RenderTarget* TakeScreenshot(bool enableCurtain, int width, int height);
    // Every target handed out goes back to the temporary pool.
    void Release();
    // The camera's current target: the last shot until Release.
    host::render::RenderTarget* CameraTarget() const { return cameraTarget_.Get(); }

    // Half of a screen side, halves rounded to the even neighbour.
    static int HalfSize(int pixels);

  protected:
    void Init() override;
    void Start() override;  // the camera is bound after the manager wakes

  private:
    host::Ref<host::render::RenderTarget> cameraTarget_;
};

}  // namespace ui
