#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <memory>

// AES-128 in CBC mode with PKCS #7 padding; the ciphertext travels as standard Base64
// without line breaks. The plaintext is taken up to its first zero byte. Each function
// returns 1 when done and 0 on failure, appends its result to out only on success, and
// never throws.

// With the built-in key and IV (the saved login id, the opt-out cache lines).
int EncryptText(const QByteArray& plain, QByteArray& out);
int DecryptText(const QByteArray& base64, QByteArray& out);

// With the first 16 bytes of the caller's key and IV (the send file); a key or IV shorter
// than 16 bytes fails.
int EncryptTextWithKey(const QByteArray& key, const QByteArray& iv, const QByteArray& plain, QByteArray& out);
int DecryptTextWithKey(const QByteArray& key, const QByteArray& iv, const QByteArray& base64, QByteArray& out);

// The same cipher keyed once for many texts (the lines of the opt-out cache, a whole send
// file): every text starts from the IV again, so each result is what the functions above
// give for it. One thread at a time.
class TextCipher
{
public:
    // Uses the first 16 bytes of each; shorter ones make a cipher that fails every call.
    TextCipher(const QByteArray& key, const QByteArray& iv);
    ~TextCipher();
    TextCipher(const TextCipher&) = delete;
    TextCipher& operator=(const TextCipher&) = delete;

    bool IsValid() const;
    int Encrypt(QByteArrayView plain, QByteArray& out);
    // Characters outside the Base64 alphabet (line breaks, blanks, "=") are skipped.
    int Decrypt(QByteArrayView base64, QByteArray& out);

    // Enciphers the pieces as one text (up to its first zero byte), without joining them,
    // and hands the Base64 of the ciphertext to write in parts, in order: what Encrypt gives
    // for the joined text. 1 when every part was taken.
    using Writer = std::function<bool(const char* data, qsizetype size)>;
    int EncryptToBase64(const QList<QByteArrayView>& pieces, const Writer& write);

private:
    struct Keyed;
    std::unique_ptr<Keyed> m_keyed;
};
