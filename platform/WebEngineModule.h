#pragma once

#include <QString>

class IBrowser;
class IMapPage;
class QWidget;

// The web engine module (libquillon_webengine.so in the program's folder), loaded on the
// first call: the program starts and shows its login window without Qt WebEngine and without
// OpenGL. When the module cannot be loaded, the error reaches the log and the web views stay
// blank, so the rest of the program goes on. GUI thread only.
class WebEngineModule
{
public:
    static IBrowser* CreateBrowser(QWidget* parent, const QString& caFile);
    static IMapPage* CreateMapPage(QWidget* parent);
    // Loads the module, and the OpenGL driver its pages need, on a worker thread, so that the
    // first web view costs the GUI thread little. Only once; a later first call waits for it.
    static void LoadInBackground();

    // Where the module is looked for; the program's folder unless a test says otherwise
    // before the first call.
    static QString FilePath();
    static void SetFilePathForTests(const QString& path);
};
