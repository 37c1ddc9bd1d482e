/*
 * Puts the request's texts on the notice's labels as it opens and reports the press of its button.
 * The manager calls OnWillEnter after it has shifted the popup's sorting orders and before the
 * entrance plays.
 */
#include "ui/popup/notice_popup.h"

#include "host/render/graphics.h"
#include "host/text/label.h"

namespace ui {

void NoticePopup::OnWillEnter(const HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    auto textOf = [](const host::Handle<host::text::Label>& label) {
        return label ? label->GetText() : std::string();
    };
    if (!layout_) layout_ = Texts{textOf(title), textOf(message), textOf(button)};
    // The pointer form of any_cast gives null for an empty parameter or one of another type, and
    // every label then shows the layout's text.
    const Content* content = std::any_cast<Content>(&param);
    auto show = [](const host::Handle<host::text::Label>& label, const std::string& given,
                   const std::string& fallback) {
        if (label) label->SetText(given.empty() ? fallback : given);
    };
    show(title, content ? content->title : std::string(), layout_->title);
    show(message, content ? content->message : std::string(), layout_->message);
    show(button, content ? content->button : std::string(), layout_->button);
    deviceAlert_ = content && content->overEverything;
    if (auto* close = GetNode().Find("Root/Close")) close->SetActive(!deviceAlert_);
    if (deviceAlert_) {
        if (auto* canvas = Canvas()) {
            canvas->sortingLayer = host::render::SortingLayer::Front;
            // Replaces the stack offset the manager has just added rather than adding to it.
            canvas->sortingOrder = kOverEverythingOrder;
        }
    }
}

void NoticePopup::OnClickOk() {
    PopupHooks::Instance().PlayButtonFeedback();
    // The manager searches the stack by node name, so the root must be named as ClassName() says.
    // While another change runs, the press closes nothing.
    PopupManager::Instance().CloseByName(ClassName(), HandlerParam(true), true);
}

}  // namespace ui
