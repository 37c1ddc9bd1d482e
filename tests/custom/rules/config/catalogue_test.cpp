// The initializer's tables as the engine, the loaders and the editor use them.

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/global_settings.h"
#include "custom/rules/entities/obstacles.h"
#include "custom/rules/entities/pieces.h"
#include "custom/rules/entities/rect_pieces.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/entities/floor/modifiers.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using custom::CustomGameInitializer;

TEST(EntityCatalogue, EveryTemplateClonesIntoAnEqualEntityOfItsOwn) {
    CustomGameInitializer initializer;
    EXPECT_EQ(initializer.EntityTemplates().size(), 86u);
    for (const auto& [index, prototype] : initializer.EntityTemplates()) {
        SCOPED_TRACE(ToInt(index));
        ASSERT_NE(prototype, nullptr);
        const host::Ref<Entity> clone = prototype->Clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone.Get(), prototype.Get());
        const Entity& made = *clone;
        const Entity& original = *prototype;
        EXPECT_EQ(typeid(made), typeid(original));
        EXPECT_EQ(clone->CompareTo(prototype.Get()), 0);
        // A clone never writes into its prototype's record.
        if (prototype->GetParameter()) EXPECT_NE(clone->GetParameter(), prototype->GetParameter());
        // Every kind but the stored match lock reports the index it is filed under.
        if (index != EntityIndex::FIXED_MATCH_LOCK) EXPECT_EQ(clone->Index(), index);
    }
}

TEST(EntityCatalogue, KindsTheGameChangesOrRenamesComeFromTheirTables) {
    CustomGameInitializer initializer;
    auto controller = host::MakeRef<test::TestPlayController>(initializer);

    // An older level's match lock loads as the changeable lock, under its own index.
    host::Ref<Entity> lock = controller->CreateEntity(EntityIndex::FIXED_MATCH_LOCK);
    ASSERT_NE(dynamic_cast<custom::CustomFixedChangeableLock*>(lock.Get()), nullptr);
    EXPECT_EQ(lock->Index(), EntityIndex::FIXED_CHANGEABLE_LOCK);
    // The hit-all piece keeps none of the ability the engine gives it.
    host::Ref<Entity> hitAll = controller->CreateEntity(EntityIndex::HIT_ALL_PIECE);
    ASSERT_NE(hitAll, nullptr);
    EXPECT_EQ(hitAll->ability, nullptr);
    // Kinds of other games have no template.
    for (EntityIndex none :
         {EntityIndex::BOSS_PIECE, EntityIndex::MOVING_MOLE_PIECE, EntityIndex::COLLECT_COLOR_LOCK,
          EntityIndex::BLANK_MODIFIER, EntityIndex::REVERSE_GRAVITY_PANEL})
        EXPECT_EQ(controller->CreateEntity(none), nullptr) << ToInt(none);
    controller->DestroySelf();
}

TEST(EntityCatalogue, CreatorSpreaderSpecialAndMysteryTables) {
    CustomGameInitializer initializer;
    const auto& creators = initializer.CreatorEntities();
    ASSERT_EQ(creators.size(), 16u);
    EXPECT_EQ(creators[0].entity->Index(), EntityIndex::TREASURE_PIECE);
    EXPECT_EQ(creators[0].priority, 1);
    for (std::size_t i = 1; i < creators.size(); ++i)
        EXPECT_EQ(creators[i].priority, 2) << creators[i].name;
    for (const auto& detail : creators)
        EXPECT_FALSE(detail.spriteName.empty()) << detail.name;

    EXPECT_EQ(initializer.SpreaderEntities().size(), 16u);
    EXPECT_EQ(initializer.SpreaderEntities()[0].entity->Index(), EntityIndex::NORMAL_PIECE);
    ASSERT_EQ(initializer.SpecialPieceEntities().size(), 4u);
    ASSERT_EQ(initializer.MysteryEntities().size(), 3u);
    EXPECT_TRUE(initializer.BossAttackEntities().empty());

    // Every entry is an object of its own, even where two agree.
    std::set<const Entity*> seen;
    for (const auto* table :
         {&creators, &initializer.SpreaderEntities(), &initializer.SpecialPieceEntities()})
        for (const auto& detail : *table)
            EXPECT_TRUE(seen.insert(detail.entity.Get()).second) << detail.name;
    for (const auto& [label, entity] : initializer.MysteryEntities())
        EXPECT_TRUE(seen.insert(entity.Get()).second) << label;
    for (const auto& [index, prototype] : initializer.EntityTemplates())
        EXPECT_TRUE(seen.insert(prototype.Get()).second) << ToInt(index);
}

