#pragma once

// The shared string table of a BIFF8 workbook: every distinct cell text once, written as an SST
// record followed by as many CONTINUE records as it takes, and the EXTSST index Excel uses to
// find strings in it.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace XlsKit
{

class SharedStrings
{
public:
    // The index of `text` in the table, adding it on first use; counts one reference.
    quint32 Add(const QString& text);

    // Appends the SST, its CONTINUE records and the EXTSST record to `stream`. A string's
    // header (length and option byte) never spans two records; when its characters do, the
    // CONTINUE record holding the rest begins with a fresh option byte.
    void AppendTo(QByteArray& stream) const;

private:
    QStringList strings_;
    QHash<QString, quint32> index_;
    quint32 references_ = 0;
};

} // namespace XlsKit
