#pragma once
// Sprites from the packed atlases, and the geometry of images drawn from them: simple, nine-slice
// (sliced) and filled (horizontal, vertical, radial).

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/render/renderer.h"

namespace host::render {

class SpriteAtlas;

struct Sprite {
    std::string name;
    SpriteAtlas* atlas = nullptr;             // owner; atlases live as long as the library that holds them
    int x = 0, y = 0, width = 0, height = 0;  // pixels in the atlas, y down
    glm::vec2 size{0, 0};                     // units
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec4 border{0, 0, 0, 0};        // nine-slice insets in units: left, bottom, right, top
    glm::vec2 uvMin{0, 0}, uvMax{1, 1};  // uvMin is the bottom left
};

// A page of sprites. One loaded from the content build holds no pixels of its own: its PNG is
// decoded when a draw first uses it and let go once the texture has them, so an atlas that is
// never drawn costs only its index. One made from an image in memory keeps that image.
class SpriteAtlas : public Counted {
  public:
    // Reads `<path>.json` and the size in the header of `<path>.png`, against which every sprite's
    // rectangle is checked.
    static Ref<SpriteAtlas> Load(const std::string& path, std::string* error);
    static Ref<SpriteAtlas> FromImage(Image image, std::vector<Sprite> sprites, float pixelsPerUnit);

    const Sprite* Find(const std::string& name) const;
    const std::map<std::string, Sprite>& Sprites() const noexcept { return sprites_; }
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    // The atlas's pixels, decoded from its file again for a loaded atlas; null if that fails.
    std::shared_ptr<const Image> ReadImage(std::string* error = nullptr) const;
    // Whether decoded pixels of this atlas are held in memory (outside the GL driver) now.
    bool HoldsPixels() const noexcept { return image_ != nullptr; }
    // The atlas as a texture, whose pixels go up at the first draw that uses it. Making it needs
    // no GL context.
    Texture* GetTexture();

  private:
    SpriteAtlas() = default;
    std::string path_;                    // "<path>" of a loaded atlas, without extension
    std::shared_ptr<const Image> image_;  // an atlas made from an image only
    int width_ = 0, height_ = 0;
    std::map<std::string, Sprite> sprites_;
    Ref<Texture> texture_;
};

// Every loaded atlas; sprites are found by name. As a service of the app it holds the atlases
// of the content build (loaded with LoadContent at start-up, or on first use).
class SpriteLibrary {
  public:
    // Loads "atlases" under the content root; a missing folder leaves the library empty.
    bool LoadContent(std::string* error = nullptr);
    void Add(Ref<SpriteAtlas> atlas);
    // Loads every atlas in a folder ("<name>.png" with "<name>.json").
    bool LoadFolder(const std::string& folder, std::string* error);
    const Sprite* Find(const std::string& name) const;
    std::size_t AtlasCount() const noexcept { return atlases_.size(); }

  private:
    std::vector<Ref<SpriteAtlas>> atlases_;
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

struct ImageGeometry {
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;  // 0..1
    bool fillClockwise = true;
    bool fillFromEnd = false;  // right or top first for the linear fills
};

// Appends an image of `size` units whose bottom-left corner is at `origin` in local space,
// mapped to world by `toWorld`. `sprite` null draws a plain rectangle.
void AppendImage(DrawList& list, const Sprite* sprite, const ImageGeometry& geometry, glm::vec2 origin,
                 glm::vec2 size, const glm::mat3& toWorld, Rgba colour, SortKey key, DrawState state = {});

}  // namespace host::render
