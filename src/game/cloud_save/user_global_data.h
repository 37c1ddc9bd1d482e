#pragma once
// The converter of the game's cloud-save document (game/seams/cloud_save.h): builds it from the
// device, reads it from its text and applies a chosen one to the device (in one stored write, the
// wallet included), each feature through its slice.

#include <string>

#include "game/seams/cloud_save.h"
#include "platform/cloud_save/data_converter.h"

namespace game {

class UserGlobalDataConverter : public platform::cloud_save::DataConverterBase {
  public:
    std::string Key() const override { return UserGlobalData::kKey; }
    bool IsReadyToSync() const override { return true; }
    host::Ref<platform::cloud_save::DataObjectBase> LoadFromClient(int index) override;
    void ClearDataBeforeSaveToClient(const platform::cloud_save::DataObjects&) override {}
    // A document whose progress or counts lie outside what the device stores is refused whole.
    bool CanSaveToClient(const platform::cloud_save::DataObjectBase& data) const override;
    void SaveToClient(const platform::cloud_save::DataObjectBase& data) override;
    host::Ref<platform::cloud_save::DataObjectBase> LoadFromJsonStr(const std::string& jsonStr) override;
};

}  // namespace game
