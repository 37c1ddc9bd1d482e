/*
 * Builds the palette from the configuration's placement list and tracks which sample is the brush.
 * CreateForPlacementEntities fills two parallel lists, the samples and their slots in the
 * configuration; Layout turns a slot and firstRow_ into a cell, decides what is visible and places
 * the marker. Update runs Layout first and then reads the frame's input: a left click goes through
 * SampleAt to ToggleEntity, the wheel to ScrollRows. Initialize has to run before there is
 * anything to pick, and OnDisable empties the palette again.
 */
#include "devtools/editor/edit_tool.h"

#include <algorithm>

#include "devtools/editor/editor_input.h"
#include "devtools/editor/editor_popups.h"
#include "foundation/scene/asset_pool.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/input/input.h"
#include "host/render/graphics.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova_view/board/game_view.h"
#include "kestrova_view/entity/entity_view.h"

namespace devtools {

using kestrova::view::EntityView;

namespace {

// Slots become cells through this number: slot 16 is row 16 / 7 = 2, column 16 % 7 = 2. If it
// differs from the configuration's grouping, the gaps left by blanks fall in the wrong places.
constexpr int kColumns = 7;  // the configuration groups its palette in rows of seven

}  // namespace

// The choice is cleared last, because a brush picked before a repeated call belongs to a sample
// the rebuild has just destroyed.
void EditTool::Initialize(kestrova::IGameInitializer& initializer) {
    CreateForPlacementEntities(initializer);
    UnSelectEntity();
}

// Can run repeatedly: the old samples are destroyed and both lists emptied before the new ones go
// in. tools_ and slots_ then grow together, and Layout relies on the same index meaning the same
// sample in both.
void EditTool::CreateForPlacementEntities(kestrova::IGameInitializer& initializer) {
    for (auto& sample : tools_) {
        if (auto* view = sample.Get()) view->DestroySelf();
    }
    tools_.clear();
    slots_.clear();
    const auto& entities = initializer.ForPlacementEntities();
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const auto& entity = entities[i];
        // Entries skipped here and below still use up their index, so their cell stays empty and
        // later samples keep their columns.
        if (!entity) continue;
        const std::string item = kestrova::view::ViewFactory::ItemName(*entity);
        // The configuration's blanks only fill its rows.
        if (item == "BlankModifier") continue;
        auto* view = foundation::Pool::GetItem<EntityView>(item, content.Get());
        if (!view) {
            host::LogError("Editor", "PREFAB NOT FOUND: {}", item);
            continue;
        }
        host::Node& node = view->GetNode();
        node.SetLocalPosition(glm::vec3(0));
        node.SetLocalScale(glm::vec3(1));
        // Each sample is a copy: the wheel's changes to it shape the brush, not the catalogue.
        auto sample = entity->Clone();
        view->OnCreate(nullptr, *sample, kestrova::DrawMode::EDITOR_FOR_PLACEMENT, kestrova::Layer::END,
                       nullptr);
        tools_.emplace_back(view);
        slots_.push_back(static_cast<int>(i));
    }
    firstRow_ = 0;
    Layout();
}

void EditTool::Layout() {
    auto* holder = content.Get();
    auto* rect = area.Get();
    // Without both handles there is nothing to measure or place, so the marker is left alone too.
    if (!holder || !rect) return;
    glm::vec2 corners[4];
    host::render::WorldCorners(*rect, corners);
    // The area in the space of the samples' holder's parent (the world, when it has none).
    const auto toLocal = [holder](glm::vec2 world) {
        const host::Node* above = holder->Parent();
        return glm::vec2(above ? above->InverseTransformPoint({world.x, world.y, 0}) : glm::vec3(world, 0));
    };
    const glm::vec2 a = toLocal(corners[0]);
    const glm::vec2 b = toLocal(corners[2]);
    // Taking minimum and maximum of two opposite corners gives a proper rectangle even when the
    // parent's transform flips an axis.
    const glm::vec2 low = glm::min(a, b);
    const glm::vec2 high = glm::max(a, b);
    // Seven cells fill the area's width; as many rows as fit show.
    const float cellWorld = (high.x - low.x) / kColumns;
    // Samples stay spaced cellSize apart and the holder is scaled instead: an area 14 wide gives
    // cells of 2, and with cellSize 84 a scale of 2 / 84.
    const float scale = cellWorld / cellSize;
    holder->SetLocalScale({scale, scale, 1});
    // Samples are placed by their centres, so the holder sits half a cell in from the top left
    // corner.
    holder->SetLocalPosition({low.x + cellWorld / 2, high.y - cellWorld / 2, 0});
    // A partly fitting row is not counted (height 5 with cells of 2 shows two rows), but one row
    // shows even in a very low area.
    const int visibleRows = std::max(1, static_cast<int>((high.y - low.y) / cellWorld));
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        auto* view = tools_[i].Get();
        if (!view) continue;
        // Rows count from the first visible one: slot 16 with firstRow_ 1 lands in row 1, and a
        // negative row has been scrolled off the top.
        const int row = slots_[i] / kColumns - firstRow_;
        const int column = slots_[i] % kColumns;
        const bool shown = row >= 0 && row < visibleRows;
        view->GetNode().SetActive(shown);
        // Samples draw over the palette's frame, whatever layer their view sorts its art on.
        if (auto* group = view->GetNode().GetComponent<host::render::SortingGroup>())
            group->sortingLayer = host::render::SortingLayer::Tool;
        view->GetNode().SetLocalPosition(
            {static_cast<float>(column) * cellSize, -static_cast<float>(row) * cellSize, 0});
    }
    if (auto* marker = selectObj.Get()) {
        auto* chosen = current_.Get();
        // The marker hides while its sample is scrolled out of view; the choice itself stays.
        marker->SetActive(chosen && chosen->GetNode().IsActiveInHierarchy());
        if (chosen) marker->SetLocalPosition(chosen->GetNode().LocalPosition());
    }
}

