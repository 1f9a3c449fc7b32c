/*
 * Implements AES-128 CBC text encryption with PKCS #7 padding and Base64 transport on Crypto++,
 * plus a small hand-written Base64 coder. TextCipher keys a Keyed block once, and every Encrypt,
 * Decrypt and EncryptToBase64 call resynchronizes to the stored IV, so results do not depend on
 * earlier calls. The calls reuse the Keyed scratch buffers, which is why one cipher serves one
 * thread at a time. The free functions build a throwaway TextCipher per call, with the
 * deployment's key and IV or the caller's.
 */
#include "service/Textcipher.h"

#include "service/Deployment.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// AES block size in bytes, and also the key and IV length used, giving AES-128.
constexpr int kBlock = 16;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each Base64 character, -1 for every byte outside the alphabet.
constexpr std::array<signed char, 256> MakeDecodeTable()
{
    std::array<signed char, 256> table{};
    for (signed char& v : table)
        v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}
// Built at compile time; lookups index it through unsigned char, so bytes above 127 hit -1 and
// never a negative index.
constexpr std::array<signed char, 256> kDecode = MakeDecodeTable();

using Byte = CryptoPP::byte;

// The text up to its first zero byte.
qsizetype UpToZero(QByteArrayView text)
{
    // memchr is skipped for an empty view, whose data may be null; the full size is returned when
    // no zero byte is found.
    const void* zero = text.isEmpty() ? nullptr : std::memchr(text.data(), 0, static_cast<size_t>(text.size()));
    return zero ? static_cast<const char*>(zero) - text.data() : text.size();
}

// Rounds up to whole 3-byte groups: 5 bytes give (5+2)/3*4 = 8 characters, and 48 bytes give 64.
constexpr qsizetype Base64Size(qsizetype bytes) { return (bytes + 2) / 3 * 4; }

// Standard Base64 with "=" padding, no line breaks; out holds Base64Size(size) characters.
void EncodeBase64(const Byte* in, qsizetype size, char* out)
{
    qsizetype i = 0;
    // Each full 3-byte group becomes four characters, six bits each from the 24-bit value.
    for (; i + 3 <= size; i += 3) {
        const unsigned v = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        *out++ = kAlphabet[v >> 18];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = kAlphabet[v & 63];
    }
    // One or two leftover bytes: 5 bytes leave i = 3 with two true, giving three characters and
    // one "="; a single leftover byte gives two characters and "==".
    if (i < size) {
        const bool two = i + 1 < size;
        const unsigned v = unsigned(in[i]) << 16 | (two ? unsigned(in[i + 1]) << 8 : 0u);
        *out++ = kAlphabet[v >> 18];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = two ? kAlphabet[(v >> 6) & 63] : '=';
        *out++ = '=';
    }
}

// Every character of the alphabet adds six bits and every full byte is kept; anything else
// is skipped, and bits that make no full byte at the end are dropped.
void DecodeBase64(QByteArrayView text, std::vector<Byte>& out)
{
    // Upper bound of 3 bytes per 4 characters plus 3 for a partial group: 8 characters reserve 9
    // bytes, 6 are used, and the vector is trimmed afterwards.
    out.resize(static_cast<size_t>(text.size() / 4 * 3 + 3));
    Byte* to = out.data();
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = kDecode[static_cast<unsigned char>(c)];
        if (v < 0)
            continue;
        // bits keeps growing, but the Byte cast keeps only the 8 bits just above count, so higher
        // bits never affect the output.
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            *to++ = static_cast<Byte>(bits >> count);
        }
    }
    out.resize(static_cast<size_t>(to - out.data()));
}

} // namespace

// Per-key state: both CBC directions keyed once, the IV kept for resynchronizing before every
// text, and reused buffers; scratch holds encryption input or decoded ciphertext, and plain holds
// decrypted output.
struct TextCipher::Keyed
{
    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption encryption;
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption decryption;
    Byte iv[kBlock];
    std::vector<Byte> scratch;
    std::vector<Byte> plain;
};

TextCipher::TextCipher(const QByteArray& key, const QByteArray& iv)
{
    // A short key or IV leaves m_keyed null, which every method reports as failure; only the first
    // 16 bytes of each are read.
    if (key.size() < kBlock || iv.size() < kBlock)
        return;
    try {
        auto keyed = std::make_unique<Keyed>();
        const auto* k = reinterpret_cast<const Byte*>(key.constData());
        std::memcpy(keyed->iv, iv.constData(), kBlock);
        keyed->encryption.SetKeyWithIV(k, kBlock, keyed->iv, kBlock);
        keyed->decryption.SetKeyWithIV(k, kBlock, keyed->iv, kBlock);
        m_keyed = std::move(keyed);
    } catch (...) {
        // A Crypto++ keying exception also leaves the cipher invalid instead of escaping the
        // constructor.
        m_keyed.reset();
    }
}

TextCipher::~TextCipher() = default;

bool TextCipher::IsValid() const { return m_keyed != nullptr; }

