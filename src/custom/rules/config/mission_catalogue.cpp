// The mission tables of the game initializer: the templates that level loaders clone by mission
// index, the labelled missions the editor offers, and the editor's palette of placeable entities.

#include "custom/rules/config/colors.h"
#include "custom/rules/config/game_initializer.h"
#include "custom/rules/entities/obstacles.h"
#include "custom/rules/entities/pieces.h"
#include "custom/rules/entities/rect_pieces.h"
#include "custom/rules/entities/spreaders.h"
#include "custom/rules/play/missions.h"
#include "kestrova/contracts/play_game_controller.h"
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

using host::MakeRef;
using Blocker = CustomMovableBlockerPiece::TYPE;
using Treasure = CustomTreasurePiece::TYPE;
using Snow = CustomHitReactionMobilityChangeableBlockerPiece;

// The palette's colour runs: random first, then the game's six colours.
constexpr ColorIndex kPaletteColors[] = {
    ColorIndex::RANDOM,     CustomColorIndex::RED,    CustomColorIndex::YELLOW, CustomColorIndex::GREEN,
    CustomColorIndex::BLUE, CustomColorIndex::PURPLE, CustomColorIndex::ORANGE};

// Makes a new bubble on each call, so the missions, the palette and the spreader that ask for one
// do not share an object.
host::Ref<Entity> Bubble() {
    return MakeRef<CustomNormalShade>(1, 0);
}

}  // namespace

