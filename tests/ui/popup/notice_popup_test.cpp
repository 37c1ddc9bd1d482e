#include "ui/popup/notice_popup.h"

#include <gtest/gtest.h>

#include "host/render/graphics.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "popup_fixture.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_handler.h"

namespace {

using ui::HandlerParam;
using ui::NoticePopup;

using NoticePopupTest = test::PopupFixture;

// Every prefab of the kit builds with its tags, sprites and bindings resolved.
TEST_F(NoticePopupTest, EveryKitPrefabLoads) {
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    int checked = 0;
    for (const auto& name : library.List()) {
        // Only the kit's own: the game's features keep theirs in folders of their own (popups of a
        // feature in a folder under popups/), with tags of their own, and their tests check them.
        const bool kitPopup = name.starts_with("popups/") && name.find('/', 7) == std::string::npos;
        if (!kitPopup && !name.starts_with("ui/") && !name.starts_with("effects/")) continue;
        std::vector<host::prefab::PrefabError> errors;
        host::Ref<host::Node> node = library.Instantiate(name, nullptr, &errors);
        EXPECT_TRUE(node) << name << ": " << (errors.empty() ? "" : errors.front().ToString());
        if (node) node->DestroyImmediate();
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(NoticePopupTest, ShowsItsTextsAndAnswersHowThePlayerClosedIt) {
    struct Case {
        const char* how;
        std::function<bool()> close;
        bool confirmed;
    };
    const std::vector<Case> cases = {
        {"its button", [this] { return driver.Tap("Popup Parent/NoticePopup/Root/Ok"); }, true},
        {"the close button", [this] { return driver.Tap("Popup Parent/NoticePopup/Root/Close"); }, false},
        {"the curtain", [this] { return driver.TapAt({40, 40}); }, false},
        {"the back key",
         [this] {
             driver.Back();
             return true;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        host::Task<HandlerParam> answer = Manager().ShowAsync(
            NoticePopup::kName,
            HandlerParam(NoticePopup::Content{"No lives", "Wait for a new life.", "Got it"}));
        Settle();
        host::Node* popup = Popup(NoticePopup::kName);
        ASSERT_TRUE(popup && popup->IsActiveInHierarchy());
        EXPECT_EQ(popup->Find("Root/Ribbon/Title")->GetComponent<host::text::Label>()->GetText(), "No lives");
        EXPECT_EQ(popup->Find("Root/Ok/Label")->GetComponent<host::text::Label>()->GetText(), "Got it");
        ASSERT_TRUE(c.close()) << driver.Error();
        Settle();
        ASSERT_TRUE(answer.IsDone());
        const HandlerParam result = answer.Result();
        EXPECT_EQ(result.has_value() && std::any_cast<bool>(result), c.confirmed);
        // Closed with destroy: the next opening builds a fresh copy.
        EXPECT_FALSE(Manager().Contains(NoticePopup::kName));
        EXPECT_FALSE(InputLocked());
    }
    EXPECT_EQ(page.escapes, 0);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// A notice kept by its scene opens again with the texts it is given, and what it is not given
// comes from its layout, not from the notice before.
TEST_F(NoticePopupTest, AKeptNoticeTakesNothingFromTheOneBefore) {
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    host::Ref<host::Node> parent = host::Node::Create("Popups");
    parent->SetActive(false);
    parent->AddComponent<host::render::Canvas>();
    library.Instantiate(ui::PopupPrefabPath(NoticePopup::kName), parent.Get());
    parent->AddComponent<ui::PopupParent>();
    app.Service<host::SceneManager>().ActiveScene()->AddRoot(*parent);
    parent->SetActive(true);
    host::Node& notice = *parent->Find(NoticePopup::kName);
    auto text = [&](const char* path) {
        return notice.Find(path)->GetComponent<host::text::Label>()->GetText();
    };
    const std::string title = text("Root/Ribbon/Title"), button = text("Root/Ok/Label");

    Manager().Show(NoticePopup::kName, HandlerParam(NoticePopup::Content{"No lives", "Wait.", "Got it"}));
    Settle();
    ASSERT_TRUE(driver.Tap("Popups/NoticePopup/Root/Ok")) << driver.Error();
    Settle();
    ASSERT_TRUE(Manager().Contains(NoticePopup::kName));

    Manager().Show(NoticePopup::kName, HandlerParam(NoticePopup::Content{"", "Saved.", ""}));
    Settle();
    EXPECT_EQ(text("Root/Ribbon/Title"), title);
    EXPECT_EQ(text("Root/Message"), "Saved.");
    EXPECT_EQ(text("Root/Ok/Label"), button);
    Manager().CloseImmediate();

    Manager().Show(NoticePopup::kName);
    Settle();
    EXPECT_EQ(text("Root/Message"), "");
    Manager().CloseImmediate();
    parent->Destroy();
    driver.Frame();
}

}  // namespace
