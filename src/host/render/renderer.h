#pragma once
// Batched drawing on OpenGL ES 3. Everything that draws (sprites, canvases, text, meshes, trails)
// becomes quads or meshes in one DrawList, ordered by sorting layer, then signed order, then
// submission; consecutive items with the same texture, material and mask state share a draw call.

#include <cstdint>
#include <functional>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/handle.h"
#include "host/render/image.h"

namespace host::render {

// GL names are good only in the context that made them. Each context opened or closed starts a
// new generation: an object from an earlier one names nothing, or another object, in the current
// context, so it is made again rather than bound, and never deleted (its context took its names).
std::uint32_t ContextGeneration() noexcept;
void StartContextGeneration() noexcept;

class Texture : public Counted {
  public:
    // Answers a deferred texture's pixels when it is first drawn; null (having logged why) when
    // they cannot be had.
    using Source = std::function<std::shared_ptr<const Image>()>;

    ~Texture() override;
    static Ref<Texture> FromImage(const Image& image, bool smooth = true);
    // A texture of `width` x `height` whose pixels come from `source` at its first draw, so that
    // making one needs no GL context and holds no pixels; the source is asked again at the first
    // draw in each new context.
    static Ref<Texture> Deferred(int width, int height, Source source, bool smooth = true);
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    unsigned GlName() const noexcept { return name_; }
    // Whether the texture was made in the current context, so that its name may be bound.
    bool IsCurrent() const noexcept { return generation_ == ContextGeneration(); }
    void Update(const Image& image);
    // Uploads a deferred texture's pixels if the current context does not have them yet.
    void Prepare();
    // Prepare for several textures at once: their pixels are asked for side by side on worker
    // threads, then uploaded here, in order. A page drawn for the first time needs several atlases
    // in one frame, and decoded one after another they would hold that frame for all of them.
    // A source must therefore be callable from any thread, as an atlas's file decoder is.
    static void PrepareTogether(const std::vector<Texture*>& textures);
    bool IsPending() const noexcept { return source_ && !(name_ && IsCurrent()); }

  private:
    friend class RenderTarget;
    friend class Renderer;
    Texture() = default;
    void Create(bool smooth);
    // Makes the texture in the current context with the source's pixels (a clear pixel without).
    void Upload(const std::shared_ptr<const Image>& image);
    unsigned name_ = 0;
    std::uint32_t generation_ = 0;
    int width_ = 0, height_ = 0;
    bool smooth_ = true;
    Source source_;
    std::uint64_t lastDrawn_ = 0;  // the renderer's draw count when it was last drawn
};

// An offscreen surface with colour and stencil.
class RenderTarget : public Counted {
  public:
    ~RenderTarget() override;
    static Ref<RenderTarget> Create(int width, int height);
    const Ref<Texture>& GetTexture() const noexcept { return texture_; }
    int Width() const noexcept { return texture_->Width(); }
    int Height() const noexcept { return texture_->Height(); }
    unsigned Framebuffer() const noexcept { return framebuffer_; }

