#pragma once

#include <QByteArray>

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
