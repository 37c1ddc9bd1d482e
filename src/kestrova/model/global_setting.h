#pragma once
// GlobalSetting: one board-wide setting of a level (colour weights, spawn rules, star scores,
// camera sections, ...). The initializer holds the prototypes; each level model owns clones, whose
// records the level loader replaces with the level's stored ones.

#include <cassert>
#include <type_traits>
#include <typeinfo>

#include "host/core/counted.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {

class NormalPieceGlobalSetting;

class GlobalSetting : public host::Counted {
  public:
    ~GlobalSetting() override;

    GlobalSettingIndex Index() const noexcept { return index_; }
    IGameInitializer& Initializer() const noexcept { return *initializer_; }

    virtual bool Exclusive() const = 0;
    virtual host::Ref<GlobalSetting> Clone() const = 0;
    virtual void OnStartGame(IPlayGameController& controller) {}
    // Whether a stored setting belongs to this one; the level loader asks it.
    virtual bool IsEqual(const GlobalSetting* other) const { return other && other->index_ == index_; }
    // Right after the loader has set this setting's record.
    virtual void InitializeAfterLoad(IGameController& controller) {}
    virtual void SetParameter(const Parameter& parameter) = 0;
    virtual const Parameter* GetParameter() const = 0;
    virtual const std::type_info& GetParameterType() const = 0;
    // Once the level's tiles are loaded and initialised.
    virtual void AfterInitialize(IGameController& controller) {}
    // The prototype a spawn setting makes; null for the other kinds.
    virtual const Entity* CreatorEntity() const { return nullptr; }
    // The colour weights, which every new piece reads: asked without a dynamic_cast (debug builds
    // check that the answer agrees with the class).
    virtual NormalPieceGlobalSetting* AsNormalPiece() noexcept { return nullptr; }

    // The setting as a T, or null.
    template <class T>
    static T* Cast(GlobalSetting& setting) noexcept;

  protected:
    GlobalSetting(GlobalSettingIndex index, IGameInitializer& initializer) noexcept
        : index_(index), initializer_(&initializer) {}
    GlobalSetting(const GlobalSetting&) = default;

    template <class Kind>
    static host::Ref<GlobalSetting> CopyOf(const Kind& self) {
        return host::MakeRef<Kind>(self);
    }

  private:
    GlobalSettingIndex index_;
    IGameInitializer* initializer_;  // the game's single initializer outlives every level
};

template <class T>
T* GlobalSetting::Cast(GlobalSetting& setting) noexcept {
    if constexpr (std::is_same_v<T, NormalPieceGlobalSetting>) {
        assert(setting.AsNormalPiece() == dynamic_cast<T*>(&setting));
        return setting.AsNormalPiece();
    } else {
        return dynamic_cast<T*>(&setting);
    }
}

}  // namespace kestrova
