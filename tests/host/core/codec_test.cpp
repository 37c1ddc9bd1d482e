/*
 * Checks the digest, text encoding, cipher, compression and GUID helpers of host against known
 * answers, round trips and inputs they must refuse. Text goes in through AsBytes and comes back
 * through AsText. A call that can refuse its input returns a result that tests false, so the tests
 * for bad input need no exceptions. The tests share no state and can run in any order.
 */
#include "host/core/codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::AsBytes;
using host::Bytes;

// Takes two digits per byte, so "0011" gives the bytes 0x00 and 0x11. The i + 1 bound drops an odd
// last digit, and std::stoi throws on a pair such as "zz" that holds no number.
Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// The last text is 80 bytes long, more than one 64-byte MD5 block, so it alone has text that runs
// on into a second block.
TEST(Md5, KnownDigests) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(host::Md5Hex(text), digest) << text;
}

TEST(Base64, KnownEncodingsAndRefusedTexts) {
    // Lengths zero to six cover each remainder of a division by three: one byte left over gives
    // two padding signs, two give one, none gives none.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(host::Base64Encode(AsBytes(plain)), encoded);
        auto decoded = host::Base64Decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(host::AsText(*decoded), plain);
    }
    // The bits of 00 FB FF split into 0, 15, 47 and 63, written "APv/". The slash shows the
    // standard alphabet is in use, and the leading zero byte must not end the input.
    const Bytes binary = {0x00, 0xFB, 0xFF, 0x3E};
    EXPECT_EQ(host::Base64Encode(binary), "APv/Pg==");
    EXPECT_EQ(host::Base64Decode(" APv/\r\nPg== "), binary);  // white space is skipped
    // These break the rules in turn: length not a multiple of four, data after padding, a single
    // digit that cannot fill a byte, a foreign character, and padding in the wrong place.
    for (const char* bad : {"Zg=", "Zm9", "Zg==Zg==", "Z===", "Zm9v!A==", "Zm=v", "=Zm9"})
        EXPECT_FALSE(host::Base64Decode(bad)) << bad;
}

TEST(Aes, CbcMatchesThePublishedVectorAndChecksPadding) {
    // The first two blocks of the CBC-AES128 example of NIST SP 800-38A.
    const Bytes key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    // Two blocks are needed to test chaining, because the second cipher block depends on the
    // first.
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    const Bytes cipher = FromHex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
    EXPECT_EQ(host::AesCbcEncrypt(plain, key, iv, host::AesPadding::None), cipher);
    EXPECT_EQ(host::AesCbcDecrypt(cipher, key, iv, host::AesPadding::None), plain);

    // PKCS#7 always adds a block's worth at most and strips it again.
    for (std::string text : {"", "short", "exactly 16 bytes", "a little longer than one block"}) {
        auto sealed = host::AesCbcEncrypt(AsBytes(text), key, iv);
        ASSERT_TRUE(sealed);
        // The padding is never empty: 5 bytes give 16, but 16 bytes give 32, because a text that
        // already fits gets a whole extra block.
        EXPECT_EQ(sealed->size(), (text.size() / 16 + 1) * 16);
        EXPECT_EQ(host::AsText(*host::AesCbcDecrypt(*sealed, key, iv)), text);
    }
    // Key, IV and text are fixed, so the garbled block is the same on each run. With random input
    // it could now and then end in valid padding by chance.
    auto sealed = *host::AesCbcEncrypt(AsBytes("secret"), key, iv);
    sealed.back() ^= 1;  // corrupts the padding of the last block
    EXPECT_FALSE(host::AesCbcDecrypt(sealed, key, iv));

    // Zero padding fills to a block only when needed and takes nothing away.
    auto zeros = host::AesCbcEncrypt(AsBytes("12345"), key, iv, host::AesPadding::Zeros);
    ASSERT_EQ(zeros->size(), 16u);
    auto opened = host::AesCbcDecrypt(*zeros, key, iv, host::AesPadding::Zeros);
    EXPECT_EQ(host::AsText(*opened), std::string("12345") + std::string(11, '\0'));
    // The 32 bytes already fill two blocks, so the result equals the one without padding.
    EXPECT_EQ(host::AesCbcEncrypt(plain, key, iv, host::AesPadding::Zeros), cipher);

    EXPECT_FALSE(host::AesCbcEncrypt(plain, FromHex("0011"), iv));  // no such key size
    // CBC needs an IV of one block, 16 bytes, and this one has two.
    EXPECT_FALSE(host::AesCbcEncrypt(plain, key, FromHex("0011")));
    EXPECT_FALSE(host::AesCbcEncrypt(AsBytes("odd"), key, iv, host::AesPadding::None));
    EXPECT_FALSE(host::AesCbcDecrypt(AsBytes("not whole blocks"), key, iv));
    EXPECT_TRUE(host::AesCbcEncrypt(plain, Bytes(32, 7), iv));  // AES-256
}

