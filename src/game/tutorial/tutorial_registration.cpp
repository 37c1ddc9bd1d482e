#include "game/tutorial/tutorial_registration.h"

#include "game/seams/cloud_save.h"
#include "game/tutorial/feature_tutorials.h"
#include "host/core/app.h"
#include "platform/team/team_db_controller.h"

namespace game {

void RegisterTutorials(host::App& app) {
    // A restored game where teams are open has had their introduction; one from before them meets
    // it when they open.
    app.Service<CloudSaveSeam>().slices.Add({.feature = "tutorial", .order = 1400, .settle = [] {
                                                 TeamTutorialPopup::SetIsClear(
                                                     platform::band::TeamDBController::Instance().IsOpen());
                                             }});
}

}  // namespace game
