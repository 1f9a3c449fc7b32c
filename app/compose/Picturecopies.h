#pragma once

#include <QString>

// The copies of chosen MMS pictures that the program makes in the documents folder. Each
// copy is noted in a list in the application-data folder before its first byte is written
// and taken off when it is deleted, so that at exit and at the next start after a crash
// exactly these files are deleted: never a file of the user's that merely looks like one.
class PictureCopies
{
public:
    // A file name as the program names its copies: "<id>_<yyyyMMddhhmmss>.jpg".
    static bool IsCopyName(const QString& fileName);
    // Notes a copy about to be made; false when the list could not be written.
    static bool Note(const QString& path);
    // Deletes the copy and takes it off the list.
    static void Remove(const QString& path);
    // Deletes every noted copy that lies in a documents folder under a copy name, and
    // empties the list. Returns how many files were deleted.
    static int RemoveAll();

    // The list file; tests read it.
    static QString ListPath();
};
