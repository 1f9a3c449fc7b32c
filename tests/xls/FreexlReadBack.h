#pragma once

// Reads the first sheet of an .xls file back through freexl, the program's .xls reader.

#include <QList>
#include <QString>
#include <QStringList>

struct FreexlSheet
{
    QString error; // empty when the file opened and the sheet was read
    unsigned int sheetCount = 0;
    unsigned int codePage = 0;
    QString name;
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Every cell of the sheet's dimensions: its text, or a null QString for an empty cell.
    QList<QStringList> cells;
    int nonTextCells = 0; // numbers or dates: an export must never produce one
};

FreexlSheet ReadWithFreexl(const QString& path);
