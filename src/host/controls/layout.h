#pragma once
// Layouts of the interface: rows, columns and grids that place their children, and a size
// fitter that sizes a node to what its content prefers. Layout runs in LateUpdate from each
// outermost layout down, so nested layouts settle in one frame; RebuildLayout runs it at once.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "host/scene/component.h"
#include "host/scene/node.h"

namespace host::controls {

enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Overrides what a node reports to the layout that holds it; negative values mean "not set".
class LayoutElement : public Component {
  public:
    float preferredWidth = -1, preferredHeight = -1;
    float minWidth = -1, minHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    bool ignoreLayout = false;
};

class LayoutGroup : public Component {
  public:
    glm::vec4 padding{0, 0, 0, 0};  // left, right, top, bottom
    Alignment childAlignment = Alignment::UpperLeft;
    bool controlChildWidth = false, controlChildHeight = false;
    bool forceExpandWidth = false, forceExpandHeight = false;

    // The size this group wants for its children.
    virtual glm::vec2 Preferred() = 0;
    // Places the children inside the node's current rectangle.
    virtual void Arrange() = 0;

  protected:
    void LateUpdate() override;
    // The children that take part, active and not ignoring layout.
    std::vector<Node*> LaidOutChildren() const;
};

// A row (horizontal) or a column (vertical) with spacing between children.
class LinearLayout : public LayoutGroup {
  public:
    explicit LinearLayout(bool horizontalAxis) : horizontal_(horizontalAxis) {}
    float spacing = 0;
    glm::vec2 Preferred() override;
    void Arrange() override;

  private:
    bool horizontal_;
};

class HorizontalLayout : public LinearLayout {
  public:
    HorizontalLayout() : LinearLayout(true) {}
};

class VerticalLayout : public LinearLayout {
  public:
    VerticalLayout() : LinearLayout(false) {}
};

// Cells of one size, filled row by row; `columns` 0 fits as many as the width allows.
class GridLayout : public LayoutGroup {
  public:
    glm::vec2 cellSize{100, 100};
    glm::vec2 spacing{0, 0};
    int columns = 0;
    glm::vec2 Preferred() override;
    void Arrange() override;

  private:
    int ColumnCount(float width) const;
};

// A column that goes on in another column beside it once the node's height is used up: the
// children top down in the order given, each column as wide as its widest child and the children
// centred in it. Columns grow to the right from the left edge, or to the left from the right edge
// with `fromRight` (a bar along the right side of a screen). A child taller than the node still
// gets a column of its own.
class ColumnFlowLayout : public LayoutGroup {
  public:
    float spacing = 0;        // between the children of a column
    float columnSpacing = 0;  // between columns
    bool fromRight = false;
    glm::vec2 Preferred() override;
    void Arrange() override;

  private:
    struct Column {
        std::vector<Node*> children;
        float width = 0;
    };
    std::vector<Column> Columns(float height) const;
};

enum class FitMode { Unconstrained, PreferredSize };

class ContentSizeFitter : public Component {
  public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::PreferredSize;

  protected:
    void LateUpdate() override;
};

// What a node prefers: its LayoutElement, else its layout group, else a label's text, else its
// own rectangle.
glm::vec2 PreferredSizeOf(Node& node);

// Fits and arranges the layouts of `node`'s subtree, outermost first.
void RebuildLayout(Node& node);

}  // namespace host::controls
