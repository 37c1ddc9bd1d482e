/*
 * Turns a frame's submitted quads and meshes into as few OpenGL ES 3 draw calls as their order
 * allows. Callers fill a DrawList, call Begin to choose and clear a surface, then Draw, which has
 * PrepareBatches sort and merge the items on the CPU, uploads the result, brings up deferred
 * textures and issues one call per batch. Textures, targets and the renderer each remember the
 * context generation they were made in and compare it with the shared counter before their GL
 * names are used or deleted. Draw ends by releasing idle deferred textures, which return through
 * the same upload path when drawn again.
 */
#include "host/render/renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <future>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <numeric>

#include "host/core/log.h"

namespace host::render {

// ---- contexts ----

namespace {
// Starts at 0, as does a texture's own generation_, so a texture never uploaded can look current
// before any context is counted. Tests for an uploaded texture therefore check name_ as well.
std::uint32_t contextGeneration = 0;
}  // namespace

std::uint32_t ContextGeneration() noexcept {
    return contextGeneration;
}

void StartContextGeneration() noexcept {
    ++contextGeneration;
}

// ---- textures and targets ----

Texture::~Texture() {
    if (name_ && IsCurrent()) glDeleteTextures(1, &name_);
}

// Leaves the new texture bound but without storage; Update must follow before it is drawn. The
// generation is recorded first because Update refuses a texture that is not current.
void Texture::Create(bool smooth) {
    generation_ = ContextGeneration();
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    // GL's default minifying filter expects mipmaps, and none are made here, so without this line
    // the texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    // Repeating lets Shading::Scroll push uv past 0..1: a u of 1.25 samples the same place as
    // 0.25.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

Ref<Texture> Texture::FromImage(const Image& image, bool smooth) {
    Ref<Texture> texture(new Texture());
    texture->smooth_ = smooth;
    texture->Create(smooth);
    texture->Update(image);
    return texture;
}

// Touches no GL: name_ stays 0, which together with the source makes IsPending true until the
// first draw. The given size is what Width and Height answer until then, and an upload replaces it
// with the image's real size.
Ref<Texture> Texture::Deferred(int width, int height, Source source, bool smooth) {
    Ref<Texture> texture(new Texture());
    texture->width_ = width;
    texture->height_ = height;
    texture->smooth_ = smooth;
    texture->source_ = std::move(source);
    return texture;
}

void Texture::Prepare() {
    if (!source_ || (name_ && IsCurrent())) return;
    Upload(source_());
}

// Null, repeated and already uploaded textures are dropped first; a texture listed twice would
// otherwise be decoded and uploaded twice, and the first GL name lost. Only the decoding leaves
// this thread, since GL calls need the thread that holds the context.
void Texture::PrepareTogether(const std::vector<Texture*>& textures) {
    std::vector<Texture*> pending;
    for (Texture* texture : textures)
        if (texture && texture->IsPending() &&
            std::find(pending.begin(), pending.end(), texture) == pending.end())
            pending.push_back(texture);
    // With one texture there is nothing to run side by side, so it is decoded here without the
    // cost of a thread.
    if (pending.size() < 2) {
        for (Texture* texture : pending)
            texture->Prepare();
        return;
    }
    std::vector<std::future<std::shared_ptr<const Image>>> decoded;
    decoded.reserve(pending.size());
    // Each task gets its own copy of the source function, so an Upload that clears source_ does
    // not disturb a task still running.
    for (Texture* texture : pending)
        decoded.push_back(std::async(std::launch::async, texture->source_));
    for (std::size_t i = 0; i < pending.size(); ++i) {
        std::shared_ptr<const Image> image;
        // get() waits for the decode and rethrows what the source threw. Catching it per texture
        // leaves `image` null, so that one gets the clear pixel and the others are still uploaded.
        try {
            image = decoded[i].get();
        } catch (const std::exception& error) {
            LogError("Render", "a texture's pixels could not be had: {}", error.what());
        }
        pending[i]->Upload(image);
    }
}

void Texture::Upload(const std::shared_ptr<const Image>& image) {
    // The first draw, or the first in a new context: a name of a closed one is not ours to delete.
    name_ = 0;
    Create(smooth_);
    if (image && !image->IsEmpty()) {
        Update(*image);
    } else {
        // Nothing to show (the source says why), and no asking again each frame: a clear pixel
        // keeps the draws that use it harmless.
        source_ = nullptr;
        const int width = width_, height = height_;
        Update(Image(1, 1));
        width_ = width;
        height_ = height;
    }
}

void Texture::Update(const Image& image) {
    // A stale name may be another texture's now: writing to it would overwrite that one.
    if (!IsCurrent()) {
        LogError("Render", "a texture of a closed GL context was updated; it is left as it was");
        return;
    }
    // The whole storage is respecified, so the new image may differ in size from the old one. An
    // image without pixels allocates storage with undefined contents.
    width_ = image.width;
    height_ = image.height;
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.empty() ? nullptr : image.pixels.data());
}

RenderTarget::~RenderTarget() {
    if (generation_ != ContextGeneration()) return;
    if (stencil_) glDeleteRenderbuffers(1, &stencil_);
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
}

// Leaves the window's framebuffer bound, so a target should be made before Begin, not between
// Begin and Draw. If the driver rejects the combination an empty Ref is returned, and the
// destructor deletes the names already generated.
Ref<RenderTarget> RenderTarget::Create(int width, int height) {
    Ref<RenderTarget> target(new RenderTarget());
    target->generation_ = ContextGeneration();
    target->texture_ = Texture::FromImage(Image(width, height));
    glGenFramebuffers(1, &target->framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->texture_->GlName(),
                           0);
    // The masks live in the stencil part, so a target needs its own. It is a packed depth and
    // stencil format, although Draw turns the depth test off.
    glGenRenderbuffers(1, &target->stencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, target->stencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target->stencil_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) return {};
    return target;
}

// ---- materials ----

const Material& FindMaterial(const std::string& name) {
    // Built once, at the first call, and not changed afterwards, so the returned references stay
    // valid for the rest of the program. An unknown name quietly gets "Default".
    static const std::map<std::string, Material> materials = [] {
        std::map<std::string, Material> table;
        auto add = [&](Material m) { table.emplace(m.name, m); };
        add({"Default", Shading::Plain, MaskMode::None, 1});
        add({"Greyscale", Shading::Greyscale, MaskMode::None, 1});
        add({"TextureScroll", Shading::Scroll, MaskMode::None, 1});
        add({"MaskSprite0", Shading::Plain, MaskMode::None, 1});
        add({"MaskSprite1", Shading::Plain, MaskMode::VisibleInside, 1});
        add({"MaskSprite2", Shading::Plain, MaskMode::VisibleOutside, 1});
        add({"MaskSprite3", Shading::Plain, MaskMode::VisibleInside, 1});
        // Dimming with holes: drawn outside the cut-outs that write 7 (the board's mask writes 1).
        add({"TutorialDim", Shading::Plain, MaskMode::VisibleOutside, 7});
        return table;
    }();
    auto it = materials.find(name);
    return it != materials.end() ? it->second : materials.at("Default");
}

// ---- draw list ----

void DrawList::Clear() {
    items_.clear();
    vertices_.clear();
    indices_.clear();
    textures_.clear();
}

// The corners must go round the quad in order: the two triangles share the diagonal from corner 0
// to corner 2. Either direction works, as Draw disables face culling.
void DrawList::AddQuad(const DrawState& state, SortKey key, const Vertex (&corners)[4]) {
    static constexpr std::uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    AddMesh(state, key, corners, kQuad);
}

// Indices are stored as given, counted from the mesh's own first vertex; PrepareBatches rebases
// them. Being 16-bit on input, they reach at most 65536 vertices per mesh, while the list as a
// whole may hold more.
void DrawList::AddMesh(const DrawState& state, SortKey key, std::span<const Vertex> vertices,
                       std::span<const std::uint16_t> indices) {
    // DrawState carries only a raw pointer. This reference is what keeps the texture alive until
    // Draw, so the list must not be cleared before then.
    if (state.texture) textures_.emplace_back(state.texture);
    Item item{key,
              static_cast<std::uint32_t>(items_.size()),
              state,
              static_cast<std::uint32_t>(vertices_.size()),
              static_cast<std::uint32_t>(vertices.size()),
              static_cast<std::uint32_t>(indices_.size()),
              static_cast<std::uint32_t>(indices.size())};
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    for (auto index : indices)
        indices_.push_back(index);
    items_.push_back(item);
}

// The height is fixed and the width follows the aspect (width over height): a halfHeight of 6.4 at
// aspect 0.5 shows 3.2 units either side of the centre. Vertices are drawn at z 0, inside the
// -1..1 depth range.
glm::mat4 Camera2D::ViewProjection(float aspect) const {
    const float halfWidth = halfHeight * aspect;
    return glm::ortho(center.x - halfWidth, center.x + halfWidth, center.y - halfHeight,
                      center.y + halfHeight, -1.0f, 1.0f);
}

// ---- renderer ----

namespace {

// The #version line must come first in the source, so the raw string opens with it. Locations 0, 1
// and 2 must match the attribute pointers set in Compile.
constexpr const char* kVertexShader = R"(#version 300 es
uniform mat4 uViewProjection;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = uViewProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// The uShading numbers are the values of the Shading enum, so reordering it breaks this shader.
// For Sdf, an edge of 0.5, no softness and an fwidth of 0.04 give a width of 0.03: coverage rises
// from 0 at 0.47 to 1 at 0.53. The 0.0001 floor keeps smoothstep's two edges apart where the
// distance is flat. Mask writers discard faint pixels because the stencil is written for every
// surviving fragment, whatever its alpha.
constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
uniform int uShading;
uniform vec2 uScroll;
uniform float uCutoff;
uniform int uMaskWrite;
uniform vec2 uSdf;
in vec2 vUv;
in vec4 vColour;
out vec4 outColour;
void main() {
    vec4 texel = texture(uTexture, vUv + (uShading == 2 ? uScroll : vec2(0.0)));
    vec4 colour = texel * vColour;
    if (uShading == 3) {
        float distance = texel.a;
        float width = max(fwidth(distance) * 0.75, 0.0001) + uSdf.y;
        colour = vec4(vColour.rgb, vColour.a * smoothstep(uSdf.x - width, uSdf.x + width, distance));
    }
    if (uShading == 1) {
        float grey = dot(colour.rgb, vec3(0.299, 0.587, 0.114));
        colour.rgb = vec3(grey);
    }
    if (uMaskWrite == 1 && colour.a < uCutoff) discard;
    outColour = colour;
}
)";

// Returns 0 on failure, which GL does not use as a shader name. The log buffer is zeroed, so the
// message is a valid string even if the driver writes nothing.
unsigned CompileShader(GLenum kind, const char* source, std::string* error) {
    const unsigned shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        if (error) *error = std::string("shader: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Each case sets all the state it depends on, so batches may follow one another in any mix. A mask
// has to sort before the draws that test it. With maskValue 7, VisibleOutside still draws over
// stencil 0 and 1 and skips only 7.
void ApplyMask(const DrawState& state) {
    switch (state.mask) {
        case MaskMode::None:
            glDisable(GL_STENCIL_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            break;
        case MaskMode::WriteMask:
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_ALWAYS, state.maskValue, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            break;
        case MaskMode::VisibleInside:
        case MaskMode::VisibleOutside:
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(state.mask == MaskMode::VisibleInside ? GL_EQUAL : GL_NOTEQUAL, state.maskValue,
                          0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            break;
    }
}

}  // namespace

Ref<Renderer> Renderer::Create(std::string* error) {
    Ref<Renderer> renderer(new Renderer());
    // Set before Compile so that, if compiling fails, the destructor sees a current generation and
    // deletes what was made.
    renderer->generation_ = ContextGeneration();
    if (!renderer->Compile(error)) return {};
    return renderer;
}

bool Renderer::Compile(std::string* error) {
    const unsigned vs = CompileShader(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vs) return false;
    const unsigned fs = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader, error);
    if (!fs) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // The shaders are attached, so GL only marks them here and frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (error) *error = "shader program does not link";
        return false;
    }
    uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
    uTexture_ = glGetUniformLocation(program_, "uTexture");
    uShading_ = glGetUniformLocation(program_, "uShading");
    uScroll_ = glGetUniformLocation(program_, "uScroll");
    uCutoff_ = glGetUniformLocation(program_, "uCutoff");
    uMaskWrite_ = glGetUniformLocation(program_, "uMaskWrite");
    uSdf_ = glGetUniformLocation(program_, "uSdf");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array records the attribute layout and the index buffer binding, so it must be
    // bound before both and unbound before anything else binds an index buffer.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    // Normalised bytes: 255 reaches the shader as 1.0. This relies on Rgba being four bytes in
    // red, green, blue, alpha order.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, colour)));
    glBindVertexArray(0);

    // Bound for draws without a texture, where multiplying by white leaves the vertex colour as it
    // is. It has no source, so ReleaseIdle does not touch it.
    white_ = Texture::FromImage(Image(1, 1, {255, 255, 255, 255}), false);
    return true;
}

Renderer::~Renderer() {
    if (generation_ != ContextGeneration()) return;
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

void Renderer::Begin(RenderTarget* target, int width, int height, glm::vec4 clearColour) {
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->Framebuffer() : 0);
    width_ = width;
    height_ = height;
    glViewport(0, 0, width, height);
    // glClear obeys the colour and stencil write masks, so both are opened first; otherwise a mask
    // left closed would keep old pixels or old mask values.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(clearColour.r, clearColour.g, clearColour.b, clearColour.a);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Clearing keeps the vectors' capacity, so a PreparedFrame reused each frame soon stops
// allocating.
void PrepareBatches(const DrawList& list, PreparedFrame& frame) {
    const auto& items = list.items_;
    frame.vertices.clear();
    frame.indices.clear();
    frame.batches.clear();
    frame.order.resize(items.size());
    std::iota(frame.order.begin(), frame.order.end(), 0u);
    // Stability is what keeps items of equal key in submission order. Keys 1, 0, 0 give the order
    // 1, 2, 0.
    std::stable_sort(frame.order.begin(), frame.order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return items[a].key < items[b].key; });
    frame.vertices.reserve(list.vertices_.size());
    frame.indices.reserve(list.indices_.size());
    for (const auto index : frame.order) {
        const auto& item = items[index];
        // Rebasing lets merged items share one call: a second quad after four vertices has base 4,
        // so 0,1,2,0,2,3 becomes 4,5,6,4,6,7.
        const auto base = static_cast<std::uint32_t>(frame.vertices.size());
        frame.vertices.insert(frame.vertices.end(), list.vertices_.begin() + item.firstVertex,
                              list.vertices_.begin() + item.firstVertex + item.vertexCount);
        const auto first = static_cast<std::uint32_t>(frame.indices.size());
        for (std::uint32_t i = 0; i < item.indexCount; ++i)
            frame.indices.push_back(base + list.indices_[item.firstIndex + i]);
        // Only the last batch is a candidate. Joining an earlier one with the same state would
        // draw this item beneath those in between and change the blended result.
        if (!frame.batches.empty() && frame.batches.back().state == item.state) {
            frame.batches.back().indexCount += item.indexCount;
        } else {
            frame.batches.push_back({item.state, first, item.indexCount});
        }
    }
}

// The list is not cleared here; the caller does that before the next frame. An empty list returns
// early and does not count as a draw towards releasing idle textures.
void Renderer::Draw(DrawList& list, const glm::mat4& viewProjection) {
    drawCalls_ = 0;
    if (list.items_.empty()) return;
    PrepareBatches(list, frame_);
    auto& vertexScratch_ = frame_.vertices;
    auto& indexScratch_ = frame_.indices;
    auto& batches = frame_.batches;

    glUseProgram(program_);
    glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that a target gathers coverage: 0.5 over 0.5 gives 0.5 + 0.25 =
    // 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexScratch_.size() * sizeof(Vertex)),
                 vertexScratch_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indexScratch_.size() * sizeof(std::uint32_t)), indexScratch_.data(),
                 GL_STREAM_DRAW);
    // The deferred textures this draw brings up for the first time, decoded side by side.
    {
        // Collected before the batch loop so that all decodes start together. Skipping repeats
        // also gives each texture one entry in deferred_. Uploads change the bound texture, which
        // is harmless because each batch binds its own below.
        std::vector<Texture*>& pending = pendingScratch_;
        pending.clear();
        for (const auto& batch : batches)
            if (Texture* texture = batch.state.texture; texture && texture->IsPending()) {
                if (std::find(pending.begin(), pending.end(), texture) != pending.end()) continue;
                pending.push_back(texture);
                deferred_.emplace_back(texture);
            }
        Texture::PrepareTogether(pending);
    }
    // Limits the message to one per Draw, however many batches are skipped.
    bool staleSeen = false;
    for (const auto& batch : batches) {
        const auto& state = batch.state;
        // A deferred texture goes up at its first draw in each context.
        if (state.texture && state.texture->source_) {
            if (state.texture->IsPending()) deferred_.emplace_back(state.texture);
            state.texture->Prepare();
            state.texture->lastDrawn_ = draws_;
        }
        // A texture of a closed context would bind whatever now has its name.
        if (state.texture && !state.texture->IsCurrent()) {
            if (!staleSeen)
                LogError("Render", "a texture of a closed GL context was drawn; its batches are left out");
            staleSeen = true;
            continue;
        }
        glBindTexture(GL_TEXTURE_2D, state.texture ? state.texture->GlName() : white_->GlName());
        glUniform1i(uShading_, static_cast<int>(state.shading));
        glUniform2f(uScroll_, state.scroll.x, state.scroll.y);
        glUniform1f(uCutoff_, state.alphaCutoff);
        glUniform2f(uSdf_, state.sdfEdge, state.sdfSoftness);
        glUniform1i(uMaskWrite_, state.mask == MaskMode::WriteMask ? 1 : 0);
        ApplyMask(state);
        // With an index buffer bound, the pointer argument is a byte offset: firstIndex 12 starts
        // at byte 48.
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(batch.firstIndex) * sizeof(std::uint32_t)));
        ++drawCalls_;
    }
    // The last batch may have been a mask writer, with colour writes off; restoring here keeps
    // that from leaking into later GL work.
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(0);
    ReleaseIdle();
}

void Renderer::ReleaseIdle() {
    ++draws_;
    if (idleRelease_ == 0) return;
    // Entries whose texture is gone, has no name, belongs to an older context or lost its source
    // are dropped without deleting anything.
    std::erase_if(deferred_, [&](const Handle<Texture>& handle) {
        Texture* texture = handle.Get();
        if (!texture || !texture->name_ || !texture->IsCurrent() || !texture->source_) return true;
        // With idleRelease_ 2 and a last draw at count 10, the texture is kept while draws_ is 11
        // or 12 and released at 13, after two draws without it.
        if (texture->lastDrawn_ + idleRelease_ >= draws_) return false;
        glDeleteTextures(1, &texture->name_);
        // A zero name with the source still set makes the texture pending again, so its next draw
        // uploads it and adds it back to deferred_.
        texture->name_ = 0;
        return true;
    });
}

// Reads whichever framebuffer is bound, at the size given to the last Begin, so call it before
// another Begin or RenderTarget::Create. GL returns the bottom row first, hence the flip.
Image Renderer::ReadPixels() const {
    Image image(width_, height_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    image.FlipRows();
    return image;
}

}  // namespace host::render
