/*
 * Checks the value cipher behind ProtectedValue and the name lookups of ProjectSettings through
 * their public calls. Vectors from the included known-answer table pin the derived key text and
 * the exact ciphertext bytes, so those tests run only when the build uses the default passphrase;
 * the other tests hold for any passphrase. Text goes in through setPlainText and comes out through
 * plainText, while ciphertext and setCiphertext expose and replace the stored bytes. The tests
 * check block sizing, that reading leaves the stored bytes as they were, and what empty or partial
 * input gives.
 */
#include "payload/ProjectSettings.h"
#include "payload/ProtectedValue.h"

#include "tests/support/ByteHelpers.h"

#include <lyr/BuildSettings.h>

#include <gtest/gtest.h>

#include <cstring>

namespace lyr::payload {
namespace {

// One vector: a wide plain text and the ciphertext it must encrypt to, as hex; the weak-key table
// uses the same shape.
struct KnownAnswer {
    const wchar_t* plain;
    const char* cipherHex;
};
#include "tests/payload/KnownAnswers.inc"

// The answers were computed for the default passphrase; a build with its own
// passphrase cannot be checked against them.
#define SKIP_UNLESS_DEFAULT_PASSPHRASE()                                                           \
    if (std::strcmp(build::kPassphrase, kKnownPassphrase) != 0)                                    \
    GTEST_SKIP() << "known answers are for the default passphrase only"

TEST(ProtectedValue, KeyIsTheHexDigestOfThePassphrase) {
    SKIP_UNLESS_DEFAULT_PASSPHRASE();
    EXPECT_EQ(derivedKeyText(), std::string(kKnownKeyText));
}

TEST(ProtectedValue, EncryptsAndDecryptsLikeAnIndependentImplementation) {
    SKIP_UNLESS_DEFAULT_PASSPHRASE();
    // Each vector is checked in both directions. A fresh value must encrypt the text to exactly
    // the stored hex, and a second value fed that hex must decrypt it back, so neither direction
    // can pass just by undoing the other.
    for (const KnownAnswer& answer : kKnownAnswers) {
        ProtectedValue value;
        ASSERT_TRUE(value.setPlainText(answer.plain));
        EXPECT_EQ(test::hexOf(value.ciphertext()), answer.cipherHex);

        ProtectedValue stored;
        stored.setCiphertext(test::bytesOfHex(answer.cipherHex));
        EXPECT_EQ(stored.plainText(), answer.plain);
    }
}

// A passphrase whose key libgcrypt calls weak; Node.js's Blowfish uses it as
// any other key, and so must we, or every value of such a build reads empty.
TEST(ProtectedValue, KeyThatLibgcryptCallsWeakStillEncryptsAndDecrypts) {
    // runValueCipher takes its passphrase as an argument, so this test needs no default-passphrase
    // guard.
    for (const KnownAnswer& answer : kWeakKeyAnswers) {
        const std::wstring_view plain = answer.plain;
        // The buffer holds each character as two bytes plus a two-byte terminator, rounded up to a
        // multiple of eight, and its zero fill supplies the terminator and padding. For example,
        // three characters need 8 bytes and stay at 8, while four need 10 and become 16.
        Bytes data(((plain.size() + 1) * 2 + 7) / 8 * 8, 0);
        for (std::size_t i = 0; i < plain.size(); ++i) {
            // Characters are written as one little-endian 16-bit unit each, so any character above
            // 0xFFFF would not fit that layout.
            ASSERT_LT(static_cast<unsigned>(plain[i]), 0x10000u);
            data[2 * i] = static_cast<std::uint8_t>(plain[i] & 0xFF);
            data[2 * i + 1] = static_cast<std::uint8_t>(plain[i] >> 8);
        }
        // Kept before the in-place encryption, so the decryption must restore these exact bytes,
        // padding included.
        const Bytes plainBytes = data;
        // true encrypts and false decrypts, both in place on data.
        ASSERT_TRUE(runValueCipher(kWeakKeyPassphrase, data, true));
        EXPECT_EQ(test::hexOf(data), answer.cipherHex);
        ASSERT_TRUE(runValueCipher(kWeakKeyPassphrase, data, false));
        EXPECT_EQ(data, plainBytes);
    }
}

// Decrypted bytes with no zero unit still give text; plainText stops at the buffer's end instead
// of failing.
TEST(ProtectedValue, TextWithoutTerminatorRunsToTheEndOfTheBuffer) {
    SKIP_UNLESS_DEFAULT_PASSPHRASE();
    ProtectedValue value;
    value.setCiphertext(test::bytesOfHex(kUnterminatedAbcd));
    EXPECT_EQ(value.plainText(), L"abcd");
}

TEST(ProtectedValue, CiphertextSizeIsTextAndTerminatorRoundedToEight) {
    // Each size is (units + 1) * 2 rounded up to eight. "abcd" needs 10 bytes and gives 16,
    // "abcdefgh" needs 18 and gives 24, and 100 characters need 202 and give 208.
    const std::pair<std::wstring, std::size_t> cases[] = {
        {L"a", 8},
        {L"abc", 8},
        {L"abcd", 16},
        {L"abcdefg", 16},
        {L"abcdefgh", 24},
        {L"\U0001D11E", 8},
        {std::wstring(100, L'x'), 208},
    };
    for (const auto& [plain, size] : cases) {
        ProtectedValue value;
        ASSERT_TRUE(value.setPlainText(plain));
        EXPECT_EQ(value.ciphertext().size(), size) << plain.size() << " characters";
        EXPECT_EQ(value.plainText(), plain);
    }
}

// Setting empty text succeeds but writes nothing, so it cannot be used to clear a value; the later
// block checks that the old ciphertext and text survive.
TEST(ProtectedValue, EmptyTextLeavesTheValueUnchanged) {
    ProtectedValue value;
    EXPECT_TRUE(value.setPlainText(L""));
    EXPECT_TRUE(value.empty());
    EXPECT_EQ(value.plainText(), L"");

    ASSERT_TRUE(value.setPlainText(L"kept"));
    const Bytes before = value.ciphertext();
    EXPECT_TRUE(value.setPlainText(L""));
    EXPECT_EQ(value.ciphertext(), before);
    EXPECT_EQ(value.plainText(), L"kept");
}

TEST(ProtectedValue, CiphertextOfPartialBlocksReadsAsEmpty) {
    // None of these sizes is a multiple of eight, so there is no whole block; plainText answers
    // with empty text.
    for (const std::size_t size : {1u, 7u, 12u, 17u}) {
        ProtectedValue value;
        value.setCiphertext(test::patternBytes(size));
        EXPECT_EQ(value.plainText(), L"") << size << " bytes";
    }
}

// Reading twice gives the same text, and the stored bytes are unchanged afterwards.
TEST(ProtectedValue, ReadingLeavesTheCiphertextAlone) {
    ProtectedValue value;
    ASSERT_TRUE(value.setPlainText(L"secret"));
    const Bytes before = value.ciphertext();
    EXPECT_EQ(value.plainText(), L"secret");
    EXPECT_EQ(value.plainText(), L"secret");
    EXPECT_EQ(value.ciphertext(), before);
}

// Lookups are case-sensitive, the secure and global maps are separate, and a missing name, even an
// empty one, gives kNotFound.
TEST(ProtectedValue, LookUpsByNameAreExactAndAnswerNotFound) {
    ProjectSettings settings;
    settings.secureValues[L"Key"].setPlainText(L"one");
    settings.globalVariables[L"g"].setPlainText(L"two");
    // operator[] creates an entry that was never set; it reads as an empty string, which is
    // distinct from kNotFound.
    settings.secureValues[L"empty"];

    EXPECT_EQ(settings.secureValue(L"Key"), L"one");
    EXPECT_EQ(settings.secureValue(L"key"), kNotFound);
    EXPECT_EQ(settings.secureValue(L"g"), kNotFound);
    EXPECT_EQ(settings.secureValue(L"empty"), L"");
    EXPECT_EQ(settings.globalVariable(L"g"), L"two");
    EXPECT_EQ(settings.globalVariable(L"Key"), kNotFound);
    EXPECT_EQ(settings.globalVariable(L""), kNotFound);
}

} // namespace
} // namespace lyr::payload
