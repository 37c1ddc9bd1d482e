/*
 * Turns bytes into other forms and back: hex, Base64, AES in CBC and GCM modes, gzip and Guid
 * text, built on OpenSSL and zlib. Malformed input, such as a bad key size, broken padding or
 * truncated gzip data, comes back as an empty optional, while a failing random source, digest or
 * compressor throws. Both CBC functions handle padding themselves around one shared block routine.
 * The GCM pair shares a layout of nonce, ciphertext and tag, so a change to either side must be
 * made to both.
 */
#include "host/core/codec.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <memory>
#include <stdexcept>

namespace host {
namespace {

// Lets a unique_ptr own the context, so every early return frees it.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// The key length in bytes picks the AES variant; any other length gives null, which AesCbc turns
// into an empty result.
const EVP_CIPHER* AesCbcFor(std::size_t keySize) {
    switch (keySize) {
        case 16:
            return EVP_aes_128_cbc();
        case 24:
            return EVP_aes_192_cbc();
        case 32:
            return EVP_aes_256_cbc();
        default:
            return nullptr;
    }
}

constexpr std::size_t kAesBlock = 16;

// Runs the block cipher over whole blocks; padding is ours, so OpenSSL's is off.
std::optional<Bytes> AesCbc(ByteView data, ByteView key, ByteView iv, bool encrypt) {
    const EVP_CIPHER* cipher = AesCbcFor(key.size());
    // Data must already be whole blocks: 32 bytes pass, 20 do not. This is also what refuses a
    // partial block when the caller chose no padding.
    if (!cipher || iv.size() != kAesBlock || data.size() % kAesBlock != 0) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context ||
        EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    // One spare block, because OpenSSL may ask for more room than the input size; the resize below
    // cuts the buffer to what was written.
    Bytes out(data.size() + kAesBlock);
    int written = 0, tail = 0;
    if (EVP_CipherUpdate(context.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) !=
            1 ||
        EVP_CipherFinal_ex(context.get(), out.data() + written, &tail) != 1) {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(written + tail));
    return out;
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of one hex digit in either case, or -1 for any other character, which Guid::Parse relies
// on to reject bad text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string ToHex(ByteView bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto byte : bytes) {
        // High half first: 0xAB gives 10 and 11, written as "ab".
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

std::array<std::uint8_t, 16> Md5(ByteView bytes) {
    std::array<std::uint8_t, 16> digest{};
    unsigned size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr) != 1 || size != 16) {
        throw std::runtime_error("MD5 digest unavailable");
    }
    return digest;
}

std::string Md5Hex(std::string_view text) {
    return ToHex(Md5(AsBytes(text)));
}

std::string Base64Encode(ByteView bytes) {
    // Four characters for every three bytes begun: 5 bytes need 4 * ((5 + 2) / 3) = 8.
    // EVP_EncodeBlock also writes a closing NUL, which falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// Whitespace is skipped wherever it stands, so wrapped text decodes too. What remains must be
// whole groups of four, with the '=' padding present.
std::optional<Bytes> Base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        clean += c;
    }
    if (clean.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // At most two '=' count as padding. A third, or one in the middle, is left to the alphabet
    // check below, which refuses it.
    while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=')
        ++padding;
    for (std::size_t i = 0; i < clean.size() - padding; ++i) {
        if (std::string_view(kBase64Alphabet).find(clean[i]) == std::string_view::npos) return std::nullopt;
    }
    Bytes out(clean.size() / 4 * 3);
    int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                                  static_cast<int>(clean.size()));
    if (written < 0) return std::nullopt;
    // EVP_DecodeBlock counts three bytes for each group, padding included. "TQ==" reports 3
    // written; taking off 2 leaves the single byte "M".
    out.resize(static_cast<std::size_t>(written) - padding);
    return out;
}

