#include "ui/components.h"

#include "ui/popup/popup_prefabs.h"

namespace ui {

void RegisterComponents(host::prefab::Registry& registry) {
    RegisterPopupComponents(registry);
}

}  // namespace ui
