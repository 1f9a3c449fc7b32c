#pragma once

// Shared by the .xls reader tests: fixtures on disk and a sheet as a full grid of texts.

#include "xls/XlsReader.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <string>

inline QByteArray FixtureBytes(const QString& name)
{
    QFile file(QStringLiteral(XLS_FIXTURES_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every cell of the sheet, rowCount rows of columnCount texts.
inline QList<QStringList> Grid(const XlsKit::XlsFirstSheet& sheet)
{
    QList<QStringList> grid;
    for (int r = 0; r < sheet.rowCount; ++r) {
        QStringList row;
        for (int c = 0; c < sheet.columnCount; ++c)
            row.append(sheet.Cell(r, c));
        grid.append(row);
    }
    return grid;
}

inline std::string Show(const QList<QStringList>& grid)
{
    std::string out;
    for (const QStringList& row : grid) {
        QString line = row.join(QLatin1Char('|'));
        if (line.size() > 120)
            line = line.left(60) + QStringLiteral("...") + line.right(40);
        out += "[" + line.toStdString() + "]\n";
    }
    return out;
}
