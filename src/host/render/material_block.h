#pragma once
// A renderer's own values of its material's named properties: floats, and texture offsets and
// scales by texture name. It sits on the renderer's node, so that renderers sharing one material
// animate on their own. A renderer whose material scrolls ("TextureScroll") draws its main texture
// ("_MainTex") moved by that texture's offset.

#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/scene/component.h"

namespace host::render {

class MaterialBlock : public Component {
  public:
    static constexpr std::string_view kMainTexture = "_MainTex";

    void SetFloat(std::string_view name, float value);
    // `fallback` for a property never set.
    float GetFloat(std::string_view name, float fallback = 0) const;
    void SetTextureOffset(std::string_view texture, glm::vec2 offset);
    glm::vec2 GetTextureOffset(std::string_view texture) const;  // (0, 0) unless set
    void SetTextureScale(std::string_view texture, glm::vec2 scale);
    glm::vec2 GetTextureScale(std::string_view texture) const;  // (1, 1) unless set

    // The renderer's block on `node`, made when it has none.
    static MaterialBlock& Of(Node& node);

  private:
    struct TextureValues {
        glm::vec2 offset{0, 0};
        glm::vec2 scale{1, 1};
    };
    TextureValues& Texture(std::string_view name);
    const TextureValues* FindTexture(std::string_view name) const;

    // Few entries each, in the order first set.
    std::vector<std::pair<std::string, float>> floats_;
    std::vector<std::pair<std::string, TextureValues>> textures_;
};

}  // namespace host::render