// Fills two tables: missionTemplates_, keyed by mission index and without entities, and missions_,
// a labelled list in the order of the add calls below.
void CustomGameInitializer::BuildMissions() {
    // Built without an entity: the loader supplies the stored entity and parameter.
    missionTemplates_[MissionIndex::DESTROY_ENTITY] = MakeRef<CustomDestroyEntityMission>(nullptr);
    missionTemplates_[MissionIndex::ELIMINATE_ENTITY] = MakeRef<EliminateRelatedEntityMission>(nullptr);
    missionTemplates_[MissionIndex::HIT_ENTITY] = MakeRef<CustomHitEntityMission>(nullptr);
    missionTemplates_[MissionIndex::FILL_ENTITY] = MakeRef<FillEntityMission>(nullptr);
    missionTemplates_[MissionIndex::ELIMINATE_DURABILITY_ENTITY] =
        MakeRef<EliminateDurabilityEntityMission>(nullptr);
    // This mission is built from two arguments, so both are left null.
    missionTemplates_[MissionIndex::MERGE_SPECIAL_PIECE] =
        MakeRef<MergeSpecialPieceMission>(nullptr, nullptr);

    // Label and mission are moved into the list. The order of calls is the order of the entries,
    // so a new line in the middle shifts the later ones.
    auto add = [this](std::string label, host::Ref<Mission> mission) {
        missions_.emplace_back(std::move(label), std::move(mission));
    };
    // Builds the game's own destroy mission, the same type as the DESTROY_ENTITY template.
    auto destroy = [](host::Ref<Entity> entity) {
        return MakeRef<CustomDestroyEntityMission>(std::move(entity));
    };
    // The eliminate goals are a separate mission type from the destroy goals. Each entry below
    // picks one of the two for its entity, so swapping the helpers changes the kind of goal.
    auto eliminate = [](host::Ref<Entity> entity) {
        return MakeRef<EliminateEntityMission>(std::move(entity));
    };
    // Used for the 2x2 collecting blockers, whose goals have the same type as the
    // ELIMINATE_DURABILITY_ENTITY template.
    auto durability = [](host::Ref<Entity> entity) {
        return MakeRef<EliminateDurabilityEntityMission>(std::move(entity));
    };
    auto hit = [](host::Ref<Entity> entity) { return MakeRef<HitEntityMission>(std::move(entity)); };

    // The label means "no mission" and the empty braces give a null mission, so code that walks
    // missions_ has to accept a null in the first entry.
    add("미션 없음", {});
    // One goal for each of the six colours. RANDOM, which the palette offers, has no goal here.
    add("일반블럭: RED", destroy(MakeRef<NormalPiece>(CustomColorIndex::RED)));
    add("일반블럭: YELLOW", destroy(MakeRef<NormalPiece>(CustomColorIndex::YELLOW)));
    add("일반블럭: GREEN", destroy(MakeRef<NormalPiece>(CustomColorIndex::GREEN)));
    add("일반블럭: BLUE", destroy(MakeRef<NormalPiece>(CustomColorIndex::BLUE)));
    add("일반블럭: PURPLE", destroy(MakeRef<NormalPiece>(CustomColorIndex::PURPLE)));
    add("일반블럭: ORANGE", destroy(MakeRef<NormalPiece>(CustomColorIndex::ORANGE)));
    // The label calls this soap and says that destroying it makes bubbles over 9x9 tiles.
    add("비누 (파괴 시 9x9 버블 생성)", eliminate(MakeRef<CustomMovableDestroyWithShadeBlockerPiece>(1)));
    // The bubble maker and the bubble entry after it both carry a bubble as their entity. The
    // label and the mission type are what set them apart.
    add("버블 메이커", destroy(Bubble()));
    add("버블", MakeRef<EliminateRelatedEntityMission>(Bubble()));
    add("케이지", eliminate(MakeRef<CustomBlockerLock>(1)));
    add("버섯", destroy(MakeRef<CustomChainObstaclePiece>(2)));
    add("블럭커: 오크통(고정)", eliminate(MakeRef<CustomFixedBlockerPiece>(1)));
    // This goal is given ColorIndex::ALL, while the palette lists the same blocker once for each
    // of its colours.
    add("블럭커: 오크통(고정,색상)", eliminate(MakeRef<CustomFixedColorBlockerPiece>(ColorIndex::ALL)));
    // Four looks of one class. The type becomes the displayType and the first number the
    // durability, so the hourglass starts with 2 layers and the wooden piece with 3.
    add("블럭커: 매직볼", destroy(MakeRef<CustomMovableBlockerPiece>(1, Blocker::MAGICBALL)));
    add("블럭커: 모래시계", destroy(MakeRef<CustomMovableBlockerPiece>(2, Blocker::SANDGLASS)));
    add("블럭커: 나무조각", destroy(MakeRef<CustomMovableBlockerPiece>(3, Blocker::WOODEN_STATUE)));
    add("블럭커: 구름", destroy(MakeRef<CustomMovableBlockerPiece>(1, Blocker::CLOUD)));
    add("블럭커: 매직볼(색상)", destroy(MakeRef<MovableColorBlockerPiece>(ColorIndex::ALL)));
    add("네온사인", destroy(MakeRef<CustomChameleonPiece>(ColorIndex::ALL)));
    // The small and big sinkers share a class but not a goal type: the small one is a destroy
    // goal, the big one an eliminate goal.
    add("싱커: SMALL", destroy(MakeRef<CustomTreasurePiece>(Treasure::Small, 1, 1)));
    add("싱커: BIG", eliminate(MakeRef<CustomTreasurePiece>(Treasure::Big, 2, 2)));
    add("2x2 8개 오브젝트 획득 블럭커", durability(MakeRef<CustomSpinHitPiece>(8, 8, 2, 2)));
    // The display constant and the name list go together: DISPLAY_COLOR4 with color4Names_,
    // DISPLAY_COLOR5 with color5Names_.
    add("2x2 4색상 모으기 블럭커",
        durability(MakeRef<CustomCollectColorPiece>(CustomCollectColorPiece::DISPLAY_COLOR4, color4Names_)));
    add("2x2 5색상 모으기 블럭커",
        durability(MakeRef<CustomCollectColorPiece>(CustomCollectColorPiece::DISPLAY_COLOR5, color5Names_)));
    add("빌보드 블럭커", hit(MakeRef<CustomTurnOnPiece>(1)));
    add("크리스탈", destroy(MakeRef<CustomAbsorbPiece>(1, ColorIndex::ALL)));
    add("솥단지", hit(MakeRef<PermanentBlockerPiece>()));
    add("고정 스페셜 블럭커", eliminate(MakeRef<FixedSpecialBlockerPiece>(1)));
    add("부엉이 (스페셜 블럭커)", destroy(MakeRef<MovableSpecialBlockerPiece>(1)));
    // Built without the hit helper, because that makes the engine's HitEntityMission and this
    // entry uses the game's own type.
    add("부엉이 2x2 (스페셜 블럭커)",
        MakeRef<CustomHitEntityMission>(MakeRef<CustomFixedSpecialRectBlockerPiece>(3, 3, 2, 2)));
    add("아코디언 (미션 완료시 파괴됨)", hit(MakeRef<HitMissionBlockerPiece>()));
    add("오븐", destroy(MakeRef<CustomRegenerateBlockerPiece>(RegenerateType::RegenerateAll, 2)));
    // The flag is isMovableWhenSpawn. Snow starts movable and, as its label says, becomes fixed;
    // the paper star passes false and starts fixed.
    add("스노우 (비고정->고정)", destroy(MakeRef<Snow>(Snow::DISPLAY_SNOW, true, 2)));
    add("페이퍼 스타", eliminate(MakeRef<Snow>(Snow::DISPLAY_PAPER_STAR, false, 2)));
    // True makes it invincible on spawn. The palette also offers the false form, which has no
    // entry of its own here.
    add("냉장고", destroy(MakeRef<CustomMovableTurnInvincibleBlockerPiece>(true, 1)));
    add("증식", eliminate(MakeRef<CustomGrowPiece>(1, 1)));
}

