#include "tests/common/GuiTestBase.h"

#include "app/Quilpostmain.h"
#include "platform/Opener.h"
#include "recipients/Addressgridmodel.h"
#include "recipients/Excelconverte.h"
#include "recipients/Excelutil.h"
#include "recipients/Filechoice.h"
#include "recipients/Frameaddressmanage.h"
#include "recipients/Tabulonbinding.h"
#include "service/Deployment.h"
#include "service/Inimodule.h"
#include "service/Inistore.h"
#include "service/Moneycalculator.h"
#include "service/Protocolmod.h"
#include "service/Responselogin.h"
#include "service/Systemutil.h"
#include "service/Utilmodule.h"
#include "tests/recipients/HostileArchives.h"
#include "tests/recipients/SheetFixtures.h"
#include "widgets/Formtoast.h"
#include "widgets/Progress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileSystemWatcher>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A real main window without its start-up, the address frame docked on the normal send
// tab, and a balance that pays for 5,000 SMS; files come from a private folder.
class AddressFrameImportTest : public GuiTestBase
{
protected:
    void SetUp() override
    {
        GuiTestBase::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        StartFramesOnly(100000, 20);
        frame = AddressFrame();
        ASSERT_NE(frame, nullptr);
        main->m_isSendView = true;
        main->setAcceptDrops(true); // as the start-up does
    }
    void TearDown() override
    {
        FileChoice::SetChooser({});
        CExcelConverte::SetDefaultTimeoutForTests(0);
        GuiTestBase::TearDown();
    }
    QString Toast() const { return ToastText(); }
    QString Workbook()
    {
        return sheets_test::WriteFile(dir.filePath(QStringLiteral("명단.xlsx")),
                                      sheets_test::XlsxBytes({{"이름", "휴대폰"},
                                                              {"홍길동", "010-1234-5678"},
                                                              {"김철수", "01098765432"}}));
    }
    void Drop(const QString& path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window, as the drag manager delivers a drop.
        static_cast<QObject*>(main)->event(&event);
    }

    QTemporaryDir dir;
    TFrameAddressManage* frame = nullptr;
};

TEST_F(AddressFrameImportTest, DroppedWorkbookFillsTheGrid)
{
    Drop(Workbook());
    AddressGridModel& grid = *frame->GridModel();
    EXPECT_EQ(grid.GetAddressList(), (QStringList{QStringLiteral("홍길동=01012345678"), QStringLiteral("김철수=01098765432")}));
    EXPECT_EQ(Toast(), CExcelUtil::kWorkbookDone
                           + QStringLiteral("\n\n[전체  : 3 건] [정상 : 2 건]\n[잘못된번호 : 1 건] [중복된 번호 : 0 건]"));
    EXPECT_EQ(main->RecipientCountOfActiveTab(), 2);
}

TEST_F(AddressFrameImportTest, SpreadsheetButtonImportsTheChosenFileUpToTheBalance)
{
    const QString path = Workbook();
    FileChoice::SetChooser([&](const QString&, const QString&) { return path; });
    ProtocolModule->login->money = 20; // one SMS
    main->RefreshBalance(false);
    frame->ImageSelectExcelClick();
    EXPECT_EQ(frame->GridModel()->GetAddressList(), QStringList{QStringLiteral("홍길동=01012345678")});
    EXPECT_EQ(Toast(), CExcelUtil::kBalanceShort);
    EXPECT_EQ(IniMod->ReadPreference(QStringLiteral("ExcelPath"), QString()), dir.path() + QStringLiteral("/"));
}

// The CSV button with a fake converter: the converted file lies beside the workbook, the
// question is answered, and the folder is shown either way.
class CsvButtonTest : public AddressFrameImportTest
{
protected:
    void SetUp() override
    {
        AddressFrameImportTest::SetUp();
        if (HasFatalFailure())
            return;
        const QString script = sheets_test::WriteScript(dir.filePath(QStringLiteral("conv")),
                                                        "printf '이름,번호\\n가,01011112222\\n' > \"$1.Sheet1.csv\"");
        server.UseDeployment(QStringLiteral("[converter]\ncommand=") + script + QStringLiteral("\n"));
        workbook = sheets_test::WriteFile(dir.filePath(QStringLiteral("report.xlsx")),
                                          sheets_test::XlsxBytes({{"x"}}, "Sheet1"));
        FileChoice::SetChooser([this](const QString&, const QString&) { return workbook; });
    }
    // A converter that only leaves a mark that it ran: the mark's path.
    QString UseConverterThatOnlyMarks()
    {
        const QString ran = dir.filePath(QStringLiteral("ran"));
        server.UseDeployment(QStringLiteral("[converter]\ncommand=")
                             + sheets_test::WriteScript(dir.filePath(QStringLiteral("conv")),
                                                        "touch '" + QFile::encodeName(ran) + "'")
                             + QStringLiteral("\n"));
        return ran;
    }
    // Presses the button and answers the question with the button given.
    QString PressAndAnswer(bool attach)
    {
        questions.clear();
        answer = attach ? TFrmToast::kResultOk : TFrmToast::kResultClosed;
        frame->ImageCsvConverteClick();
        return questions.isEmpty() ? QString() : questions.first().text;
    }

