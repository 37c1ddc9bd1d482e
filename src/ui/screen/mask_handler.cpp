/*
 * Routes the static booster-mask calls to the mask enabled last, which is held app-wide by handle.
 * A booster selection first shows or hides the mask's children and then hands the re-sorting of
 * the buttons to the screen's variant.
 */
#include "ui/screen/mask_handler.h"

#include <vector>

#include "host/core/app.h"
#include "host/core/log.h"
#include "host/scene/node.h"

namespace ui {

namespace {

struct CurrentMask {
    host::Handle<MaskHandler> handler;
};

host::Handle<MaskHandler>& Current() {
    return host::App::Get().Service<CurrentMask>().handler;
}

// Every screen with a booster bar carries a mask; a call without one is a scene set-up error.
MaskHandler* Require(const char* operation) {
    // A missing mask is logged and answered with null, so the callers do nothing or fall back to 0
    // or an empty name.
    MaskHandler* handler = Current().Get();
    if (!handler) host::LogError("MaskHandler", "{}: no mask handler is enabled", operation);
    return handler;
}

}  // namespace

MaskHandler* MaskHandler::CurrentMaskHandler() {
    return Current().Get();
}

void MaskHandler::OnEnable() {
    Current() = this;
    hideEverythingExceptBooster = false;
    ToggleMaskSelf(false);
    UpdateBoosterOrderInLayerSelf(BoosterType::NONE);
    toggled_ = false;
}

void MaskHandler::Start() {
    // A booster toggle made between enabling and this call stands; otherwise the children that
    // exist by now are hidden.
    if (!toggled_) ToggleMaskSelf(false);
}

void MaskHandler::ToggleMask(bool active) {
    if (auto* handler = Require("ToggleMask")) handler->ToggleMaskSelf(active);
}

void MaskHandler::ToggleBoosterMask(BoosterType selectedBoosterType, bool hideEverythingExceptBooster) {
    if (auto* handler = Require("ToggleBoosterMask"))
        handler->ToggleBoosterMaskSelf(selectedBoosterType, hideEverythingExceptBooster);
}

void MaskHandler::UpdateBoosterOrderInLayer(BoosterType selectedBoosterType) {
    if (auto* handler = Require("UpdateBoosterOrderInLayer"))
        handler->UpdateBoosterOrderInLayerSelf(selectedBoosterType);
}

void MaskHandler::UpdateBoosterOrderInLayerToDefault() {
    if (auto* handler = Require("UpdateBoosterOrderInLayerToDefault"))
        handler->UpdateBoosterOrderInLayerToDefaultSelf();
}

int MaskHandler::GetCurrentBoosterSortingOrder() {
    auto* handler = Require("GetCurrentBoosterSortingOrder");
    return handler ? handler->GetBoosterOrderInLayer() : 0;
}

std::string MaskHandler::GetCurrentBoosterSortingLayerName() {
    auto* handler = Require("GetCurrentBoosterSortingLayerName");
    return handler ? handler->GetBoosterSortingLayerName() : std::string();
}

void MaskHandler::ToggleBoosterMaskSelf(BoosterType selectedBoosterType, bool hideEverythingExcept) {
    // Stored ahead of the virtual calls below, so an override of them already reads the new value.
    hideEverythingExceptBooster = hideEverythingExcept;
    toggled_ = true;
    ToggleMaskSelf(selectedBoosterType != BoosterType::NONE);
    UpdateBoosterOrderInLayerSelf(selectedBoosterType);
}

void MaskHandler::ToggleChildren(bool active) {
    // A copy, since switching a child may run code that changes the list.
    const std::vector<host::Ref<host::Node>> children = GetNode().Children();
    for (const auto& child : children)
        child->SetActive(active);
}

void MaskHandler::ToggleBoosterOrderInLayer(BoosterType boosterType, BoosterType selectedBoosterType) {
    IBoosterButton* button = GetBoosterButton(boosterType);
    if (!button) return;
    // NONE equals no real booster, so with it selected a booster's button goes back to its own
    // sorting. With BOMB selected, ROCKET is reset and BOMB lifted.
    if (boosterType != selectedBoosterType) {
        button->SetSortingOrderToDefault();
    } else {
        button->SetSortingOrder(GetBoosterSortingLayerName(), GetBoosterOrderInLayer());
    }
}

}  // namespace ui
