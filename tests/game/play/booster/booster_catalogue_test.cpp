// The booster catalogue: unlock levels, the free unlock gift, the selections for the next level,
// the armed ability, spending, and the unlimited-use timers of the ready boosters.

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/time/countdown_timers.h"
#include "foundation/time/game_time.h"
#include "foundation/time/server_time.h"
#include "game/economy/booster/booster_data.h"
#include "game/economy/booster/infinite_boosters.h"
#include "game/economy/economy_run.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/progress/user_level_data.h"
#include "game/economy/store/wallet.h"
#include "game/play/booster/booster_handler.h"
#include "game/play/booster/ready_booster_handler.h"
#include "host/core/preferences.h"

namespace {

using game::BoosterData;
using game::BoosterType;
using game::InfiniteBoosters;
using game::ReadyBoosterHandler;
using game::Wallet;
using kestrova::BoosterIndex;

// GoogleTest builds a new fixture, and so a new EconomyRun, for each test. The catalogue, wallet
// and timers are reached through static calls, so what one line sets stays in force for the lines
// after it within a test.
class BoosterCatalogueTest : public ::testing::Test {
  protected:
    // Sets the held count instead of adding to it, by gaining the difference. With 5 held,
    // Hold("bomb", 2) gains -3, so a test need not know what the player starts with.
    void Hold(const std::string& item, int count) { Wallet::Gain(item, count - Wallet::GetItemCount(item)); }
    test::EconomyRun run;
};

TEST_F(BoosterCatalogueTest, UnlockingFollowsLevelProgressAndTheClaimedGift) {
    // levelIndex counts from zero, so index 3 is level 4. cleared is stored as the highest cleared
    // level index, and claimed tells whether the free unlock gift is marked as taken before the
    // checks.
    struct Case {
        BoosterType type;
        int levelIndex;
        int cleared;
        bool claimed;
        // Expected answers of IsBoosterUnlocked, HasBoosterUnlocked and IsInfiniteBooster, in that
        // order. They are separate questions: at its unlock level a booster can be unlocked and
        // unlimited while HasBoosterUnlocked still says no.
        bool unlocked, has, infinite;
    };
    // The rows sit on both sides of each boundary. The fireball at index 5 is unlimited with or
    // without the gift, but HasBoosterUnlocked needs the claim there; at index 6 it needs none,
    // and the unlimited use is over. In the tornado row progress of 20 satisfies IsBoosterUnlocked
    // alone, since the other two go by the level asked about, 14.
    const Case cases[] = {
        {BoosterType::ROCKET, 3, 0, false, true, false, true},   // level 4 unlocks the ready boosters
        {BoosterType::ROCKET, 2, 5, false, true, false, false},  // progress counts for IsBoosterUnlocked only
        {BoosterType::SPELLBOOK, 2, 0, false, false, false, false},
        {BoosterType::FIREBALL, 5, 0, false, true, false, true},   // its unlock level, gift not claimed
        {BoosterType::FIREBALL, 5, 0, true, true, true, true},     // ... and claimed
        {BoosterType::FIREBALL, 6, 0, false, true, true, false},   // the level after needs no gift
        {BoosterType::TORNADO, 14, 20, true, true, false, false},  // a claim before its level gives nothing
        {BoosterType::DRAGON_BOMB1, 0, 0, false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << game::BoosterTypeName(c.type) << " at " << c.levelIndex);
        // Progress is stored, so it is written for every row, zero included; otherwise the 5 of
        // the second row would still unlock the spell book in the third.
        game::PlayerInfo::SetHighestClearedLevelIndex(c.cleared);
        // Claims are stored too. Without this, the claim made in the second fireball row would
        // reach the index 6 row, which must pass with no gift taken. Only these two types are
        // claimed in the table, so a claimed row for another type needs its key deleted here as
        // well.
        foundation::StoredPreferences().DeleteKey(BoosterData::kFreeUnlockBoosterKey + "FIREBALL");
        foundation::StoredPreferences().DeleteKey(BoosterData::kFreeUnlockBoosterKey + "TORNADO");
        if (c.claimed) BoosterData::SetFreeUnlockBoosterKey(c.type);
        EXPECT_EQ(BoosterData::IsBoosterUnlocked(c.type, c.levelIndex), c.unlocked);
        EXPECT_EQ(BoosterData::HasBoosterUnlocked(c.type, c.levelIndex), c.has);
        EXPECT_EQ(BoosterData::IsInfiniteBooster(c.type, c.levelIndex), c.infinite);
    }
}

TEST_F(BoosterCatalogueTest, TheUnlockGiftIsOfferedOnceOnItsLevelAndNeverToTheSolver) {
    game::BoosterItemInfo offer;
    EXPECT_EQ(BoosterData::GetFreeUnlockBoosterType(10), BoosterType::HORIZONTAL);
    // With the second argument true the offer is refused although the gift is still open. The next
    // call, the same but for that argument, succeeds, so the refusal has not used the gift up.
    EXPECT_FALSE(BoosterData::TryGetBoosterItemInfo(10, true, offer));
    ASSERT_TRUE(BoosterData::TryGetBoosterItemInfo(10, false, offer));
    EXPECT_EQ(offer.boosterType, BoosterType::HORIZONTAL);
    EXPECT_EQ(offer.itemId, "ice_arrow");
    EXPECT_TRUE(offer.isFree);
    EXPECT_EQ(BoosterData::GetFreeUnlockBoosterType(3), BoosterType::NONE);  // ready boosters have no gift

    BoosterData::SetFreeUnlockBoosterKey(BoosterType::HORIZONTAL);
    // The key is spelled out in full instead of being built from the constant. A change to the
    // prefix or to the type's name would orphan claims already stored, and this line would catch
    // it.
    EXPECT_TRUE(foundation::StoredPreferences().HasKey("FREE_UNLOCK_BOOSTER_HORIZONTAL"));
    EXPECT_EQ(BoosterData::GetFreeUnlockBoosterType(10), BoosterType::NONE);
    EXPECT_FALSE(BoosterData::TryGetBoosterItemInfo(10, false, offer));
}

TEST_F(BoosterCatalogueTest, SelectionsKeepTheirOrderAndTheDragonHoldsOne) {
    // The result is the state after the toggle: true for chosen, false for taken off. Bomb on,
    // rocket on, bomb off leaves only the rocket's line piece.
    EXPECT_TRUE(BoosterData::ToggleReadyBooster(BoosterType::BOMB));
    EXPECT_TRUE(BoosterData::ToggleReadyBooster(BoosterType::ROCKET));
    EXPECT_FALSE(BoosterData::ToggleReadyBooster(BoosterType::BOMB));
    EXPECT_EQ(BoosterData::CloneReadyBoosters(), std::vector{BoosterIndex::START_WITH_LINE_PIECE});
    EXPECT_TRUE(BoosterData::ToggleReadyBooster(BoosterType::SPELLBOOK));
    EXPECT_EQ(BoosterData::CloneReadyBoosters(),
              (std::vector{BoosterIndex::START_WITH_LINE_PIECE, BoosterIndex::START_WITH_RAINBOW_PIECE}));

    // Dragon boosters are kept apart from the ready ones and replace each other: the bomb pushes
    // out the rocket added just before, so the list holds one entry, not two.
    BoosterData::AddDragonBooster(BoosterType::DRAGON_ROCKET1);
    BoosterData::AddDragonBooster(BoosterType::DRAGON_BOMB1);
    EXPECT_EQ(BoosterData::CloneDragonBoosters(), std::vector{BoosterIndex::START_WITH_BOMB_PIECE});
    // A type that is no dragon booster throws instead of being ignored, so callers must check the
    // kind first.
    EXPECT_THROW(BoosterData::AddDragonBooster(BoosterType::FIREBALL), std::out_of_range);

    // Clearing empties the ready selection only. The dragon's booster must outlast it, so code
    // that wants both gone cannot rely on this call.
    BoosterData::ClearBoosterIndices();
    EXPECT_EQ(BoosterData::GetSelectedReadyBoosterCount(), 0);
    EXPECT_TRUE(BoosterData::HasDragonBooster());
}

TEST_F(BoosterCatalogueTest, LookupsAnswerTheirNeutralValueOutsideTheCatalogue) {
    EXPECT_EQ(BoosterData::GetBoosterTypeFromId("coin"), BoosterType::NONE);
    EXPECT_EQ(BoosterData::GetBoosterTypeFromId("thunder_bolt"), BoosterType::VERTICAL);
    // Dragon boosters have no wallet item, hence the empty id, and no level to wait for, hence 0.
    EXPECT_EQ(BoosterData::GetBoosterItemId(BoosterType::DRAGON_MOVE1), "");
    EXPECT_EQ(BoosterData::GetBoosterMinLevel(BoosterType::DRAGON_BOMB1), 0);
    EXPECT_EQ(BoosterData::GetBoosterMinLevel(BoosterType::VERTICAL), 13);
    // The request is deliberately out of order and includes a dragon type. The answer drops the
    // dragon, which leaves three, and comes back as rocket, bomb, spell book whatever order was
    // asked for.
    const auto infos = BoosterData::BoosterInfoModel().GetBoosterInfos(
        {BoosterType::SPELLBOOK, BoosterType::ROCKET, BoosterType::DRAGON_MOVE1, BoosterType::BOMB});
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0]->boosterType, BoosterType::ROCKET);
    EXPECT_EQ(infos[1]->boosterType, BoosterType::BOMB);
    EXPECT_EQ(infos[2]->boosterType, BoosterType::SPELLBOOK);
    // For these three pairs the two conversions must undo each other, since selections are made by
    // type but listed and spent by index.
    for (auto [type, index] : {std::pair{BoosterType::ROCKET, BoosterIndex::START_WITH_LINE_PIECE},
                               std::pair{BoosterType::BOMB, BoosterIndex::START_WITH_BOMB_PIECE},
                               std::pair{BoosterType::SPELLBOOK, BoosterIndex::START_WITH_RAINBOW_PIECE}}) {
        EXPECT_EQ(game::GetBoosterIndex(type), index);
        EXPECT_EQ(game::GetBoosterType(index), type);
    }
    // The conversion from index to type is not one to one: DOUBLE_FLYER also answers ROCKET, while
    // ROCKET converts to START_WITH_LINE_PIECE. A round trip that starts from DOUBLE_FLYER does
    // not return to it.
    EXPECT_EQ(game::GetBoosterType(BoosterIndex::DOUBLE_FLYER), BoosterType::ROCKET);
}

