#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A plain INI file held whole in memory. Setting the file name reads nothing; the first
// access afterwards loads it. Every write rewrites the whole file at once, through a
// temporary file renamed into place, so the file on disk is complete after each change; the
// file is the user's alone (mode 0600).
// Written in UTF-8; read as UTF-8, or as CP949 when the bytes are not valid UTF-8 (files
// written by the Windows program). Sections and keys compare without regard to case.
class IniStore
{
public:
    void SetFileName(const QString& path);
    QString FileName() const { return m_path; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue);
    // False when the value holds a line break (it could add a line or a section) or when
    // the file could not be rewritten; in the latter case the value stays changed in memory.
    bool WriteString(const QString& section, const QString& key, const QString& value);

private:
    struct Section
    {
        QString name;
        QList<QPair<QString, QString>> entries;
    };

    void EnsureLoaded();
    bool Save() const;
    Section* FindSection(const QString& name);

    QString m_path;
    bool m_loaded = false;
    QList<Section> m_sections;
};