std::optional<Bytes> AesCbcEncrypt(ByteView data, ByteView key, ByteView iv, AesPadding padding) {
    Bytes padded(data.begin(), data.end());
    if (padding == AesPadding::Pkcs7) {
        // Each added byte holds the number added: 20 bytes gain 12 bytes of value 12. Data that
        // already fills its blocks gains a full block of 16, so that decryption always finds a
        // count to read.
        const auto count = kAesBlock - data.size() % kAesBlock;
        padded.insert(padded.end(), count, static_cast<std::uint8_t>(count));
    } else if (padding == AesPadding::Zeros && data.size() % kAesBlock != 0) {
        // Zeros are added only to a partial block: 20 bytes become 32, while 16 stay 16.
        padded.insert(padded.end(), kAesBlock - data.size() % kAesBlock, 0);
    }
    return AesCbc(padded, key, iv, true);
}

std::optional<Bytes> AesCbcDecrypt(ByteView data, ByteView key, ByteView iv, AesPadding padding) {
    auto plain = AesCbc(data, key, iv, false);
    // Zero padding stays in the result, since nothing stored tells it apart from data ending in
    // zeros; the caller has to know the real length.
    if (!plain || padding != AesPadding::Pkcs7) return plain;
    if (plain->empty()) return std::nullopt;
    const std::size_t count = plain->back();
    // The last byte must be a possible count, 1 to 16. This check also keeps the subtraction in
    // the loop below from wrapping under zero.
    if (count == 0 || count > kAesBlock || count > plain->size()) return std::nullopt;
    for (std::size_t i = plain->size() - count; i < plain->size(); ++i) {
        if ((*plain)[i] != count) return std::nullopt;
    }
    // With 32 bytes ending in twelve bytes of value 12, the first 20 remain.
    plain->resize(plain->size() - count);
    return plain;
}

namespace {

constexpr std::size_t kGcmNonce = 12;
constexpr std::size_t kGcmTag = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

}  // namespace

Bytes RandomBytes(std::size_t count) {
    Bytes bytes(count);
    // A count of zero returns an empty buffer without asking for randomness. A failure throws, so
    // callers never carry on with predictable bytes.
    if (count && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
        throw std::runtime_error("the secure random source failed");
    return bytes;
}

// The result is the nonce (12 bytes), the ciphertext, as long as the data, and the tag (16 bytes):
// 5 bytes of data seal to 33. `associated` is authenticated but not stored, so AesGcmOpen must be
// given the same bytes again.
std::optional<Bytes> AesGcmSeal(ByteView data, ByteView key, ByteView associated) {
    if (key.size() != 32) return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new());
    // A new nonce for each call, because reusing one under the same key breaks GCM. It sits at the
    // front of the output, where the cipher set-up below reads it.
    Bytes sealed = RandomBytes(kGcmNonce);
    sealed.resize(kGcmNonce + data.size() + kGcmTag);
    int written = 0;
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) != 1)
        return std::nullopt;
    // A null output pointer tells OpenSSL that these bytes are only authenticated. They have to go
    // in before the data.
    if (!associated.empty() && EVP_EncryptUpdate(context.get(), nullptr, &written, associated.data(),
                                                 static_cast<int>(associated.size())) != 1)
        return std::nullopt;
    if (EVP_EncryptUpdate(context.get(), sealed.data() + kGcmNonce, &written, data.data(),
                          static_cast<int>(data.size())) != 1)
        return std::nullopt;
    int tail = 0;
    if (EVP_EncryptFinal_ex(context.get(), sealed.data() + kGcmNonce + written, &tail) != 1)
        return std::nullopt;
    // The tag exists only after the final step, so it is fetched last and written straight after
    // the ciphertext.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTag),
                            sealed.data() + kGcmNonce + data.size()) != 1)
        return std::nullopt;
    return sealed;
}

std::optional<Bytes> AesGcmOpen(ByteView sealed, ByteView key, ByteView associated) {
    // Under 28 bytes there is no room for nonce and tag, and the size computed next would wrap
    // around.
    if (key.size() != 32 || sealed.size() < kGcmNonce + kGcmTag) return std::nullopt;
    const std::size_t size = sealed.size() - kGcmNonce - kGcmTag;
    CipherContext context(EVP_CIPHER_CTX_new());
    Bytes plain(size);
    int written = 0;
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) != 1)
        return std::nullopt;
    if (!associated.empty() && EVP_DecryptUpdate(context.get(), nullptr, &written, associated.data(),
                                                 static_cast<int>(associated.size())) != 1)
        return std::nullopt;
    if (EVP_DecryptUpdate(context.get(), plain.data(), &written, sealed.data() + kGcmNonce,
                          static_cast<int>(size)) != 1)
        return std::nullopt;
    // A copy, because the control call takes a pointer to non-const while `sealed` is a read-only
    // view.
    Bytes tag(sealed.end() - kGcmTag, sealed.end());
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTag), tag.data()) != 1)
        return std::nullopt;
    int tail = 0;
    // The tag is checked here: a wrong key or a changed byte fails.
    if (EVP_DecryptFinal_ex(context.get(), plain.data() + written, &tail) != 1) return std::nullopt;
    return plain;
}