    QString workbook;
};

TEST_F(CsvButtonTest, ConvertedFileCanBeAttached)
{
    const QString asked = PressAndAnswer(true);
    EXPECT_EQ(asked, QStringLiteral("CSV파일변환이 완료되었습니다.\n\n해당 파일을 바로 첨부하시겠습니까?"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("report.xlsx.(변환).csv"))));
    EXPECT_EQ(frame->GridModel()->GetAddressList(), QStringList{QStringLiteral("가=01011112222")});
    EXPECT_EQ(opener.folders, QStringList{dir.path()});
}

TEST_F(CsvButtonTest, DeclinedAttachLeavesTheGrid)
{
    PressAndAnswer(false);
    EXPECT_EQ(frame->GridModel()->GetAddressCount(), 0);
    EXPECT_EQ(opener.folders, QStringList{dir.path()});
}

// A converter that hangs, and one that floods its error output: the window goes on with its
// events behind the busy overlay while it runs, the program's memory stays as it was, and once
// its ceiling has passed it is stopped and the message says it took too long, without a
// question.
TEST_F(CsvButtonTest, AConverterThatHangsOrFloodsKeepsTheWindowAliveAndEndsWithItsReason)
{
    for (const QByteArray& body : {QByteArray("exec sleep 60"), QByteArray("exec cat /dev/zero >&2")})
    {
        SCOPED_TRACE(body.toStdString());
        HideToast();
        server.UseDeployment(QStringLiteral("[converter]\ncommand=") +
                             sheets_test::WriteScript(dir.filePath(QStringLiteral("hang")), body) +
                             QStringLiteral("\n"));
        CExcelConverte::SetDefaultTimeoutForTests(1500);
        int ticks = 0;
        int ticksUnderTheOverlay = 0;
        QTimer timer;
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            const TFrmProgress* overlay = main->m_frameDockManager.Progress();
            ticksUnderTheOverlay += overlay && overlay->isVisible() ? 1 : 0;
        });
        const qint64 before = sheets_test::ResetPeakMemoryKiB();
        timer.start();
        const QString asked = PressAndAnswer(true);
        timer.stop();
        EXPECT_LT(sheets_test::PeakMemoryKiB() - before, 64 << 10) << "KiB more at the peak";
        EXPECT_GT(ticksUnderTheOverlay, 0) << ticks << " ticks in all";
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_EQ(Toast(), CExcelUtil::kConversionTooLong);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("report.xlsx.(변환).csv"))));
        EXPECT_TRUE(opener.folders.isEmpty());
    }
}

// Swallows the application's Quit after the program's own filters have seen it, as the
// application would have taken it: the test runs no event loop that it could end.
class QuitSwallower : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Quit; }
};

// The program asked to quit (its window closed) while the converter runs: the converter and
// what it started are stopped at once, not at the ceiling, and its private folder goes.
TEST_F(CsvButtonTest, QuittingWhileTheConverterRunsStopsItAndRemovesItsFolder)
{
    const QString kids = dir.filePath(QStringLiteral("kids"));
    const QString started = dir.filePath(QStringLiteral("started"));
    server.UseDeployment(QStringLiteral("[converter]\ncommand=") +
                         sheets_test::WriteScript(dir.filePath(QStringLiteral("hang")),
                                                  "sleep 300 &\necho $! > '" + QFile::encodeName(kids) +
                                                      "'\necho $$ >> '" + QFile::encodeName(kids) + "'\npwd > '" +
                                                      QFile::encodeName(started) + "'\nwait") +
                         QStringLiteral("\n"));
    QuitSwallower swallower;
    qApp->installEventFilter(&swallower);
    QFileSystemWatcher watcher({dir.path()});
    bool quitAsked = false;
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, [&] {
        if (quitAsked || sheets_test::ReadAll(started).isEmpty())
            return;
        quitAsked = true;
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
    });
    PressAndAnswer(true);
    qApp->removeEventFilter(&swallower);
    ASSERT_TRUE(quitAsked) << "the converter never started";
    EXPECT_NE(Toast(), CExcelUtil::kConversionTooLong);
    for (const QByteArray& pid : sheets_test::ReadAll(kids).split('\n'))
        if (!pid.isEmpty())
            EXPECT_TRUE(sheets_test::ProcessEnds(pid_t(pid.toInt()))) << pid.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(sheets_test::ReadAll(started).trimmed())));
}

