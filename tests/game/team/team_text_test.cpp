/*
 * Calls the team screens' text rules directly, with no scene or stored data set up, so each test
 * stands alone. They cover what players type (the bad-word filter and the name check that also
 * refuses bad words), how chat text is measured, cut and dated, and how members are ordered and
 * summed. The last test checks that markup typed into a name stays plain text in the kick
 * question.
 */
#include "game/team/team_text.h"

#include <gtest/gtest.h>

#include "game/team/team_chat.h"
#include "game/team/team_edit.h"
#include "game/team/team_info_popup.h"
#include "game/team/team_widgets.h"

namespace {

using game::team::BadWordFilter;
using game::team::InputNamePopup;

TEST(BadWordFilter, FindsWordsThroughCaseSpacingAndDigitsButLeavesHarmlessWordsAlone) {
    for (const char* bad :
         {"shit", "You are a BITCH", "f u c k this", "sh1t happens", "what the fuck!", "fuckers",
          // A word spelled apart after a one-letter word ("a", "I") is still found.
          "you are a f u c k", "I s h i t you not"})
        EXPECT_TRUE(BadWordFilter::IsContainBadWord(bad)) << bad;
    // Near misses: a rude run of letters inside a longer word is not enough, and single letters
    // spaced apart count only when they join into a bad word.
    for (const char* fine : {"", "Moonlight Guild", "Scunthorpe", "cocktail hour", "Dickens fans",
                             "pass the class", "a b c d e f g", "I a m here"})
        EXPECT_FALSE(BadWordFilter::IsContainBadWord(fine)) << fine;
}

TEST(InputName, ANameNeedsThreeCharactersAndNoBadWord) {
    using Result = InputNamePopup::ValidateResult;
    EXPECT_EQ(InputNamePopup::ValidateName("Al"), Result::TooShort);
    EXPECT_EQ(InputNamePopup::ValidateName("Ali"), Result::OK);
    EXPECT_EQ(InputNamePopup::ValidateName("ass"), Result::OK);
    EXPECT_EQ(InputNamePopup::ValidateName("shit"), Result::BadWord);
    EXPECT_EQ(InputNamePopup::ValidateName("sh"), Result::TooShort);
    // Characters, not bytes: two Hangul syllables are six bytes and still too short.
    EXPECT_EQ(InputNamePopup::ValidateName("\xEA\xB0\x80\xEB\x82\x98"), Result::TooShort);
    EXPECT_EQ(InputNamePopup::ValidateName("\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4"), Result::OK);
}

TEST(ChatText, LengthIsCountedAndCutInUtf16UnitsNeverInsideACharacter) {
    EXPECT_EQ(game::team::Utf16Length("abc"), 3u);
    EXPECT_EQ(game::team::Utf16Length("h\xC3\xA9"), 2u);          // é: one unit
    EXPECT_EQ(game::team::Utf16Length("\xF0\x9F\x98\x80!"), 3u);  // an emoji: a surrogate pair
    // Two emoji make four units, so a limit of 3 falls inside the second pair; that emoji is
    // dropped whole and two units remain.
    EXPECT_EQ(game::team::CutToUtf16("\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 3), "\xF0\x9F\x98\x80");
    EXPECT_EQ(game::team::CutToUtf16("h\xC3\xA9llo", 2), "h\xC3\xA9");
    const std::string long_(500, 'x');
    EXPECT_EQ(game::team::CutToUtf16(long_, 450).size(), 450u);
}

TEST(ChatText, SendTimesShowTheHourOnTheSameDayAndCalendarDaysBefore) {
    using host::DateTime;
    // Built as local times and then converted, so the day boundary is the local midnight in
    // whatever zone the test runs.
    const DateTime now = DateTime(2026, 3, 10, 0, 1, 0, host::DateTimeKind::Local).ToUniversalTime();
    const DateTime lateYesterday =
        DateTime(2026, 3, 9, 23, 59, 0, host::DateTimeKind::Local).ToUniversalTime();
    const DateTime morning = DateTime(2026, 3, 10, 9, 5, 0, host::DateTimeKind::Local).ToUniversalTime();
    const DateTime lastWeek = DateTime(2026, 3, 3, 12, 0, 0, host::DateTimeKind::Local).ToUniversalTime();
    // Only two minutes apart, but midnight lies between them, so it counts as a day.
    EXPECT_EQ(game::team::ChatTimeText(lateYesterday, now), "1d ago");
    EXPECT_EQ(game::team::ChatTimeText(morning, now), "09:05");
    // Noon on the 3rd to 00:01 on the 10th is about six and a half days elapsed, yet seven
    // calendar days.
    EXPECT_EQ(game::team::ChatTimeText(lastWeek, now), "7d ago");
}

TEST(MemberOrder, HighestLevelFirstThenWhoHelpedMost) {
    platform::band::Team team;
    auto add = [&](const char* id, int level, int help) {
        platform::band::TeamMember member;
        member.UserId = id;
        member.Level = level;
        member.HelpCount = help;
        team.Members[id] = member;
    };
    add("a", 30, 2);
    add("b", 30, 7);
    add("c", 25, 9);
    const auto sorted = game::team::SortedMembers(team);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].UserId, "b");
    EXPECT_EQ(sorted[1].UserId, "a");
    // The most helpful member still comes last, because help only breaks ties between equal
    // levels.
    EXPECT_EQ(sorted[2].UserId, "c");
    EXPECT_EQ(game::team::TeamScore(team), 85);
    EXPECT_EQ(game::team::TeamHelpCount(team), 18);
}

TEST(MemberMenu, APlayersNameShowsAsTypedInsideTheQuestionsHighlight) {
    const auto kick = game::team::TeamInfoPopup::KickQuestion("<color=#00ff00>Bob</color>");
    // Each "<" of the name becomes "<lt>", so its own closing tag cannot end the highlight early.
    EXPECT_EQ(
        kick.message,
        "Do you want to kick\n<color=#FEB81C><lt>color=#00ff00>Bob<lt>/color></color> out of your\nguild?");
    EXPECT_EQ(kick.redButtonText, "Kick!");
    const auto promote = game::team::TeamInfoPopup::PromoteQuestion("Ann");
    EXPECT_EQ(promote.message, "Make\n<color=#FEB81C>Ann</color> to\nCo-Leader?");
    EXPECT_EQ(game::team::TeamInfoPopup::DemoteQuestion("Ann").title, "Demote Co-leader");
}

}  // namespace
