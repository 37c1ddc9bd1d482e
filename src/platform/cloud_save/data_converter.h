#pragma once
// How a feature's data takes part in cloud save. A converter reads its local data into save
// slices, parses a slice from its JSON text and writes a slice back; the game's conflict
// resolver decides between the device's slices and the account's when they differ.

#include <map>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/task.h"

namespace platform::cloud_save {

// One slice of save data, kept on the services under its data key.
class DataObjectBase : public host::Counted {
  public:
    // The converter's key for index -1, else converter key + "@" + index ("k@2").
    std::string Key;
    std::string ConverterKey;
    int Index = -1;

    virtual std::string ToJsonStr() const = 0;
};

// Data key to slice.
using DataObjects = std::map<std::string, host::Ref<DataObjectBase>>;

std::string DataKey(const std::string& converterKey, int index);

class DataConverterBase : public host::Counted {
  public:
    virtual std::string Key() const = 0;
    // Local data may be read and written now.
    virtual bool IsReadyToSync() const = 0;
    // A new slice of the local data of that index; never null.
    virtual host::Ref<DataObjectBase> LoadFromClient(int index) = 0;
    // Called on every converter with the whole incoming map before any slice of it is applied.
    virtual void ClearDataBeforeSaveToClient(const DataObjects& serverDataObjects) = 0;
    // Whether the slice can be applied whole; a slice that cannot is refused before anything of
    // the incoming map is applied, so a device never holds half of a save.
    virtual bool CanSaveToClient(const DataObjectBase& data) const { return true; }
    virtual void SaveToClient(const DataObjectBase& data) = 0;
    // Parses the text that ToJsonStr wrote; throws when it cannot.
    virtual host::Ref<DataObjectBase> LoadFromJsonStr(const std::string& jsonStr) = 0;
    // The indices of the slices held locally.
    virtual std::vector<int> GetAllClientDataIndices() const { return {-1}; }

    // The slice of that index, stamped with its key, index and converter key.
    host::Ref<DataObjectBase> LoadFromClientWithSetAdditionalInfo(int index);
    host::Ref<DataObjectBase> LoadFromJsonStrWithSetAdditionalInfo(const std::string& jsonStr, int index);
};

enum class ResolveDataConflictResult { None = 0, SelectClient = 1, SelectServer = 2, Error = 3 };

// The game's decision between the device's save and the account's.
class IDataConflictResolver : public host::Counted {
  public:
    // The game can ask the player now.
    virtual bool IsReadyToResolve() = 0;
    virtual host::Task<ResolveDataConflictResult> Execute(std::string clientLastUpdatedAt,
                                                          DataObjects clientData,
                                                          std::string serverLastUpdatedAt,
                                                          DataObjects serverData) = 0;
};

}  // namespace platform::cloud_save
