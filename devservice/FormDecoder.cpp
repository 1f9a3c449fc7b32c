/*
 * Decodes form bodies byte by byte, keeping fields and parts in the order sent, duplicates
 * included. URL-encoded text is split on '&' and then at the first '=' in each item; '+' becomes a
 * blank and percent escapes are decoded as UTF-8. Multipart data is walked from delimiter to
 * delimiter, and each part is split at its first blank line into headers and data. Header
 * parameters are read by splitting on ';' and skipping the first item, which is the media type or
 * disposition.
 */
#include "devservice/FormDecoder.h"

#include <QUrl>

namespace devservice {

namespace {

QString DecodeComponent(QByteArray text)
{
    // '+' is replaced before percent-decoding, so "%2B" stays a literal plus.
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// The value of a header parameter such as name="x" or charset=UTF-8 (case-insensitive name).
QString HeaderParameter(const QByteArray& header, const QByteArray& parameter)
{
    const QList<QByteArray> items = header.split(';');
    for (int i = 1; i < items.size(); ++i) {
        const QByteArray item = items.at(i).trimmed();
        const int eq = item.indexOf('=');
        if (eq < 0 || item.left(eq).trimmed().toLower() != parameter)
            continue;
        QByteArray value = item.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value);
    }
    return QString();
}

// Lets ParsePart set fileName only when the disposition names a filename at all, even an empty
// one.
bool HasParameter(const QByteArray& header, const QByteArray& parameter)
{
    const QList<QByteArray> items = header.split(';');
    for (int i = 1; i < items.size(); ++i) {
        const QByteArray item = items.at(i).trimmed();
        const int eq = item.indexOf('=');
        if (eq >= 0 && item.left(eq).trimmed().toLower() == parameter)
            return true;
    }
    return false;
}

// False when there is no blank line. Header lines are trimmed, which removes their '\r'. The data
// runs from after the blank line to the CRLF that the caller cut off before the next delimiter.
bool ParsePart(const QByteArray& raw, RecordedPart& part)
{
    const int headerEnd = raw.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    const QList<QByteArray> lines = raw.left(headerEnd).split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-disposition") {
            part.name = HeaderParameter(value, "name");
            if (HasParameter(value, "filename"))
                part.fileName = HeaderParameter(value, "filename");
        } else if (name == "content-type") {
            part.contentType = QString::fromUtf8(value);
            part.charset = HeaderParameter(value, "charset");
        } else if (name == "content-transfer-encoding") {
            part.transferEncoding = QString::fromUtf8(value);
        }
    }
    part.data = raw.mid(headerEnd + 4);
    return true;
}

} // namespace

QList<QPair<QString, QString>> FormDecoder::DecodeUrlEncoded(const QByteArray& body)
{
    QList<QPair<QString, QString>> fields;
    QByteArray text = body;
    // The web windows post their form text with two trailing zero bytes.
    while (text.endsWith('\0'))
        text.chop(1);
    if (text.isEmpty())
        return fields;
    for (const QByteArray& item : text.split('&')) {
        // Empty items, as in "a=1&&b=2", are skipped; an item with no '=' gets an empty value.
        if (item.isEmpty())
            continue;
        const int eq = item.indexOf('=');
        if (eq < 0)
            fields.append({DecodeComponent(item), QString()});
        else
            fields.append({DecodeComponent(item.left(eq)), DecodeComponent(item.mid(eq + 1))});
    }
    return fields;
}

QByteArray FormDecoder::Boundary(const QByteArray& contentType)
{
    // The type is checked without regard to case; a type that is not multipart gives no boundary.
    if (!contentType.trimmed().toLower().startsWith("multipart/"))
        return QByteArray();
    return HeaderParameter(contentType, "boundary").toUtf8();
}

// Any preamble before the first delimiter is ignored. For "--B\r\nH\r\n\r\nv\r\n--B--", one part
// is read with header "H" and data "v", and the closing "--" returns true. A false return keeps
// the parts appended before it.
bool FormDecoder::DecodeMultipart(const QByteArray& body, const QByteArray& boundary, QList<RecordedPart>& parts)
{
    if (boundary.isEmpty())
        return false;
    const QByteArray delimiter = "--" + boundary;
    int pos = body.indexOf(delimiter);
    if (pos < 0)
        return false;
    for (;;) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return true; // closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return false;
        pos += 2;
        const int next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            return false;
        RecordedPart part;
        if (!ParsePart(body.mid(pos, next - pos), part))
            return false;
        parts.append(part);
        // Skips the CRLF so that pos lands on the next delimiter.
        pos = next + 2;
    }
}

} // namespace devservice
