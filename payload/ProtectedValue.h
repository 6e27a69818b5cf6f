// Secret values (secure values, global variables), held encrypted with
// Blowfish-CBC in the payload and in memory, decrypted only on demand.
#pragma once

#include "payload/WholeFile.h"

#include <optional>
#include <string>
#include <string_view>

namespace lyr::payload {

// Answer of the look-ups by name when the project has no such value.
inline constexpr wchar_t kNotFound[] = L"lyr_notfound";

class ProtectedValue {
  public:
    bool empty() const { return cipher_.empty(); }
    const Bytes& ciphertext() const { return cipher_; }
    // Kind 1 of the payload: the stored bytes are the ciphertext as is.
    void setCiphertext(Bytes cipher) { cipher_ = std::move(cipher); }

    // Encrypts UTF-16LE text with its terminator, zero-filled to a multiple
    // of 8 bytes. An empty text leaves the value unchanged. False when the
    // cipher cannot be used (the value is then empty).
    bool setPlainText(std::wstring_view text);
    // Decrypts a copy. Empty for an empty value or a ciphertext whose size is
    // not a multiple of 8.
    std::wstring plainText() const;

  private:
    Bytes cipher_;
};

// The 72-byte Blowfish key: the first 72 lower-case hex digits of the
// SHA-384 digest of the build-time passphrase. Exposed for known-answer tests.
std::optional<std::string> derivedKeyText();

// Blowfish-CBC with a zero IV over whole 8-byte blocks, in place, keyed as
// above from the given passphrase. False when the data is not whole blocks or
// the cipher cannot be used.
bool runValueCipher(std::string_view passphrase, Bytes& data, bool encrypt);

} // namespace lyr::payload
