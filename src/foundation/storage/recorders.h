#pragma once
// Typed key-value stores behind one interface, in memory or in the stored preferences. Values
// keep the stored-preference form: ints, floats and strings as themselves, bools as 1 or 0,
// dates as "yyyy-MM-dd HH:mm:ss", records (types with a Fields function) as JSON text. A document
// also knows its keys and a version counted up by every save, and turns into one JSON object.

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "foundation/data/json_record.h"
#include "foundation/utility/text.h"
#include "host/core/date_time.h"

namespace foundation {

// What one key holds in a store: an int, a float or a string.
using StoredValue = std::variant<int, float, std::string>;

class IRecorder {
  public:
    virtual ~IRecorder() = default;

    // The value under `key` in the form of T, or `defaultValue` when it is missing or does not
    // read as a T (logged at Verbose).
    template <class T>
    T Get(const std::string& key, T defaultValue);
    template <class T>
    bool Set(const std::string& key, const T& value);

    virtual bool HasKey(const std::string& key) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void SaveAll() = 0;
    virtual void DeleteAll() = 0;
    // The value as stored, whatever its kind.
    virtual std::optional<StoredValue> Read(const std::string& key) = 0;
    virtual bool Write(const std::string& key, StoredValue value) = 0;

  protected:
    virtual std::string_view Name() const = 0;
};

class IDocument : public IRecorder {
  public:
    virtual int Version() = 0;
    virtual std::vector<std::string> GetKeys() = 0;
};

class MemoryRecorder : public IRecorder {
  public:
    bool HasKey(const std::string& key) override { return records_.contains(key); }
    void DeleteKey(const std::string& key) override { records_.erase(key); }
    void SaveAll() override {}
    void DeleteAll() override { records_.clear(); }
    std::optional<StoredValue> Read(const std::string& key) override;
    bool Write(const std::string& key, StoredValue value) override;
    std::vector<std::string> Keys() const;

  protected:
    std::string_view Name() const override { return "MemoryRecorder"; }
    std::map<std::string, StoredValue> records_;
};

class MemoryDocument final : public IDocument {
  public:
    static constexpr const char* kVersionKey = "MemoryDocument_Version";
    bool HasKey(const std::string& key) override { return records_.HasKey(key); }
    void DeleteKey(const std::string& key) override { records_.DeleteKey(key); }
    void SaveAll() override { Set(kVersionKey, Version() + 1); }
    void DeleteAll() override { records_.DeleteAll(); }
    std::optional<StoredValue> Read(const std::string& key) override { return records_.Read(key); }
    bool Write(const std::string& key, StoredValue value) override {
        return records_.Write(key, std::move(value));
    }
    int Version() override { return Get(kVersionKey, 0); }
    std::vector<std::string> GetKeys() override { return records_.Keys(); }

  protected:
    std::string_view Name() const override { return "MemoryDocument"; }

  private:
    MemoryRecorder records_;
};

// Over the app's stored preferences. DeleteAll empties the whole store.
class PlayerPrefsRecorder : public IRecorder {
  public:
    bool HasKey(const std::string& key) override;
    void DeleteKey(const std::string& key) override;
    void SaveAll() override;
    void DeleteAll() override;
    std::optional<StoredValue> Read(const std::string& key) override;
    bool Write(const std::string& key, StoredValue value) override;

  protected:
    std::string_view Name() const override { return "PlayerPrefsRecorder"; }
};

// A document under a key prefix: its keys as a JSON array under prefix + "PlayerPrefsDocument_Keys"
// and its version under prefix + "PlayerPrefsDocument_Version".
class PlayerPrefsDocument final : public IDocument {
  public:
    explicit PlayerPrefsDocument(std::string prefix = {});

    bool HasKey(const std::string& key) override { return prefs_.HasKey(key); }
    void DeleteKey(const std::string& key) override { prefs_.DeleteKey(key); }
    void SaveAll() override;
    void DeleteAll() override;
    std::optional<StoredValue> Read(const std::string& key) override { return prefs_.Read(key); }
    bool Write(const std::string& key, StoredValue value) override;
    int Version() override { return IDocument::Get(versionKey_, 0); }
    std::vector<std::string> GetKeys() override;

