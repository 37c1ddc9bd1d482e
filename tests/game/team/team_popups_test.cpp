/*
 * Opens the team popups through PopupUtility::ShowAsync on the popup fixture's app, taps and types
 * in them, and checks the answer that comes back. Ask starts the call as a coroutine and returns
 * at once; Settle lets the opening finish, input then acts on the popup, and another Settle lets
 * the coroutine store its answer. The answer has two levels: no value while ShowAsync is pending,
 * and an empty param once it has ended without a result. Tests therefore check that an answer
 * arrived before they read what it holds.
 */
#include "game/team/team_popups.h"

#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <optional>
#include <set>

#include "game/team/team_edit.h"
#include "game/team/team_rules.h"
#include "game/team/team_setup.h"
#include "host/controls/selectable.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "platform/team/team_db_controller.h"
#include "ui/popup/popup_fixture.h"

namespace {

using Answer = std::shared_ptr<std::optional<ui::HandlerParam>>;

// The parameters are taken by value because the coroutine goes on after Ask has returned, when
// references to Ask's arguments would dangle. The slot is written only once ShowAsync completes,
// so it stays empty as long as the popup is unanswered.
host::Task<> Record(std::string name, ui::HandlerParam param, Answer answer) {
    *answer = co_await game::team::PopupUtility::ShowAsync(std::move(name), std::move(param));
}

using game::team::CommonTwoButtonPopup;
using game::team::PopupUtility;
using ui::HandlerParam;

class TeamPopupsTest : public test::PopupFixture {
  protected:
    TeamPopupsTest() { game::team::InstallTeam(app); }

    // Starts `ShowAsync` and keeps its answer.
    void Ask(std::string name, HandlerParam param = {}) {
        // Clears the optional inside the slot, not the shared pointer: the reference `answer`
        // stays valid, and an earlier popup's answer cannot pass for this one's.
        answerSlot->reset();
        asks.Start(Record(std::move(name), std::move(param), answerSlot));
    }
    bool Shown(const std::string& path) {
        host::Node* node = driver.Find(path);
        return node && node->IsActiveInHierarchy();
    }
    // Gives nullopt both when no answer has come and when the popup closed without a choice; only
    // `answer.has_value()` tells the two apart.
    std::optional<bool> Choice() const {
        return *answerSlot ? game::team::TwoButtonAnswer(**answerSlot) : std::nullopt;
    }

