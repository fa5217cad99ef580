/*
 * Tests the three parts on which package signatures rest: Ed25519 verification, the text that gets
 * signed and the base64 decoding of keys and signatures. Verification is tried first with
 * published vectors and then with key pairs made during the test. Most checks damage one input
 * slightly and expect a refusal, because text, key and signature have to match to the last bit.
 */
#include "updates/update_signature.h"

#include "release_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillery {
namespace {

using test::from_hex;

TEST(UpdateSignature, Rfc8032Vectors) {
    // All three members are written in hex and decoded before use. The first vector has an empty
    // message, which is valid input.
    struct Vector {
        std::string public_key, message, signature;
    };
    const std::vector<Vector> vectors = {
        {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
        {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
        {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
         "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
    };
    for (const auto& v : vectors) {
        const std::string key = from_hex(v.public_key);
        const std::string message = from_hex(v.message);
        std::string signature = from_hex(v.signature);
        EXPECT_TRUE(verify_ed25519(key, signature, message)) << v.public_key;
        // This damages the local copy, so the last check decodes the signature again. There the
        // signature is intact and the longer message is the reason for the refusal.
        signature[10] = static_cast<char>(signature[10] ^ 0x01);
        EXPECT_FALSE(verify_ed25519(key, signature, message)) << v.public_key;
        EXPECT_FALSE(verify_ed25519(key, from_hex(v.signature), message + "x")) << v.public_key;
    }
}

TEST(UpdateSignature, KeyPairMadeNow) {
    const test::ReleaseKey key;
    const test::ReleaseKey other;
    const std::string text = update_signed_text("1.2.0", 1048576, std::string(64, 'a'));
    const std::string signature = key.sign(text);
    // The result is used without a test, so public_base64() has to give base64 that the strict
    // decoder accepts.
    const std::string public_key = *decode_canonical_base64(key.public_base64());
    EXPECT_TRUE(verify_ed25519(public_key, signature, text));
    EXPECT_FALSE(verify_ed25519(*decode_canonical_base64(other.public_base64()), signature, text));
    for (std::size_t bit = 0; bit < 8; ++bit) {
        std::string flipped = signature;
        // Byte 63 is the highest byte of the number S in an Ed25519 signature, stored low byte
        // first. S must stay below a bound just over 2 to the power 252, so the top bits are zero
        // in a valid signature. A verifier that ignored them would accept several forms of one
        // signature.
        flipped[63] = static_cast<char>(flipped[63] ^ (1 << bit));
        EXPECT_FALSE(verify_ed25519(public_key, flipped, text)) << bit;
    }
    // Wrong lengths must be refused, not cut or padded: 63 and 65 bytes for the signature, then 31
    // for the key.
    EXPECT_FALSE(verify_ed25519(public_key, signature.substr(0, 63), text));
    EXPECT_FALSE(verify_ed25519(public_key, signature + "x", text));
    EXPECT_FALSE(verify_ed25519(public_key.substr(0, 31), signature, text));
    // A carriage return in the signed text is a different text.
    std::string with_cr = text;
    with_cr.insert(with_cr.find('\n'), "\r");
    EXPECT_FALSE(verify_ed25519(public_key, signature, with_cr));
    // The reverse case: the signature covers the text with the carriage return, and the text
    // without it is checked.
    EXPECT_FALSE(verify_ed25519(public_key, key.sign(with_cr), text));
}

TEST(UpdateSignature, SignedTextHasFiveLines) {
    // The space after the version stays in the text, and the last line also ends with a line
    // break. A signing tool must produce the same bytes.
    EXPECT_EQ(update_signed_text("1.2.0 ", 1048576, "ab"), "quillery-update:v1\nwindows\n1.2.0 \n1048576\nab\n");
}

TEST(UpdateSignature, Base64IsCanonicalOnly) {
    EXPECT_EQ(decode_canonical_base64("TWFu"), "Man");
    EXPECT_EQ(decode_canonical_base64("TWE="), "Ma");
    EXPECT_EQ(decode_canonical_base64("TQ=="), "M");
    // "+" is 62 and "/" is 63, so the four groups 111110 111111 111110 111111 form the bytes FB FF
    // BF.
    EXPECT_EQ(decode_canonical_base64("+/+/"), "\xfb\xff\xbf");
    // Empty text is valid and decodes to an empty value, which is different from a refusal.
    EXPECT_EQ(decode_canonical_base64(""), "");
    // Every byte sequence may have one accepted spelling. In "TWE=" the last two bits of "E"
    // (000100) are unused and zero; "F" (000101) would decode to the same "Ma" but sets one of
    // them. In the same way "TR==" sets an unused bit that "TQ==" leaves at zero.
    const std::vector<std::string> refused = {
        "TWE",       // padding missing
        "TQ",        // padding missing
        "TWF=",      // unused bits set
        "TR==",      // unused bits set
        "TW E",      // white space inside
        "TWFu\n",    // line break
        "TQ==TWFu",  // padding before the end
        "T===",      // too much padding
        "TW=u",      // padding inside a group
        "TWF-",      // URL-safe alphabet
        "TWF_",
    };
    for (const auto& text : refused) EXPECT_FALSE(decode_canonical_base64(text)) << text;
}

}  // namespace
}  // namespace quillery
