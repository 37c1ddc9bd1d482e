#pragma once
// What fades and colour changes reach: drawing components implement these, animation drives them.

#include <glm/glm.hpp>

namespace host {

class Fadable {
  public:
    virtual ~Fadable() = default;
    virtual float GetAlpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};

// Colours are linear 0..1 red, green, blue and alpha.
class Tintable : public Fadable {
  public:
    virtual glm::vec4 GetColour() const = 0;
    virtual void SetColour(glm::vec4 colour) = 0;
    float GetAlpha() const override { return GetColour().a; }
    void SetAlpha(float alpha) override {
        glm::vec4 colour = GetColour();
        colour.a = alpha;
        SetColour(colour);
    }
};

}  // namespace host
