/*
 * Reads .xlsx files for the tests without the writer's code. ReadZipMembers walks the ZIP central
 * directory and inflates each deflated member with zlib. ReadXlsx then takes the sheet names from
 * workbook.xml, builds the shared string list and the cellXfs format list, and passes both to
 * ReadCells, which fills an XlsxSheet from sheet1.xml. Any missing part gives empty lists rather
 * than an error, except the workbook and first sheet.
 */
#include "tests/xls/XlsxReadBack.h"

#include "tests/xls/ByteFields.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtEndian>

#include <zlib.h>

namespace
{

// ZIP stores raw deflate, so negative window bits skip the zlib header; one Z_FINISH call fills a
// buffer of the size the central directory gives, and the result is empty unless the stream ends
// with exactly that many bytes.
QByteArray Inflate(const QByteArray& raw, quint32 size)
{
    QByteArray out(qsizetype(size), '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return result == Z_STREAM_END && z.total_out == size ? out : QByteArray();
}

// Reads the leading capital letters as bijective base 26: "AB12" gives 1, then 1*26 + 2 = 28, so
// column 27 zero-based.
int ColumnOf(const QString& reference)
{
    int column = 0;
    for (QChar c : reference) {
        if (!c.isUpper())
            break;
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    return column - 1;
}

// Each <si> opens a new entry and every <t> inside it is appended, so rich-text runs join into one
// text; a <t> before any <si> is dropped.
QStringList SharedStrings(const QByteArray& xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("si"))
            strings.append(QString());
        else if (reader.name() == QLatin1String("t") && !strings.isEmpty())
            strings.last() += reader.readElementText();
    }
    return strings;
}

// Only xf elements inside cellXfs are kept, so list index i matches a cell's s attribute; xf
// elements under cellStyleXfs would shift the indexes.
QList<int> CellFormats(const QByteArray& styles)
{
    QList<int> formats;
    QXmlStreamReader reader(styles);
    bool inCellXfs = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (reader.isEndElement() && reader.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        else if (inCellXfs && reader.isStartElement() && reader.name() == QLatin1String("xf"))
            formats.append(reader.attributes().value("numFmtId").toInt());
    }
    return formats;
}

QStringList SheetNames(const QByteArray& workbook)
{
    QStringList names;
    QXmlStreamReader reader(workbook);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("sheet"))
            names.append(reader.attributes().value("name").toString());
    }
    return names;
}

// Rows are grown to the 1-based r attribute, so skipped rows stay empty lists; values go into the
// last row, the one the latest <row> extended to.
void ReadCells(const QByteArray& xml, const QStringList& strings, const QList<int>& formats,
               XlsxSheet& sheet)
{
    QXmlStreamReader reader(xml);
    QString reference;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("row")) {
            const int row = reader.attributes().value("r").toInt() - 1;
            while (sheet.rows.size() <= row)
                sheet.rows.append(QStringList());
        } else if (reader.name() == QLatin1String("c")) {
            reference = reader.attributes().value("r").toString();
            XlsxCell cell;
            cell.type = reader.attributes().value("t").toString();
            // A missing s attribute reads as 0, the first xf; an index past the list gives -1.
            cell.formatId = formats.value(reader.attributes().value("s").toInt(), -1);
            sheet.cells.insert(reference, cell);
        } else if (reader.name() == QLatin1String("f")) {
            ++sheet.formulas;
        } else if (reader.name() == QLatin1String("v") && !sheet.rows.isEmpty()) {
            const QString value = reader.readElementText();
            // The <c> recorded under this reference tells whether <v> is a shared string index
            // (t="s") or the value itself.
            const bool shared = sheet.cells.value(reference).type == QLatin1String("s");
            QStringList& row = sheet.rows.last();
            const int column = ColumnOf(reference);
            // Missing cells before this column are padded with null strings.
            while (row.size() <= column)
                row.append(QString());
            row[column] = shared ? strings.value(value.toInt()) : value;
        }
    }
}

} // namespace

QHash<QString, QByteArray> ReadZipMembers(const QByteArray& zip)
{
    QHash<QString, QByteArray> members;
    // The end-of-central-directory record is found by its signature from the end; 22 bytes is its
    // size without a comment.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size())
        return members;
    // Offset 16 holds the central directory's start and offset 10 its entry count; 46 is the fixed
    // size of each central header.
    qsizetype at = U32(zip, end + 16);
    for (int i = 0; i < U16(zip, end + 10) && at + 46 <= zip.size(); ++i) {
        const quint16 method = U16(zip, at + 10);
        const quint32 compressed = U32(zip, at + 20);
        const quint32 size = U32(zip, at + 24);
        const quint16 nameLength = U16(zip, at + 28);
        const qsizetype local = U32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // Skips the name, extra field and comment, whose lengths sit at 28, 30 and 32.
        at += 46 + nameLength + U16(zip, at + 30) + U16(zip, at + 32);
        // Data starts after the local header's 30 fixed bytes and its own name and extra lengths,
        // which can differ from the central header's.
        const qsizetype data = local + 30 + U16(zip, local + 26) + U16(zip, local + 28);
        const QByteArray raw = zip.mid(data, compressed);
        // Method 0 is stored as is; any other method is inflated.
        members.insert(name, method == 0 ? raw : Inflate(raw, size));
    }
    return members;
}

XlsxSheet ReadXlsx(const QString& path)
{
    XlsxSheet sheet;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        sheet.error = QStringLiteral("cannot open");
        return sheet;
    }
    const QHash<QString, QByteArray> zip = ReadZipMembers(file.readAll());
    if (!zip.contains("xl/workbook.xml") || !zip.contains("xl/worksheets/sheet1.xml")) {
        sheet.error = QStringLiteral("no workbook or first sheet");
        return sheet;
    }
    sheet.sheetNames = SheetNames(zip.value("xl/workbook.xml"));
    ReadCells(zip.value("xl/worksheets/sheet1.xml"), SharedStrings(zip.value("xl/sharedStrings.xml")),
              CellFormats(zip.value("xl/styles.xml")), sheet);
    return sheet;
}