  private:
    RenderTarget() = default;
    Ref<Texture> texture_;
    unsigned framebuffer_ = 0, stencil_ = 0;
    std::uint32_t generation_ = 0;
};

// Named shading of a draw: plain, greyscale, or scrolling its texture.
// Sdf: the texture's alpha is a signed distance to a glyph's edge (0.5 on the edge); the draw
// covers distances above `sdfEdge`, anti-aliased, which also gives outlines and soft shadows.
enum class Shading : std::uint8_t { Plain, Greyscale, Scroll, Sdf };

// How a draw meets the stencil masks: masks write a value; masked draws test for it.
enum class MaskMode : std::uint8_t {
    None,            // draws everywhere
    WriteMask,       // writes `maskValue` where its texture is opaque enough; draws no colour
    VisibleInside,   // draws only where the mask value equals `maskValue`
    VisibleOutside,  // draws only where it differs
};

struct Material {
    std::string name;
    Shading shading = Shading::Plain;
    MaskMode mask = MaskMode::None;
    std::uint8_t maskValue = 1;
};

// The materials by name: "Default", "Greyscale", "TextureScroll", and the sprite-mask clip modes
// "MaskSprite0" (ignores masks), "MaskSprite1" (inside the mask), "MaskSprite2" (outside it) and
// "MaskSprite3" (inside, greyed for backgrounds that sit under pieces), and "TutorialDim"
// (outside the cut-outs that a SpriteMask of mask value 7 writes).
const Material& FindMaterial(const std::string& name);

struct Vertex {
    glm::vec2 position;
    glm::vec2 uv;
    Rgba colour;
};

struct SortKey {
    int layer = 0;  // sorting layer index, back to front
    int order = 0;  // signed order inside the layer
    int sub = 0;    // order inside a sorting group or canvas that shares the key above
    bool operator==(const SortKey&) const = default;
    bool operator<(const SortKey& other) const noexcept {
        if (layer != other.layer) return layer < other.layer;
        if (order != other.order) return order < other.order;
        return sub < other.sub;
    }
};

struct DrawState {
    Texture* texture = nullptr;  // null: a white pixel
    Shading shading = Shading::Plain;
    MaskMode mask = MaskMode::None;
    std::uint8_t maskValue = 1;
    glm::vec2 scroll{0, 0};  // uv offset for Shading::Scroll
    float alphaCutoff = 0.1f;
    float sdfEdge = 0.5f;      // Shading::Sdf: lower is fatter (outlines)
    float sdfSoftness = 0.0f;  // Shading::Sdf: extra blur (shadows)
    bool operator==(const DrawState&) const = default;
};

struct PreparedFrame;

class DrawList {
  public:
    void Clear();
    // Holds the texture alive until the list is cleared.
    void AddQuad(const DrawState& state, SortKey key, const Vertex (&corners)[4]);
    void AddMesh(const DrawState& state, SortKey key, std::span<const Vertex> vertices,
                 std::span<const std::uint16_t> indices);
    std::size_t ItemCount() const noexcept { return items_.size(); }

  private:
    friend class Renderer;
    friend void PrepareBatches(const DrawList& list, PreparedFrame& frame);
    struct Item {
        SortKey key;
        std::uint32_t sequence;
        DrawState state;
        std::uint32_t firstVertex, vertexCount, firstIndex, indexCount;
    };
    std::vector<Item> items_;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<Ref<Texture>> textures_;
};

// A draw list sorted and laid out contiguously: one indexed draw call per batch of items that
// share a texture, material and mask state. This is all the CPU work of drawing; it needs no GL.
struct PreparedFrame {
    struct Batch {
        DrawState state;
        std::uint32_t firstIndex = 0, indexCount = 0;
    };
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Batch> batches;
    std::vector<std::uint32_t> order;  // scratch
};
void PrepareBatches(const DrawList& list, PreparedFrame& frame);

// Orthographic camera: `halfHeight` world units above and below `center`.
struct Camera2D {
    glm::vec2 center{0, 0};
    float halfHeight = 6.4f;
    glm::mat4 ViewProjection(float aspect) const;
};

class Renderer : public Counted {
  public:
    // Needs a current GL ES 3 context (a Window).
    static Ref<Renderer> Create(std::string* error);
    ~Renderer() override;

    // Starts drawing into `target` (null: the window) and clears it.
    void Begin(RenderTarget* target, int width, int height, glm::vec4 clearColour);
    void Draw(DrawList& list, const glm::mat4& viewProjection);
    // The pixels drawn so far, top row first.
    Image ReadPixels() const;

    int DrawCallsLastDraw() const noexcept { return drawCalls_; }
    // A deferred texture not drawn in this many draws gives its pixels back to the driver; its
    // next draw uploads them again. Zero keeps every texture.
    void SetIdleRelease(std::uint64_t draws) noexcept { idleRelease_ = draws; }

  private:
    Renderer() = default;
    bool Compile(std::string* error);
    // Counts a draw and lets go of the deferred textures idle for longer than `idleRelease_`.
    void ReleaseIdle();

    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    int uViewProjection_ = -1, uTexture_ = -1, uShading_ = -1, uScroll_ = -1, uCutoff_ = -1, uMaskWrite_ = -1,
        uSdf_ = -1;
    Ref<Texture> white_;
    std::uint32_t generation_ = 0;
    int width_ = 0, height_ = 0;
    int drawCalls_ = 0;
    std::uint64_t draws_ = 0;
    std::uint64_t idleRelease_ = 3600;       // a minute at 60 frames a second
    std::vector<Handle<Texture>> deferred_;  // drawn in this renderer, uploaded
    std::vector<Texture*> pendingScratch_;
    PreparedFrame frame_;
};

}  // namespace host::render
