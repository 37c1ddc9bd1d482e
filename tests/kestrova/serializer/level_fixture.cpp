#include "kestrova/serializer/level_fixture.h"

namespace test {

namespace {

template <class P>
std::unique_ptr<Parameter> Record(void (*fill)(P&) = nullptr) {
    auto parameter = std::make_unique<P>();
    if (fill) fill(*parameter);
    return parameter;
}

}  // namespace

LevelWorld::LevelWorld() : initializer(std::make_unique<TestInitializer>()) {
    RegisterModelParameters(registry);
    auto& templates = initializer->entityTemplates;
    templates[kPiece] = host::MakeRef<RecordEntity>(
        kPiece, Layer::PIECE, Record<ColorParameter>([](ColorParameter& p) { p.color = ColorIndex(0); }));
    templates[kLock] = host::MakeRef<RecordEntity>(
        kLock, Layer::LOCK, Record<DurabilityParameter>([](DurabilityParameter& p) { p.durability = 1; }));
    templates[kHolder] = host::MakeRef<RecordEntity>(kHolder, Layer::PIECE, Record<EntityParameter>());
    templates[kCollector] =
        host::MakeRef<RecordEntity>(kCollector, Layer::PIECE, Record<ColorListAndRectParameter>());
    const auto& names = registry.Names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto index = static_cast<EntityIndex>(kFirstRecordKind + static_cast<int>(i));
        templates[index] = host::MakeRef<RecordEntity>(index, Layer::PIECE, registry.Create(names[i]));
    }

    auto destroy = host::MakeRef<RecordMission<GoalParameter>>(MissionIndex::DESTROY_ENTITY);
    destroy->parameter.emplace();
    initializer->missionTemplates[MissionIndex::DESTROY_ENTITY] = destroy;
    auto merge = host::MakeRef<RecordMission<EntityAndGoalParameter>>(MissionIndex::MERGE_SPECIAL_PIECE);
    merge->parameter.emplace();
    initializer->missionTemplates[MissionIndex::MERGE_SPECIAL_PIECE] = merge;

    initializer->globalSettings.push_back(host::MakeRef<RecordSetting<ReverseGravityGlobalSettingParameter>>(
        GlobalSettingIndex::REVERSE_GRAVITY, *initializer));
    initializer->globalSettings.push_back(
        host::MakeRef<RecordSetting<BossGlobalSettingParameter>>(GlobalSettingIndex::BOSS, *initializer));
}

host::Ref<RecordEntity> LevelWorld::Make(EntityIndex index) const {
    return initializer->entityTemplates.at(index)->Clone().As<RecordEntity>();
}

host::Ref<TestPlayController> LevelWorld::EmptyBoard(int width, int height) const {
    auto controller = host::MakeRef<TestPlayController>(*initializer);
    controller->InitializeBeforeLoad();
    controller->SetWidth(width);
    controller->SetHeight(height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            controller->Tiles().push_back(controller->CreateTile(x, y));
    return controller;
}

}  // namespace test
