/*
 * Keeps secret preference values sealed under a key that lives in a file of the data folder. Get
 * and Set both take the key from Key, which makes the file when it is missing, checks its length
 * and then holds the bytes in memory. A sealed record is a text prefix followed by Base64, and the
 * prefix alone tells Get whether to open the record or to seal it first.
 */
#include "platform/accounts/protected_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/codec.h"
#include "host/core/preferences.h"

namespace platform {
namespace {

constexpr std::size_t kKeyBytes = 32;

std::filesystem::path KeyPath() {
    return host::DataFolder() / "protected.key";
}

// Writes a new key, readable by the user alone, unless another writer made one first.
bool MakeKey(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // O_EXCL makes the open fail when the file exists, so a second writer cannot replace a key
    // that values are already sealed under.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (file < 0) return errno == EEXIST;
    const host::Bytes key = host::RandomBytes(kKeyBytes);
    const bool written =
        ::write(file, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(file) == 0;
    ::close(file);
    // A partly written file would block every later start, because Key makes a key only where no
    // file exists and refuses a wrong length.
    if (!written) std::filesystem::remove(path, error);
    return written;
}

}  // namespace

ProtectedStore& ProtectedStore::Instance() {
    return host::App::Get().Service<ProtectedStore>();
}

std::optional<std::string> ProtectedStore::Key() {
    if (key_) return key_;
    const auto path = KeyPath();
    if (!std::filesystem::exists(path) && !MakeKey(path)) {
        foundation::Debugger::Error("ProtectedStore: the key file could not be made");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With 31 or 33 bytes the answer is none and nothing is cached, so the next call reads the
    // file again.
    if (key.size() != kKeyBytes) {
        foundation::Debugger::Error("ProtectedStore: the key file is damaged");
        return std::nullopt;
    }
    // Whoever made it, it is the user's alone from here on.
    std::error_code error;
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, error);
    key_ = std::move(key);
    return key_;
}

std::optional<std::string> ProtectedStore::Get(const std::string& key) {
    auto& prefs = foundation::StoredPreferences();
    if (!prefs.HasKey(key)) return std::nullopt;
    const std::string stored = prefs.GetString(key);
    const std::string_view prefix = kSealedPrefix;
    // "sealed1:QUJD" passes the check and hands "QUJD" to the decoder; a value shorter than the
    // prefix counts as clear text.
    if (stored.compare(0, prefix.size(), prefix) != 0) {
        // An old record in the clear: it is sealed in place as soon as it is read.
        if (!Set(key, stored))
            foundation::Debugger::Error("ProtectedStore: an old value could not be sealed: " + key);
        return stored;
    }
    const auto secret = Key();
    const auto sealed = host::Base64Decode(std::string_view(stored).substr(prefix.size()));
    if (!secret || !sealed) return std::nullopt;
    // The preference key is authenticated along with the value, so a sealed record copied under
    // another preference key does not open.
    const auto plain = host::AesGcmOpen(*sealed, host::AsBytes(*secret), host::AsBytes(key));
    if (!plain) {
        foundation::Debugger::Error("ProtectedStore: a sealed value does not open: " + key);
        return std::nullopt;
    }
    return host::AsText(*plain);
}

bool ProtectedStore::Set(const std::string& key, const std::string& value) {
    const auto secret = Key();
    if (!secret) return false;
    const auto sealed = host::AesGcmSeal(host::AsBytes(value), host::AsBytes(*secret), host::AsBytes(key));
    if (!sealed) return false;
    auto& prefs = foundation::StoredPreferences();
    prefs.SetString(key, kSealedPrefix + host::Base64Encode(*sealed));
    // The preferences already hold the new value here, so false can also mean that only the save
    // failed.
    return prefs.Save();
}

void ProtectedStore::Delete(const std::string& key) {
    auto& prefs = foundation::StoredPreferences();
    prefs.DeleteKey(key);
    prefs.Save();
}

}  // namespace platform
