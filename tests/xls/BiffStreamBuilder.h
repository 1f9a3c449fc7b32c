#pragma once

// Workbook streams for the reader tests, record by record: the globals (BOF, what the test adds,
// one BOUNDSHEET per sheet, EOF), then each sheet's substream (BOF, its records, EOF), with the
// BOUNDSHEET offsets filled in. BIFF8 by default; BIFF5 streams take their texts as raw bytes.

#include "xls/XlsBiffRecords.h"
#include "xls/XlsBiffStream.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

class BiffStreamBuilder
{
public:
    explicit BiffStreamBuilder(bool biff8 = true) : biff8_(biff8) {}

    BiffStreamBuilder& Global(quint16 type, const QByteArray& payload)
    {
        Append(globals_, type, payload);
        return *this;
    }
    // A sheet listed by a BOUNDSHEET of `kind` (0 worksheet, 2 chart); a BIFF5 name is raw bytes.
    BiffStreamBuilder& Sheet(const QString& name, quint8 kind = XlsKit::Biff::kWorksheetKind,
                             const QByteArray& biff5Name = {})
    {
        sheets_.append({name, biff5Name, kind, {}});
        return *this;
    }
    // A record of the sheet added last.
    BiffStreamBuilder& Record(quint16 type, const QByteArray& payload)
    {
        Append(sheets_.last().records, type, payload);
        return *this;
    }
    // Writes the sheets' substreams in the reverse order of their BOUNDSHEETs.
    BiffStreamBuilder& ReverseSubstreams()
    {
        reverse_ = true;
        return *this;
    }

    QByteArray Build() const
    {
        QByteArray globals;
        Append(globals, XlsKit::Biff::kBof, Bof(XlsKit::Biff::kGlobalsSubstream));
        globals.append(globals_);
        QList<qsizetype> offsetAt;
        for (const SheetRecords& sheet : sheets_) {
            XlsKit::BiffPayload p;
            p.U32(0).U8(0).U8(sheet.kind);
            if (biff8_)
                p.ShortString(sheet.name);
            else
                p.U8(quint8(sheet.biff5Name.size()));
            QByteArray payload = p.Bytes();
            if (!biff8_)
                payload.append(sheet.biff5Name);
            offsetAt.append(globals.size() + 4);
            Append(globals, XlsKit::Biff::kBoundSheet, payload);
        }
        Append(globals, XlsKit::Biff::kEof, {});
        QByteArray stream = globals;
        QList<int> order;
        for (int i = 0; i < sheets_.size(); ++i)
            order.append(reverse_ ? int(sheets_.size()) - 1 - i : i);
        for (int i : order) {
            qToLittleEndian(quint32(stream.size()), stream.data() + offsetAt[i]);
            Append(stream, XlsKit::Biff::kBof, Bof(XlsKit::Biff::kWorksheetSubstream));
            stream.append(sheets_[i].records);
            Append(stream, XlsKit::Biff::kEof, {});
        }
        return stream;
    }

    QByteArray Bof(quint16 substream) const
    {
        XlsKit::BiffPayload p;
        p.U16(biff8_ ? XlsKit::Biff::kBiff8Version : XlsKit::Biff::kBiff5Version).U16(substream);
        p.U16(0x0DBB).U16(0x07CC);
        if (biff8_)
            p.U32(0).U32(6);
        return p.Bytes();
    }

    // Appends a record without the writer's size check, so that tests can write any length.
    static void Append(QByteArray& stream, quint16 type, const QByteArray& payload)
    {
        char header[4];
        qToLittleEndian(type, header);
        qToLittleEndian(quint16(payload.size()), header + 2);
        stream.append(header, 4);
        stream.append(payload);
    }

private:
    struct SheetRecords
    {
        QString name;
        QByteArray biff5Name;
        quint8 kind;
        QByteArray records;
    };

    bool biff8_;
    QByteArray globals_;
    QList<SheetRecords> sheets_;
    bool reverse_ = false;
};

// The row, column and format index that begin every cell record.
inline XlsKit::BiffPayload CellAt(int row, int column)
{
    XlsKit::BiffPayload p;
    p.U16(quint16(row)).U16(quint16(column)).U16(15);
    return p;
}

// A BIFF8 string as LABEL and STRING records hold it: length, option byte, characters.
inline QByteArray UnicodeText(const QString& text, bool highByte)
{
    XlsKit::BiffPayload p;
    p.U16(quint16(text.size())).U8(highByte ? 1 : 0).Chars(text, highByte);
    return p.Bytes();
}

// A BIFF5 string: length and the bytes as they are.
inline QByteArray ByteText(const QByteArray& bytes)
{
    XlsKit::BiffPayload p;
    p.U16(quint16(bytes.size()));
    return p.Bytes() + bytes;
}
