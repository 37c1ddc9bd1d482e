#pragma once
// The notice: a title, a message and one button. It is also the pattern of every popup of the
// game: a prefab, content/prefabs/popups/notice_popup.xml, whose root is named after the class
// and carries the class's tag, and this small class that fills it and answers its buttons.
//
//   ui::HandlerParam answer = co_await ui::PopupManager::Instance().ShowAsync(
//       "NoticePopup", ui::NoticePopup::Content{"No lives", "Wait for a life.", "OK"});
//
// The answer is true when the player pressed the button, and empty when the popup was closed
// any other way (the close button, the back key, a tap on the curtain).

#include <optional>
#include <string>

#include "host/core/handle.h"
#include "ui/popup/base_popup.h"

namespace host::text {
class Label;
}

namespace ui {

class NoticePopup : public BasePopupHandler {
  public:
    static constexpr const char* kName = "NoticePopup";

    // The parameter; an empty text shows what the prefab says.
    struct Content {
        std::string title;
        std::string message;
        std::string button;
        // A device's alert, which stands over everything as a phone's dialog would, the loading
        // curtain of a wait included (a wait may be the one that asked for it).
        bool overEverything = false;
    };
    // On the front layer, above the screen lock's curtain.
    static constexpr int kOverEverythingOrder = 32100;

    host::Handle<host::text::Label> title;
    host::Handle<host::text::Label> message;
    host::Handle<host::text::Label> button;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const HandlerParam& param) override;
    // A device's alert goes only by its button, as a phone's does: no close button, and neither
    // the back key nor a tap on the curtain closes it.
    bool CanEscape() const override { return !deviceAlert_ && BasePopupHandler::CanEscape(); }
    // The button: closes with true.
    void OnClickOk();

  private:
    // The layout's own texts, read before the first opening changes them: a notice that its
    // scene keeps opens again with what it is given, and the layout's texts for the rest.
    struct Texts {
        std::string title, message, button;
    };
    std::optional<Texts> layout_;
    bool deviceAlert_ = false;
};

}  // namespace ui