    Answer answerSlot = std::make_shared<std::optional<HandlerParam>>();
    // Bound to the object answerSlot points at, so it must be declared after answerSlot, and
    // answerSlot must never be pointed at another object.
    std::optional<HandlerParam>& answer = *answerSlot;
    host::TaskScope asks{"asks"};
};

TEST_F(TeamPopupsTest, APopupWithoutAPrefabFailsAtOnceWithAnErrorAndLeavesNothingChanging) {
    Ask("NoSuchTeamPopup");
    Settle();
    ASSERT_TRUE(answer.has_value());
    // The line above shows that ShowAsync returned; this one, that the param it returned is empty.
    EXPECT_FALSE(answer->has_value());
    EXPECT_FALSE(PopupUtility::IsChanging());
    EXPECT_TRUE(PopupUtility::IsAllPopupClosed());
    EXPECT_FALSE(log.Errors().empty());
    EXPECT_TRUE(TapPage());
}

TEST_F(TeamPopupsTest, TheQuestionAnswersRedGreenOrNothingAndIsFreedWhenClosed) {
    // The fourth text lands on the red button, which answers true, so "Kick!" is the choice that
    // confirms.
    const CommonTwoButtonPopup::Param question{"Kick Member?", "Do you want to kick\nBo?", "Cancel", "Kick!"};
    struct Case {
        const char* press;  // a node under the popup, or none for the curtain
        std::optional<bool> choice;
    } const cases[] = {{"Root/Red", true}, {"Root/Green", false}, {nullptr, std::nullopt}};
    for (const Case& c : cases) {
        Ask(CommonTwoButtonPopup::kName, question);
        Settle();
        ASSERT_TRUE(IsOpen(CommonTwoButtonPopup::kName));
        auto* red = driver.Find("Popup Parent/CommonTwoButtonPopup/Root/Red/Label");
        ASSERT_NE(red, nullptr);
        EXPECT_EQ(red->GetComponent<host::text::Label>()->GetText(), "Kick!");
        if (c.press) {
            ASSERT_TRUE(driver.Tap(std::string("Popup Parent/CommonTwoButtonPopup/") + c.press))
                << driver.Error();
        } else {
            // A point near the screen's corner, clear of the panel, lands on the curtain.
            ASSERT_TRUE(driver.TapAt({20, 20})) << driver.Error();
        }
        Settle();
        // Without this check the curtain's case would pass even with the popup still open, since
        // Choice() is nullopt then too.
        ASSERT_TRUE(answer.has_value()) << (c.press ? c.press : "curtain");
        EXPECT_EQ(Choice(), c.choice) << (c.press ? c.press : "curtain");
        // Closed through the team layer: gone, not hidden.
        EXPECT_EQ(Popup(CommonTwoButtonPopup::kName), nullptr);
    }
    EXPECT_FALSE(InputLocked());
}

TEST_F(TeamPopupsTest, ACloseAskedForWhileAPopupIsChangingRunsOnceTheChangeHasEnded) {
    Manager().Show("ProbeA");
    Settle();
    // The manager refuses a close while a popup opens: the team layer waits for it instead.
    Ask(CommonTwoButtonPopup::kName, CommonTwoButtonPopup::Param{"?", "?", "No", "Yes"});
    // No Settle after Ask: the close below has to arrive while the popup is still opening.
    ASSERT_TRUE(Manager().IsChanging());
    PopupUtility::Close(true);
    EXPECT_TRUE(PopupUtility::IsChanging());
    // Still unanswered, so the close is pending and has not been dropped or carried out early.
    EXPECT_FALSE(answer.has_value());
    Settle();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(Choice(), true);  // the popup the close was meant for, with its result
    EXPECT_TRUE(IsOpen("ProbeA"));
    EXPECT_FALSE(PopupUtility::IsChanging());
    EXPECT_FALSE(InputLocked());

    // This second close takes ProbeA, which counts as closed at once, before another frame runs.
    PopupUtility::Close();
    EXPECT_TRUE(PopupUtility::IsAllPopupClosed());
    // True only when the popups have been closed for the given number of seconds: false right
    // after the close, true 1.2 seconds later.
    EXPECT_FALSE(PopupUtility::IsAllPopupClosedWithin(1));
    driver.Seconds(1.2);
    EXPECT_TRUE(PopupUtility::IsAllPopupClosedWithin(1));
}

// An edit sends no name, so the guild's name stands as founded and takes no typing.
TEST_F(TeamPopupsTest, TheEditPopupShowsTheGuildsNameButTakesNoTypingInIt) {
    platform::band::Team team;
    team.UId = "t1";
    team.Name = "Owls";
    team.Description = "hoot";
    Ask(game::team::TeamEditPopup::kName, team);
    Settle();
    const std::string popup = std::string("Popup Parent/") + game::team::TeamEditPopup::kName;
    ASSERT_TRUE(IsOpen(game::team::TeamEditPopup::kName));
    const std::string name = popup + "/Root/Card/Form/Name/Field";
    auto* field = driver.Find(name)->GetComponent<host::controls::TextField>();
    EXPECT_EQ(field->Text(), "Owls");
    // The tap's result is not asserted: the text must stay "Owls" whether or not the field accepts
    // the tap.
    driver.Tap(name);
    driver.Type("Bats");
    Settle();
    EXPECT_EQ(field->Text(), "Owls");
    // The description is the guild's to change.
    ASSERT_TRUE(driver.Tap(popup + "/Root/Card/Form/Desc/Field")) << driver.Error();
    driver.Type("!");
    Settle();
    EXPECT_EQ(
        driver.Find(popup + "/Root/Card/Form/Desc/Field")->GetComponent<host::controls::TextField>()->Text(),
        "hoot!");
}

TEST_F(TeamPopupsTest, ANameThatCouldNotBeKeptKeepsTheNamePopupOpenAndSaysSo) {
    // No account and no network here: the team's server cannot take the name.
    Ask(game::team::InputNamePopup::kName);
    Settle();
    const std::string popup = std::string("Popup Parent/") + game::team::InputNamePopup::kName;
    ASSERT_TRUE(IsOpen(game::team::InputNamePopup::kName));
    ASSERT_TRUE(driver.Tap(popup + "/Root/Input")) << driver.Error();
    driver.Type("Mira");
    ASSERT_TRUE(driver.Tap(popup + "/Root/Ok")) << driver.Error();
    Settle();
    EXPECT_TRUE(IsOpen(game::team::InputNamePopup::kName));
    EXPECT_FALSE(answer.has_value());
    // A name that was not accepted must not reach the cache either.
    EXPECT_EQ(game::team::BandCustom::MyUserNameCached(), "");
    EXPECT_FALSE(InputLocked());

    // A name too short is refused on the spot, without asking anyone.
    PopupUtility::Close();
    Settle();
    Ask(game::team::InputNamePopup::kName);
    Settle();
    ASSERT_TRUE(driver.Tap(popup + "/Root/Input")) << driver.Error();
    driver.Type("Mo");
    // The error shows as soon as the two letters are typed, before Ok is tapped.
    EXPECT_TRUE(Shown(popup + "/Root/Error"));
    ASSERT_TRUE(driver.Tap(popup + "/Root/Ok")) << driver.Error();
    Settle();
    EXPECT_TRUE(IsOpen(game::team::InputNamePopup::kName));
}

TEST_F(TeamPopupsTest, TheBadgeGridShowsEachBadgeInsideItsFrameAndAnswersTheOnePicked) {
    platform::band::TeamDBController::Instance().Initialize(host::MakeRef<game::team::BandCustom>());
    Ask(game::team::SelectBadgePopup::kName);
    Settle();
    const std::string popup = std::string("Popup Parent/") + game::team::SelectBadgePopup::kName;
    ASSERT_TRUE(IsOpen(game::team::SelectBadgePopup::kName));
    host::Node* content = driver.Find(popup + "/Root/Grid/Content");
    ASSERT_NE(content, nullptr);
    std::set<std::string> shown;
    host::Node* third = nullptr;
    int cells = 0;
    for (std::size_t i = 0; i < content->ChildCount(); ++i) {
        host::Node* cell = content->Child(i);
        if (!cell->IsActiveInHierarchy()) continue;
        ++cells;
        const auto* badge = cell->FindChild(game::team::SelectBadgePopup::kBadgeNode);
        ASSERT_NE(badge, nullptr);
        const auto* image = badge->GetComponent<host::render::UiImage>();
        ASSERT_TRUE(image && image->sprite);
        shown.insert(image->sprite->name);
        if (image->sprite->name == "img_teamBadge_03") third = cell;
    }
    // Guards the next check, which an empty grid would pass as 0 == 0.
    ASSERT_GT(cells, 10);
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(cells));  // each its own badge
    // The grid stays inside the panel's inner cream, clear of its frame.
    const auto span = [&](const std::string& path) {
        // Taking the lowest and highest of the four corners gives the box whatever order they come
        // in.
        glm::vec2 corners[4];
        host::render::WorldCorners(*driver.Find(path), corners);
        glm::vec2 low = corners[0], high = corners[0];
        for (const glm::vec2& corner : corners) {
            low = glm::min(low, corner);
            high = glm::max(high, corner);
        }
        return std::pair(low, high);
    };
    const auto [gridLow, gridHigh] = span(popup + "/Root/Grid");
    const auto [panelLow, panelHigh] = span(popup + "/Root");
    // A tenth of the panel's width, used as the margin at the bottom too: a panel 600 wide asks
    // for more than 60 on each side checked.
    const float frame = (panelHigh.x - panelLow.x) * 0.1f;
    EXPECT_GT(gridLow.x - panelLow.x, frame);
    EXPECT_GT(panelHigh.x - gridHigh.x, frame);
    EXPECT_GT(gridLow.y - panelLow.y, frame);

    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(driver.TapAt(driver.ScreenPoint(*third))) << driver.Error();
    Settle();
    ASSERT_TRUE(answer.has_value());
    // The pointer form of any_cast yields null on another type instead of throwing, so a wrong
    // answer fails the assertion below.
    const int* picked = std::any_cast<int>(&*answer);
    ASSERT_NE(picked, nullptr);
    // The answer counts from zero while the sprite names count from one: img_teamBadge_03 answers
    // 2.
    EXPECT_EQ(*picked, 2);
}

}  // namespace