TEST(Aes, GcmSealsOpensAndRefusesWhatWasChanged) {
    const host::Bytes key = host::RandomBytes(32);
    const auto sealed = host::AesGcmSeal(host::AsBytes("the secret"), key, host::AsBytes("KEY"));
    ASSERT_TRUE(sealed);
    // GCM adds no padding: a 12-byte nonce, the ten bytes of text and a 16-byte tag make 38. The
    // third argument is not stored, so the opener has to supply it again.
    EXPECT_EQ(sealed->size(), 12u + 10u + 16u);
    EXPECT_EQ(host::AsText(*host::AesGcmOpen(*sealed, key, host::AsBytes("KEY"))), "the secret");
    // A fresh nonce each time: the same text seals differently.
    EXPECT_NE(*host::AesGcmSeal(host::AsBytes("the secret"), key, host::AsBytes("KEY")), *sealed);

    host::Bytes changed = *sealed;
    changed[14] ^= 1;
    const host::Bytes cut(sealed->begin(), sealed->end() - 1);
    EXPECT_FALSE(host::AesGcmOpen(changed, key, host::AsBytes("KEY")));
    EXPECT_FALSE(host::AesGcmOpen(cut, key, host::AsBytes("KEY")));
    EXPECT_FALSE(host::AesGcmOpen(*sealed, host::RandomBytes(32), host::AsBytes("KEY")));
    EXPECT_FALSE(host::AesGcmOpen(*sealed, key, host::AsBytes("OTHER")));
    // A 16-byte key is a valid AES size, yet sealing refuses it.
    EXPECT_FALSE(host::AesGcmSeal(host::AsBytes("x"), host::RandomBytes(16)));
}

TEST(Gzip, RoundTripsAndRefusesBrokenOrOversizedStreams) {
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "tile " + std::to_string(i % 7) + " \xea\xb0\x80;";
    for (const std::string& sample : {std::string(), text}) {
        Bytes packed = host::GzipCompress(AsBytes(sample));
        // An empty gzip member still has a 10-byte header and an 8-byte trailer.
        ASSERT_GE(packed.size(), 18u);
        EXPECT_EQ(packed[0], 0x1f);  // gzip magic, not a bare zlib stream
        EXPECT_EQ(packed[1], 0x8b);
        EXPECT_EQ(host::AsText(*host::GzipDecompress(packed)), sample);
    }
    Bytes packed = host::GzipCompress(AsBytes(text));
    EXPECT_LT(packed.size(), text.size() / 4);

    // A gzip stream may hold several members in a row, and their contents are joined. Stopping
    // after the first would lose the second copy.
    Bytes twice = packed;
    twice.insert(twice.end(), packed.begin(), packed.end());
    EXPECT_EQ(host::AsText(*host::GzipDecompress(twice)), text + text);

    // Takes away the 8-byte trailer and the last two bytes of compressed data.
    Bytes cut(packed.begin(), packed.end() - 10);
    EXPECT_FALSE(host::GzipDecompress(cut));
    Bytes flipped = packed;
    flipped[flipped.size() / 2] ^= 0x55;
    EXPECT_FALSE(host::GzipDecompress(flipped));
    EXPECT_FALSE(host::GzipDecompress(AsBytes("plain text")));

    Bytes bomb = host::GzipCompress(Bytes(1 << 20, 0));
    // The limit counts unpacked bytes: this small stream grows to 1 MiB, far past 4096. The
    // default limit lets it through.
    EXPECT_FALSE(host::GzipDecompress(bomb, 4096));
    EXPECT_EQ(host::GzipDecompress(bomb)->size(), 1u << 20);
}

TEST(Guid, RandomVersionFourAndTextForms) {
    auto a = host::Guid::NewGuid();
    auto b = host::Guid::NewGuid();
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.IsEmpty());
    std::string text = a.ToString();
    ASSERT_EQ(text.size(), 36u);
    // With hyphens at 8, 13 and 18, index 14 holds the version digit. Index 19 holds the variant,
    // whose top bits 10 leave only 8, 9, a or b.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef-"), std::string::npos);

    auto known = *host::Guid::Parse("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
    EXPECT_EQ(known.ToString(), "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(known.ToString('N'), "0f8fad5bd9cb469fa16570867728950e");
    EXPECT_EQ(known.ToString('P'), "(0f8fad5b-d9cb-469f-a165-70867728950e)");
    for (char form : {'D', 'N', 'B', 'P'})
        EXPECT_EQ(host::Guid::Parse(known.ToString(form)), known) << form;
    // Refused in turn for a missing digit, a wrong separator, a letter outside hex and brackets
    // that do not match.
    for (const char* bad : {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b_d9cb-469f-a165-70867728950e",
                            "0f8fad5bd9cb469fa16570867728950g", "{0f8fad5b-d9cb-469f-a165-70867728950e)"})
        EXPECT_FALSE(host::Guid::Parse(bad)) << bad;
    EXPECT_TRUE(host::Guid().IsEmpty());
}

}  // namespace
