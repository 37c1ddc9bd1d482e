// The mission tables of the game initializer: the templates that level loaders clone by mission
// index, the labelled missions the editor offers, and the editor's palette of placeable entities.

#include "custom/rules/config/colors.h"
#include "custom/rules/config/game_initializer.h"
#include "custom/rules/play/missions.h"
#include "kestrova/entities/blockers/colour_blockers.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/blockers/mission_blockers.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/entities/floor/modifiers.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/entities/rect/colour_collectors.h"

namespace custom {

using namespace kestrova;

namespace {

// The palette's colour runs: random first, then the game's six colours.
constexpr ColorIndex kPaletteColors[] = {
    ColorIndex::RANDOM,     CustomColorIndex::RED,    CustomColorIndex::YELLOW, CustomColorIndex::GREEN,
    CustomColorIndex::BLUE, CustomColorIndex::PURPLE, CustomColorIndex::ORANGE};

}  // namespace

void CustomGameInitializer::BuildMissions() {
    using host::MakeRef;
    // Built without an entity: the loader supplies the stored entity and parameter.
    missionTemplates_[MissionIndex::DESTROY_ENTITY] = MakeRef<CustomDestroyEntityMission>(nullptr);
    missionTemplates_[MissionIndex::ELIMINATE_ENTITY] = MakeRef<EliminateRelatedEntityMission>(nullptr);
    missionTemplates_[MissionIndex::HIT_ENTITY] = MakeRef<CustomHitEntityMission>(nullptr);
    missionTemplates_[MissionIndex::FILL_ENTITY] = MakeRef<FillEntityMission>(nullptr);
    missionTemplates_[MissionIndex::ELIMINATE_DURABILITY_ENTITY] =
        MakeRef<EliminateDurabilityEntityMission>(nullptr);
    missionTemplates_[MissionIndex::MERGE_SPECIAL_PIECE] =
        MakeRef<MergeSpecialPieceMission>(nullptr, nullptr);

    auto add = [this](std::string label, host::Ref<Mission> mission) {
        missions_.emplace_back(std::move(label), std::move(mission));
    };
    add("미션 없음", {});
    add("일반블럭: RED", MakeRef<CustomDestroyEntityMission>(MakeRef<NormalPiece>(CustomColorIndex::RED)));
    add("일반블럭: YELLOW",
        MakeRef<CustomDestroyEntityMission>(MakeRef<NormalPiece>(CustomColorIndex::YELLOW)));
    add("일반블럭: GREEN",
        MakeRef<CustomDestroyEntityMission>(MakeRef<NormalPiece>(CustomColorIndex::GREEN)));
    add("일반블럭: BLUE", MakeRef<CustomDestroyEntityMission>(MakeRef<NormalPiece>(CustomColorIndex::BLUE)));
    add("일반블럭: PURPLE",
        MakeRef<CustomDestroyEntityMission>(MakeRef<NormalPiece>(CustomColorIndex::PURPLE)));
    add("일반블럭: ORANGE",
        MakeRef<CustomDestroyEntityMission>(MakeRef<NormalPiece>(CustomColorIndex::ORANGE)));
    add("블럭커: 매직볼(색상)",
        MakeRef<CustomDestroyEntityMission>(MakeRef<MovableColorBlockerPiece>(ColorIndex::ALL)));
    add("솥단지", MakeRef<HitEntityMission>(MakeRef<PermanentBlockerPiece>()));
    add("고정 스페셜 블럭커", MakeRef<EliminateEntityMission>(MakeRef<FixedSpecialBlockerPiece>(1)));
    add("부엉이 (스페셜 블럭커)",
        MakeRef<CustomDestroyEntityMission>(MakeRef<MovableSpecialBlockerPiece>(1)));
    add("아코디언 (미션 완료시 파괴됨)", MakeRef<HitEntityMission>(MakeRef<HitMissionBlockerPiece>()));
}

void CustomGameInitializer::BuildPalette(EntityList& palette) const {
    using host::MakeRef;
    auto row = [&palette](std::initializer_list<host::Ref<Entity>> entries) {
        // Every row of the palette holds seven entries; blanks fill the rest.
        std::size_t count = 0;
        for (const auto& entry : entries) {
            palette.push_back(entry);
            ++count;
        }
        for (; count < 7; ++count)
            palette.push_back(MakeRef<BlankModifier>());
    };
    auto inEveryColor = [&palette](auto make) {
        for (ColorIndex color : kPaletteColors)
            palette.push_back(make(color));
    };

    row({MakeRef<TileModifier>(true, true), MakeRef<TileModifier>(false, true),
         MakeRef<TileModifier>(false, false), MakeRef<DefaultCreator>(creatorEntities_),
         MakeRef<ErasePieceModifier>()});
    inEveryColor([](ColorIndex color) { return MakeRef<MovableColorBlockerPiece>(color); });
    inEveryColor(
        [](ColorIndex color) { return MakeRef<DirectionClearBlockerPiece>(5, color, Direction::UP, 1, 1); });
    row({MakeRef<PermanentBlockerPiece>(), MakeRef<HitMissionBlockerPiece>()});
    row({MakeRef<FixedSpecialBlockerPiece>(1), MakeRef<MovableSpecialBlockerPiece>(1)});
}

}  // namespace custom
