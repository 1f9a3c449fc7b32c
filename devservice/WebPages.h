#pragma once

#include <QByteArray>
#include <QString>

namespace devservice {

struct RecordedRequest;

// The service's web pages the program opens (account pages, terms, sender-number page,
// event and password pages): simple HTML naming the page and, for a POST, the account.
class WebPages
{
public:
    static QByteArray Page(const RecordedRequest& request);
    // A file of the files folder for /appfile/<name>; false when the name is not a plain
    // file name or no such file exists.
    static bool ReadAppFile(const QString& folder, const QString& name, QByteArray& data);
    // The installer of /filedown.php?f=N: "setup-N.exe" in the files folder.
    static bool ReadInstaller(const QString& folder, const QString& number, QByteArray& data, QString& fileName);
};

} // namespace devservice
