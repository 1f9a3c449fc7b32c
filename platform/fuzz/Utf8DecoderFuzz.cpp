// libFuzzer entry for the UTF-8 decoder: any bytes, whole or in parts (each part in a buffer of
// its own size, so that a read past it is reported), must give the text and the judgement of
// Qt's decoder, and the check alone (nothing written) must agree. The same entry replays the corpus under ctest,
// also under AddressSanitizer.
#include "platform/AnsiCodec.h"

#include <QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Feeds the bytes to the decoder in parts of the given size; false when it failed.
bool Feed(Utf8Decoder& decoder, Utf8Decoder& checker, const std::uint8_t* data, std::size_t size,
          std::size_t part, QString& text)
{
    bool ok = true;
    for (std::size_t at = 0; at < size; at += part) {
        const std::size_t length = std::min(part, size - at);
        const auto own = std::make_unique<char[]>(length);
        std::memcpy(own.get(), data + at, length);
        ok = decoder.Decode(own.get(), qsizetype(length), text) && ok;
        checker.Check(own.get(), qsizetype(length));
    }
    return decoder.Finish(text) && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QStringDecoder qt(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString expected = qt.decode(QByteArrayView(data, qsizetype(size)));
    const bool valid = !qt.hasError();
    const std::size_t part = 1 + (size > 0 ? data[size - 1] % 19 : 0);
    for (std::size_t length : {size + 1, part}) {
        Utf8Decoder replacing(Utf8Decoder::Errors::Replace);
        Utf8Decoder unused;
        QString text;
        Check(Feed(replacing, unused, data, size, length, text));
        Check(text == expected);

        Utf8Decoder strict;
        Utf8Decoder checker;
        QString strictText;
        Check(Feed(strict, checker, data, size, length, strictText) == valid);
        Check(checker.IsValid() == valid);
        Check(!valid || strictText == expected);
    }
    return 0;
}