Bytes GzipCompress(ByteView data) {
    z_stream stream{};
    // 15 window bits plus 16 asks for gzip framing rather than zlib's.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("gzip compressor unavailable");
    }
    // The whole input is compressed by a single call, so the buffer must hold the worst case from
    // the start; deflateBound gives it for the settings just made.
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&stream, Z_FINISH);
    // Released before the result is checked, so the throw below does not leak the stream.
    deflateEnd(&stream);
    if (rc != Z_STREAM_END) throw std::runtime_error("gzip compression failed");
    out.resize(stream.total_out);
    return out;
}

// Unpacks every gzip member in `data` and joins their contents. `maxSize` limits the joined
// output, so a small input cannot grow without bound in memory. Empty input fails, as inflate can
// make no progress on it.
std::optional<Bytes> GzipDecompress(ByteView data, std::size_t maxSize) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return std::nullopt;
    // Declared only once inflateInit2 has succeeded; from here every return ends the stream.
    struct End {
        z_stream& stream;
        ~End() { inflateEnd(&stream); }
    } end{stream};
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    Bytes out;
    std::uint8_t chunk[16384];
    for (;;) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        int rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) return std::nullopt;
        const std::size_t produced = sizeof chunk - stream.avail_out;
        // Tested before the chunk is appended. With a limit of 20000, a first chunk of 16384 is
        // kept and a second of 5000 makes the whole call fail; no partial output is returned.
        if (out.size() + produced > maxSize) return std::nullopt;
        out.insert(out.end(), chunk, chunk + produced);
        if (rc == Z_STREAM_END) {
            if (stream.avail_in == 0) return out;
            if (inflateReset(&stream) != Z_OK) return std::nullopt;  // another member follows
        } else if (stream.avail_in == 0 && produced == 0) {
            return std::nullopt;  // cut short
        }
    }
}

Guid Guid::NewGuid() {
    std::array<std::uint8_t, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("no random source");
    // Overwrites the top four bits and keeps the rest random: 0xAB becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    // Overwrites the top two bits: 0xFF becomes 0xBF.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Guid(bytes);
}

// 'N' gives 32 bare digits, 'B' braces and 'P' parentheses around the dashed form, in either case
// of the letter. Any other format character gives the plain dashed form of 36 characters.
std::string Guid::ToString(char format) const {
    std::string hex = ToHex(bytes_);
    if (format == 'N' || format == 'n') return hex;
    std::string dashed = hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
                         hex.substr(16, 4) + "-" + hex.substr(20);
    if (format == 'B' || format == 'b') return "{" + dashed + "}";
    if (format == 'P' || format == 'p') return "(" + dashed + ")";
    return dashed;
}

// Reads back each form ToString writes, with digits in either case. Surrounding spaces are not
// trimmed, so they make the length wrong and the parse fail.
std::optional<Guid> Guid::Parse(std::string_view text) {
    if (text.size() == 38 &&
        ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')'))) {
        // Leaves 36 characters, so bracketed text must have dashes inside; 32 bare digits in
        // brackets are refused.
        text = text.substr(1, 36);
    }
    std::string digits;
    if (text.size() == 36) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            // Refuses both a missing dash at these four places and a dash anywhere else, which
            // leaves exactly 32 characters in `digits`.
            if (dash != (text[i] == '-')) return std::nullopt;
            if (!dash) digits += text[i];
        }
    } else if (text.size() == 32) {
        digits = text;
    } else {
        return std::nullopt;
    }
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < 16; ++i) {
        int high = HexValue(digits[2 * i]), low = HexValue(digits[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The pair "4B" gives 4 * 16 + 11 = 75.
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return Guid(bytes);
}

}  // namespace host
