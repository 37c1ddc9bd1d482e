#pragma once
// The base of global settings that hold one parameter record of type T.

#include <optional>
#include <typeinfo>

#include "kestrova/model/global_setting.h"
#include "kestrova/model/parameters/parameter.h"

namespace kestrova {

template <class T>
class GlobalSettingWithParameter : public GlobalSetting {
  public:
    // Keeps a copy of a T; a record of any other type leaves the setting without one.
    void SetParameter(const Parameter& record) override {
        if (const auto* typed = dynamic_cast<const T*>(&record))
            parameter = *typed;
        else
            parameter.reset();
    }
    const Parameter* GetParameter() const override { return parameter ? &*parameter : nullptr; }
    const std::type_info& GetParameterType() const override { return typeid(T); }

    std::optional<T> parameter;

  protected:
    GlobalSettingWithParameter(GlobalSettingIndex index, IGameInitializer& initializer) noexcept
        : GlobalSetting(index, initializer) {}
    GlobalSettingWithParameter(const GlobalSettingWithParameter&) = default;
};

}  // namespace kestrova