// Positive rows move down the list. The clamp lets the last used row reach the top but go no
// further: with a last slot of 16, firstRow_ stays within 0 to 2. An empty palette gives 0.
void EditTool::ScrollRows(int rows) {
    int lastSlot = 0;
    for (int slot : slots_)
        lastSlot = std::max(lastSlot, slot);
    const int lastRow = lastSlot / kColumns;
    firstRow_ = std::clamp(firstRow_ + rows, 0, lastRow);
    Layout();
}

EntityView* EditTool::SampleAt(glm::vec2 pixel) const {
    const glm::vec2 world = host::App::Get().Service<host::render::RenderSystem>().ScreenToWorld(pixel);
    for (const auto& sample : tools_) {
        auto* view = sample.Get();
        // Hidden rows keep their samples, so without this test a click could pick one that is
        // scrolled away.
        if (!view || !view->GetNode().IsActiveInHierarchy()) continue;
        auto* collider = view->GetNode().GetComponent<host::input::BoxCollider2D>();
        if (collider && collider->Contains(world)) return view;
    }
    return nullptr;
}

// The choice changes before the signal goes out, so a listener that asks for the current sample
// gets the new state. SelectEntity and UnSelectEntity emit nothing themselves.
void EditTool::ToggleEntity(EntityView& sample) {
    if (current_.Get() != &sample) {
        SelectEntity(sample);
        onSelectEntity.Emit(true, sample.entity.Get());
    } else {
        UnSelectEntity();
        onSelectEntity.Emit(false, nullptr);
    }
}

void EditTool::SelectEntity(EntityView& sample) {
    current_ = host::Handle<EntityView>(&sample);
    if (auto* marker = selectObj.Get()) {
        marker->SetActive(true);
        marker->SetLocalPosition(sample.GetNode().LocalPosition());
    }
}

void EditTool::UnSelectEntity() {
    current_.Reset();
    if (auto* marker = selectObj.Get()) marker->SetActive(false);
}

void EditTool::Update() {
    // The area's place is known once the page is laid out, and follows the window's size.
    Layout();
    // An open popup takes clicks, keys and wheel, while the layout above still follows the window.
    if (PopupUtility::Instance().CurrentPopup()) return;
    auto& input = EditorInput::Instance();
    const glm::vec2 pointer = input.MousePosition();
    if (input.ButtonDown(EditorInput::kLeft)) {
        if (auto* sample = SampleAt(pointer)) ToggleEntity(*sample);
    }
    if (input.ButtonDown(EditorInput::kRight) && SampleAt(pointer)) UnSelectEntity();
    if (input.KeyDown(host::render::KeyCode::Escape) && IsSelectedEntity()) UnSelectEntity();
    if (scrollEnabled_ && input.Wheel() != 0 && area) {
        glm::vec2 corners[4];
        host::render::WorldCorners(*area, corners);
        const glm::vec2 world = host::App::Get().Service<host::render::RenderSystem>().ScreenToWorld(pointer);
        const glm::vec2 low = glm::min(corners[0], corners[2]);
        const glm::vec2 high = glm::max(corners[0], corners[2]);
        // Both the pointer and the corners are in world space here, unlike in Layout, which works
        // in the space of the holder's parent. The wheel's sign alone counts, so a frame moves the
        // rows by one at most.
        if (world.x >= low.x && world.x <= high.x && world.y >= low.y && world.y <= high.y)
            ScrollRows(input.Wheel() > 0 ? -1 : 1);
    }
}

// After this the palette stays empty until it is created again; the choice goes first, while its
// sample still exists.
void EditTool::OnDisable() {
    UnSelectEntity();
    for (auto& sample : tools_) {
        if (auto* view = sample.Get()) view->DestroySelf();
    }
    tools_.clear();
    slots_.clear();
}

}  // namespace devtools
