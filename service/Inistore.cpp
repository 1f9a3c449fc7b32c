/*
 * Holds an INI file as an ordered list of sections, each an ordered list of key/value pairs, and
 * keeps that order when it writes the file back. SetFileName only records the path; the first
 * ReadString or WriteString afterwards runs EnsureLoaded once, and both then find sections and
 * keys with the same case-insensitive match. WriteString checks its input before anything is
 * loaded or changed, updates memory, and then Save rewrites every section.
 */
#include "service/Inistore.h"

#include "platform/Texttrim.h"

#include "platform/AnsiCodec.h"
#include "platform/CodeSite.h"
#include "service/Systemutil.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>


void IniStore::SetFileName(const QString& path)
{
    m_path = path;
    // Clearing the flag and the sections makes the next access read the new file rather than serve
    // values from the previous one.
    m_loaded = false;
    m_sections.clear();
}

IniStore::Section* IniStore::FindSection(const QString& name)
{
    for (Section& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

void IniStore::EnsureLoaded()
{
    if (m_loaded)
        return;
    // Set before the open, so a missing or unreadable file loads once as empty instead of being
    // retried on every access; a later write then creates it.
    m_loaded = true;
    m_sections.clear();
    QFile file(m_path);
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QString text = AnsiCodec::DecodeText(file.readAll());
    Section* current = nullptr;
    // Accepts Windows, Unix and bare-CR line ends alike.
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString line = TrimBlanks(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A repeated header, e.g. [account] appearing twice, reuses the first section, so
            // their keys merge.
            const QString name = line.mid(1, line.size() - 2);
            current = FindSection(name);
            if (!current) {
                m_sections.append(Section{name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        // Split at the first "=": Base64 values end in "=" or "==".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops lines before any header, lines without "=", and lines whose key is empty, such as
        // "=x" where eq is 0.
        if (!current || eq <= 0)
            continue;
        const QString key = TrimBlanks(line.left(eq));
        const QString value = TrimBlanks(line.mid(eq + 1));
        // A key seen again (ignoring case) overwrites the earlier value, so the last line in the
        // file wins.
        bool replaced = false;
        for (auto& entry : current->entries)
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
                entry.second = value;
                replaced = true;
            }
        if (!replaced)
            current->entries.append({key, value});
    }
}

QString IniStore::ReadString(const QString& section, const QString& key, const QString& defaultValue)
{
    EnsureLoaded();
    if (const Section* s = FindSection(section))
        for (const auto& entry : s->entries)
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
                return entry.second;
    return defaultValue;
}

bool IniStore::WriteString(const QString& section, const QString& key, const QString& value)
{
    // Checked before EnsureLoaded, so a refused write changes neither memory nor the file; a key
    // holding "=" would be split elsewhere when read back.
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))
        || key.contains(QLatin1Char('=')) || key.contains(QLatin1Char('\n')) || key.contains(QLatin1Char('\r'))) {
        CodeSite::SendWarning(QStringLiteral("IniStore::WriteString refused a line break in ") + key);
        return false;
    }
    EnsureLoaded();
    Section* s = FindSection(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    bool found = false;
    for (auto& entry : s->entries)
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            found = true;
        }
    if (!found)
        s->entries.append({key, value});
    return Save();
}

bool IniStore::Save() const
{
    QString text;
    for (const Section& s : m_sections) {
        text += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const auto& entry : s.entries)
            text += entry.first + QLatin1Char('=') + entry.second + QLatin1Char('\n');
        // The blank line between sections is skipped by the parser.
        text += QLatin1Char('\n');
    }
    QSaveFile file(m_path);
    // The owner-only mode is applied to the temporary file before any byte is written.
    if (m_path.isEmpty() || !file.open(QIODevice::WriteOnly) || !MakeOwnerOnly(file)) {
        CodeSite::SendError(QStringLiteral("IniStore::Save cannot create ") + m_path);
        return false;
    }
    // Always UTF-8, so a file that was read as CP949 becomes UTF-8 on its first write.
    file.write(text.toUtf8());
    // Until commit succeeds, the earlier file on disk stays as it was.
    if (!file.commit()) {
        CodeSite::SendError(QStringLiteral("IniStore::Save cannot write ") + m_path);
        return false;
    }
    return true;
}
