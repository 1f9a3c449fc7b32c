#pragma once

// What every part of the .xls reader does with the file's bytes and its failures: little-endian
// fields read at offsets the caller has checked against the bytes there, and a failure that
// leaves its message for the caller.

#include <QByteArrayView>
#include <QString>
#include <QtEndian>

namespace XlsKit
{

inline quint16 U16At(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.data() + at);
}

inline quint32 U32At(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.data() + at);
}

inline quint64 U64At(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint64>(data.data() + at);
}

// Always false, so that a check can end its function with `return Fail(error, ...)`.
inline bool Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace XlsKit
