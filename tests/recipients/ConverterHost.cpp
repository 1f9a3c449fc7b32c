// A program that converts one workbook through the outside converter, as the import does, so
// that a test can end it in the middle of the conversion as a user or the system would: its
// exit code is the conversion's outcome.
#include "recipients/Excelconverte.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 100;
    QStringList rows;
    int columns = 0;
    CExcelConverte converter;
    converter.LoadXlsx(QString::fromLocal8Bit(argv[1]), rows, columns);
    return int(converter.LastOutcome());
}
