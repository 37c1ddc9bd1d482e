/*
 * Turns atlas pages into named sprites, and sprites into vertices for a draw list. An atlas comes
 * from an image in memory or from a JSON index with a PNG beside it; both ways end in one placing
 * step that gives each sprite its owner, size and texture coordinates. A library searches its
 * atlases in the order they were added. Drawing asks the sprite's atlas for its texture, which is
 * made once and gets its pixels later, then emits one quad, up to nine quads or a fan of
 * triangles.
 */
#include "host/render/sprite.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "host/core/json.h"
#include "host/core/log.h"
#include "host/core/resources.h"

namespace host::render {

namespace {

// Fills in each sprite's atlas, size and texture coordinates for a page of `width` x `height`.
std::map<std::string, Sprite> PlaceSprites(SpriteAtlas* atlas, std::vector<Sprite> sprites, int width,
                                           int height, float pixelsPerUnit) {
    // The sprites point back at `atlas` without counting a reference, so they are usable only
    // while it lives. Map nodes keep their addresses when the finished map moves into the atlas,
    // so pointers handed out by Find hold for the atlas's life.
    std::map<std::string, Sprite> placed;
    const float w = static_cast<float>(std::max(1, width));
    const float h = static_cast<float>(std::max(1, height));
    for (auto& sprite : sprites) {
        sprite.atlas = atlas;
        // A size the caller has set is kept. Otherwise it follows from the pixels: 64 x 32 at 100
        // pixels per unit gives 0.64 x 0.32 units. The floor of 0.001 prevents a division by zero.
        if (sprite.size == glm::vec2(0, 0))
            sprite.size = glm::vec2(sprite.width, sprite.height) / std::max(pixelsPerUnit, 0.001f);
        // Image rows are uploaded top first, so a pixel row y has v = y / h.
        sprite.uvMin = {static_cast<float>(sprite.x) / w, static_cast<float>(sprite.y + sprite.height) / h};
        // On a 256 x 128 page, a 64 x 32 sprite at (64, 32) gets uvMin (0.25, 0.5) and uvMax (0.5,
        // 0.25), so v falls from the sprite's bottom to its top.
        sprite.uvMax = {static_cast<float>(sprite.x + sprite.width) / w, static_cast<float>(sprite.y) / h};
        // emplace does not overwrite: of two sprites with one name, the first stays.
        placed.emplace(sprite.name, sprite);
    }
    return placed;
}

}  // namespace

// Unlike Load, this does not check the rectangles against the image, so the caller must pass ones
// that lie inside it, with borders already in units.
Ref<SpriteAtlas> SpriteAtlas::FromImage(Image image, std::vector<Sprite> sprites, float pixelsPerUnit) {
    Ref<SpriteAtlas> atlas(new SpriteAtlas());
    atlas->width_ = image.width;
    atlas->height_ = image.height;
    // The size is read before this line because the image is moved from here. The shared pointer
    // lets a texture source outlive the atlas without copying pixels.
    atlas->image_ = std::make_shared<const Image>(std::move(image));
    atlas->sprites_ =
        PlaceSprites(atlas.Get(), std::move(sprites), atlas->width_, atlas->height_, pixelsPerUnit);
    return atlas;
}

// Returns a null Ref at the first failure, with the reason in `error` when one is given. The PNG's
// size is enough to place the sprites, so no pixels are decoded.
Ref<SpriteAtlas> SpriteAtlas::Load(const std::string& path, std::string* error) {
    std::ifstream file(path + ".json");
    if (!file) {
        if (error) *error = path + ".json: missing";
        return {};
    }
    std::stringstream text;
    text << file.rdbuf();
    auto parsed = json::Parse(text.str());
    if (!parsed) {
        if (error) *error = path + ".json: " + parsed.error->ToString();
        return {};
    }
    int width = 0, height = 0;
    if (!Image::ReadPngSize(path + ".png", width, height, error)) return {};
    const auto& index = parsed.value;
    const float pixelsPerUnit = static_cast<float>(index["pixelsPerUnit"].AsDouble(1.0));
    std::vector<Sprite> sprites;
    // An index without a "sprites" object is no error; it gives an atlas in which Find returns
    // null.
    if (const auto* list = index.Find("sprites"); list && list->IsObject()) {
        for (const auto& member : list->Members()) {
            const auto& item = member.value;
            Sprite sprite;
            sprite.name = member.key;
            sprite.x = static_cast<int>(item["x"].AsInt());
            sprite.y = static_cast<int>(item["y"].AsInt());
            sprite.width = static_cast<int>(item["w"].AsInt());
            sprite.height = static_cast<int>(item["h"].AsInt());
            sprite.pivot = {static_cast<float>(item["pivotX"].AsDouble(0.5)),
                            static_cast<float>(item["pivotY"].AsDouble(0.5))};
            // Four pixel counts, turned into units so that they compare with `size`: 12 pixels at
            // 100 per unit become 0.12. A border of another shape is ignored and stays zero, which
            // makes a sliced image draw as one quad.
            if (const auto* border = item.Find("border");
                border && border->IsArray() && border->Size() == 4) {
                for (int i = 0; i < 4; ++i)
                    sprite.border[i] =
                        static_cast<float>((*border)[static_cast<std::size_t>(i)].AsDouble()) / pixelsPerUnit;
            }
            // Touching the far edge is allowed: on a page 256 wide, x 192 with width 64 passes and
            // x 193 fails. One bad sprite rejects the whole atlas.
            if (sprite.x < 0 || sprite.y < 0 || sprite.width <= 0 || sprite.height <= 0 ||
                sprite.x + sprite.width > width || sprite.y + sprite.height > height) {
                if (error) *error = path + ".json: sprite \"" + sprite.name + "\" lies outside the atlas";
                return {};
            }
            sprites.push_back(sprite);
        }
    }
    // `image_` stays null here, which is how ReadImage and GetTexture know to take the pixels from
    // `path_`.
    Ref<SpriteAtlas> atlas(new SpriteAtlas());
    atlas->path_ = path;
    atlas->width_ = width;
    atlas->height_ = height;
    atlas->sprites_ = PlaceSprites(atlas.Get(), std::move(sprites), width, height, pixelsPerUnit);
    return atlas;
}

const Sprite* SpriteAtlas::Find(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

namespace {

// Texture coordinates were worked out from the size read at load, so a file since replaced by one
// of another size is refused; the sprites would show the wrong part of it.
std::shared_ptr<const Image> DecodeAtlas(const std::string& path, int width, int height, std::string* error) {
    auto image = Image::LoadPng(path + ".png", error);
    if (!image) return nullptr;
    if (image->width != width || image->height != height) {
        if (error) *error = path + ".png: changed size since the atlas was loaded";
        return nullptr;
    }
    return std::make_shared<const Image>(std::move(*image));
}

}  // namespace

std::shared_ptr<const Image> SpriteAtlas::ReadImage(std::string* error) const {
    return image_ ? image_ : DecodeAtlas(path_, width_, height_, error);
}

// The atlas keeps the reference and the caller gets a borrowed pointer. Every sprite of the page
// shares this one texture.
Texture* SpriteAtlas::GetTexture() {
    if (texture_) return texture_.Get();
    // The source holds what it needs by value: a draw list can keep the texture past the atlas.
    Texture::Source source;
    if (image_) {
        source = [image = image_] { return image; };
    } else {
        source = [path = path_, width = width_, height = height_] {
            std::string error;
            auto image = DecodeAtlas(path, width, height, &error);
            // The source runs after GetTexture has returned, with no caller to take an error, so
            // the failure is logged and a null image handed on.
            if (!image) LogError("Render", "an atlas does not decode: {}", error);
            return image;
        };
    }
    texture_ = Texture::Deferred(width_, height_, std::move(source));
    return texture_.Get();
}

void SpriteLibrary::Add(Ref<SpriteAtlas> atlas) {
    if (atlas) atlases_.push_back(std::move(atlas));
}

// Stops at the first atlas that fails; those added before it stay in the library.
bool SpriteLibrary::LoadFolder(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code code;
    std::vector<fs::path> indexes;
    for (const auto& entry : fs::directory_iterator(folder, code)) {
        if (entry.path().extension() == ".json") indexes.push_back(entry.path());
    }
    // A folder that cannot be opened gives an empty iteration, so the code is looked at after the
    // loop.
    if (code) {
        if (error) *error = folder + ": " + code.message();
        return false;
    }
    // Directory order is unspecified. Sorting fixes the order of the atlases, and with it which
    // one Find picks when two hold a sprite of the same name.
    std::sort(indexes.begin(), indexes.end());
    for (const auto& index : indexes) {
        auto atlas = SpriteAtlas::Load((index.parent_path() / index.stem()).string(), error);
        if (!atlas) return false;
        Add(std::move(atlas));
    }
    return true;
}

bool SpriteLibrary::LoadContent(std::string* error) {
    return LoadFolder((Resources().Root() / "atlases").string(), error);
}

const Sprite* SpriteLibrary::Find(const std::string& name) const {
    for (const auto& atlas : atlases_) {
        if (const auto* sprite = atlas->Find(name)) return sprite;
    }
    return nullptr;
}

namespace {

struct Corner {
    glm::vec2 position;
    glm::vec2 uv;
};

void AddQuadCorners(DrawList& list, const DrawState& state, SortKey key, const glm::mat3& toWorld,
                    Rgba colour, const Corner (&c)[4]) {
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        // The third component of 1 makes the matrix's translation apply to the point.
        const glm::vec3 p = toWorld * glm::vec3(c[i].position, 1.0f);
        v[i] = {{p.x, p.y}, c[i].uv, colour};
    }
    list.AddQuad(state, key, v);
}

glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, glm::vec2 t) {
    return a + (b - a) * t;
}

}  // namespace