// A workbook that inflates to gigabytes is refused by the reader for its own safety; neither
// the import nor the CSV button hands it to the converter.
TEST_F(CsvButtonTest, AWorkbookRefusedForItsSizeReachesNoConverter)
{
    const QString ran = UseConverterThatOnlyMarks();
    workbook = sheets_test::WriteFile(dir.filePath(QStringLiteral("bomb.xlsx")),
                                      sheets_test::InflatingXlsxBytes(300u << 20));
    EXPECT_TRUE(PressAndAnswer(true).isEmpty());
    EXPECT_EQ(Toast(), CExcelUtil::kConversionFailed);
    HideToast();
    frame->ImageSelectExcelClick();
    EXPECT_EQ(Toast(), CExcelUtil::kWrongFormat);
    EXPECT_FALSE(QFileInfo::exists(ran));
    EXPECT_EQ(frame->GridModel()->GetAddressCount(), 0);
}

// Workbooks that the reader turns down for their form, or opens, while a converter would list
// members past the reader's caps: neither the import nor the CSV button hands them to the
// converter, and each says so as it does for a workbook the reader refuses for its size.
TEST_F(CsvButtonTest, AWorkbookThatDeclaresPastTheCapsReachesNoConverter)
{
    const QString ran = UseConverterThatOnlyMarks();
    for (const hostile_archives::GateCase& c : hostile_archives::HostileCases())
    {
        if (!c.past)
            continue;
        SCOPED_TRACE(c.name);
        workbook = sheets_test::WriteFile(dir.filePath(QStringLiteral("bomb.xlsx")), QByteArray::fromStdString(c.bytes));
        HideToast();
        EXPECT_TRUE(PressAndAnswer(true).isEmpty());
        EXPECT_EQ(Toast(), CExcelUtil::kConversionFailed);
        // The import reads what the reader opens itself (its one row has no number).
        const bool readerOpens = tabulon::CWorkBook::Open(workbook) != nullptr;
        HideToast();
        frame->ImageSelectExcelClick();
        EXPECT_EQ(Toast().startsWith(CExcelUtil::kWorkbookDone), readerOpens) << Toast().toStdString();
        EXPECT_EQ(Toast() == CExcelUtil::kWrongFormat, !readerOpens);
        EXPECT_FALSE(QFileInfo::exists(ran));
        EXPECT_EQ(frame->GridModel()->GetAddressCount(), 0);
    }
}

// A workbook the reader cannot read for its form goes to the converter, and one that runs past
// its time is reported as such by the import too.
TEST_F(CsvButtonTest, AnImportThroughAConverterThatHangsSaysItTookTooLong)
{
    server.UseDeployment(QStringLiteral("[converter]\ncommand=") +
                         sheets_test::WriteScript(dir.filePath(QStringLiteral("hang")), "exec sleep 60") +
                         QStringLiteral("\n"));
    CExcelConverte::SetDefaultTimeoutForTests(300);
    workbook = sheets_test::WriteFile(dir.filePath(QStringLiteral("odd.xlsx")), "not a zip");
    frame->ImageSelectExcelClick();
    EXPECT_EQ(Toast(), CExcelUtil::kConversionTooLong);
}

// The CSV button as a fresh install has it: the build's converter for an .xlsx, the XLS kit
// for a .xls; the converted lists attach; a workbook that needs its password says so.
TEST_F(CsvButtonTest, FreshInstallConvertsXlsxAndXlsAndNamesAPassword)
{
    server.UseDeployment(QStringLiteral("[converter]\n"));
    const struct
    {
        const char* file;
        const char* converted; // empty: no conversion
        QString toast;
    } cases[] = {
        {"libreoffice_convert.xlsx", "libreoffice_convert.xlsx.(변환).csv", {}},
        {"libreoffice_convert.xls", "libreoffice_convert(변환).csv", {}},
        {"password.xls", "", CExcelUtil::kPasswordProtected},
        {"password.xlsx", "", CExcelUtil::kPasswordProtected},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        workbook = dir.filePath(QString::fromUtf8(c.file));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_IMPORT_FIXTURES "/") + QString::fromUtf8(c.file), workbook));
        frame->GridModel()->SetRowCount(0);
        opener.folders.clear();
        const QString asked = PressAndAnswer(true);
        if (*c.converted == 0)
        {
            EXPECT_TRUE(asked.isEmpty());
            EXPECT_EQ(Toast(), c.toast);
            EXPECT_TRUE(opener.folders.isEmpty());
            continue;
        }
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromUtf8(c.converted))));
        // The fourth row repeats the third one's number.
        EXPECT_EQ(frame->GridModel()->GetAddressList(),
                  (QStringList{QStringLiteral("홍길동=01012345678"), QStringLiteral("김철수=01098765432"),
                               QStringLiteral("이영희=01055556666")}));
        EXPECT_EQ(opener.folders, QStringList{dir.path()});
    }
}

} // namespace
