/*
 * Draws a camera or the whole screen into off-screen targets and hands the result on as an image,
 * a texture, a PNG file or the target itself. Targets come from a shared pool: Take lends one,
 * Give returns it, and a borrower must be done with its pixels by then. The one-shot helpers do
 * both within the call, while ScreenshotManager keeps its targets until Release. Drawing and
 * reading back go through the same renderer, which SnapshotRenderer chooses.
 */
#include "ui/screen/snapshots.h"

#include <cmath>

#include "foundation/scene/safe_area.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"

namespace ui {

SnapshotRenderer& SnapshotRenderer::Get() {
    return host::App::Get().Service<SnapshotRenderer>();
}

host::render::Renderer* SnapshotRenderer::Renderer() {
    // A lent renderer goes before the window's. Either may be missing, so the result can be null
    // and the drawing functions test for it.
    if (auto* lent = Get().renderer.Get()) return lent;
    return host::App::Get().Service<host::render::RenderSystem>().WindowRenderer();
}

namespace {

// What the last shot drew, with every pixel opaque.
host::render::Image OpaquePixels() {
    // Call this right after a successful draw: it reads the latest shot, and that draw has already
    // shown the renderer to exist.
    host::render::Image pixels = SnapshotRenderer::Renderer()->ReadPixels();
    // Alpha is the fourth byte of each pixel, so a two-pixel image has bytes 3 and 7 set.
    for (std::size_t i = 3; i < pixels.pixels.size(); i += 4)
        pixels.pixels[i] = 255;
    return pixels;
}

}  // namespace

TemporaryTargets& TemporaryTargets::Get() {
    return host::App::Get().Service<TemporaryTargets>();
}

host::Ref<host::render::RenderTarget> TemporaryTargets::Take(int width, int height) {
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        // The size must match exactly; a larger free target is passed over.
        if ((*it)->Width() == width && (*it)->Height() == height) {
            // Moved out before the erase, which destroys the list entry.
            host::Ref<host::render::RenderTarget> target = std::move(*it);
            free_.erase(it);
            return target;
        }
    }
    return host::render::RenderTarget::Create(width, height);
}

void TemporaryTargets::Give(host::Ref<host::render::RenderTarget> target) {
    if (target) free_.push_back(std::move(target));
}

bool RenderCameraOnce(host::render::Camera& camera, host::render::RenderTarget& target) {
    auto& system = host::App::Get().Service<host::render::RenderSystem>();
    host::render::Renderer* renderer = SnapshotRenderer::Renderer();
    if (!renderer) {
        host::LogError("Snapshots", "no renderer to draw a snapshot with");
        return false;
    }
    const int width = system.ScreenWidth(), height = system.ScreenHeight();
    system.Draw(*renderer, &target, target.Width(), target.Height(), &camera);
    // Drawing lays the canvases and the pointer's targets out for the shot; put them back for the
    // screen at once rather than at the next frame.
    host::render::DrawList scratch;
    system.Collect(scratch, width, height);
    return true;
}

bool SaveScreenshot(const std::filesystem::path& file) {
    auto& system = host::App::Get().Service<host::render::RenderSystem>();
    host::render::Renderer* renderer = SnapshotRenderer::Renderer();
    const int width = system.ScreenWidth(), height = system.ScreenHeight();
    if (!renderer || width <= 0 || height <= 0) {
        host::LogError("Snapshots", "no window to take the screenshot {} of", file.string());
        return false;
    }
    host::Ref<host::render::RenderTarget> target = TemporaryTargets::Get().Take(width, height);
    if (!target) {
        host::LogError("Snapshots", "no render target for the screenshot {}", file.string());
        return false;
    }
    system.Draw(*renderer, target.Get(), width, height);
    const bool saved = OpaquePixels().SavePng(file.string());
    // Given back after the pixels are read, and also when the file could not be written.
    TemporaryTargets::Get().Give(std::move(target));
    if (!saved) host::LogError("Snapshots", "cannot write the screenshot {}", file.string());
    return saved;
}

host::Ref<host::render::Texture> RenderTextureHelper::RenderTexture2D(host::render::Camera& renderCam,
                                                                      int width, int height) {
    host::Ref<host::render::RenderTarget> target = TemporaryTargets::Get().Take(width, height);
    host::Ref<host::render::Texture> texture;
    // Without a renderer the texture stays empty, and the target goes back to the pool either way.
    if (RenderCameraOnce(renderCam, *target)) {
        texture = host::render::Texture::FromImage(OpaquePixels());
    }
    TemporaryTargets::Get().Give(std::move(target));
    return texture;
}

std::optional<host::render::Image> RenderTextureHelper::RenderImage(host::render::Camera& renderCam,
                                                                    int width, int height) {
    host::Ref<host::render::RenderTarget> target = TemporaryTargets::Get().Take(width, height);
    std::optional<host::render::Image> image;
    if (RenderCameraOnce(renderCam, *target)) image = OpaquePixels();
    TemporaryTargets::Get().Give(std::move(target));
    return image;
}

void ScreenshotManager::Init() {
    // Kept inactive between shots; TakeScreenshot switches it on for its own draw.
    if (auto* camera = renderCam.Get()) camera->GetNode().SetActive(false);
}

void ScreenshotManager::Start() {
    if (auto* camera = renderCam.Get()) camera->GetNode().SetActive(false);
}

void ScreenshotManager::SetLocalPosition(glm::vec3 position) {
    GetNode().SetLocalPosition(position);
}

int ScreenshotManager::HalfSize(int pixels) {
    // Odd sizes fall on a half: in the default rounding mode 1125 gives 562 and 1127 gives 564.
    return static_cast<int>(std::nearbyint(static_cast<double>(pixels) * 0.5));  // ties to even
}

host::render::RenderTarget* ScreenshotManager::TakeScreenshot(bool enableCurtain) {
    const auto& screen = foundation::DeviceScreen::Get();
    return TakeScreenshot(enableCurtain, HalfSize(screen.Width()), HalfSize(screen.Height()));
}

host::render::RenderTarget* ScreenshotManager::TakeScreenshot(bool enableCurtain, int width, int height) {
    if (auto* curtain = blurCurtain.Get()) curtain->SetActive(enableCurtain);
    if (auto* curtain = blackCurtain.Get()) curtain->SetActive(enableCurtain);
    host::Ref<host::render::RenderTarget> target = TemporaryTargets::Get().Take(width, height);
    // Each shot keeps its own target, so earlier results stay usable until Release. The pointer
    // returned below is borrowed, not owned by the caller.
    renderTextures.push_back(target);
    cameraTarget_ = target;
    if (auto* camera = renderCam.Get()) {
        camera->GetNode().SetActive(true);
        RenderCameraOnce(*camera, *target);
        camera->GetNode().SetActive(false);
    }
    // Both curtains end hidden, even if one was showing before the shot.
    if (auto* curtain = blurCurtain.Get()) curtain->SetActive(false);
    if (auto* curtain = blackCurtain.Get()) curtain->SetActive(false);
    return target.Get();
}

void ScreenshotManager::Release() {
    // From here another Take of the same size may draw over these targets, so pointers from
    // TakeScreenshot must no longer be used.
    for (auto& target : renderTextures)
        TemporaryTargets::Get().Give(std::move(target));
    cameraTarget_.Reset();
    renderTextures.clear();
}

}  // namespace ui
