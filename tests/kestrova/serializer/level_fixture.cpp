/*
 * Builds the game data that the level tests save and load. The constructor stocks an initializer
 * with templates for entities, missions and settings, and the entities placed on boards later are
 * clones of those templates. The two filled levels start from EmptyBoard, then add entities to its
 * tiles and replace its mission list. For the level that covers the record kinds, one visitor
 * walks the fields and draws its numbers from a single counter, so a value lost or moved between
 * members changes the saved result.
 */
#include "kestrova/serializer/level_fixture.h"

namespace test {

namespace {

// The caller has to spell out P, because a lambda converts to the function pointer but cannot be
// used to deduce P from it. For the same reason the lambda may capture nothing. Without fill the
// record keeps its default values.
template <class P>
std::unique_ptr<Parameter> Record(void (*fill)(P&) = nullptr) {
    auto parameter = std::make_unique<P>();
    if (fill) fill(*parameter);
    return parameter;
}

// Gives every member of a record a distinct value that is not its zero, nested records and lists
// included, so that a member a form loses shows up.
class FillEverything final : public FieldVisitor {
  public:
    explicit FillEverything(const LevelWorld& world) : world_(world) {}

    void Field(std::string_view, std::int32_t& value) override { value = Next(); }
    // A bool has one value that is not its zero, so bools take no number from the counter.
    void Field(std::string_view, bool& value) override { value = true; }
    // The half gives each float a fraction, so a form that rounds it to an integer is noticed.
    void Field(std::string_view, float& value) override { value = static_cast<float>(Next()) + 0.5f; }
    void Field(std::string_view, std::optional<std::string>& value) override {
        // The two escaped bytes are one non-ASCII character in UTF-8, so a form that handles text
        // as plain ASCII shows up too.
        value = "s\xC3\xA9" + std::to_string(Next());
    }
    void Field(std::string_view, std::optional<ColorIndex>& value) override { value = ColorIndex(Next()); }
    void Field(std::string_view, host::Ref<Entity>& value) override { value = Piece(); }
    void Field(std::string_view, EntityList& value) override { value = {Piece(), Piece()}; }
    void Field(std::string_view, host::Ref<Mission>& value) override { value = Mission(); }
    void Field(std::string_view, std::vector<host::Ref<kestrova::Mission>>& value) override {
        value = {Mission(), Mission()};
    }
    void Field(std::string_view, std::vector<std::int32_t>& value) override { value = {Next(), Next()}; }
    void Field(std::string_view, std::optional<std::vector<std::int32_t>>& value) override {
        value = std::vector<std::int32_t>{Next(), Next()};
    }
    void Field(std::string_view, std::optional<std::vector<bool>>& value) override {
        value = std::vector<bool>{true, true};
    }
    void Field(std::string_view, std::optional<std::vector<NormalPieceColorPriority>>& value) override {
        value = std::vector<NormalPieceColorPriority>{NormalPieceColorPriority::HIGH,
                                                      NormalPieceColorPriority::LOW};
    }
    void Field(std::string_view, std::optional<BoosterGlobalSettingIndex>& value) override {
        value = BoosterGlobalSettingIndex(Next());
    }
    // The nested record is walked with this same visitor, so its numbers continue the outer
    // record's instead of starting again at 1.
    void Field(std::string_view, kestrova::Record& value) override { value.Fields(*this); }
    void Field(std::string_view, RecordList& value) override {
        // The elements have to exist before At can reach them. Two of them, filled with different
        // numbers, reveal a lost element as well as a swapped order.
        value.Resize(2);
        value.At(0).Fields(*this);
        value.At(1).Fields(*this);
    }
    // An enum gets 1 each time and not a running number, which would soon pass the last value of a
    // short enum.
    void Enum(std::string_view, std::int32_t& value, std::string_view) override { value = 1; }

  private:
    // Counts up before returning, so the first number is 1 and zero is not handed out.
    std::int32_t Next() { return ++counter_; }
    host::Ref<Entity> Piece() {
        auto piece = world_.Make(kPiece);
        world_.ParameterOf<ColorParameter>(*piece).color = ColorIndex(Next());
        piece->displayType = Next();
        return piece;
    }
    host::Ref<kestrova::Mission> Mission() {
        auto mission = host::MakeRef<RecordMission<GoalParameter>>(MissionIndex::DESTROY_ENTITY);
        // The optional parameter of a new RecordMission is empty, so it has to be created before
        // its goal can be set.
        mission->parameter.emplace().goal = Next();
        mission->missionEntity = Piece();
        return mission;
    }

