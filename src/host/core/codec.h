#pragma once
// Digests, ciphers and encodings: MD5, AES in CBC mode, Base64, gzip, and random GUIDs. Failures
// (malformed input, a wrong key size, bad padding) answer none rather than throw.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView AsBytes(std::string_view text) noexcept {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string AsText(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Lower-case hexadecimal, two digits a byte.
std::string ToHex(ByteView bytes);

std::array<std::uint8_t, 16> Md5(ByteView bytes);
// The digest of the text's bytes as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view text);

// Standard Base64 (RFC 4648, "+/" and "=" padding, no line breaks).
std::string Base64Encode(ByteView bytes);
// White space is ignored; anything else outside the alphabet, a length that is not a multiple of
// four after it, or misplaced padding gives none.
std::optional<Bytes> Base64Decode(std::string_view text);

enum class AesPadding {
    Pkcs7,  // 1 to 16 bytes, each holding the count; checked and removed on decryption
    Zeros,  // zero bytes up to a whole block, only when needed; nothing removed on decryption
    None,   // the data must be whole blocks
};
// AES in CBC mode; the key's length (16, 24 or 32 bytes) chooses AES-128, -192 or -256; the IV is
// 16 bytes.
std::optional<Bytes> AesCbcEncrypt(ByteView data, ByteView key, ByteView iv,
                                   AesPadding padding = AesPadding::Pkcs7);
std::optional<Bytes> AesCbcDecrypt(ByteView data, ByteView key, ByteView iv,
                                   AesPadding padding = AesPadding::Pkcs7);

// AES-256 in GCM mode with a fresh random 12-byte nonce: the sealed form is nonce, cipher text and
// the 16-byte tag. `associated` is bound to the seal without being in it (opening with other
// associated bytes fails). The key is 32 bytes; none for another length. Opening answers none
// for a wrong key, a changed byte or a cut form.
std::optional<Bytes> AesGcmSeal(ByteView data, ByteView key, ByteView associated = {});
std::optional<Bytes> AesGcmOpen(ByteView sealed, ByteView key, ByteView associated = {});
// `count` bytes from the system's secure random source.
Bytes RandomBytes(std::size_t count);

// A gzip stream (RFC 1952) at zlib's default level.
Bytes GzipCompress(ByteView data);
// Reads one or more gzip members; none when the stream is broken, cut short, or would grow past
// `maxSize` bytes.
std::optional<Bytes> GzipDecompress(ByteView data, std::size_t maxSize = std::size_t{256} << 20);

// A 128-bit identifier; text forms as 8-4-4-4-12 hexadecimal digits.
class Guid {
  public:
    constexpr Guid() noexcept = default;
    explicit constexpr Guid(const std::array<std::uint8_t, 16>& bytes) noexcept : bytes_(bytes) {}

    // A random (version 4) identifier from the system's secure random source.
    static Guid NewGuid();
    // Reads the forms of ToString in either case.
    static std::optional<Guid> Parse(std::string_view text);

    // 'D': 8-4-4-4-12 lower-case digits with hyphens; 'N': 32 digits; 'B': D in braces; 'P': D in
    // parentheses.
    std::string ToString(char format = 'D') const;
    const std::array<std::uint8_t, 16>& Bytes() const noexcept { return bytes_; }
    bool IsEmpty() const noexcept { return *this == Guid(); }
    friend bool operator==(const Guid&, const Guid&) = default;

  private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace host
