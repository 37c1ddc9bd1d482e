#include "ui/popup/notice_popup.h"

#include "host/text/label.h"

namespace ui {

void NoticePopup::OnWillEnter(const HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    const Content* content = std::any_cast<Content>(&param);
    if (!content) return;
    if (title && !content->title.empty()) title->SetText(content->title);
    if (message && !content->message.empty()) message->SetText(content->message);
    if (button && !content->button.empty()) button->SetText(content->button);
}

void NoticePopup::OnClickOk() {
    PopupHooks::Instance().PlayButtonFeedback();
    PopupManager::Instance().CloseByName(ClassName(), HandlerParam(true), true);
}

}  // namespace ui
