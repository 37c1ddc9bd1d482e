#pragma once
// What the inbox asks of the team feature, for what it shows while no mail waits: a player in a
// team is offered to ask the team for lives, one without a team to join one, and both lead to the
// main page's team tab. The team feature fills it at start-up; empty (teams switched off), an
// empty inbox only says how lives arrive.

#include <functional>

#include "host/core/app.h"

namespace game {

struct InboxSeam {
    // The player is a member of a team.
    std::function<bool()> inTeam;

    static InboxSeam& Get() { return host::App::Get().Service<InboxSeam>(); }
};

}  // namespace game