TEST_F(BoosterCatalogueTest, OnlyAnInLevelAbilityArmsAndARebuiltCatalogueDisownsIt) {
    // A rocket is chosen before the level, not aimed within it, so selecting it as an ability is
    // ignored and nothing is armed.
    BoosterData::SelectAbility(BoosterType::ROCKET);
    EXPECT_EQ(BoosterData::IngameBoosterAbility(), nullptr);
    BoosterData::SelectAbility(BoosterType::FIREBALL);
    // The pointer is kept to compare identity later: the same object must stay armed through a
    // deselect of another type and through a rebuild.
    auto* armed = BoosterData::IngameBoosterAbility();
    ASSERT_NE(armed, nullptr);
    EXPECT_TRUE(BoosterData::IsAbilityUsing(BoosterType::FIREBALL));
    EXPECT_EQ(BoosterData::GetIngameBoosterTypeFromSelectedAbilities(), BoosterType::FIREBALL);
    BoosterData::DeselectAbility(BoosterType::TORNADO);  // not the armed kind
    EXPECT_EQ(BoosterData::IngameBoosterAbility(), armed);

    // Rebuilding replaces the catalogue's entries but leaves the armed pointer in place. Lookups
    // by that pointer then find no entry, so callers must expect a null info and type NONE while
    // an ability is still armed.
    BoosterData::RefreshBoosterData();
    EXPECT_EQ(BoosterData::IngameBoosterAbility(), armed);
    EXPECT_EQ(BoosterData::GetIngameBoosterInfo(armed), nullptr);
    EXPECT_EQ(BoosterData::GetBoosterTypeFromAbility(armed), BoosterType::NONE);
    // NONE is the type the armed ability reports since the rebuild, and passing it is what disarms
    // the ability here.
    BoosterData::DeselectAbility(BoosterType::NONE);
    EXPECT_EQ(BoosterData::IngameBoosterAbility(), nullptr);
}

