#include "payload/ProtectedValue.h"

#include "common/text/Utf.h"

#include <lyr/BuildSettings.h>

#include <gcrypt.h>

#include <cstring>
#include <mutex>

namespace lyr::payload {
namespace {

constexpr std::size_t kDigestSize = 48; // SHA-384
// Blowfish's 18 subkeys consume 72 key bytes; the hex text is longer, and
// the standard key schedule never reaches past these.
constexpr std::size_t kKeySize = 72;
constexpr std::size_t kCipherBlock = 8;

bool cryptoReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        if (gcry_check_version(GCRYPT_VERSION) == nullptr) {
            return;
        }
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        ready = true;
    });
    return ready;
}

// Overwrites key material in a way the optimiser cannot drop.
void wipe(void* p, std::size_t n) {
    volatile auto* v = static_cast<volatile unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = 0;
    }
}

// Hex text of the passphrase digest, cut to the key length.
bool deriveKey(std::string_view passphrase, char (&key)[kKeySize]) {
    if (!cryptoReady()) {
        return false;
    }
    unsigned char digest[kDigestSize];
    gcry_md_hash_buffer(GCRY_MD_SHA384, digest, passphrase.data(), passphrase.size());
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < kKeySize / 2; ++i) {
        key[2 * i] = kHex[digest[i] >> 4];
        key[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
    wipe(digest, sizeof digest);
    return true;
}

constexpr std::string_view kBuildPassphrase{build::kPassphrase, sizeof(build::kPassphrase) - 1};

} // namespace

bool runValueCipher(std::string_view passphrase, Bytes& data, bool encrypt) {
    if (data.empty() || data.size() % kCipherBlock != 0) {
        return false;
    }
    char key[kKeySize];
    if (!deriveKey(passphrase, key)) {
        return false;
    }
    gcry_cipher_hd_t cipher = nullptr;
    bool ok = gcry_cipher_open(&cipher, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CBC, 0) == 0;
    if (ok) {
        const unsigned char iv[kCipherBlock] = {};
        // libgcrypt refuses Blowfish keys whose S-boxes repeat an entry, which
        // other implementations accept; the derived key is what it is, so it is
        // taken as it comes. With weak keys allowed the key is set and the
        // weak-key code is only a notice.
        gcry_cipher_ctl(cipher, GCRYCTL_SET_ALLOW_WEAK_KEY, nullptr, 1);
        const gcry_error_t keyed = gcry_cipher_setkey(cipher, key, kKeySize);
        ok = (keyed == 0 || gcry_err_code(keyed) == GPG_ERR_WEAK_KEY) &&
             gcry_cipher_setiv(cipher, iv, sizeof iv) == 0;
        if (ok) {
            ok = (encrypt ? gcry_cipher_encrypt(cipher, data.data(), data.size(), nullptr, 0)
                          : gcry_cipher_decrypt(cipher, data.data(), data.size(), nullptr, 0)) == 0;
        }
        gcry_cipher_close(cipher);
    }
    wipe(key, sizeof key);
    return ok;
}

std::optional<std::string> derivedKeyText() {
    char key[kKeySize];
    if (!deriveKey(kBuildPassphrase, key)) {
        return std::nullopt;
    }
    std::string text(key, kKeySize);
    wipe(key, sizeof key);
    return text;
}

bool ProtectedValue::setPlainText(std::wstring_view text) {
    if (text.empty()) {
        return true;
    }
    cipher_ = Bytes();
    const std::u16string units = lyr::text::wideToUtf16(text);
    std::size_t size = 2 * units.size() + 2;
    size = (size + kCipherBlock - 1) / kCipherBlock * kCipherBlock;
    Bytes buffer(size, 0);
    for (std::size_t i = 0; i < units.size(); ++i) {
        buffer[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
        buffer[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
    }
    const bool ok = runValueCipher(kBuildPassphrase, buffer, true);
    if (ok) {
        cipher_ = std::move(buffer);
    } else {
        wipe(buffer.data(), buffer.size());
    }
    return ok;
}

std::wstring ProtectedValue::plainText() const {
    Bytes plain = cipher_;
    if (!runValueCipher(kBuildPassphrase, plain, false)) {
        return {};
    }
    std::u16string units;
    for (std::size_t i = 0; i + 1 < plain.size(); i += 2) {
        const auto unit = static_cast<char16_t>(plain[i] | (plain[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        units.push_back(unit);
    }
    wipe(plain.data(), plain.size());
    std::wstring text = lyr::text::utf16ToWide(units);
    wipe(units.data(), units.size() * sizeof(char16_t));
    return text;
}

} // namespace lyr::payload
