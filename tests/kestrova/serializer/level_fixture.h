#pragma once
// Entities, missions and settings that hold any parameter record, and a level world whose
// initializer has a template for every record kind, for the level file tests.

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "kestrova/model/global_setting.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/parameters/global_setting_with_parameter.h"
#include "kestrova/model/parameters/parameter.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/support/board_fixture.h"

namespace test {

// An entity kind whose parameter is a record of one given kind.
class RecordEntity : public Entity {
  public:
    RecordEntity(EntityIndex index, Layer layer, std::unique_ptr<Parameter> parameter)
        : Entity(index), type_(&TypeOf(*parameter)), parameter_(std::move(parameter)) {
        layer_ = layer;
    }
    RecordEntity(const RecordEntity& other)
        : Entity(other),
          type_(other.type_),
          parameter_(other.parameter_ ? other.parameter_->Clone() : nullptr) {}

    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    void SetParameter(const Parameter* parameter) override {
        parameter_ = parameter && TypeOf(*parameter) == *type_ ? parameter->Clone() : nullptr;
    }
    const Parameter* GetParameter() const override { return parameter_.get(); }
    const std::type_info* GetParameterType() const override { return type_; }
    Parameter* Mutable() { return parameter_.get(); }
    // Only the root tile of a multi-tile entity stores it.
    bool CanSerialize(const Tile& tile) const override { return !rootOnly || tile.Index() == 0; }

    bool rootOnly = false;

  private:
    static const std::type_info& TypeOf(const Parameter& parameter) { return typeid(parameter); }

    const std::type_info* type_;
    std::unique_ptr<Parameter> parameter_;
};

template <class P>
class RecordMission : public Mission {
  public:
    explicit RecordMission(MissionIndex index) : Mission(index) {}
    RecordMission(const RecordMission&) = default;

    host::Ref<Mission> Clone() const override { return CopyOf(*this); }
    bool IsValid(const Tile*, const Entity&) const override { return false; }
    MissionResult OnDestroyEntity(Tile&, Entity&) override { return MissionResult::NONE; }
    int GetRemainCount(IGameController&) override { return 0; }
    void SetParameter(const Parameter* value) override {
        const auto* typed = dynamic_cast<const P*>(value);
        parameter = typed ? std::optional<P>(*typed) : std::nullopt;
    }
    const Parameter* GetParameter() const override { return parameter ? &*parameter : nullptr; }
    const std::type_info* GetParameterType() const override { return &typeid(P); }

    std::optional<P> parameter;
};

template <class P>
class RecordSetting : public GlobalSettingWithParameter<P> {
  public:
    RecordSetting(GlobalSettingIndex index, IGameInitializer& initializer)
        : GlobalSettingWithParameter<P>(index, initializer) {
        this->parameter.emplace();
    }
    RecordSetting(const RecordSetting&) = default;
    bool Exclusive() const override { return false; }
    host::Ref<GlobalSetting> Clone() const override { return GlobalSetting::CopyOf(*this); }
    void InitializeAfterLoad(IGameController&) override { ++afterLoadCalls; }

    int afterLoadCalls = 0;
};

// Kinds of the world's initializer.
inline constexpr auto kPiece = EntityIndex::NORMAL_PIECE;             // ColorParameter, piece layer
inline constexpr auto kLock = EntityIndex::BLOCKER_LOCK;              // DurabilityParameter, lock layer
inline constexpr auto kHolder = static_cast<EntityIndex>(7000);       // EntityParameter, piece layer
inline constexpr auto kCollector = EntityIndex::COLLECT_COLOR_PIECE;  // ColorListAndRectParameter
// Record kind i of the parameter registry sits on kind kFirstRecordKind + i.
inline constexpr int kFirstRecordKind = 8000;

struct LevelWorld {
    LevelWorld();

    // A clone of a template, with its parameter.
    host::Ref<RecordEntity> Make(EntityIndex index) const;
    template <class P>
    P& ParameterOf(Entity& entity) const {
        return dynamic_cast<P&>(*static_cast<RecordEntity&>(entity).Mutable());
    }
    // A fresh controller that has run InitializeBeforeLoad, with a width x height board of empty
    // tiles.
    host::Ref<TestPlayController> EmptyBoard(int width, int height) const;
    // A playable-looking level: pieces of every colour, locks on some, two missions, a setting.
    host::Ref<TestPlayController> SampleLevel(int width, int height) const;
    // One entity of every record kind that both forms store, each member given a distinct value
    // that is not its zero, nested records and lists included.
    host::Ref<TestPlayController> EveryKindLevel() const;

    ParameterRegistry registry;
    std::unique_ptr<TestInitializer> initializer;
};

}  // namespace test
