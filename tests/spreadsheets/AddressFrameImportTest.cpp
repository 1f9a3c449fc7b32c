#include "Addressgridmodel.h"
#include "Excelutil.h"
#include "Formtoast.h"
#include "Frameaddressmanage.h"
#include "Inimodule.h"
#include "Inistore.h"
#include "Moneycalculator.h"
#include "Protocolmod.h"
#include "Quilpostmain.h"
#include "Responselogin.h"
#include "SheetFixtures.h"
#include "Systemutil.h"
#include "Utilmodule.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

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
        frame = qobject_cast<TFrameAddressManage*>(main->m_frameDockManager.AddressFrame());
        ASSERT_NE(frame, nullptr);
        main->m_isSendView = true;
        main->setAcceptDrops(true); // as the start-up does
        main->m_menuSelector.sendTab = 1;
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        main->RefreshBalance(false);
    }
    void TearDown() override
    {
        CExcelUtil::SetFileChooser({});
        main.reset();
        Frm_Main = nullptr;
        ProtocolModule = nullptr;
        module.reset();
    }
    QString Toast() const { return main->m_toast->isVisible() ? main->m_toast->Message() : QString(); }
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
    module->login->money = 20; // one SMS
    main->RefreshBalance(false);
    frame->ImageSelectExcelClick();
    EXPECT_EQ(frame->GridModel()->GetAddressList(), QStringList{QStringLiteral("홍길동=01012345678")});
    EXPECT_EQ(Toast(), CExcelUtil::kBalanceShort);
    EXPECT_EQ(IniMod->ReadPreference(QStringLiteral("ExcelPath"), QString()), dir.path() + QStringLiteral("/"));
}

} // namespace
