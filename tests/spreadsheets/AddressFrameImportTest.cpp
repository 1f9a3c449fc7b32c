/*
 * Drives the address frame's spreadsheet imports through a real main window: a dropped workbook,
 * the spreadsheet button with a stubbed file chooser, and the CSV button with a converter script
 * named in a private config file. The fixture sets the globals the window uses (ProtocolModule,
 * Frm_Main, IniMod, UtilModule) before it builds the frame, and TearDown frees the window before
 * the module. CsvButtonTest also swaps in an opener that records folders, and it answers the modal
 * question from a timer.
 */
#include "Addressgridmodel.h"
#include "Excelutil.h"
#include "Formtoast.h"
#include "Frameaddressmanage.h"
#include "Inimodule.h"
#include "Inistore.h"
#include "Deployment.h"
#include "Moneycalculator.h"
#include "Opener.h"
#include "Protocolmod.h"
#include "Quilpostmain.h"
#include "Responselogin.h"
#include "SheetFixtures.h"
#include "Systemutil.h"
#include "Utilmodule.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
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

// The library is looked up beside the test executable; SetUp skips every test of the fixture when
// it is missing.
QString BuiltLibrary() { return QCoreApplication::applicationDirPath() + QStringLiteral("/QuillonRes.dll"); }

// A real main window without its start-up, the address frame docked on the normal send
// tab, and a balance that pays for 5,000 SMS; files come from a private folder.
class AddressFrameImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(BuiltLibrary()))
            GTEST_SKIP() << "the default edition library is not built";
        ASSERT_TRUE(dir.isValid());
        module = std::make_unique<TProtocolModule>();
        ProtocolModule = module.get();
        // At 20 per SMS, a balance of 100000 pays for 100000 / 20 = 5,000 messages, more than any
        // workbook here holds.
        module->login->money = 100000;
        module->login->pay_sms = 20;
        main = std::make_unique<TFrm_Main>();
        Frm_Main = main.get();
        const QString iniPath = GetMyDocumentsPath(QStringLiteral("Quilpost.ini"));
        store.SetFileName(iniPath);
        IniMod = new TIniMod(&store, iniPath); // the main window frees these
        UtilModule = new TUtilModule(BuiltLibrary());
        main->m_moneyCalculator = new MoneyCalculator(0, 0, 0, 0);
        main->m_toast = new TFrmToast(nullptr);
        InstallAddressFrame(main->m_frameDockManager);
        main->m_frameDockManager.SetDockSites(main->PanelRightAddress, main->PanelMain, main->PanelMainRight);
        main->m_frameDockManager.ShowAddressFrame();
        // The frame is installed, docked and shown before it is looked up; the cast fails the test
        // if the dock manager holds anything else.
        frame = qobject_cast<TFrameAddressManage*>(main->m_frameDockManager.AddressFrame());
        ASSERT_NE(frame, nullptr);
        main->m_isSendView = true;
        main->setAcceptDrops(true); // as the start-up does
        main->m_menuSelector.sendTab = 1;
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        // The shown balance is refreshed after the money is set; a test that changes the money
        // refreshes again.
        main->RefreshBalance(false);
    }
    void TearDown() override
    {
        // The chooser is static CExcelUtil state, so it is cleared before the next test can see a
        // stale path.
        CExcelUtil::SetFileChooser({});
        // The window goes first, then the module, and each global is nulled once its object is
        // gone.
        main.reset();
        Frm_Main = nullptr;
        ProtocolModule = nullptr;
        module.reset();
    }
    // A hidden toast reads as an empty string, so a missing message fails any comparison with
    // expected text.
    QString Toast() const { return main->m_toast->isVisible() ? main->m_toast->Message() : QString(); }
    QString Workbook()
    {
        // The title row counts as an invalid line and both numbers become 11 digits: total 3,
        // normal 2, invalid 1.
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
        static_cast<QObject*>(main.get())->event(&event);
    }

    QTemporaryDir dir;
    std::unique_ptr<TProtocolModule> module;
    std::unique_ptr<TFrm_Main> main;
    IniStore store;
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
    CExcelUtil::SetFileChooser([&](const QString&, const QString&) { return path; });
    // With pay_sms at 20, money 20 pays for exactly one message, so only 홍길동 is kept and the
    // balance message replaces the summary.
    module->login->money = 20; // one SMS
    main->RefreshBalance(false);
    frame->ImageSelectExcelClick();
    EXPECT_EQ(frame->GridModel()->GetAddressList(), QStringList{QStringLiteral("홍길동=01012345678")});
    EXPECT_EQ(Toast(), CExcelUtil::kBalanceShort);
    // The folder of the chosen file is remembered, with a trailing slash.
    EXPECT_EQ(IniMod->ReadPreference(QStringLiteral("ExcelPath"), QString()), dir.path() + QStringLiteral("/"));
}

