/*
 * Keeps named property values in small vectors that are searched from the front. Setters overwrite
 * a matching entry or append one, so a name never appears twice, while getters fall back to a
 * default without adding anything.
 */
#include "host/render/material_block.h"

#include <algorithm>

#include "host/scene/node.h"

namespace host::render {

void MaterialBlock::SetFloat(std::string_view name, float value) {
    for (auto& [key, stored] : floats_)
        if (key == name) {
            stored = value;
            return;
        }
    floats_.emplace_back(std::string(name), value);
}

float MaterialBlock::GetFloat(std::string_view name, float fallback) const {
    for (const auto& [key, stored] : floats_)
        if (key == name) return stored;
    return fallback;
}

// Finds or creates the entry. A new one starts at offset (0, 0) and scale (1, 1), so setting one
// leaves the other neutral. The reference lasts only until another texture is added, as growth may
// move the entries.
MaterialBlock::TextureValues& MaterialBlock::Texture(std::string_view name) {
    for (auto& [key, values] : textures_)
        if (key == name) return values;
    return textures_.emplace_back(std::string(name), TextureValues{}).second;
}

const MaterialBlock::TextureValues* MaterialBlock::FindTexture(std::string_view name) const {
    for (const auto& [key, values] : textures_)
        if (key == name) return &values;
    return nullptr;
}

void MaterialBlock::SetTextureOffset(std::string_view texture, glm::vec2 offset) {
    Texture(texture).offset = offset;
}

glm::vec2 MaterialBlock::GetTextureOffset(std::string_view texture) const {
    const TextureValues* values = FindTexture(texture);
    return values ? values->offset : glm::vec2(0, 0);
}

void MaterialBlock::SetTextureScale(std::string_view texture, glm::vec2 scale) {
    Texture(texture).scale = scale;
}

glm::vec2 MaterialBlock::GetTextureScale(std::string_view texture) const {
    const TextureValues* values = FindTexture(texture);
    return values ? values->scale : glm::vec2(1, 1);
}

// Repeated calls for a node give the same block, so values set earlier survive.
MaterialBlock& MaterialBlock::Of(Node& node) {
    if (auto* block = node.GetComponent<MaterialBlock>()) return *block;
    return node.AddComponent<MaterialBlock>();
}

}  // namespace host::render
