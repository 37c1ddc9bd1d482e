#include "game/tutorial/tutorial_registration.h"

#include "game/seams/cloud_save.h"
#include "game/tutorial/feature_tutorials.h"
#include "host/core/app.h"

namespace game {

void RegisterTutorials(host::App& app) {
    // Teams are not in the game: their tutorial waits for them.
    app.Service<CloudSaveSeam>().slices.Add(
        {.feature = "tutorial", .order = 1400, .settle = [] { TeamTutorialPopup::SetIsClear(false); }});
}

}  // namespace game