// Appends to the palette without clearing it. The rows line up only because each group below adds
// exactly seven entries, so a group of another size would shift all that follow.
void CustomGameInitializer::BuildPalette(EntityList& palette) const {
    // Every row of the palette holds seven entries; blanks fill the rest.
    auto row = [&palette](std::initializer_list<host::Ref<Entity>> entries) {
        // The two treasures, for example, are followed by five blanks. More than seven entries
        // would not be cut: eight are all added, no blank follows, and later rows start one place
        // late.
        std::size_t count = 0;
        for (const auto& entry : entries) {
            palette.push_back(entry);
            ++count;
        }
        for (; count < 7; ++count)
            palette.push_back(MakeRef<BlankModifier>());
    };
    // The colour list has seven entries, so a run fills one row and needs no blanks. The maker is
    // called once per colour, which gives each place its own entity.
    auto inEveryColor = [&palette](auto make) {
        for (ColorIndex color : kPaletteColors)
            palette.push_back(make(color));
    };

    row({MakeRef<TileModifier>(true, true), MakeRef<TileModifier>(false, true),
         MakeRef<TileModifier>(false, false), MakeRef<DefaultCreator>(creatorEntities_),
         MakeRef<ErasePieceModifier>()});
    inEveryColor([](ColorIndex color) { return MakeRef<CustomNormalPiece>(color); });
    // The line and bomb pieces are offered without a colour, one line piece for each direction.
    row({Bubble(), MakeRef<CustomBlockerLock>(1),
         MakeRef<CustomLinePiece>(ColorIndex::NO_COLOR, LineDirection::HORIZONTAL),
         MakeRef<CustomLinePiece>(ColorIndex::NO_COLOR, LineDirection::VERTICAL),
         MakeRef<CustomBombPiece>(ColorIndex::NO_COLOR)});
    inEveryColor([](ColorIndex color) { return MakeRef<CustomRainbowPiece>(color); });
    // These seven single entries form one row without the row helper: three fixed blockers with 1
    // to 3 layers, then the four movable looks. Adding or removing one needs a matching change to
    // keep seven.
    palette.push_back(MakeRef<CustomFixedBlockerPiece>(1));
    palette.push_back(MakeRef<CustomFixedBlockerPiece>(2));
    palette.push_back(MakeRef<CustomFixedBlockerPiece>(3));
    palette.push_back(MakeRef<CustomMovableBlockerPiece>(1, Blocker::MAGICBALL));
    palette.push_back(MakeRef<CustomMovableBlockerPiece>(2, Blocker::SANDGLASS));
    palette.push_back(MakeRef<CustomMovableBlockerPiece>(3, Blocker::WOODEN_STATUE));
    palette.push_back(MakeRef<CustomMovableBlockerPiece>(1, Blocker::CLOUD));
    inEveryColor([](ColorIndex color) { return MakeRef<CustomFixedColorBlockerPiece>(color); });
    inEveryColor([](ColorIndex color) { return MakeRef<MovableColorBlockerPiece>(color); });
    inEveryColor([](ColorIndex color) { return MakeRef<CustomChameleonPiece>(color); });
    // The colour alone varies in this run; direction and numbers are the same for all seven.
    inEveryColor(
        [](ColorIndex color) { return MakeRef<DirectionClearBlockerPiece>(5, color, Direction::UP, 1, 1); });
    // The two spawners are one class, told apart by the display constant and the entity they
    // carry: a bubble for one, a magic ball blocker for the other.
    row({MakeRef<PermanentBlockerPiece>(), MakeRef<HitMissionBlockerPiece>(),
         MakeRef<CustomMissionEntitySpreader>(CustomMissionEntitySpreader::DISPLAY_BUBBLE_SPAWNER, Bubble()),
         MakeRef<CustomMissionEntitySpreader>(CustomMissionEntitySpreader::DISPLAY_PIECE_SPAWNER,
                                              MakeRef<CustomMovableBlockerPiece>(1, Blocker::MAGICBALL)),
         MakeRef<CustomMovableDestroyWithMissionEntitySpreader>(
             1, MakeRef<CustomMovableBlockerPiece>(1, Blocker::CLOUD))});
    row({MakeRef<CustomTreasurePiece>(Treasure::Small, 1, 1),
         MakeRef<CustomTreasurePiece>(Treasure::Big, 2, 2)});
    row({MakeRef<FixedSpecialBlockerPiece>(1), MakeRef<MovableSpecialBlockerPiece>(1),
         MakeRef<CustomFixedSpecialRectBlockerPiece>(3, 3, 2, 2)});
    row({MakeRef<CustomSpinHitPiece>(8, 8, 2, 2),
         MakeRef<CustomCollectColorPiece>(CustomCollectColorPiece::DISPLAY_COLOR4, color4Names_),
         MakeRef<CustomCollectColorPiece>(CustomCollectColorPiece::DISPLAY_COLOR5, color5Names_)});
    // The group blocker is offered with durability 4 and in its mint look; the beige look has no
    // place here.
    row({MakeRef<CustomTurnOnPiece>(1),
         MakeRef<CustomGroupBlockerPiece>(4, CustomGroupBlockerPiece::DISPLAY_MINT)});
    // The first two differ only in whether they spawn invincible. With six entries, this row gets
    // one blank.
    row({MakeRef<CustomMovableTurnInvincibleBlockerPiece>(true, 1),
         MakeRef<CustomMovableTurnInvincibleBlockerPiece>(false, 1),
         MakeRef<CustomRegenerateBlockerPiece>(RegenerateType::RegenerateAll, 2),
         MakeRef<CustomAbsorbPiece>(1, ColorIndex::NO_COLOR),
         MakeRef<CustomMysteryPiece>(ColorIndex::NO_COLOR, 3), MakeRef<CustomChainObstaclePiece>(2)});
    // Same look, mobility and durability as the two goals in BuildMissions.
    row({MakeRef<Snow>(Snow::DISPLAY_SNOW, true, 2), MakeRef<Snow>(Snow::DISPLAY_PAPER_STAR, false, 2)});
    row({MakeRef<CustomGrowPiece>(1, 1), MakeRef<CustomMovableDestroyWithShadeBlockerPiece>(1)});
    // The drop directions a tile can be given, each painted on or erased from a tile.
    row({MakeRef<DropDirectionModifier>(Direction::DOWN), MakeRef<DropDirectionModifier>(Direction::LEFT),
         MakeRef<DropDirectionModifier>(Direction::UP), MakeRef<DropDirectionModifier>(Direction::RIGHT)});
}

}  // namespace custom
