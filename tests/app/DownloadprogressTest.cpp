// The window of the resource-library download at start, against the devservice on 127.0.0.1.
#include "app/Downloadprogress.h"
#include "devservice/DevService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The library is 300000 bytes of one letter, so the downloaded copy can be compared byte for byte.
const QByteArray kLibrary(300000, 'L');

class DownloadProgressTest : public ::testing::Test
{
protected:
    // Writes the library into the service's files folder, starts the service and builds the URL
    // from the host and port it reports. Downloads land in a separate target folder, which Left
    // inspects.
    void SetUp() override
    {
        QFile file(files.filePath(QStringLiteral("QuillonRes.dll")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kLibrary);
        file.close();
        service.setFilesFolder(files.path());
        ASSERT_TRUE(service.start(0));
        url = QStringLiteral("http://%1/appfile/QuillonRes.dll").arg(service.hostPort());
        path = target.filePath(QStringLiteral("QuillonRes.dll"));
    }

    // Runs whenever the download window is on screen, every 20 ms, while the download runs.
    void WhileShown(std::function<void(TDownloadProgress*)> step)
    {
        // The connection outlives one call, so a loop that sets a new step each round must
        // disconnect the old one.
        QObject::connect(&watcher, &QTimer::timeout, [step] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<TDownloadProgress*>(w); window && window->isVisible())
                    step(window);
        });
        watcher.start(20);
    }

    // One byte every 50 ms makes the 300000-byte download last about 15000 seconds, so only a
    // cancel or a time limit can end it.
    void Trickle()
    {
        devservice::Fault trickle{devservice::FaultKind::Trickle, 0};
        trickle.chunkBytes = 1;
        trickle.intervalMs = 50;
        service.setFault(QStringLiteral("appfile"), trickle);
    }

    // Hidden files are listed too, so a leftover partial file is also caught.
    QStringList Left() const { return QDir(target.path()).entryList(QDir::Files | QDir::Hidden); }

    devservice::DevService service;
    QTemporaryDir files;
    QTemporaryDir target;
    QString url;
    QString path;
    QTimer watcher;
};

TEST_F(DownloadProgressTest, TheResourceLibraryArrivesWhileTheWindowShows)
{
    int seen = 0;
    WhileShown([&seen](TDownloadProgress*) { ++seen; });
    // Slow enough that the window is seen while the download runs.
    devservice::Fault slow{devservice::FaultKind::Trickle, 0};
    // 100000-byte chunks every 100 ms spread the 300000 bytes over three chunks, leaving time for
    // the 20 ms watcher to see the window.
    slow.chunkBytes = 100000;
    slow.intervalMs = 100;
    service.setFault(QStringLiteral("appfile"), slow);
    // The downloader returns true only when the whole file arrived, and no download window may
    // stay visible afterwards.
    const ResourceDll::Downloader download = TDownloadProgress::ResourceLibraryDownloader();
    EXPECT_TRUE(download(url, path));
    EXPECT_GT(seen, 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kLibrary);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TDownloadProgress*>(w) && w->isVisible());
}

TEST_F(DownloadProgressTest, CancellingEndsTheDownloadWithoutAFile)
{
    Trickle();
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "cancel button" : "Escape");
        TDownloadProgress window(QStringLiteral("내려받는 중"));
        WhileShown([byButton](TDownloadProgress* shown) {
            auto* cancel = shown->findChild<QPushButton*>(QStringLiteral("ButtonCancel"));
            // The step waits until the cancel button is enabled, so the cancel reaches a running
            // download.
            if (!cancel->isEnabled())
                return;
            if (byButton)
                QTest::mouseClick(cancel, Qt::LeftButton);
            else
                QTest::keyClick(shown, Qt::Key_Escape);
        });
        // Run returns false, Cancelled tells the cancel apart from other failures, and no file is
        // left in the target folder.
        EXPECT_FALSE(window.Run(url, path, TransferLimits::kResourceLibrary));
        EXPECT_TRUE(window.Cancelled());
        EXPECT_TRUE(Left().isEmpty()) << Left().join(' ').toStdString();
        // Dropping this round's step keeps it from acting on the next round's window.
        watcher.disconnect();
    }
}

TEST_F(DownloadProgressTest, ADownloadPastItsTimeLimitFailsWithoutAFile)
{
    Trickle();
    TDownloadProgress window(QStringLiteral("내려받는 중"));
    // The first limit field is 1 here, which the one-byte trickle cannot meet. The result is a
    // failure that is not reported as a cancel, and no file is left.
    EXPECT_FALSE(window.Run(url, path, {1, 1 << 20}));
    EXPECT_FALSE(window.Cancelled());
    EXPECT_TRUE(Left().isEmpty());
}

} // namespace
