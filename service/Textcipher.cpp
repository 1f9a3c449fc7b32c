#include "Textcipher.h"

#include "Deployment.h"

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>

#include <string>

namespace {

constexpr int kBlock = 16;

QByteArray upToZero(const QByteArray& text)
{
    const qsizetype zero = text.indexOf('\0');
    return zero < 0 ? text : text.left(zero);
}

const CryptoPP::byte* bytes(const QByteArray& a) { return reinterpret_cast<const CryptoPP::byte*>(a.constData()); }

int encrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& plain, QByteArray& out)
{
    if (key.size() < kBlock || iv.size() < kBlock)
        return 0;
    try {
        CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption cipher(bytes(key), kBlock, bytes(iv));
        const QByteArray text = upToZero(plain);
        std::string base64;
        CryptoPP::StringSource source(
            bytes(text), static_cast<size_t>(text.size()), true,
            new CryptoPP::StreamTransformationFilter(
                cipher,
                new CryptoPP::Base64Encoder(new CryptoPP::StringSink(base64), false),
                CryptoPP::StreamTransformationFilter::PKCS_PADDING));
        out.append(base64.data(), static_cast<qsizetype>(base64.size()));
        return 1;
    } catch (...) {
        return 0;
    }
}

int decrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& base64, QByteArray& out)
{
    if (key.size() < kBlock || iv.size() < kBlock)
        return 0;
    try {
        const QByteArray text = upToZero(base64);
        std::string raw;
        // The decoder skips characters outside the Base64 alphabet (line breaks, blanks).
        CryptoPP::StringSource(bytes(text), static_cast<size_t>(text.size()), true,
                               new CryptoPP::Base64Decoder(new CryptoPP::StringSink(raw)));
        if (raw.empty() || raw.size() % kBlock != 0)
            return 0;
        CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption cipher(bytes(key), kBlock, bytes(iv));
        std::string plain;
        CryptoPP::StringSource(
            raw, true,
            new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::StringSink(plain),
                                                     CryptoPP::StreamTransformationFilter::PKCS_PADDING));
        out.append(plain.data(), static_cast<qsizetype>(plain.size()));
        return 1;
    } catch (...) {
        return 0;
    }
}

} // namespace

int EncryptText(const QByteArray& plain, QByteArray& out)
{
    return encrypt(Deployment::CipherKey(), Deployment::CipherIv(), plain, out);
}

int DecryptText(const QByteArray& base64, QByteArray& out)
{
    return decrypt(Deployment::CipherKey(), Deployment::CipherIv(), base64, out);
}

int EncryptTextWithKey(const QByteArray& key, const QByteArray& iv, const QByteArray& plain, QByteArray& out)
{
    return encrypt(key, iv, plain, out);
}

int DecryptTextWithKey(const QByteArray& key, const QByteArray& iv, const QByteArray& base64, QByteArray& out)
{
    return decrypt(key, iv, base64, out);
}