TEST_F(BoosterCatalogueTest, AReadyBoosterPlacedWhileUnlimitedCostsNothing) {
    Hold("bomb", 2);
    InfiniteBoosters::AddInfiniteBoosterTime(BoosterType::BOMB, 30);
    BoosterData::ConsumeBooster(BoosterIndex::START_WITH_BOMB_PIECE);
    EXPECT_EQ(Wallet::GetItemCount("bomb"), 2);

    // Setting the timer to the present moment ends the unlimited use, so the next bomb is paid for
    // and the count goes from 2 to 1.
    InfiniteBoosters::SetInfiniteBoosterTimer(BoosterType::BOMB,
                                              foundation::ServerTimeManager::GetLocalTime(true));
    BoosterData::ConsumeBooster(BoosterIndex::START_WITH_BOMB_PIECE);
    EXPECT_EQ(Wallet::GetItemCount("bomb"), 1);
    // Spending with none held must leave zero, not -1.
    Hold("rocket", 0);
    BoosterData::ConsumeBooster(BoosterIndex::START_WITH_LINE_PIECE);
    EXPECT_EQ(Wallet::GetItemCount("rocket"), 0);

    // Spent once and written through: a kill now keeps the spend.
    run.Kill();
    EXPECT_EQ(Wallet::GetItemCount("bomb"), 1);
}