  protected:
    std::string_view Name() const override { return "PlayerPrefsDocument"; }

  private:
    std::set<std::string>& Keys();

    PlayerPrefsRecorder prefs_;
    std::string keysKey_;
    std::string versionKey_;
    std::optional<std::set<std::string>> keys_;
    std::vector<std::string> order_;  // keys in the order they joined
};

// A document as one JSON object, each value by the kind it is stored as, and back.
struct DocumentJsonSerializer {
    static std::string Serialize(IDocument& document);
    // Null for the text "null"; text that is not a JSON object throws JsonError.
    template <class Document>
    static std::unique_ptr<Document> Deserialize(std::string_view json) {
        const auto value = ParseJson(json);
        if (value.IsNull()) return nullptr;
        if (!value.IsObject()) throw JsonError("a document is a JSON object");
        auto document = std::make_unique<Document>();
        Fill(*document, value);
        return document;
    }

  private:
    static void Fill(IDocument& document, const host::json::Value& object);
};

// One record object bound to one key of a recorder, kept there as JSON text.
template <class TRecord>
class RecordBase {
  public:
    explicit RecordBase(IRecorder& recorder) : recorder_(&recorder) {}
    virtual ~RecordBase() = default;
    virtual std::string Key() const = 0;

    TRecord& Record() {
        if (!record_) record_ = Load();
        return *record_;
    }
    void Save() { recorder_->Set(Key(), Record()); }
    virtual TRecord Load() { return recorder_->Get(Key(), TRecord{}); }

  private:
    IRecorder* recorder_;
    std::optional<TRecord> record_;
};

// In memory, one value per key and type.
class DictionaryRecorder {
  public:
    template <class T>
    T Get(const std::string& key, T defaultValue) const {
        const auto it = values_.find({key, typeid(T)});
        return it == values_.end() ? defaultValue : std::any_cast<T>(it->second);
    }
    template <class T>
    bool Set(const std::string& key, T value) {
        values_[{key, typeid(T)}] = std::move(value);
        return true;
    }
    bool HasKey(const std::string& key) const;
    // Every type's value of the key; false when there was none.
    bool DeleteKey(const std::string& key);

  private:
    std::map<std::pair<std::string, std::type_index>, std::any> values_;
};

namespace recorder_detail {
void LogInvalid(std::string_view recorder, std::string_view what, std::string_view key);
}

template <class T>
T IRecorder::Get(const std::string& key, T defaultValue) {
    const auto stored = Read(key);
    if (!stored) return defaultValue;
    const auto* asInt = std::get_if<int>(&*stored);
    const auto* asFloat = std::get_if<float>(&*stored);
    const auto* asText = std::get_if<std::string>(&*stored);
    if constexpr (std::is_same_v<T, bool>) {
        if (asInt) return *asInt == 1;
    } else if constexpr (std::is_same_v<T, int>) {
        if (asInt) return *asInt;
        if (asFloat) return static_cast<int>(*asFloat);
    } else if constexpr (std::is_same_v<T, float>) {
        if (asFloat) return *asFloat;
        if (asInt) return static_cast<float>(*asInt);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (asText) return *asText;
    } else if constexpr (std::is_same_v<T, host::DateTime>) {
        if (asText) {
            if (const auto time = host::DateTime::ParseExact(*asText, kExactDateTimeForm)) return *time;
        }
    } else {
        if (asText) {
            try {
                return FromJson<T>(*asText);
            } catch (const JsonError&) {
            }
        }
    }
    recorder_detail::LogInvalid(Name(), "Get", key);
    return defaultValue;
}

template <class T>
bool IRecorder::Set(const std::string& key, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return Write(key, value ? 1 : 0);
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float> ||
                         std::is_same_v<T, std::string>) {
        return Write(key, value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return Write(key, std::string(value));
    } else if constexpr (std::is_same_v<T, host::DateTime>) {
        return Write(key, ToExactString(value));
    } else {
        return Write(key, ToJson(value));
    }
}

}  // namespace foundation
