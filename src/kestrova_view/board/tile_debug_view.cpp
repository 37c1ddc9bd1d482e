/*
 * Drives the editor overlay of one tile and answers questions about it. Awake finds the parts,
 * then Initialize copies the tile's position and index and puts each part in its starting state.
 * Visibility lives in the scene nodes and is read back from them, while the label's turn and the
 * border's spin are kept in fields. A part that was not found is skipped by the setters and counts
 * as off in the queries.
 */
#include "kestrova_view/board/tile_debug_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "host/core/scheduler.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/tile_view.h"

namespace kestrova::view {

namespace {

// Keeps a slot that is already bound, so a prefab can override the search by name. When nothing is
// found the slot stays empty.
template <class T>
void Bind(host::Handle<T>& slot, host::Node& root, const char* name) {
    if (slot) return;
    if (host::Node* found = root.FindChild(name, true)) slot = found->GetComponent<T>();
}

void Show(host::Component* part, bool shown) {
    if (part) part->GetNode().SetActive(shown);
}

bool Shown(const host::Component* part) {
    return part && part->GetNode().IsActiveSelf();
}

}  // namespace

void TileDebugView::Awake() {
    host::Node& root = GetNode();
    Bind(canvas, root, "Canvas");
    Bind(dropDirectionArrowUp, root, "ArrowUp");
    Bind(dropDirectionArrowRight, root, "ArrowRight");
    Bind(dropDirectionArrowDown, root, "ArrowDown");
    Bind(dropDirectionArrowLeft, root, "ArrowLeft");
    Bind(coordinateText, root, "Coordinate");
    Bind(tutorialCurtainRoot, root, "CurtainRoot");
    Bind(dottedBorder, root, "Border");
    Bind(dottedBorder2, root, "Border2");
    // The curtain is held as a node and not as a component, so Bind cannot fill it.
    if (!tutorialCurtain) tutorialCurtain = root.FindChild("Curtain", true);
}

bool TileDebugView::IsBorderActive() const {
    return Shown(dottedBorder.Get());
}
void TileDebugView::SetBorderActive(bool active) {
    Show(dottedBorder.Get(), active);
}
bool TileDebugView::IsSecondBorderActive() const {
    return Shown(dottedBorder2.Get());
}
void TileDebugView::SetSecondBorderActive(bool active) {
    Show(dottedBorder2.Get(), active);
}

glm::vec4 TileDebugView::BorderColor() const {
    auto* border = dottedBorder.Get();
    // White is also what ResetBorder sets, so a missing border reads like a reset one.
    return border ? border->GetColour() : glm::vec4(1);
}

void TileDebugView::SetBorderColor(glm::vec4 colour) {
    if (auto* border = dottedBorder.Get()) border->SetColour(colour);
}

// The number goes up even when the spin is switched off, so a run asleep in its delay finds a
// mismatch when it wakes. If run 1 sleeps while a second call makes the number 2, run 1 ends
// without another turn.
void TileDebugView::SetBorderTingle(bool tingle) {
    // A new run replaces the old one, so at most one spins the border.
    ++tingleRun_;
    tingling_ = false;
    // On an inactive overlay the request is dropped and not kept for later: IsBorderTingle stays
    // false.
    if (!tingle || !IsActiveAndEnabled()) return;
    tingling_ = true;
    StartRoutine(Tingle(tingleRun_));
}

host::Task<> TileDebugView::Tingle(std::uint64_t run) {
    while (run == tingleRun_ && tingling_ && IsActiveAndEnabled()) {
        if (auto* border = dottedBorder.Get()) {
            host::Node& node = border->GetNode();
            glm::vec3 angles = node.LocalEulerAngles();
            // Half a turn per step, so at 0.25 s a step the border is back at its first angle
            // after 0.5 s.
            angles.z += 180;
            node.SetLocalEulerAngles(angles);
        }
        co_await host::Delay(kTingleSeconds);
    }
}

void TileDebugView::Initialize(Tile& tile, IColliderController& colliderController, DrawMode mode) {
    // Must be set before EnableTutorialCurtain below, which uses it to switch the tile's collider
    // back on.
    colliderController_ = &colliderController;
    ActivateDropDirectionArrows(tile.GravityDirections(), mode == DrawMode::EDITOR);
    coordinateX_ = tile.X();
    coordinateY_ = tile.Y();
    tileIndex_ = tile.Index();
    // Needs the coordinates and index stored above. On a new overlay this writes the index and
    // flips the turn, so the first time the label is switched on it shows the coordinates.
    ToggleDebugText();
    ActivateCoordinateText(false);
    EnableTutorialCurtain(false);
    ActivateTutorialCurtain(false);
    ResetBorder();
    SetSecondBorderActive(false);
    // The lowest possible order puts the overlay behind the rest of its layer until a caller
    // raises it.
    SetCanvasLayer(nullptr, std::numeric_limits<int>::min());
}

bool TileDebugView::IsActiveCoordinateText() const {
    return Shown(coordinateText.Get());
}

void TileDebugView::ActivateDropDirectionArrows(const std::vector<Direction>& directions, bool isOn) {
    const auto has = [&](Direction direction) {
        // With isOn false every arrow is hidden whatever the list holds, which also clears arrows
        // left from an earlier tile.
        return isOn && std::find(directions.begin(), directions.end(), direction) != directions.end();
    };
    Show(dropDirectionArrowUp.Get(), has(Direction::UP));
    Show(dropDirectionArrowRight.Get(), has(Direction::RIGHT));
    Show(dropDirectionArrowDown.Get(), has(Direction::DOWN));
    Show(dropDirectionArrowLeft.Get(), has(Direction::LEFT));
}

void TileDebugView::ToggleDebugText() {
    if (auto* label = coordinateText.Get())
        label->SetText(toggleText_ ? fmt::format("({},{})", coordinateX_, coordinateY_)
                                   : fmt::format(" {} ", tileIndex_));
    // Flips even without a label. Repeated calls alternate, for example "(3,4)", then " 12 ", then
    // "(3,4)".
    toggleText_ = !toggleText_;
}

void TileDebugView::ActivateCoordinateText(bool isOn) {
    // Each switch to on changes the kind of text, even if the label was already showing; switching
    // off leaves the text alone.
    if (isOn) ToggleDebugText();
    Show(coordinateText.Get(), isOn);
}

void TileDebugView::ResetBorder() {
    SetBorderTingle(false);
    SetBorderActive(false);
    SetBorderColor(glm::vec4(1));
}

void TileDebugView::SetCanvasLayer(const char*, int order) {
    // The overlay always sorts on the board's layer, whatever the caller names.
    auto* overlay = canvas.Get();
    if (!overlay) return;
    overlay->overrideSorting = true;
    overlay->sortingLayer = host::render::SortingLayer::Game;
    overlay->sortingOrder = order;
}

bool TileDebugView::IsEnabledTutorialCurtain() const {
    auto* root = tutorialCurtainRoot.Get();
    return root && root->raycastTarget;
}

void TileDebugView::EnableTutorialCurtain(bool isOn) {
    // The curtain and the tile's collider take turns: whichever is on gets the pointer, so one
    // click does not reach both.
    if (colliderController_) colliderController_->EnableCollider(!isOn);
    if (auto* root = tutorialCurtainRoot.Get()) root->raycastTarget = isOn;
}

// Tells whether the curtain is drawn, which is independent of whether its root takes the pointer.
bool TileDebugView::IsOnTutorialCurtain() const {
    auto* curtain = tutorialCurtain.Get();
    return curtain && curtain->IsActiveSelf();
}

void TileDebugView::ActivateTutorialCurtain(bool isOn) {
    if (auto* curtain = tutorialCurtain.Get()) curtain->SetActive(isOn);
}

void TileDebugView::OnClickTutorialCurtain() {
    ActivateTutorialCurtain(!IsOnTutorialCurtain());
}

void TileDebugView::OnEnterTutorialCurtain(bool leftHeld, bool rightHeld) {
    // The left button wins when both are held, and with neither held the curtain stays as it is.
    if (leftHeld)
        ActivateTutorialCurtain(false);
    else if (rightHeld)
        ActivateTutorialCurtain(true);
}

}  // namespace kestrova::view
