#pragma once
// The level editor's resize: a new editor board of the new size, with tiles copied from the old
// one (the same entity objects, each told of its new tile) or made fresh by the level
// initializer, and the old board's moves, author, description, missions and settings. The
// editor writes the result out and reads it back, which gives every tile its own objects again.

#include <cstdint>

#include "host/core/counted.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {

class EditGameController;
class ILevelInitializer;

struct LevelUtility {
    enum class ResizeOption : std::int32_t {
        AddLeft = 0,
        RemoveLeft = 1,
        AddRight = 2,
        RemoveRight = 3,
        AddTop = 4,
        RemoveTop = 5,
        AddBottom = 6,
        RemoveBottom = 7,
    };

    // One column or row more or less. Rows count upwards; creators stay on the top row. An option
    // outside the list throws NotImplemented("option=N") before anything is built.
    static host::Ref<EditGameController> Resize(ResizeOption option, IEditGameController& orgController,
                                                ILevelInitializer& levelInitializer);
    // A new size, the old board kept aligned to the top left.
    static host::Ref<EditGameController> Resize(int newWidth, int newHeight,
                                                IEditGameController& mainController,
                                                ILevelInitializer& levelInitializer);
};

}  // namespace kestrova
