#pragma once
// The display roots of a dialogue: components on children of the handler's scene object, each
// owning one visual role (background, character, name plate, sentence box, narration, tutorial
// boxes, curtain, column masks, pointing hand). Commands find them by kind and node name through
// the run's handler and drive them; a root never draws on its own initiative.
//
// Waits that take the line's token stop where they stand when it fires and end without an error.
// Columns of the board are 1-based: column n sits at world x = (n - 1) * 1.2 - 3.6.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "host/core/cancellation.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host {
class Node;
}
namespace host::render {
class UiImage;
class SpriteRenderer;
}  // namespace host::render
namespace host::text {
class Label;
}
namespace host::prefab {
class Registry;
}

namespace ui::dialogue {

// The world x of a 1-based board column.
float ColumnX(int column);
// "1,4,7" as numbers; a piece that is not a whole number throws.
std::vector<int> ParseNumberList(const std::string& text);
// "x,y" as a position; text without a comma or with a half that is not a number throws.
glm::vec2 ParsePosition(const std::string& text);

// Reveals `text` in `label` one step a frame, a rich tag and the character after it in one step.
// With `fixText` the part still hidden follows in transparent colour, so the layout does not move
// as the text grows. When `token` fires the whole text shows after the current frame.
host::Task<> TextAnimation(host::Handle<host::text::Label> label, std::string text,
                           host::CancellationToken token, float textSpeed = 1, bool fixText = true);

class DialogueObjectRoot : public host::Component {
  public:
    // Puts the root back into its empty state.
    virtual void Init() = 0;
    virtual void Sleep() { Init(); }

    // Helpers for derived kinds: each finishes its tween at the end value when cut short.
    host::Task<> BackgroundAnimation(host::Handle<host::render::UiImage> curtain,
                                     host::CancellationToken token);
    host::Task<> CharacterAnimation(host::Handle<host::render::UiImage> character, glm::vec3 scale,
                                    host::CancellationToken token);
    host::Task<> TextAnimation(host::Handle<host::text::Label> label, std::string text,
                               host::CancellationToken token, float textSpeed, bool fixText);
};

class BackgroundRoot : public DialogueObjectRoot {
  public:
    host::Handle<host::render::UiImage> imageBackground;
    host::Handle<host::render::UiImage> imageCurtain;

    void Init() override;
    // Shows the sprite named by the last part of `spriteName` (a path); none found shows the
    // image without a sprite.
    host::Task<> LoadImage(std::string spriteName);
    host::Task<> ShowBackground(host::CancellationToken token);
};

class CharacterRoot : public DialogueObjectRoot {
  public:
    host::Handle<host::render::UiImage> imageCharacter;

    void Init() override;
    void SetCharacter(const std::string& spriteName);
    host::Task<> ShowCharacter(host::CancellationToken token);
    host::Task<> HideCharacter(host::CancellationToken token);
    bool IsDisabledOrHidden() const;
    // The shown sprite's name, or empty.
    std::string GetCurrentCharacterName() const;
};

class CharacterTutorialRoot : public DialogueObjectRoot {
  public:
    host::Handle<host::render::UiImage> imageBackground;
    host::Handle<host::render::UiImage> imageCharacter;
    host::Handle<host::text::Label> textSentence;

    void Init() override;
    void SetTutorial(const std::string& position, const std::string& spriteName, const std::string& sentence);
};

class CurtainRoot : public DialogueObjectRoot {
  public:
    host::Handle<host::render::UiImage> imageCurtain;
    host::Handle<host::render::SpriteRenderer> spriteCurtain;

    void Init() override;
    void SetCurtain(bool isOn);
};

class HandRoot : public DialogueObjectRoot {
  public:
    static constexpr const char* kTweenID = "Dialogue_Hand_Ani";
    host::Handle<host::render::UiImage> imageHand;

    void Init() override;
    // One column: the hand pulses there; two or more: it slides from the first to the last.
    void SetHand(const std::string& value);
};

class MaskRoot : public DialogueObjectRoot {
  public:
    std::vector<host::Handle<host::Node>> maskObjects;

    void Init() override;
    // A copy of the prefab `path` over each listed column.
    host::Task<> SetMask(std::string path, std::string value);
};

class NameRoot : public DialogueObjectRoot {
  public:
    host::Handle<host::render::UiImage> imageBackground;  // may be absent
    host::Handle<host::text::Label> textName;

    void Init() override;
    void SetName(const std::string& name);
};

class NarrationRoot : public DialogueObjectRoot {
  public:
    host::Handle<host::text::Label> textNarration;
    float textSpeed = 1;
    bool fixText = true;

    void Init() override;
    host::Task<> ShowNarration(std::string narration, host::CancellationToken token);
};

class SentenceRoot : public DialogueObjectRoot {
  public:
    host::Handle<host::render::UiImage> imageBackground;
    host::Handle<host::text::Label> textSentence;
    float textSpeed = 1;
    bool fixText = true;

    void Init() override;
    void SetSentence();
    host::Task<> ShowSentence(std::string sentence, host::CancellationToken token);
};

class TutorialRoot : public DialogueObjectRoot {
  public:
    host::Handle<host::render::UiImage> imageBackground;
    host::Handle<host::text::Label> textSentence;

    void Init() override;
    void SetTutorial(const std::string& position, const std::string& sentence);
};

// The prefab tags of the roots.
void RegisterDialogueComponents(host::prefab::Registry& registry);

}  // namespace ui::dialogue
