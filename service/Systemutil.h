#pragma once

#include <QFileDevice>
#include <QString>
#include <QStringList>

// Where the program keeps its files and how it starts other programs.

// The running executable as started: main() records argv[0] here. The edition follows from
// its file name, so symlinks named after an edition select that edition.
void SetProgramPath(const QString& argv0);
QString GetProgramPath();
// The folder of the executable image itself (symlinks resolved), with a trailing "/".
QString GetProgramFolder();

// The file in the program's documents folder: the user's Documents folder (XDG) when it
// exists, else the per-user application-data folder, made (mode 0700) when missing. Never
// the executable's folder, which an installed program cannot write to. Does not look at the
// file.
QString GetMyDocumentsPath(const QString& fileName);
// The folder of GetMyDocumentsPath, without a trailing "/"; made only when create is set.
QString GetMyDocumentsFolder(bool create);
// The per-user application-data folder ("quillon" in the XDG data folder), without a
// trailing "/". Makes it (mode 0700, its missing parents too) when create is set.
QString GetAppDataFolder(bool create);
// Makes the folder and its missing parents with mode 0700 (folders that exist keep theirs);
// true when the folder exists afterwards.
bool MakePrivateFolder(const QString& folder);
// Folders where earlier runs may have left a documents-folder file, the likeliest first:
// the application-data folder while the documents folder is now Documents, and the
// executable's folder, where builds before the per-user folders wrote.
QStringList GetEarlierDocumentsFolders();
// When no file is at path, moves the first file of the same name found in the folders to
// path: written there (mode 0600), then deleted where it was when that is allowed. True when
// a file was moved.
bool MoveEarlierFile(const QString& path, const QStringList& earlierFolders);
// MoveEarlierFile from GetEarlierDocumentsFolders, for a path in the documents folder only.
bool MoveEarlierDocumentsFile(const QString& path);

// Files the program writes in the user's folders are for the user alone: mode 0600. For a
// QSaveFile call it after open(), so that the file renamed into place already has it.
bool MakeOwnerOnly(QFileDevice& file);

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
