#include "ui/components.h"

#include "ui/list/list_prefabs.h"
#include "ui/page/page_prefabs.h"
#include "ui/popup/popup_prefabs.h"

namespace ui {

void RegisterComponents(host::prefab::Registry& registry) {
    RegisterPopupComponents(registry);
    RegisterPageComponents(registry);
    RegisterListComponents(registry);
}

}  // namespace ui
