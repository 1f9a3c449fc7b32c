#pragma once

#include <QString>

#include <functional>

// The open dialog of the spreadsheet and text imports. Tests install their own chooser.
class FileChoice
{
public:
    // The dialog's filter and initial folder in, the chosen path out (empty when cancelled).
    using Chooser = std::function<QString(const QString& filter, const QString& folder)>;

    // An empty chooser brings the open dialog back.
    static void SetChooser(Chooser chooser);
    // The file chosen through the installed chooser (the open dialog by default).
    static QString Choose(const QString& filter, const QString& folder);
    // A spreadsheet (or text) file chosen in the folder of the last one imported; empty when
    // the choice was cancelled or the file does not exist.
    static QString Open(bool spreadsheet);
};
