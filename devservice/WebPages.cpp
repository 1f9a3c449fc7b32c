/*
 * Builds minimal HTML pages for recorded requests, and reads files for the download routes from a
 * configured folder. A name is joined to the folder only after it matches a plain-file-name
 * pattern, so it cannot point outside the folder. The installer route also limits its number to
 * one to three digits.
 */
#include "devservice/WebPages.h"

#include "devservice/ServiceContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace devservice {

namespace {

QString Escape(const QString& text)
{
    return text.toHtmlEscaped();
}

// Example: "setup-12.exe" passes; "../x", ".env" and "a..b" fail. With no slash and no leading dot
// allowed, path separators and hidden names are excluded.
bool IsPlainFileName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    return plain.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}

bool ReadFile(const QString& folder, const QString& name, QByteArray& data)
{
    // An empty folder means none is configured, so every name is refused.
    if (folder.isEmpty() || !IsPlainFileName(name))
        return false;
    QFile file(QDir(folder).filePath(name));
    // isFile rejects directories and missing paths; data stays untouched on every failure.
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    data = file.readAll();
    return true;
}

} // namespace

// The path is HTML-escaped into the heading. The account line appears when either field is
// non-empty and reads "userid (usercode)".
QByteArray WebPages::Page(const RecordedRequest& request)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>퀼론</title></head><body>\n");
    html += QStringLiteral("<h1>%1</h1>\n").arg(Escape(request.path));
    const QString usercode = FieldValue(request, QStringLiteral("usercode"));
    const QString userid = FieldValue(request, QStringLiteral("userid"));
    if (!usercode.isEmpty() || !userid.isEmpty())
        html += QStringLiteral("<p id=\"account\">%1 (%2)</p>\n").arg(Escape(userid), Escape(usercode));
    html += QStringLiteral("</body></html>\n");
    return html.toUtf8();
}

bool WebPages::ReadAppFile(const QString& folder, const QString& name, QByteArray& data)
{
    return ReadFile(folder, name, data);
}

bool WebPages::ReadInstaller(const QString& folder, const QString& number, QByteArray& data, QString& fileName)
{
    // "7" gives setup-7.exe; "0012" or "" is refused. fileName is set even when the read then
    // fails.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    if (!digits.match(number).hasMatch())
        return false;
    fileName = QStringLiteral("setup-%1.exe").arg(number);
    return ReadFile(folder, fileName, data);
}

} // namespace devservice
