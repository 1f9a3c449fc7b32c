// The web engine module's one export.
#include "platform/MapPageView.h"
#include "platform/WebEngineBrowser.h"
#include "platform/WebEngineParts.h"

namespace QtWebEngineCore {
// The engine's own set-up, which it runs inside the application's constructor when it is
// linked into a program: the OpenGL context that its pages share with the windows. Loaded
// after the application is up, the engine leaves that to its user; the function is exported
// by Qt WebEngine Core but not in its public headers. It does nothing once the context exists.
void initialize();
} // namespace QtWebEngineCore

extern "C" Q_DECL_EXPORT const WebEngineParts* QuillonWebEngineParts()
{
    QtWebEngineCore::initialize();
    static const WebEngineParts parts{
        [](QWidget* parent, const QString& caFile) -> IBrowser* { return new WebEngineBrowser(parent, caFile); },
        [](QWidget* parent) -> IMapPage* { return new MapPageView(parent); },
    };
    return &parts;
}
