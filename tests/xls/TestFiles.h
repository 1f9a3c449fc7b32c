#pragma once

// Small helpers shared by the XLS kit tests: a scratch folder and file access.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ScratchFolder : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QStringList Entries() const
    {
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir_;
};

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The rows as a reader sees them on a grid of `columns`: empty and missing cells are null.
inline QList<QStringList> OnGrid(const QList<QStringList>& rows, int columns)
{
    QList<QStringList> grid;
    for (const QStringList& row : rows) {
        QStringList line;
        for (int c = 0; c < columns; ++c) {
            const QString text = row.value(c);
            line.append(text.isEmpty() ? QString() : text);
        }
        grid.append(line);
    }
    return grid;
}

// `count` distinct texts of varied length, alternating plain ASCII (stored one byte per
// character) and Hangul (stored as UTF-16), so that record boundaries fall inside both kinds.
inline QStringList VariedTexts(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        const int length = 1 + (i * 37) % 91;
        const QChar fill = (i % 2) ? QChar(0xAC00 + i % 400) : QChar('a' + i % 26);
        texts.append(QString::number(i) + QStringLiteral("-") + QString(length, fill));
    }
    return texts;
}

// Empty when equal; else where the first difference is, so a failure stays readable for
// sheets of thousands of rows.
inline std::string FirstDifference(const QList<QStringList>& actual, const QList<QStringList>& expected)
{
    if (actual.size() != expected.size())
        return "row count " + std::to_string(actual.size()) + " instead of " + std::to_string(expected.size());
    for (qsizetype r = 0; r < actual.size(); ++r) {
        if (actual.at(r) != expected.at(r))
            return "row " + std::to_string(r) + ": [" + actual.at(r).join('|').toStdString() + "] instead of ["
                + expected.at(r).join('|').toStdString() + "]";
    }
    return {};
}

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
