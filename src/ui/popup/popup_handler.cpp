/*
 * Gives the manager what it needs to stack a popup: showing and hiding, a shift of its sorting
 * orders, and its animation. On opening, the manager reads the top popup's highest order, shifts
 * the new popup past it and then shows it; on closing it resets the orders and hides it. Canvases,
 * sorting groups and the animation are looked up once and kept as handles. PopupParent feeds a
 * scene's own popups into the manager's registry and takes them out again.
 */
#include "ui/popup/popup_handler.h"

#include <algorithm>

#include "host/core/app.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "ui/popup/popup_animation.h"
#include "ui/popup/popup_manager.h"

namespace ui {

using host::render::Canvas;
using host::render::SortingGroup;

int PopupHandler::SortingObject::GetSortingOrder() const {
    if (canvas) return canvas->sortingOrder;
    if (group) return group->sortingOrder;
    return initialValue;
}

void PopupHandler::SortingObject::SetSortingOrder(int order) const {
    if (canvas) canvas->sortingOrder = order;
    if (group) group->sortingOrder = order;
}

void PopupHandler::Show() {
    GetNode().SetActive(true);
}

void PopupHandler::Hide() {
    GetNode().SetActive(false);
}

bool PopupHandler::IsActivePopup() const {
    return IsActiveAndEnabled();
}

std::string PopupHandler::GetName() const {
    return HasNode() ? GetNode().name : std::string();
}

std::vector<PopupHandler::SortingObject>& PopupHandler::SortingObjects() {
    // The orders read here are the base of every later shift, so the first sorting call must come
    // before other code changes them. The manager meets this by calling AddSortingOrder ahead of
    // Show and OnWillEnter.
    if (!sortingObjects_) {
        auto& objects = sortingObjects_.emplace();
        // Hierarchy order, the root first, inactive parts included; canvases, then groups.
        for (Canvas* canvas : GetNode().GetComponentsInChildren<Canvas>(true))
            objects.push_back({canvas, {}, canvas->sortingOrder});
        for (SortingGroup* group : GetNode().GetComponentsInChildren<SortingGroup>(true))
            objects.push_back({{}, group, group->sortingOrder});
    }
    return *sortingObjects_;
}

int PopupHandler::GetSortingOrder() {
    // Starting from 0 keeps the next popup's offset, this result plus 1, at 1 or more even when
    // all orders are negative.
    int highest = 0;
    for (const auto& object : SortingObjects())
        highest = std::max(highest, object.GetSortingOrder());
    return highest;
}

void PopupHandler::AddSortingOrder(int order) {
    // Counts from the stored order, not the current one. An element at 5 goes to 12 for an offset
    // of 7, and stays at 12 if the call is repeated.
    for (const auto& object : SortingObjects())
        object.SetSortingOrder(object.initialValue + order);
}

void PopupHandler::ResetSortingOrder() {
    for (const auto& object : SortingObjects())
        object.SetSortingOrder(object.initialValue);
}

IPopupAnimation* PopupHandler::GetAnimation() {
    // An empty handle makes the cast give null and leads to the search below. A popup without an
    // animation is not remembered as such, so it is searched at each call.
    if (auto* cached = dynamic_cast<IPopupAnimation*>(animation_.Get())) return cached;
    if (!HasNode()) return nullptr;
    // Only the root's own components: an animation deeper down belongs to something else.
    for (const auto& component : GetNode().Components()) {
        if (component->IsExpired()) continue;
        if (auto* animation = dynamic_cast<IPopupAnimation*>(component.Get())) {
            animation_ = component.Get();
            return animation;
        }
    }
    return nullptr;
}

// ---- CanvasPopupHandler

void CanvasPopupHandler::Awake() {
    PopupHandler::Awake();
    // Collected once, so a canvas added later is not switched by Show and Hide.
    for (Canvas* canvas : GetNode().GetComponentsInChildren<Canvas>(true))
        canvases_.emplace_back(canvas);
}

void CanvasPopupHandler::SetVisible(bool visible) {
    for (const auto& canvas : canvases_) {
        if (canvas) canvas->SetEnabled(visible);
    }
}

void CanvasPopupHandler::Show() {
    // Hide leaves the node active, so this serves a node that starts out inactive, as the
    // instantiate policy's copies do.
    if (!GetNode().IsActiveSelf()) GetNode().SetActive(true);
    SetVisible(true);
}

void CanvasPopupHandler::Hide() {
    SetVisible(false);
}

bool CanvasPopupHandler::IsActivePopup() const {
    // The first canvas speaks for all of them. This must turn false after Hide, because the
    // manager refuses to open a popup that reports itself active.
    return IsActiveAndEnabled() && !canvases_.empty() && canvases_.front() && canvases_.front()->IsEnabled();
}

// ---- PopupParent

void PopupParent::Awake() {
    auto& manager = PopupManager::Instance();
    for (PopupHandler* popup : GetNode().GetComponentsInChildren<PopupHandler>(true)) {
        popups_.emplace_back(popup);
        names_.push_back(popup->GetName());
        popup->Hide();
        // If a live popup already holds the name, Add logs an error and keeps that one, though
        // this popup stays in `popups_`. Remove later compares the handle too, so the other's
        // entry survives OnDestroy.
        manager.Add(popup->GetName(), *popup);
    }
}

void PopupParent::OnDestroy() {
    // The manager is a service of the app and cannot be reached once the app has gone.
    if (!host::App::Exists()) return;
    auto& manager = PopupManager::Instance();
    // The popups go with this node, so their handles are dead by now; they still tell which
    // entries were this parent's.
    for (std::size_t i = 0; i < popups_.size(); ++i)
        manager.Remove(names_[i], popups_[i]);
}

}  // namespace ui
