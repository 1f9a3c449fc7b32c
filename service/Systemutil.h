#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its files and how it starts other programs.

// The running executable as started: main() records argv[0] here. The edition follows from
// its file name, so symlinks named after an edition select that edition.
void SetProgramPath(const QString& argv0);
QString GetProgramPath();
// The folder of the executable image itself (symlinks resolved), with a trailing "/".
QString GetProgramFolder();

// The file in the program's documents folder: the user's Documents folder when it exists,
// else the application-data folder when it exists, else the executable's folder. Creates
// nothing and does not look at the file.
QString GetMyDocumentsPath(const QString& fileName);

// The file version "a.b.c.d" of the running executable (empty path) and "0.0.0.0" for any
// other file: Linux files carry no version resource.
QString GetFileVersionString(const QString& path = QString());

// Kept for callers that branch on it: Linux always takes the modern path.
bool IsVistaOrLater();

// Starts the program with the arguments, detached and without a shell. Returns the
// process id, or -1 when it could not be started.
qint64 RunProcess(const QString& program, const QStringList& arguments,
                  const QString& workingFolder = QString());

// The system's text for the calling thread's last error (errno).
QString GetLastErrorText();
