/*
 * Keeps typed values in memory or in the app's preferences and turns whole documents into JSON and
 * back. The typed Get and Set of IRecorder reduce a value to an int, float or string and pass it
 * through the virtual Read and Write defined here. PlayerPrefsDocument adds a key list, loaded on
 * first use, extended by each write of a new key and stored by SaveAll. The serializer walks that
 * list through GetKeys and Read, and fills a document through Set.
 */
#include "foundation/storage/recorders.h"

#include <algorithm>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"

namespace foundation {

namespace recorder_detail {
void LogInvalid(std::string_view recorder, std::string_view what, std::string_view key) {
    Debugger::Verbose(fmt::format("{}.{}: Invalid Type: {}", recorder, what, key));
}
}  // namespace recorder_detail

std::optional<StoredValue> MemoryRecorder::Read(const std::string& key) {
    const auto it = records_.find(key);
    if (it == records_.end()) return std::nullopt;
    return it->second;
}

bool MemoryRecorder::Write(const std::string& key, StoredValue value) {
    // Replaces the old value together with its kind, so a key that held an int may hold text
    // afterwards.
    records_[key] = std::move(value);
    return true;
}

std::vector<std::string> MemoryRecorder::Keys() const {
    std::vector<std::string> keys;
    // The map is ordered, so keys come out sorted and not in the order they were written.
    for (const auto& [key, value] : records_)
        keys.push_back(key);
    return keys;
}

bool PlayerPrefsRecorder::HasKey(const std::string& key) {
    return StoredPreferences().HasKey(key);
}

void PlayerPrefsRecorder::DeleteKey(const std::string& key) {
    StoredPreferences().DeleteKey(key);
}

void PlayerPrefsRecorder::SaveAll() {
    StoredPreferences().Save();
}

void PlayerPrefsRecorder::DeleteAll() {
    StoredPreferences().DeleteAll();
}

std::optional<StoredValue> PlayerPrefsRecorder::Read(const std::string& key) {
    auto& prefs = StoredPreferences();
    // Must come first: for a missing key both probe pairs below would differ, and it would pass
    // for a stored text.
    if (!prefs.HasKey(key)) return std::nullopt;
    // The store answers the fallback for another kind, so two fallbacks tell the kind apart.
    if (prefs.GetInt(key, 0) == prefs.GetInt(key, 1)) return prefs.GetInt(key);
    // A stored 2.5 gives 0 and 1 to the int probes but 2.5 twice here. When neither pair agrees,
    // the value is text.
    if (prefs.GetFloat(key, 0) == prefs.GetFloat(key, 1)) return prefs.GetFloat(key);
    return prefs.GetString(key);
}

bool PlayerPrefsRecorder::Write(const std::string& key, StoredValue value) {
    auto& prefs = StoredPreferences();
    if (const auto* asInt = std::get_if<int>(&value)) {
        prefs.SetInt(key, *asInt);
    } else if (const auto* asFloat = std::get_if<float>(&value)) {
        prefs.SetFloat(key, *asFloat);
    } else {
        // String is the one alternative left, so this std::get cannot throw.
        prefs.SetString(key, std::get<std::string>(std::move(value)));
    }
    return true;
}

// The prefix names just the list and the version; value keys go to the store as given, without it.
// Nothing is read until Keys() is first needed.
PlayerPrefsDocument::PlayerPrefsDocument(std::string prefix)
    : keysKey_(prefix + "PlayerPrefsDocument_Keys"), versionKey_(prefix + "PlayerPrefsDocument_Version") {}

std::set<std::string>& PlayerPrefsDocument::Keys() {
    if (!keys_) {
        keys_.emplace();
        if (prefs_.HasKey(keysKey_)) {
            // A stored list that does not read leaves the document with no keys yet; the next
            // save writes a readable one.
            for (auto& key : prefs_.Get(keysKey_, std::vector<std::string>{})) {
                // The set weeds out duplicates and order_ keeps the sequence: a stored a, b, a
                // gives a, b. The insert copies the key, so moving it afterwards is fine.
                if (keys_->insert(key).second) order_.push_back(std::move(key));
            }
        }
    }
    return *keys_;
}

bool PlayerPrefsDocument::Write(const std::string& key, StoredValue value) {
    // Keys() loads the stored list before the new key joins it. Writing a known key again keeps
    // its place, and the longer list reaches the store at the next SaveAll.
    if (Keys().insert(key).second) order_.push_back(key);
    return prefs_.Write(key, std::move(value));
}

void PlayerPrefsDocument::SaveAll() {
    // The order matters. Setting the version enters its key in the list through Write, and the
    // list's own key joins before the list is turned to JSON, so the stored text names both. A
    // first save after writing "a" stores a, the version key and the list key.
    Set(versionKey_, Version() + 1);
    if (Keys().insert(keysKey_).second) order_.push_back(keysKey_);
    Set(keysKey_, order_);
    prefs_.SaveAll();
}

void PlayerPrefsDocument::DeleteAll() {
    // Deletes the listed keys, not the whole store as PlayerPrefsRecorder::DeleteAll does. The
    // version and list keys are then deleted by name because before a first save the list may lack
    // them.
    for (const auto& key : Keys())
        prefs_.DeleteKey(key);
    prefs_.DeleteKey(versionKey_);
    prefs_.DeleteKey(keysKey_);
    prefs_.SaveAll();
}

std::vector<std::string> PlayerPrefsDocument::GetKeys() {
    // Called for its side effect: order_ is empty until the list has been loaded.
    Keys();
    return order_;
}

std::string DocumentJsonSerializer::Serialize(IDocument& document) {
    auto object = host::json::Value::MakeObject();
    for (const auto& key : document.GetKeys()) {
        const auto stored = document.Read(key);
        host::json::Value value;
        // A listed key can be without a value, since PlayerPrefsDocument::DeleteKey leaves the
        // list as it is; it goes out as null.
        if (!stored) {
            value = nullptr;
        } else if (const auto* asInt = std::get_if<int>(&*stored)) {
            value = *asInt;
        } else if (const auto* asFloat = std::get_if<float>(&*stored)) {
            value = *asFloat;
        } else {
            // A record's JSON text goes in as itself; any other text as a string.
            const auto& text = std::get<std::string>(*stored);
            auto parsed = host::json::Parse(text);
            // Text such as 12 parses too, but as a number; leaving it a string lets Fill bring it
            // back as text and not as an int.
            value = parsed && (parsed.value.IsObject() || parsed.value.IsArray()) ? std::move(parsed.value)
                                                                                  : host::json::Value(text);
        }
        object.Insert(key, std::move(value));
    }
    return host::json::Dump(object);
}

void DocumentJsonSerializer::Fill(IDocument& document, const host::json::Value& object) {
    for (const auto& member : object.Members()) {
        const auto& value = member.value;
        // The range test keeps an integer such as 3000000000, past int's 2147483647, from being
        // narrowed by the cast.
        if (value.IsInteger() && std::in_range<int>(value.AsInt())) {
            document.Set(member.key, static_cast<int>(value.AsInt()));
        } else if (value.IsNumber()) {
            document.Set(member.key, static_cast<float>(value.AsDouble()));
        } else if (value.IsBool()) {
            // Stored as 1 or 0, so a later Serialize writes a number and not true or false.
            document.Set(member.key, value.AsBool());
        } else if (const auto* text = value.GetString()) {
            document.Set(member.key, *text);
        } else {
            // Objects and arrays return to the JSON text that a record's Get reads.
            document.Set(member.key, host::json::Dump(value));
        }
    }
}

bool DictionaryRecorder::HasKey(const std::string& key) const {
    // Entries are keyed by name and type together, so a search by name alone looks through the
    // whole map.
    return std::ranges::any_of(values_, [&](const auto& entry) { return entry.first.first == key; });
}

bool DictionaryRecorder::DeleteKey(const std::string& key) {
    if (!HasKey(key)) return false;
    // A key set both as an int and as a string has two entries, and both go.
    std::erase_if(values_, [&](const auto& entry) { return entry.first.first == key; });
    return true;
}

}  // namespace foundation
