#pragma once
// An icon of the main page's side bars, as features make them (game/seams/main_page.h): the
// bar shows it exactly while it says it can be shown, and redraws it when shown.

#include "host/scene/component.h"

namespace game {

class SideBarIcon : public host::Component {
  public:
    virtual bool CanShow() const = 0;
    virtual void Redraw() {}
};

}  // namespace game
