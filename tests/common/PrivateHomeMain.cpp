#include <QDir>
#include <QTemporaryDir>
#ifdef QUILLON_TEST_WITHOUT_WIDGETS
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

#include <gtest/gtest.h>

// Every test program starts here. The settings, the opt-out cache, the send files, the
// diagnostic log and the installer land in the user's documents folder: that is a private
// home made for this run, so the tests never touch the real user's files. The windows need
// an application object (on the offscreen platform also when the build lists the tests
// without the runner's environment); the job wait pumps its event queue.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web engine's own sandbox refuses to start as root (a test machine's usual user);
    // the tests load only pages of their own local server.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir home;
    if (!home.isValid() || !QDir(home.path()).mkpath(QStringLiteral("Documents")))
        return 2;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DOCUMENTS_DIR");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