TEST_F(BoosterCatalogueTest, UnlimitedTimersTravelInTheCloudRecordAndDieWhenTheClockGoesBack) {
    // 7, 8 and 9 are markers, different for each field, so a value that is overwritten or lands in
    // the wrong field shows up.
    game::InfiniteBoosterTimes record{
        .infiniteRocketDestTime = 7, .infiniteBombDestTime = 8, .infiniteSpellbookDestTime = 9};
    InfiniteBoosters::SaveData(record);  // no timer runs: the fields stay
    EXPECT_EQ(record.infiniteBombDestTime, 8);

    // Loading a record with no times set still creates the three timers, but none is running. A
    // timer that is not null therefore does not mean unlimited use; IsInfiniteBooster has to be
    // asked.
    InfiniteBoosters::LoadData({});
    for (auto type : {BoosterType::ROCKET, BoosterType::BOMB, BoosterType::SPELLBOOK}) {
        EXPECT_NE(InfiniteBoosters::GetInfiniteBoosterTimer(type), nullptr);
        EXPECT_FALSE(InfiniteBoosters::IsInfiniteBooster(type));
    }

    const auto end = foundation::ServerTimeManager::GetLocalTime(true).AddMinutes(90);
    InfiniteBoosters::LoadData({.infiniteSpellbookDestTime = foundation::ToTimestamp(end)});
    EXPECT_TRUE(InfiniteBoosters::IsInfiniteBooster(BoosterType::SPELLBOOK));
    InfiniteBoosters::SaveData(record);
    // The end time must survive load and save as the same timestamp, while the bomb, whose timer
    // is not running, keeps its 8. Saving updates the record field by field and does not rewrite
    // it whole.
    EXPECT_EQ(record.infiniteSpellbookDestTime, foundation::ToTimestamp(end));
    EXPECT_EQ(record.infiniteBombDestTime, 8);

    // The device clock set back behind the timer's recorded start.
    auto* timer = InfiniteBoosters::GetInfiniteBoosterTimer(BoosterType::SPELLBOOK);
    // The end still lies ahead, so the timer has not run out; only a start later than the present
    // can make the next check fail.
    timer->SetStartTime(foundation::ServerTimeManager::GetLocalTime(true).AddMinutes(5));
    EXPECT_FALSE(InfiniteBoosters::IsInfiniteBooster(BoosterType::SPELLBOOK));
    // The timer is asked for afresh, because the pointer held above must not be used once the
    // timer has been dropped.
    EXPECT_EQ(InfiniteBoosters::GetInfiniteBoosterTimer(BoosterType::SPELLBOOK), nullptr);
}

