#pragma once

#include <QByteArray>
#include <QtEndian>

// Little-endian fields of a file's bytes, at offsets the caller has checked against its size.
inline quint16 U16(const QByteArray& data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

inline quint32 U32(const QByteArray& data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}
