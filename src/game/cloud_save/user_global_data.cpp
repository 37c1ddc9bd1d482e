#include "game/cloud_save/user_global_data.h"

#include "game/economy/progress/player_info.h"
#include "game/seams/cloud_save.h"

namespace game {

using platform::cloud_save::DataObjectBase;

host::Ref<DataObjectBase> UserGlobalDataConverter::LoadFromClient(int) {
    auto data = host::MakeRef<UserGlobalData>();
    for (const CloudSaveSlice& slice : CloudSaveSeam::Get().slices.Entries())
        if (slice.write) slice.write(*data);
    return data;
}

bool UserGlobalDataConverter::CanSaveToClient(const DataObjectBase& object) const {
    const auto* data = dynamic_cast<const UserGlobalData*>(&object);
    if (!data) return true;  // not the game's document: SaveToClient leaves it
    for (const CloudSaveSlice& slice : CloudSaveSeam::Get().slices.Entries())
        if (slice.accepts && !slice.accepts(*data)) return false;
    return true;
}

void UserGlobalDataConverter::SaveToClient(const DataObjectBase& object) {
    const auto* data = dynamic_cast<const UserGlobalData*>(&object);
    if (!data) return;
    // One write for the whole document: a kill keeps all of it or none. The seen marks follow
    // once every slice is in.
    const StoredWriteBatch batch;
    const auto& slices = CloudSaveSeam::Get().slices.Entries();
    for (const CloudSaveSlice& slice : slices)
        if (slice.apply) slice.apply(*data);
    for (const CloudSaveSlice& slice : slices)
        if (slice.settle) slice.settle();
}

host::Ref<DataObjectBase> UserGlobalDataConverter::LoadFromJsonStr(const std::string& jsonStr) {
    auto data = host::MakeRef<UserGlobalData>();
    foundation::FromJsonValue(foundation::ParseJson(jsonStr), *data);
    return data;
}

}  // namespace game
