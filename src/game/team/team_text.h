#pragma once
// What the team screens check in the texts players type: the bad-word test (team names and
// descriptions, player names, chat) and the filter that keeps out characters the game's fonts
// cannot draw. Player-chosen text shown inside the game's own rich text goes through
// host::text::EscapeRichText, so that its tags show as typed.

#include <string>
#include <string_view>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"

namespace host::controls {
class TextField;
}

namespace game::team {

struct BadWordFilter {
    // True when a word of the text, read without case, spacing tricks (single letters apart) or
    // digits standing for letters, is on the list or starts with one of its stems.
    static bool IsContainBadWord(std::string_view text);
};

// The runs of characters that no face of the game's fonts draws (blanks and line breaks are
// always allowed).
bool HasUnsupportedCharacters(std::string_view text);
std::string RemoveUnsupportedCharacters(std::string_view text);

// On a text field: says so at each change that brings in a character the fonts lack, and takes
// such characters out when editing ends.
class InputFieldChecker : public host::Component {
  public:
    static constexpr const char* kUnsupportedText = "This character\nis not supported.";

    host::Handle<host::controls::TextField> field;  // the field on its own node when not set

    void OnInputFieldValueChanged(const std::string& text);
    void OnInputFieldEndEdit(const std::string& text);

  protected:
    void Start() override;

  private:
    host::Subscriptions subscriptions_;
};

}  // namespace game::team