// Records the folders the program would show instead of opening a file manager.
class RecordingOpener : public IOpener
{
public:
    // URLs are refused; folder requests are recorded and reported as opened.
    bool OpenUrl(const QUrl&) override { return false; }
    bool OpenFolder(const QString& path) override
    {
        folders.append(path);
        return true;
    }
    QStringList folders;
};

// The CSV button with a fake converter: the converted file lies beside the workbook, the
// question is answered, and the folder is shown either way.
class CsvButtonTest : public AddressFrameImportTest
{
protected:
    void SetUp() override
    {
        AddressFrameImportTest::SetUp();
        if (IsSkipped())
            return;
        // The script writes a title line and one row to a file named after its first argument plus
        // .Sheet1.csv; the tests then expect report.xlsx.(변환).csv beside the workbook.
        const QString script = sheets_test::WriteScript(dir.filePath(QStringLiteral("conv")),
                                                        "printf '이름,번호\\n가,01011112222\\n' > \"$1.Sheet1.csv\"");
        sheets_test::WriteFile(dir.filePath(QStringLiteral("quillon.conf")),
                               "[converter]\ncommand=" + QFile::encodeName(script) + "\n");
        // The config is found through QUILLON_CONFIG and read again by Deployment::Reload;
        // TearDown unsets and reloads so later tests get the default converter.
        qputenv("QUILLON_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("quillon.conf"))));
        Deployment::Reload();
        // SetInstance returns the opener it replaces, which TearDown puts back.
        previous = Opener::SetInstance(&opener);
        workbook = sheets_test::WriteFile(dir.filePath(QStringLiteral("report.xlsx")),
                                          sheets_test::XlsxBytes({{"x"}}, "Sheet1"));
        CExcelUtil::SetFileChooser([this](const QString&, const QString&) { return workbook; });
    }
    void TearDown() override
    {
        Opener::SetInstance(previous);
        qunsetenv("QUILLON_CONFIG");
        Deployment::Reload();
        AddressFrameImportTest::TearDown();
    }
    // Presses the button and answers the question with the button given.
    QString PressAndAnswer(bool attach)
    {
        QString asked;
        // The handler pumps the event queue before it asks: answer once the question is up.
        std::function<void()> answer = [&] {
            // Until the toast is the active modal widget, the check re-arms itself every 10 ms.
            if (QApplication::activeModalWidget() != main->m_toast)
            {
                QTimer::singleShot(10, answer);
                return;
            }
            asked = main->m_toast->Message();
            if (attach)
                main->m_toast->findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click();
            else
                main->m_toast->reject();
        };
        // The first check is queued before the click, so it runs inside the event loop the click
        // enters and can answer the question that holds the click.
        QTimer::singleShot(0, answer);
        frame->ImageCsvConverteClick();
        return asked;
    }

    RecordingOpener opener;
    IOpener* previous = nullptr;
    QString workbook;
};

TEST_F(CsvButtonTest, ConvertedFileCanBeAttached)
{
    const QString asked = PressAndAnswer(true);
    EXPECT_EQ(asked, QStringLiteral("CSV파일변환이 완료되었습니다.\n\n해당 파일을 바로 첨부하시겠습니까?"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("report.xlsx.(변환).csv"))));
    // The converted file's title row 이름,번호 is skipped, and its one row becomes the only address.
    EXPECT_EQ(frame->GridModel()->GetAddressList(), QStringList{QStringLiteral("가=01011112222")});
    // The folder is shown exactly once, whether or not the file is attached.
    EXPECT_EQ(opener.folders, QStringList{dir.path()});
}

TEST_F(CsvButtonTest, DeclinedAttachLeavesTheGrid)
{
    PressAndAnswer(false);
    EXPECT_EQ(frame->GridModel()->GetAddressCount(), 0);
    EXPECT_EQ(opener.folders, QStringList{dir.path()});
}

} // namespace
