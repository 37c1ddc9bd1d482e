/*
 * Feeds the build switches and the profile's current cheat state into the header's rules, reading
 * the profile afresh on each call.
 */
#include "foundation/config/game_constants.h"

#include "foundation/config/profile.h"

namespace foundation {

bool Define::IsTesting() {
    return IsTestingInternal(kIsDeploy, Profile::Instance().IsEnableCheat());
}

bool Define::CanOpenLevel(int levelIndex, int highestClearedLevelIndex) {
    return CanOpenLevelInternal(levelIndex, highestClearedLevelIndex, kIsEditor, kIsDeploy,
                                Profile::Instance().IsEnableCheat());
}

}  // namespace foundation
