#include "platform/WebEngineModule.h"

#include "platform/Browser.h"
#include "platform/CodeSite.h"
#include "platform/WebEngineParts.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QOpenGLContext>
#include <QThreadPool>
#include <QWidget>

#include <utility>

namespace {

QString& PathForTests()
{
    static QString path;
    return path;
}

// A web view without the engine: it shows nothing and ignores what it is asked to load.
class BlankBrowser : public QWidget, public IBrowser
{
public:
    using QWidget::QWidget;
    QWidget* Widget() override { return this; }
    void Navigate(const QUrl&) override {}
    void NavigatePost(const QUrl&, const QByteArray&, const QByteArray&, const QByteArray&) override {}
    void Stop() override {}
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    bool IsEnabled() const override { return isEnabled(); }
};

class BlankMapPage : public IMapPage
{
public:
    explicit BlankMapPage(QWidget* parent) : m_widget(new QWidget(parent)) {}
    QWidget* Widget() override { return m_widget; }
    void Load(const QString&, double, double, int, Events) override {}
    void SetCenter(double, double) override {}
    void Redraw() override {}
    void AddMarker(double, double, const QString&) override {}
    void ClearMarkers() override {}
    void Detach() override {}

private:
    QWidget* m_widget;
};

const WebEngineParts kBlankParts{
    [](QWidget* parent, const QString&) -> IBrowser* { return new BlankBrowser(parent); },
    [](QWidget* parent) -> IMapPage* { return new BlankMapPage(parent); },
};

// Qt wants shared OpenGL contexts asked for before the application starts, and says so when
// they are asked for later, as the web engine's start here does on purpose. Only that warning
// is kept off the console while it lasts.
class QuietLateSharedContexts
{
public:
    QuietLateSharedContexts() { s_previous = qInstallMessageHandler(&Filter); }
    ~QuietLateSharedContexts() { qInstallMessageHandler(s_previous); }
    QuietLateSharedContexts(const QuietLateSharedContexts&) = delete;
    QuietLateSharedContexts& operator=(const QuietLateSharedContexts&) = delete;

private:
    static void Filter(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtWarningMsg && text.startsWith(QLatin1String("Attribute Qt::AA_ShareOpenGLContexts")))
            return;
        s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

// Qt WebEngine, loaded into a running application, wants the windows to share OpenGL
// contexts before it is loaded (the module's entry then makes the shared one).
bool& Started()
{
    static bool started = false;
    return started;
}

void Start()
{
    if (std::exchange(Started(), true))
        return;
    QuietLateSharedContexts quiet;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// One per thread that loads it; they share the loaded library, and a second load waits for
// the first.
void Prepare(QLibrary& module, const QString& path)
{
    module.setFileName(path);
    // Resolved at once: a module that does not fit the program fails here, not at a click.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
}

const WebEngineParts& Parts()
{
    static const WebEngineParts* parts = [] {
        Start();
        // Waits for a load in the background, if one is under way.
        QLibrary module;
        Prepare(module, WebEngineModule::FilePath());
        const auto entry = reinterpret_cast<decltype(&QuillonWebEngineParts)>(module.resolve(QUILLON_WEBENGINE_ENTRY));
        if (!entry) {
            CodeSite::SendError(QStringLiteral("The web engine module could not be loaded; web pages stay blank: ") +
                                module.errorString());
            return &kBlankParts;
        }
        QuietLateSharedContexts quiet;
        return entry();
    }();
    return *parts;
}

} // namespace

IBrowser* WebEngineModule::CreateBrowser(QWidget* parent, const QString& caFile)
{
    return Parts().createBrowser(parent, caFile);
}

IMapPage* WebEngineModule::CreateMapPage(QWidget* parent)
{
    return Parts().createMapPage(parent);
}

void WebEngineModule::LoadInBackground()
{
    if (Started())
        return;
    Start();
    // The application waits for the global pool's work before it ends.
    QThreadPool::globalInstance()->start([path = FilePath()] {
        QLibrary module;
        Prepare(module, path);
        if (!module.load() || !QOpenGLContext::supportsThreadedOpenGL())
            return;
        // A process's first OpenGL context loads the driver, which takes long; the one the
        // module's entry makes on the GUI thread then comes cheap.
        QOpenGLContext warmUp;
        warmUp.create();
    });
}

QString WebEngineModule::FilePath()
{
    if (!PathForTests().isEmpty())
        return PathForTests();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libquillon_webengine.so");
}

void WebEngineModule::SetFilePathForTests(const QString& path)
{
    PathForTests() = path;
}
