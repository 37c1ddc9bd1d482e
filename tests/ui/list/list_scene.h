#pragma once
// A running app with a canvas, for lists and pagers driven by pointer events through the real
// input path. On the reference screen one pixel is one interface unit, and the canvas centre is
// pixel (360, 640).

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "support/ui_scene.h"
#include "ui/list/table_view.h"

namespace test {

// The owner of a table view's rows: `count` rows of `size`, made from the row prefab once and
// pooled, as the game's lists do.
struct RowSource {
    RowSource(ui::TableView& table, int rowCount, glm::vec2 rowSize) : count(rowCount), size(rowSize) {
        table.onGetTotalCellItemCount = [this] { return count; };
        table.onGetCellItemSize = [this](int) { return size; };
        table.onGetCellItem = [this, &table](int index) { return Take(*table.content, index); };
        released = table.onReleaseCellItem.Connect([this](host::Node& cell) {
            cell.SetActive(false);
            free.emplace_back(&cell);
            --live;
        });
    }
    host::Node* Take(host::Node& content, int index) {
        host::Node* cell = nullptr;
        while (!free.empty() && !cell) {
            cell = free.back().Get();
            free.pop_back();
        }
        if (!cell) {
            ++made;
            cell = host::App::Get()
                       .Service<host::prefab::PrefabLibrary>()
                       .Instantiate("ui/list_row", &content)
                       .Get();
            cell->EnsureRect().sizeDelta = size;
        }
        cell->SetActive(true);
        cell->name = "Row " + std::to_string(index);
        ++live;
        return cell;
    }

    int count;
    glm::vec2 size;
    int made = 0;  // cells ever instantiated
    int live = 0;  // cells handed out and not given back
    std::vector<host::Handle<host::Node>> free;
    host::Subscription released;
};

class ListScene : public UiScene {
  protected:
    // An interface node that draws, so that the pointer can hit it.
    host::Node& Image(const char* name, host::Node& parent, glm::vec2 size, glm::vec2 position = {0, 0}) {
        host::Node& node = Ui(name, parent, size, position);
        node.AddComponent<host::render::UiImage>();
        return node;
    }
    // Presses at `from`, moves to `to` in `frames` even steps, one a frame, and lets go there.
    void Drag(glm::vec2 from, glm::vec2 to, int frames = 10) {
        Send(host::render::PlatformEvent::Type::PointerDown, from);
        for (int i = 1; i <= frames; ++i) {
            Send(host::render::PlatformEvent::Type::PointerMove,
                 from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            app.RunFrame();
        }
        Send(host::render::PlatformEvent::Type::PointerUp, to);
    }
    // The screen pixel at a node's centre.
    glm::vec2 ScreenOf(const host::Node& node) const {
        const glm::vec2 at = CentreIn(node, *canvas);
        return {360 + at.x, 640 - at.y};
    }
    // A node's centre in `space`'s local units.
    static glm::vec2 CentreIn(const host::Node& node, const host::Node& space) {
        const glm::vec3 world = node.TransformPoint(glm::vec3(node.LocalRect().Center(), 0));
        const glm::vec3 local = space.InverseTransformPoint(world);
        return {local.x, local.y};
    }
};

}  // namespace test