void AppendImage(DrawList& list, const Sprite* sprite, const ImageGeometry& geometry, glm::vec2 origin,
                 glm::vec2 size, const glm::mat3& toWorld, Rgba colour, SortKey key, DrawState state) {
    // `state` is a copy, so the caller's own is untouched. Without a sprite the texture already in
    // it stays.
    if (sprite && sprite->atlas) state.texture = sprite->atlas->GetTexture();
    const glm::vec2 uv0 = sprite ? sprite->uvMin : glm::vec2(0, 0);
    const glm::vec2 uv1 = sprite ? sprite->uvMax : glm::vec2(1, 1);
    const glm::vec2 p0 = origin, p1 = origin + size;

    if (geometry.type == ImageType::Sliced && sprite && sprite->border != glm::vec4(0)) {
        // Nine cells; the corners keep their size, shrinking evenly when the image is smaller.
        glm::vec4 b = sprite->border;
        // With borders of 0.3 left and right and a width of 0.3, sx is 0.3 / 0.6 = 0.5: each
        // border shrinks to 0.15 and the middle column vanishes. The 1e-4 covers an axis without
        // borders.
        const float sx = std::min(1.0f, size.x / std::max(b.x + b.z, 1e-4f));
        const float sy = std::min(1.0f, size.y / std::max(b.y + b.w, 1e-4f));
        b.x *= sx;
        b.z *= sx;
        b.y *= sy;
        b.w *= sy;
        const float xs[4] = {p0.x, p0.x + b.x, p1.x - b.z, p1.x};
        const float ys[4] = {p0.y, p0.y + b.y, p1.y - b.w, p1.y};
        // The texture is cut by the unscaled border as a share of the sprite: 0.2 of a size of 0.8
        // takes the first quarter. A shrunken corner therefore still shows its whole picture.
        const glm::vec2 border = glm::vec2(sprite->border.x, sprite->border.y) / sprite->size;
        const glm::vec2 borderEnd = glm::vec2(sprite->border.z, sprite->border.w) / sprite->size;
        const float us[4] = {uv0.x, uv0.x + (uv1.x - uv0.x) * border.x, uv1.x - (uv1.x - uv0.x) * borderEnd.x,
                             uv1.x};
        const float vs[4] = {uv0.y, uv0.y + (uv1.y - uv0.y) * border.y, uv1.y - (uv1.y - uv0.y) * borderEnd.y,
                             uv1.y};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                // Skips cells without area, such as the outer columns of a sprite bordered only at
                // top and bottom.
                if (xs[column + 1] - xs[column] <= 0 || ys[row + 1] - ys[row] <= 0) continue;
                const Corner c[4] = {{{xs[column], ys[row]}, {us[column], vs[row]}},
                                     {{xs[column + 1], ys[row]}, {us[column + 1], vs[row]}},
                                     {{xs[column + 1], ys[row + 1]}, {us[column + 1], vs[row + 1]}},
                                     {{xs[column], ys[row + 1]}, {us[column], vs[row + 1]}}};
                AddQuadCorners(list, state, key, toWorld, colour, c);
            }
        }
        return;
    }

    const float amount = std::clamp(geometry.fillAmount, 0.0f, 1.0f);
    if (geometry.type == ImageType::Filled && geometry.fillMethod != FillMethod::Radial360) {
        if (amount <= 0) return;
        glm::vec2 t0{0, 0}, t1{1, 1};
        const int axis = geometry.fillMethod == FillMethod::Horizontal ? 0 : 1;
        // An amount of 0.3 covers 0 to 0.3 of the axis, or 0.7 to 1 from the end. Position and
        // texture are cut by the same fractions, so the picture is uncovered, not squashed.
        if (geometry.fillFromEnd)
            t0[axis] = 1 - amount;
        else
            t1[axis] = amount;
        const glm::vec2 q0 = Lerp(p0, p1, t0), q1 = Lerp(p0, p1, t1);
        const glm::vec2 w0 = Lerp(uv0, uv1, t0), w1 = Lerp(uv0, uv1, t1);
        const Corner c[4] = {{q0, w0}, {{q1.x, q0.y}, {w1.x, w0.y}}, {q1, w1}, {{q0.x, q1.y}, {w0.x, w1.y}}};
        AddQuadCorners(list, state, key, toWorld, colour, c);
        return;
    }
    if (geometry.type == ImageType::Filled) {
        if (amount <= 0) return;
        // A fan from the centre, starting at the top, in up to eight slices of 45 degrees.
        const glm::vec2 centre = (p0 + p1) * 0.5f;
        std::vector<Vertex> vertices;
        std::vector<std::uint16_t> indices;
        auto add = [&](glm::vec2 local) {
            const glm::vec2 t = (local - p0) / (p1 - p0);
            const glm::vec3 p = toWorld * glm::vec3(local, 1.0f);
            vertices.push_back({{p.x, p.y}, Lerp(uv0, uv1, t), colour});
            return static_cast<std::uint16_t>(vertices.size() - 1);
        };
        // A point on the rectangle's edge in the direction of `angle` (0 is up).
        auto edge = [&](float angle) {
            const glm::vec2 d{std::sin(angle), std::cos(angle)};
            const glm::vec2 half = (p1 - p0) * 0.5f;
            // The distance to the nearer of the two sides the ray can meet. With half sizes (2,
            // 1), straight up gives min(1e9, 1) = 1, the middle of the top edge; 1e9 stands for a
            // side the ray runs along.
            const float k = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f,
                                     std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f);
            return centre + d * k;
        };
        const std::uint16_t middle = add(centre);
        const float pi = std::numbers::pi_v<float>;
        const float total = amount * 2 * pi;
        const float direction = geometry.fillClockwise ? 1.0f : -1.0f;
        // Even steps, plus the rectangle's corners so that no corner is cut off.
        std::vector<float> angles;
        // A full turn takes 32 steps of 11.25 degrees; an amount of 0.26 takes ceil(8.32) = 9
        // steps of 10.4.
        const int steps = std::max(1, static_cast<int>(std::ceil(amount * 32)));
        for (int i = 0; i <= steps; ++i)
            angles.push_back(total * static_cast<float>(i) / static_cast<float>(steps));
        const glm::vec2 half = (p1 - p0) * 0.5f;
        // The angle from straight up to the top right corner, about 63 degrees for half sizes (2,
        // 1). The four corner angles mirror onto each other, so they serve both directions of
        // fill.
        const float a = std::atan2(half.x, half.y);
        for (float corner : {a, pi - a, pi + a, 2 * pi - a}) {
            if (corner > 0 && corner < total) angles.push_back(corner);
        }
        std::sort(angles.begin(), angles.end());
        // The first angle is 0, since corners are added only when above it; the loop starts at 1
        // for that reason.
        std::uint16_t previous = add(edge(0));
        for (std::size_t i = 1; i < angles.size(); ++i) {
            const std::uint16_t next = add(edge(direction * angles[i]));
            indices.insert(indices.end(), {middle, previous, next});
            previous = next;
        }
        list.AddMesh(state, key, vertices, indices);
        return;
    }
    // Sliced images without a sprite or a border end here too, as one quad.
    const Corner c[4] = {
        {p0, uv0}, {{p1.x, p0.y}, {uv1.x, uv0.y}}, {p1, uv1}, {{p0.x, p1.y}, {uv0.x, uv1.y}}};
    AddQuadCorners(list, state, key, toWorld, colour, c);
}

}  // namespace host::render
