/*
 * Wraps a converter's two loads so that each slice leaves with its identity filled in. The
 * concrete converter builds or parses the slice, then Stamp writes the key, index and converter
 * key over whatever the converter left there. DataKey is the one place that joins key and index,
 * so slices read locally and slices parsed from a save get matching names.
 */
#include "platform/cloud_save/data_converter.h"

#include "foundation/diagnostics/debugger.h"

namespace platform::cloud_save {
namespace {

void Stamp(DataObjectBase& data, const std::string& converterKey, int index) {
    data.Key = DataKey(converterKey, index);
    data.Index = index;
    data.ConverterKey = converterKey;
}

}  // namespace

std::string DataKey(const std::string& converterKey, int index) {
    // Only -1 means "no index"; 0 is a real one and gives "k@0".
    return index == -1 ? converterKey : converterKey + "@" + std::to_string(index);
}

host::Ref<DataObjectBase> DataConverterBase::LoadFromClientWithSetAdditionalInfo(int index) {
    host::Ref<DataObjectBase> data = LoadFromClient(index);
    Stamp(*data, Key(), index);
    return data;
}

host::Ref<DataObjectBase> DataConverterBase::LoadFromJsonStrWithSetAdditionalInfo(const std::string& jsonStr,
                                                                                  int index) {
    if (jsonStr.empty())
        foundation::Debugger::LogAssert(
            "DataConverterBase.LoadFromJsonStrWithSetAdditionalInfo jsonStr instance is null or empty");
    host::Ref<DataObjectBase> data = LoadFromJsonStr(jsonStr);
    Stamp(*data, Key(), index);
    return data;
}

}  // namespace platform::cloud_save