TEST_F(BoosterCatalogueTest, TheFreeDrawFollowsTheWeightsAndGivesOncePerRun) {
    // The draws test each side of the limits, which belong to the lower booster: 0.3 is still a
    // rocket and 0.31 a bomb, 0.8 is still a bomb and 0.81 a spell book. That gives shares of
    // about 30, 50 and 20 percent.
    const std::pair<float, BoosterType> draws[] = {
        {0.0f, BoosterType::ROCKET}, {0.3f, BoosterType::ROCKET},     {0.31f, BoosterType::BOMB},
        {0.8f, BoosterType::BOMB},   {0.81f, BoosterType::SPELLBOOK}, {1.0f, BoosterType::SPELLBOOK}};
    for (auto [r, type] : draws)
        EXPECT_EQ(ReadyBoosterHandler::PickFreeBooster(r), type) << r;

    // Fail counts are kept by level number (index + 1), as the fail popup stores them: two losses
    // of level 21 (index 20) say nothing about level 22 (index 21).
    game::StraightFailCount::Set(21, 2);
    EXPECT_FALSE(ReadyBoosterHandler::CanGiveFreeBooster(21));
    game::StraightFailCount::Set(22, 2);
    EXPECT_TRUE(ReadyBoosterHandler::CanGiveFreeBooster(21));
    EXPECT_FALSE(ReadyBoosterHandler::CanGiveFreeBooster(20));
    // The draw is random, so the three counts are summed: whichever booster is given, the total
    // must rise by exactly one.
    const int held =
        Wallet::GetItemCount("rocket") + Wallet::GetItemCount("bomb") + Wallet::GetItemCount("spell_book");
    ReadyBoosterHandler::GiveRandomFreeBooster("test");
    EXPECT_EQ(BoosterData::CloneFreeBoosters().size(), 1u);
    EXPECT_EQ(
        Wallet::GetItemCount("rocket") + Wallet::GetItemCount("bomb") + Wallet::GetItemCount("spell_book"),
        held + 1);
    // The same level was accepted a few lines up. Its losses have not been changed, so it is the
    // booster already given that refuses a second one.
    EXPECT_FALSE(ReadyBoosterHandler::CanGiveFreeBooster(21));
}

TEST(BoosterTextTest, TitlesAndDescriptionsByKind) {
    using game::BoosterHandler;
    // Titles follow the item, not the enum name: VERTICAL reads "Thunder Bolt" and HORIZONTAL "Ice
    // Arrow". A type with no title gets a visible error text, whereas descriptions fall back to an
    // empty string.
    const std::pair<BoosterType, const char*> titles[] = {
        {BoosterType::ROCKET, "Rocket"},
        {BoosterType::SPELLBOOK, "Spell Book"},
        {BoosterType::FIREBALL, "Fire Ball"},
        {BoosterType::VERTICAL, "Thunder Bolt"},
        {BoosterType::HORIZONTAL, "Ice Arrow"},
        {BoosterType::TORNADO, "Tornado"},
        {BoosterType::DRAGON_MOVE1, "Error : you got the wrong booster type"}};
    for (auto [type, title] : titles)
        EXPECT_EQ(BoosterHandler::GetBoosterTitle(type), title);
    // The space before the line break is part of the expected text, so trimming it in the source
    // string fails here.
    EXPECT_EQ(BoosterHandler::GetInfiniteBoosterDescription(BoosterType::VERTICAL),
              "Destroy every block in a column! \nUnlimited use on this level only!");
    EXPECT_EQ(BoosterHandler::GetBoosterDescription(BoosterType::HORIZONTAL),
              "Destroy every block in a row!");
    EXPECT_EQ(BoosterHandler::GetBoosterDescription(BoosterType::SPELLBOOK), "Start level with Spell Book");
    EXPECT_EQ(BoosterHandler::GetIngameBoosterDescription(BoosterType::TORNADO),
              "Tap any block to shuffle all of the blocks!");
    EXPECT_EQ(BoosterHandler::GetBoosterDescription(BoosterType::NONE), "");
    EXPECT_EQ(BoosterHandler::GetInfiniteBoosterDescription(BoosterType::ROCKET), "");
}

}  // namespace
