#pragma once
// What a popup with the play buttons closes with: whether the player asked to play, and which
// level. The ready popup and the fail popup close with it.

namespace game {

struct PlayButtonResult {
    bool goToLevel = false;
    int levelIndex = 0;  // zero-based: level 1 is 0
};

}  // namespace game
