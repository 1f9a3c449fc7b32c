// libFuzzer entry for the PE resource reader: any bytes must be refused with a reason or read
// cleanly, never read out of bounds; every resource it lists and finds is bytes of the file.
// The same entry replays the regression corpus under ctest.
#include "PeResourceReader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    PeResourceReader reader;
    if (!reader.OpenData(file)) {
        Check(!reader.IsOpen() && !reader.ErrorString().isEmpty() && reader.RcDataNames().isEmpty());
        return 0;
    }
    QByteArray bytes;
    const QStringList names = reader.RcDataNames();
    for (const QString& name : names) {
        const bool found = reader.FindRcData(name, &bytes);
        Check(found == reader.HasRcData(name));
        Check(!found || file.contains(bytes));
    }
    if (reader.FindRcData(QStringLiteral("BTN_CLOSE_NOR"), &bytes))
        Check(file.contains(bytes));
    return 0;
}