int TextCipher::Encrypt(QByteArrayView plain, QByteArray& out)
{
    if (!m_keyed)
        return 0;
    try {
        const qsizetype size = UpToZero(plain);
        // PKCS #7: 1 to 16 bytes of padding, always.
        const qsizetype padded = (size / kBlock + 1) * kBlock;
        std::vector<Byte>& block = m_keyed->scratch;
        block.resize(static_cast<size_t>(padded));
        if (size > 0)
            std::memcpy(block.data(), plain.data(), static_cast<size_t>(size));
        std::memset(block.data() + size, static_cast<int>(padded - size), static_cast<size_t>(padded - size));
        // Restarts CBC from the stored IV, making each text independent of earlier calls on this
        // cipher.
        m_keyed->encryption.Resynchronize(m_keyed->iv, kBlock);
        m_keyed->encryption.ProcessData(block.data(), block.data(), static_cast<size_t>(padded));
        // Appends after what out already holds instead of replacing it.
        const qsizetype start = out.size();
        out.resize(start + Base64Size(padded));
        EncodeBase64(block.data(), padded, out.data() + start);
        return 1;
    } catch (...) {
        return 0;
    }
}

int TextCipher::Decrypt(QByteArrayView base64, QByteArray& out)
{
    if (!m_keyed)
        return 0;
    try {
        std::vector<Byte>& raw = m_keyed->scratch;
        DecodeBase64(base64.first(UpToZero(base64)), raw);
        // Only the text before a zero byte is decoded; ciphertext that is empty or not whole
        // blocks is rejected before decryption.
        if (raw.empty() || raw.size() % kBlock != 0)
            return 0;
        std::vector<Byte>& plain = m_keyed->plain;
        plain.resize(raw.size());
        m_keyed->decryption.Resynchronize(m_keyed->iv, kBlock);
        m_keyed->decryption.ProcessData(plain.data(), raw.data(), raw.size());
        // The last byte must be 1 to 16 and that many final bytes must all equal it; raw holds at
        // least one block, so plain.size() - pad cannot underflow.
        const Byte pad = plain.back();
        if (pad < 1 || pad > kBlock)
            return 0;
        for (size_t i = plain.size() - pad; i < plain.size(); ++i)
            if (plain[i] != pad)
                return 0;
        out.append(reinterpret_cast<const char*>(plain.data()), static_cast<qsizetype>(plain.size() - pad));
        return 1;
    } catch (...) {
        return 0;
    }
}

int TextCipher::EncryptToBase64(const QList<QByteArrayView>& pieces, const Writer& write)
{
    if (!m_keyed)
        return 0;
    try {
        // Parts of a size that divides into whole blocks and whole Base64 groups, so that
        // only the last one carries "=".
        constexpr qsizetype kPart = 3 * kBlock * 1024;
        std::vector<Byte>& part = m_keyed->scratch;
        // One extra block so the final part can take up to 16 padding bytes after a nearly full
        // kPart.
        part.resize(static_cast<size_t>(kPart + kBlock));
        QByteArray encoded(Base64Size(kPart + kBlock), Qt::Uninitialized);
        // Encrypts in place and continues the CBC chain kept in the encryption object, so
        // consecutive parts form one ciphertext; a false from write aborts the whole call.
        const auto sendPart = [&](qsizetype length) {
            m_keyed->encryption.ProcessData(part.data(), part.data(), static_cast<size_t>(length));
            EncodeBase64(part.data(), length, encoded.data());
            return write(encoded.constData(), Base64Size(length));
        };
        m_keyed->encryption.Resynchronize(m_keyed->iv, kBlock);
        qsizetype filled = 0;
        for (const QByteArrayView piece : pieces) {
            const qsizetype size = UpToZero(piece);
            for (qsizetype taken = 0; taken < size;) {
                const qsizetype n = std::min(size - taken, kPart - filled);
                std::memcpy(part.data() + filled, piece.data() + taken, static_cast<size_t>(n));
                filled += n;
                taken += n;
                if (filled == kPart) {
                    if (!sendPart(kPart))
                        return 0;
                    filled = 0;
                }
            }
            // A piece containing a zero byte ends the text, and later pieces are ignored, matching
            // Encrypt on the joined text.
            if (size < piece.size())
                break; // the text ends at its first zero byte
        }
        // Same PKCS #7 rule as Encrypt: filled of 0 after a full part, or any multiple of 16, gets
        // a whole block of padding.
        const qsizetype padding = kBlock - filled % kBlock;
        std::memset(part.data() + filled, static_cast<int>(padding), static_cast<size_t>(padding));
        return sendPart(filled + padding) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int EncryptText(const QByteArray& plain, QByteArray& out)
{
    // Each call builds and keys a new cipher; repeated texts are cheaper through one TextCipher.
    return TextCipher(Deployment::CipherKey(), Deployment::CipherIv()).Encrypt(plain, out);
}

int DecryptText(const QByteArray& base64, QByteArray& out)
{
    return TextCipher(Deployment::CipherKey(), Deployment::CipherIv()).Decrypt(base64, out);
}

int EncryptTextWithKey(const QByteArray& key, const QByteArray& iv, const QByteArray& plain, QByteArray& out)
{
    return TextCipher(key, iv).Encrypt(plain, out);
}

int DecryptTextWithKey(const QByteArray& key, const QByteArray& iv, const QByteArray& base64, QByteArray& out)
{
    return TextCipher(key, iv).Decrypt(base64, out);
}