    const LevelWorld& world_;
    std::int32_t counter_ = 0;
};

}  // namespace

LevelWorld::LevelWorld() : initializer(std::make_unique<TestInitializer>()) {
    // The registry has to be filled before its names are read below, or no record kind would get a
    // template.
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
        // The position in the registry's name list decides the kind: the name at i = 3 gets kind
        // 8003. EveryKindLevel repeats this sum to find the template again.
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
    // The clone owns a copy of the template's parameter, so callers can change it through
    // ParameterOf without altering what later clones start from.
    return initializer->entityTemplates.at(index)->Clone().As<RecordEntity>();
}

host::Ref<TestPlayController> LevelWorld::EmptyBoard(int width, int height) const {
    auto controller = host::MakeRef<TestPlayController>(*initializer);
    controller->InitializeBeforeLoad();
    controller->SetWidth(width);
    controller->SetHeight(height);
    // Tiles are appended row by row, so tile (x, y) sits at y * width + x: on a board 3 wide, tile
    // (2, 1) is at position 5.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            controller->Tiles().push_back(controller->CreateTile(x, y));
    return controller;
}

host::Ref<TestPlayController> LevelWorld::SampleLevel(int width, int height) const {
    auto controller = EmptyBoard(width, height);
    controller->SetAllowedMove(25);
    controller->SetAuthor("glimmer");
    for (auto& tile : controller->Tiles()) {
        auto piece = Make(kPiece);
        // Spreads colours 0 to 4 over neighbouring tiles: tile (2, 1) gives 7 % 5 = 2.
        ParameterOf<ColorParameter>(*piece).color = ColorIndex((tile->X() * 3 + tile->Y()) % 5);
        tile->AddEntity(piece);
        if ((tile->X() + tile->Y()) % 4 == 0) {
            auto lock = Make(kLock);
            // Differs from the template's durability of 1, so a load that kept the template's
            // parameter would be seen.
            ParameterOf<DurabilityParameter>(*lock).durability = 2;
            tile->AddEntity(lock);
        }
    }
    auto destroy = initializer->missionTemplates.at(MissionIndex::DESTROY_ENTITY)->Clone();
    destroy->missionEntity = Make(kPiece);
    GoalParameter goal;
    goal.goal = 30;
    // SetParameter stores its own copy, so the local goal may go out of scope afterwards.
    destroy->SetParameter(&goal);
    controller->Missions() = {destroy, nullptr, nullptr, nullptr};
    return controller;
}

host::Ref<TestPlayController> LevelWorld::EveryKindLevel() const {
    const auto& names = registry.Names();
    auto controller = EmptyBoard(static_cast<int>(names.size()), 1);
    FillEverything fill(*this);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A skipped kind leaves its tile empty and the others keep their positions, so tile i
        // still belongs to name i. A binary save throws on an EntityListParameter.
        if (names[i] == "CoverParameter" || names[i] == "EntityListParameter") continue;
        auto entity = Make(static_cast<EntityIndex>(kFirstRecordKind + static_cast<int>(i)));
        auto& parameter = *entity->Mutable();
        parameter.Fields(fill);
        // The binary form keeps a colour list as its indices alone.
        if (auto* list = dynamic_cast<ColorListAndRectParameter*>(&parameter)) {
            // Sets the flags to what a binary read rebuilds from indices: one true per index for
            // the durable record, an empty list for the plain one. The two indices come from the
            // Fields call above, which therefore has to run first.
            const bool durable = dynamic_cast<ColorListAndRectAndDurabilityParameter*>(&parameter);
            list->colors = std::vector<bool>(durable ? list->colorIndices->size() : 0, true);
        }
        controller->Tiles()[i]->AddEntity(entity);
    }
    // GetParameter hands out a const pointer, but the record behind it is an ordinary member of
    // the setting, so writing through the cast is defined.
    for (auto& setting : controller->GlobalSettings())
        const_cast<Parameter*>(setting->GetParameter())->Fields(fill);
    auto merge = initializer->missionTemplates.at(MissionIndex::MERGE_SPECIAL_PIECE)->Clone();
    merge->missionEntity = Make(kPiece);
    EntityAndGoalParameter mergeGoal;
    mergeGoal.Fields(fill);
    merge->SetParameter(&mergeGoal);
    controller->Missions() = {merge, nullptr, nullptr, nullptr};
    return controller;
}

}  // namespace test
