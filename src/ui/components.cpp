/*
 * Registers the kit's components by handing the one registry to each group in turn, from popups to
 * rankings, so a caller needs a single call; a new group has to be added to this list to be
 * registered with the rest.
 */
#include "ui/components.h"

#include "ui/dialogue/dialogue_roots.h"
#include "ui/effects/effect_prefabs.h"
#include "ui/list/list_prefabs.h"
#include "ui/page/page_prefabs.h"
#include "ui/popup/popup_prefabs.h"
#include "ui/ranking/ranking_prefabs.h"
#include "ui/screen/screen_prefabs.h"
#include "ui/theme/theme_prefabs.h"
#include "ui/widgets/widget_prefabs.h"

namespace ui {

void RegisterComponents(host::prefab::Registry& registry) {
    RegisterPopupComponents(registry);
    RegisterPageComponents(registry);
    RegisterListComponents(registry);
    RegisterThemeComponents(registry);
    RegisterEffectComponents(registry);
    RegisterScreenComponents(registry);
    RegisterSmallWidgetComponents(registry);
    dialogue::RegisterDialogueComponents(registry);
    ranking::RegisterRankingComponents(registry);
}

}  // namespace ui
