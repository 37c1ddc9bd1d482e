#pragma once
// The dialogue's own commands, one per keyword (the keyword is the class name):
//
//   "Background"        0 root, 1 sprite            clears narration, characters, sentences, names
//   "BackgroundOnly"    0 root, 1 sprite            clears nothing
//   "Narration"         0 root, 1 text              clears characters, sentences, names
//   "Talk"              0 name root, 1 speaker, 2 sentence root, 3 text, 4 character root, 5 sprite
//   "TalkOnly"          0 name root, 1 speaker, 2 sentence root, 3 text
//   "ShowCharacter"     0 root, 1 sprite
//   "HideCharacter"     0 root
//   "Tutorial"          0 root, 1 "x,y", 2 text     clears tutorial boxes, masks and hands
//   "CharacterTutorial" 0 root, 1 "x,y", 2 sprite, 3 text
//   "SetCurtain"        0 root, 1 "on" (exactly) or anything else for off
//   "SetMask"           0 root, 1 mask prefab, 2 columns "2,3"
//   "SetHand"           0 root, 1 columns "1,7"
//   "InputInfo"         0 (optional) accepted inputs "2,5"
//
// An empty root argument takes the kind's first root ("Background_1", "Name_1", ...). A line
// that lacks an argument its command reads, or names a root the handler lacks, fails the run.

#include "ui/dialogue/dialogue_manager.h"

namespace ui::dialogue {

// A new table of the commands above.
CommandTable BuiltInCommands();

}  // namespace ui::dialogue
