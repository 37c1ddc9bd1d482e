#include "local_services/core/secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace local_services::core {
namespace {

constexpr const char* kDigestPrefix = "sha256$";
constexpr const char* kSlowPrefix = "pbkdf2-sha256$";
constexpr std::size_t kHashBytes = 32;

std::string Hex(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(kDigits[data[i] >> 4]);
        text.push_back(kDigits[data[i] & 15]);
    }
    return text;
}

std::vector<unsigned char> Pbkdf2(std::string_view password, std::string_view salt, int rounds) {
    std::vector<unsigned char> hash(kHashBytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          rounds, EVP_sha256(), static_cast<int>(hash.size()), hash.data()) != 1)
        throw std::runtime_error("the password hash failed");
    return hash;
}

bool SameText(std::string_view given, std::string_view expected) {
    return given.size() == expected.size() &&
           CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace

std::string RandomToken(std::size_t bytes) {
    std::vector<unsigned char> data(bytes);
    if (RAND_bytes(data.data(), static_cast<int>(data.size())) != 1)
        throw std::runtime_error("the random source failed");
    return Hex(data.data(), data.size());
}

std::string HashPassword(std::string_view password) {
    return std::string(kDigestPrefix) + KeyDigest(password);
}

bool IsSlowHash(std::string_view stored) {
    return stored.rfind(kSlowPrefix, 0) == 0;
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
    if (stored.rfind(kDigestPrefix, 0) == 0)
        return SameText(stored.substr(std::string_view(kDigestPrefix).size()), KeyDigest(password));
    // pbkdf2-sha256$<rounds>$<salt>$<hash>
    const auto first = stored.find('$');
    const auto second = stored.find('$', first + 1);
    const auto third = stored.find('$', second + 1);
    if (first == std::string_view::npos || second == std::string_view::npos ||
        third == std::string_view::npos || stored.substr(0, first) != "pbkdf2-sha256")
        return false;
    const std::string roundsText(stored.substr(first + 1, second - first - 1));
    const int rounds = std::atoi(roundsText.c_str());
    if (rounds <= 0) return false;
    const auto hash = Pbkdf2(password, stored.substr(second + 1, third - second - 1), rounds);
    return SameText(stored.substr(third + 1), Hex(hash.data(), hash.size()));
}

std::string KeyDigest(std::string_view key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(key.data(), key.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("the key digest failed");
    return Hex(digest, size);
}

}  // namespace local_services::core
