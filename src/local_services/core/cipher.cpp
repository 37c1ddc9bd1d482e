/*
 * Wraps OpenSSL for Base64 and AES-128-CBC, and builds the sealed text form from the two. Sealing
 * pads, encrypts and encodes; opening takes the same steps backwards and checks each one, giving
 * nullopt at the first that fails. Both directions share one cipher routine, which leaves the
 * text's own padding to its callers.
 */
#include "local_services/core/cipher.h"

#include <openssl/evp.h>

#include <memory>

namespace local_services::core {

std::string Base64Encode(std::string_view bytes) {
    // Four characters for each group of three bytes begun: 4 bytes give 4 * (6 / 3) = 8.
    // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '+' || c == '/';
        if (c == '=') {
            // Only the last one or two characters may be padding.
            if (i + 2 < text.size()) return std::nullopt;
            ++padding;
        } else if (!letter || padding > 0) {
            return std::nullopt;
        }
    }
    // EVP_DecodeBlock counts padding as zero bytes and reports three bytes for every four
    // characters. "TQ==" gives 3, less 2 for the padding, so one byte is kept.
    std::string bytes(text.size() / 4 * 3, '\0');
    const int written =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(written) - padding);
    return bytes;
}

namespace {

std::optional<std::string> Run(std::string_view input, const CipherKey& key, bool encrypt) {
    if (!key.Usable()) return std::nullopt;
    std::string data(input);
    // Text already in whole blocks gets no fill: 17 bytes grow to 32, while 16 stay 16.
    if (encrypt && data.size() % 16 != 0) data.append(16 - data.size() % 16, '\0');
    if (!encrypt && (data.empty() || data.size() % 16 != 0)) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    if (!context) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.key.data());
    const auto* iv = reinterpret_cast<const unsigned char*>(key.iv.data());
    // OpenSSL takes no lengths for the key and IV and reads 16 bytes of each, which the Usable
    // check above guarantees.
    if (EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, k, iv, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Has to follow the init. With OpenSSL's padding left on, encryption would add a further block
    // and decryption would check and strip padding itself.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    std::string out(data.size() + 16, '\0');
    int written = 0, last = 0;
    if (EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) != 1)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

}  // namespace

std::optional<std::string> AesCbcZeroEncrypt(std::string_view plain, const CipherKey& key) {
    return Run(plain, key, true);
}

std::optional<std::string> AesCbcZeroDecrypt(std::string_view cipher, const CipherKey& key) {
    return Run(cipher, key, false);
}

std::optional<std::string> SealText(std::string_view text, const CipherKey& key) {
    std::string padded(text);
    // Ranges from 1 to 16, never 0: 5 bytes of text get 11 bytes of code 11, and 16 bytes get a
    // whole block of code 16. The last byte therefore always tells how much to remove.
    const std::size_t n = 16 - text.size() % 16;
    padded.append(n, static_cast<char>(n));
    auto sealed = AesCbcZeroEncrypt(padded, key);
    if (!sealed) return std::nullopt;
    return Base64Encode(*sealed);
}

std::optional<std::string> OpenText(std::string_view sealed, const CipherKey& key) {
    auto bytes = Base64Decode(sealed);
    if (!bytes) return std::nullopt;
    auto plain = AesCbcZeroDecrypt(*bytes, key);
    if (!plain) return std::nullopt;
    // Zero bytes fill a block only after text that is not ASCII, which no request holds.
    while (!plain->empty() && plain->back() == '\0')
        plain->pop_back();
    if (plain->empty() || plain->size() % 16 != 0) return std::nullopt;
    const auto n = static_cast<unsigned char>(plain->back());
    if (n < 1 || n > 16) return std::nullopt;
    // Cannot start below zero: n is at most 16 and the text holds at least one whole block here.
    for (std::size_t i = plain->size() - n; i < plain->size(); ++i)
        if (static_cast<unsigned char>((*plain)[i]) != n) return std::nullopt;
    plain->resize(plain->size() - n);
    return plain;
}

}  // namespace local_services::core
