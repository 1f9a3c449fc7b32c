/*
 * Starts Qt, prints the edition's application name, the file version and the server it would log
 * in to, then exits with 0.
 */
#include "Moduleselector.h"
#include "Systemutil.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    SetProgramPath(QString::fromLocal8Bit(argv[0]));
    QApplication app(argc, argv);
    const ModuleSelector edition;
    std::printf("%s %s: would log in to %s\n", qPrintable(edition.GetAppName()),
                qPrintable(GetFileVersionString()), qPrintable(edition.GetServerUrl()));
    return 0;
}
