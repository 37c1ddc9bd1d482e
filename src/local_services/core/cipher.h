#pragma once
// The encodings and the cipher that some clients speak: standard Base64, and AES-128 in CBC mode
// with zero padding over text the sender has padded itself (the control center's requests and
// answers).

#include <optional>
#include <string>
#include <string_view>

namespace local_services::core {

std::string Base64Encode(std::string_view bytes);
// None for text outside the alphabet, a length that is not a multiple of four, or misplaced "=".
std::optional<std::string> Base64Decode(std::string_view text);

// A key and an IV of 16 bytes each; empty when the services were given none.
struct CipherKey {
    std::string key;
    std::string iv;
    bool Usable() const { return key.size() == 16 && iv.size() == 16; }
};

// Zero bytes fill the last block when needed; none are removed on decryption. None when the key
// is not usable or the cipher text is not whole blocks.
std::optional<std::string> AesCbcZeroEncrypt(std::string_view plain, const CipherKey& key);
std::optional<std::string> AesCbcZeroDecrypt(std::string_view cipher, const CipherKey& key);

// The control center's text form: padded per character (n characters of code n, 1 to 16, so
// that the length in characters is a multiple of 16), encrypted, Base64. Texts here are ASCII.
std::optional<std::string> SealText(std::string_view text, const CipherKey& key);
// Undoes SealText: none when any step fails or the padding is not what SealText writes.
std::optional<std::string> OpenText(std::string_view sealed, const CipherKey& key);

}  // namespace local_services::core
