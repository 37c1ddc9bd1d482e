// The rating flow's popups by taps: what each button closes with, what the question and the yes
// to rating remember, and that rating opens the store's page (or says there is no network).
#include "foundation/storage/player_prefs.h"
#include "foundation/support/device_clock.h"
#include "game/economy/progress/data_helpers.h"
#include "game/main_page/exit_popups.h"
#include "main_page_run.h"
#include "platform/native/native_interface.h"
#include "platform/startup/director.h"

namespace {

// The device's side of opening an address, noted instead of handed to the desktop.
struct NotedUrls : platform::NativeInterfaceBase {
    std::vector<std::string>* opened;
    explicit NotedUrls(std::vector<std::string>& list) : opened(&list) {}
    void OpenURL(const std::string& url) override { opened->push_back(url); }
};

class RatingPopupsTest : public main_page_test::MainPageRun {
  protected:
    // The page greets each new day with its gift: the run stands at noon of a day of its own, so
    // one started just before a midnight does not meet it.
    test::RunningDay day_{{2030, 6, 4, 12, 0, 0, host::DateTimeKind::Utc}};
    // Opens `popup`, presses `button` (empty: the back key; "Curtain": the dimmed background
    // beside the panel) and answers the close value.
    ui::HandlerParam Answer(const char* popup, const std::string& button) {
        auto answer = ui::PopupManager::Instance().ShowAsync(popup);
        EXPECT_TRUE(WaitForPopup(popup)) << popup;
        if (button.empty())
            Driver().Back();
        else if (button == "Curtain")
            Driver().TapAt({4, static_cast<float>(Driver().ScreenSize().y) / 2});
        else
            TapPopup(std::string(popup) + "/Root/" + button);
        EXPECT_TRUE(FramesUntil([&] { return answer.IsDone(); }, 3)) << popup << " " << button;
        Settle();
        return answer.IsDone() ? answer.Result() : ui::HandlerParam();
    }
    static std::optional<bool> Flag(const ui::HandlerParam& value) {
        if (const bool* flag = std::any_cast<bool>(&value)) return *flag;
        return std::nullopt;
    }
};

TEST_F(RatingPopupsTest, EachButtonClosesWithItsAnswer) {
    Launch(5);
    struct Case {
        const char* popup;
        const char* button;
        std::optional<bool> answer;
    };
    const Case cases[] = {
        {game::HavingFunPopup::kName, "Yes", true},
        {game::HavingFunPopup::kName, "No", false},
        {game::HavingFunPopup::kName, "Close", false},
        {game::HavingFunPopup::kName, "Curtain", false},
        {game::HavingFunPopup::kName, "", std::nullopt},
        {game::RateUsPopup::kName, "No", std::nullopt},
        {game::RateUsPopup::kName, "Close", std::nullopt},
        {game::RateUsPopup::kName, "Curtain", std::nullopt},
        {game::SendUsFeedbackPopup::kName, "Yes", std::nullopt},
        {game::SendUsFeedbackPopup::kName, "No", std::nullopt},
        {game::SendUsFeedbackPopup::kName, "Curtain", std::nullopt},
    };
    for (const Case& one : cases)
        EXPECT_EQ(Flag(Answer(one.popup, one.button)), one.answer) << one.popup << " " << one.button;
    EXPECT_TRUE(foundation::StoredPreferences().HasKey(game::RateData::kLastShowDateKey))
        << "the question marks the flow as shown today";
    EXPECT_FALSE(game::RateData::DidRate()) << "only the yes to rating counts as rated";
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(RatingPopupsTest, RatingOpensTheStoresPageAndIsRemembered) {
    Launch(5);
    std::vector<std::string> opened;
    platform::NativeInterface::Use(std::make_unique<NotedUrls>(opened));
    Answer(game::RateUsPopup::kName, "Yes");
    EXPECT_TRUE(game::RateData::DidRate());
    if (platform::Director::IsNetworkOK()) {
        EXPECT_EQ(opened.size(), 1u) << "the store's page, once";
    } else {
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(TopPopup(), "NoConnectionPopup");
    }
}

}  // namespace