TEST(GameInitializer, GlobalSettingsFollowTheCreatorTable) {
    CustomGameInitializer initializer;
    std::vector<GlobalSettingIndex> kinds;
    std::vector<EntityIndex> spawned;
    for (const auto& setting : initializer.GlobalSettings()) {
        kinds.push_back(setting->Index());
        if (const Entity* made = setting->CreatorEntity()) spawned.push_back(made->Index());
    }
    ASSERT_EQ(kinds.size(), 21u);
    EXPECT_EQ(kinds[0], GlobalSettingIndex::SCORE);
    EXPECT_EQ(kinds[1], GlobalSettingIndex::DIFFICULTY);
    // The treasure's own setting, then one spawn setting per other creator entry.
    EXPECT_NE(dynamic_cast<custom::CustomTreasureSpawnGlobalSetting*>(initializer.GlobalSettings()[2].Get()),
              nullptr);
    EXPECT_EQ(std::count(spawned.begin() + 1, spawned.end(), EntityIndex::TREASURE_PIECE), 0);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), GlobalSettingIndex::SPAWN_PIECE), 16);
    EXPECT_EQ(kinds[kinds.size() - 2], GlobalSettingIndex::NORMAL_PIECE);
    EXPECT_EQ(kinds.back(), GlobalSettingIndex::CASCADING);
    // The mystery setting directly after the mystery piece's spawn setting.
    const auto mystery = std::find(kinds.begin(), kinds.end(), GlobalSettingIndex::MYSTERY);
    ASSERT_NE(mystery, kinds.end());
    const auto& before = initializer.GlobalSettings()[static_cast<std::size_t>(mystery - kinds.begin()) - 1];
    ASSERT_NE(before->CreatorEntity(), nullptr);
    EXPECT_EQ(before->CreatorEntity()->Index(), EntityIndex::MYSTERY_PIECE);
}

TEST(MissionCatalogue, EveryLabelledMissionLoadsThroughItsTemplate) {
    CustomGameInitializer initializer;
    const auto& templates = initializer.MissionTemplates();
    EXPECT_EQ(templates.count(MissionIndex::REACH_TO_SCORE), 0u);
    const auto& missions = initializer.Missions();
    ASSERT_EQ(missions.size(), 37u);
    EXPECT_EQ(missions[0].second, nullptr);
    std::set<std::string> labels;
    for (std::size_t i = 1; i < missions.size(); ++i) {
        const auto& [label, mission] = missions[i];
        SCOPED_TRACE(label);
        EXPECT_TRUE(labels.insert(label).second);
        ASSERT_NE(mission, nullptr);
        ASSERT_NE(mission->missionEntity, nullptr);
        // A stored mission of this kind finds its template, and the template's clone counts the
        // same entity as the editor's entry.
        ASSERT_EQ(templates.count(mission->Index()), 1u);
        host::Ref<Mission> loaded = templates.at(mission->Index())->Clone();
        loaded->missionEntity = mission->missionEntity->Clone();
        EXPECT_EQ(loaded->CompareTo(mission.Get()), 0);
    }
}

TEST(MissionCatalogue, PaletteRowsOfSevenStartingWithTheEditorTools) {
    CustomGameInitializer initializer;
    const EntityList& palette = initializer.ForPlacementEntities();
    EXPECT_EQ(&palette, &initializer.ForPlacementEntities());
    ASSERT_EQ(palette.size(), 18u * 7u);
    const Entity& first = *palette[static_cast<std::size_t>(initializer.FirstSelectedEntityForPlacement())];
    EXPECT_NE(dynamic_cast<const custom::CustomNormalPiece*>(&first), nullptr);
    EXPECT_EQ(first.GetColor(), ColorIndex::RANDOM);
    EXPECT_NE(dynamic_cast<const TileModifier*>(palette[0].Get()), nullptr);
    EXPECT_NE(dynamic_cast<const DefaultCreator*>(palette[3].Get()), nullptr);
    // Each row's entries come first, blanks fill its end.
    for (std::size_t row = 0; row < 18; ++row) {
        bool blank = false;
        for (std::size_t column = 0; column < 7; ++column) {
            const bool isBlank =
                dynamic_cast<const BlankModifier*>(palette[row * 7 + column].Get()) != nullptr;
            EXPECT_FALSE(blank && !isBlank) << "row " << row + 1;
            blank = blank || isBlank;
        }
    }
    // Every placeable kind has a template, so what the editor places can be loaded again.
    for (const auto& entry : palette) {
        if (dynamic_cast<const BaseModifier*>(entry.Get())) continue;
        EXPECT_EQ(initializer.EntityTemplates().count(entry->Index()), 1u) << ToInt(entry->Index());
    }
}

}  // namespace
