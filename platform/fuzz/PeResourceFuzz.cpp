// libFuzzer entry for the PE resource reader: any bytes must be refused or read cleanly,
// never read out of bounds. The same entry replays the regression corpus under ctest.
#include "PeResourceReader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PeResourceReader reader;
    if (!reader.OpenData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        return 0;
    QByteArray bytes;
    const QStringList names = reader.RcDataNames();
    for (const QString& name : names) {
        if (reader.FindRcData(name.toLower(), &bytes))
            (void)bytes.size();
    }
    reader.FindRcData(QStringLiteral("BTN_CLOSE_NOR"), &bytes);
    return 0;
}
