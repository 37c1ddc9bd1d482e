/*
 * Photographs an episode's scene off screen and puts the result on images. Generate builds a copy
 * of the scene under its own root, waits a frame, renders it with its own camera and wraps the
 * pixels as an atlas with one sprite. Each change of picture raises generation_;
 * BackgroundImageHandler compares that counter every frame and calls Show when it differs from the
 * one it last saw. The two sides meet only through Existing(), so an image never causes a
 * generator to be made.
 */
#include "game/episodes/episode_picture.h"

#include <algorithm>

#include "foundation/scene/safe_area.h"
#include "game/episodes/episode_manager.h"
#include "game/episodes/renovation_scene.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "ui/screen/snapshots.h"

namespace game::episode {

namespace {

constexpr const char* kLog = "EpisodeRenderTextureGenerator";

struct LiveGenerator {
    host::Handle<EpisodeRenderTextureGenerator> generator;
};

LiveGenerator& Live() {
    return host::App::Get().Service<LiveGenerator>();
}

// Anchors on the parent's corners with no extra size make the rectangle equal to the parent's and
// let it follow when the parent is resized.
void Stretch(host::Node& node) {
    auto& rect = node.EnsureRect();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    rect.anchoredPosition = {0, 0};
}

}  // namespace

// ---- EpisodeRenderTextureGenerator

EpisodeRenderTextureGenerator* EpisodeRenderTextureGenerator::Create() {
    if (auto* existing = Existing()) return existing;
    auto* scenes = host::SceneManager::Current();
    if (!scenes) return nullptr;  // nothing would keep the object
    auto node = host::Node::Create("EpisodeRenderTextureGenerator");
    // Handed over for keeping before the local reference ends, so that the component returned
    // below still has its node.
    scenes->KeepAcrossLoads(*node);
    return &node->AddComponent<EpisodeRenderTextureGenerator>();
}

host::Task<> EpisodeRenderTextureGenerator::Draw(int targetIndex) {
    if (auto* generator = Create()) co_await generator->Generate(targetIndex);
}

EpisodeRenderTextureGenerator* EpisodeRenderTextureGenerator::Existing() {
    return Live().generator.Get();
}

// Handles that are already set are kept; only missing parts are made. The generator ends up
// switched off, and Generate switches it on for the shot.
void EpisodeRenderTextureGenerator::Init() {
    host::Node& self = GetNode();
    Live().generator = this;
    // The scene is laid out as a screen of its own: a root canvas that the shot's camera alone
    // looks at, switched off between shots so the screen never shows it.
    if (!canvas) canvas = &self.AddComponent<host::render::Canvas>();
    if (!renderCamera) {
        auto camera = host::Node::Create("RenderCamera", &self);
        renderCamera = &camera->AddComponent<host::render::Camera>();
    }
    if (!root) {
        auto holder = host::Node::Create("Root", &self);
        Stretch(*holder);
        root = holder.Get();
    }
    renderCamera->subject = &self;
    canvas->SetEnabled(false);
    renderCamera->GetNode().SetActive(false);
}

// The pointer leads into the atlas, so a caller that keeps it must hold CurrentTexture2D as well.
const host::render::Sprite* EpisodeRenderTextureGenerator::CurrentSprite() const {
    return picture_ ? picture_->Find(kPictureSprite) : nullptr;
}

// The counter moves only if there was a picture, which spares the images a needless refresh.
void EpisodeRenderTextureGenerator::Release() {
    if (!picture_) return;
    picture_.Reset();
    ++generation_;
}

host::Task<> EpisodeRenderTextureGenerator::Generate(int targetIndex) {
    if (!root || !canvas || !renderCamera) co_return;
    // A later call takes over: its scene replaces this one's, which then draws nothing.
    for (std::size_t i = root->ChildCount(); i-- > 0;)
        root->Child(i)->Destroy();
    // The copy is not the scene the player looks at: the episodes' current atlas stays as it was.
    auto* shownAtlas = EpisodeManager::CurrentEpisodeAtlas();
    RenovationHandler* scene = RenovationHandler::GetInstance(targetIndex, root.Get());
    EpisodeManager::SetCurrentEpisodeAtlas(shownAtlas);
    if (!scene) co_return;
    scene->HideTasks();
    scene->DrawObject();
    scene->HideByRenderTexture();
    // A handle, because a second Generate may destroy this copy during the wait. The check after
    // the wait then ends this call without touching the newer scene.
    const host::Handle<host::Node> copy = &scene->GetNode();

    // One frame for the copy to start and its animator to take its look.
    co_await host::NextFrame();
    if (!copy || copy->IsExpired()) co_return;

    const auto& screen = foundation::DeviceScreen::Get();
    // Halves each side but keeps at least one pixel: 1080 by 2340 becomes 540 by 1170, and a width
    // of 1 would otherwise become 0.
    const int width = std::max(1, screen.Width() / 2), height = std::max(1, screen.Height() / 2);
    std::optional<host::render::Image> pixels;
    if (ui::SnapshotRenderer::Renderer()) {
        // There is no wait between switching on and off, so no ordinary frame can run while the
        // canvas and camera are active.
        canvas->SetEnabled(true);
        renderCamera->GetNode().SetActive(true);
        pixels = ui::RenderTextureHelper::RenderImage(*renderCamera, width, height);
        renderCamera->GetNode().SetActive(false);
        canvas->SetEnabled(false);
    } else {
        host::Log(host::LogLevel::Debug, kLog, "no window to draw an episode's picture with");
    }
    // The copy goes whether or not the shot worked. Without pixels the old picture and its counter
    // stay, and the images notice nothing.
    copy->Destroy();
    if (!pixels) co_return;
    // The size is read before the pixels are moved into the atlas. The counter rises last, once
    // the new picture is in place.
    host::render::Sprite sprite;
    sprite.name = kPictureSprite;
    sprite.width = pixels->width;
    sprite.height = pixels->height;
    picture_ = host::render::SpriteAtlas::FromImage(std::move(*pixels), {sprite}, 1.0f);
    ++generation_;
}

// ---- BackgroundImageHandler

host::render::UiImage* BackgroundImageHandler::Image() {
    if (!rawImage) rawImage = GetNode().GetComponent<host::render::UiImage>();
    return rawImage.Get();
}

void BackgroundImageHandler::OnEnable() {
    Show();
}

// The manager is asked only when finishedOnly is set. An index above 0 means at least one episode
// is behind the player.
bool BackgroundImageHandler::Allowed() const {
    return !finishedOnly || EpisodeManager::Instance().CurrentEpisodeIndex() > 0;
}

void BackgroundImageHandler::Update() {
    // A new picture, or the first finished episode (also: the prefab's settings bound after the
    // first enabling).
    const auto* generator = EpisodeRenderTextureGenerator::Existing();
    // With a generator the counters decide: an image that saw 3 refreshes when it reads 4. Without
    // one, a picture still held is reason enough to call Show, which then clears it.
    if ((generator ? generator->Generation() != generation_ : static_cast<bool>(shown_)) ||
        Allowed() != allowed_)
        Show();
}

// The image's sprite pointer is cleared before the atlas is released, because it points into that
// atlas.
void BackgroundImageHandler::OnDestroy() {
    if (auto* image = rawImage.Get()) image->sprite = nullptr;
    shown_.Reset();
}

// Records the counter and the permission before any early return; otherwise Update would find a
// difference and call this again every frame.
void BackgroundImageHandler::Show() {
    auto* image = Image();
    const auto* generator = EpisodeRenderTextureGenerator::Existing();
    generation_ = generator ? generator->Generation() : 0;
    allowed_ = Allowed();
    const host::render::Sprite* sprite = generator && allowed_ ? generator->CurrentSprite() : nullptr;
    // The atlas first, then the sprite: the image never points into an atlas nobody holds.
    host::Ref<host::render::SpriteAtlas> atlas;
    if (sprite) atlas = generator->CurrentTexture2D();
    if (image) {
        image->sprite = sprite;
        image->SetEnabled(sprite != nullptr);
    }
    // The old atlas is let go only here, after the image has stopped pointing into it.
    shown_ = std::move(atlas);
    if (!sprite || !image || !envelopeParent) return;
    host::Node& node = image->GetNode();
    const host::Node* parent = node.Parent();
    if (!parent) return;
    // Fits the width first and switches to the height if that leaves a gap. A 540 by 1170 picture
    // in a 1080 by 2400 area first gives 1080 by 2340, which is too short, so it becomes about
    // 1108 by 2400. The lower bound on the height avoids a division by zero.
    const glm::vec2 area = parent->LocalRect().size;
    const float aspect = sprite->size.x / std::max(sprite->size.y, 1e-4f);
    glm::vec2 size{area.x, area.x / aspect};
    if (size.y < area.y) size = {area.y * aspect, area.y};
    auto& rect = node.EnsureRect();
    rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
    rect.sizeDelta = size;
}

// A second call on the same registry returns early and leaves the first entry in place.
void RegisterEpisodePicture(host::prefab::Registry& registry) {
    if (registry.Find("BackgroundImageHandler")) return;
    registry.Add<BackgroundImageHandler>("BackgroundImageHandler")
        .Reference<host::render::UiImage>("rawImage", &BackgroundImageHandler::rawImage)
        .Field("envelopeParent", [](BackgroundImageHandler& c,
                                    const host::prefab::Attribute& a) { c.envelopeParent = a.Bool(); })
        .Field("finishedOnly", [](BackgroundImageHandler& c, const host::prefab::Attribute& a) {
            c.finishedOnly = a.Bool();
        });
}

}  // namespace game::episode
