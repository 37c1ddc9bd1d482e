#pragma once
// Prefab tags of the popup components.
//
// A popup class registers itself with AddPopupType, which gives its tag the actions that every
// game popup answers: "OnClickClose" for its close button, "OnClickCurtain" for its curtain.
//
//   ui::AddPopupType<ShopPopup>(registry, "ShopPopup")
//       .Reference<host::text::Label>("price", &ShopPopup::price)
//       .Action("OnClickBuy", [](ShopPopup& popup) { popup.OnClickBuy(); });

#include <string>
#include <utility>

#include "host/prefab/prefab.h"
#include "ui/popup/base_popup.h"

namespace ui {

template <class C>
host::prefab::Registry::Builder<C> AddPopupType(host::prefab::Registry& registry, std::string tag) {
    auto type = registry.Add<C>(std::move(tag));
    type.Action("OnClickClose", [](C& popup) { popup.OnClickClose(); })
        .Action("OnClickCurtain", [](C& popup) { popup.OnClickCurtain(); });
    return type;
}

// The popup framework's own tags: PopupHandler, CanvasPopupHandler, PopupParent,
// PopupCurtainHolder, the five animations and NoticePopup.
void RegisterPopupComponents(host::prefab::Registry& registry);

}  // namespace ui
