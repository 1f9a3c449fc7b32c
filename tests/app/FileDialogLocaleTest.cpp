// The file dialogs on a desktop whose language is not Korean: this test program runs under
// LANG=C (set before its application object exists), loads Qt's translations as the
// program's start does, and opens the dialogs through the real windows' buttons.
#include "tests/app/QtPrinters.h"
#include "tests/common/GuiTestBase.h"

#include "app/Mainmenuselector.h"
#include "app/Quilpostmain.h"
#include "recipients/Frameaddressmanage.h"
#include "tests/common/EventWait.h"
#include "widgets/Picturebutton.h"
#include "widgets/Standardtexts.h"

#include <QPushButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace {

// Before main(): the locale the application object reads at its start.
const bool kDesktopInC = [] {
    setenv("LANG", "C", 1);
    setenv("LC_ALL", "C", 1);
    unsetenv("LC_MESSAGES");
    unsetenv("LANGUAGE");
    return true;
}();

// What the user reads in a file dialog, and the files it lists.
struct Seen
{
    QString title;
    QString lookIn;
    QString fileName;
    QString fileType;
    QString openButton;
    QString cancelButton;
    QString folder;
    QString filter; // as the file type list shows it
    QStringList files;
};

QString LabelText(const QFileDialog& dialog, const char* name)
{
    const auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text().remove(u'&') : QStringLiteral("<none>");
}

QString ButtonText(const QFileDialog& dialog, QDialogButtonBox::StandardButton which)
{
    const auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    const QPushButton* button = box ? box->button(which) : nullptr;
    return button ? button->text().remove(u'&') : QStringLiteral("<none>");
}

// The files in the dialog's list once it has read its folder (folders left out).
QStringList ListedFiles(const QFileDialog& dialog, int expected)
{
    const auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!view)
        return {QStringLiteral("<no list>")};
    const auto files = [&] {
        QStringList names;
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QString name = model->index(row, 0, view->rootIndex()).data().toString();
            if (QFileInfo(QDir(dialog.directory()).filePath(name)).isFile())
                names.append(name);
        }
        names.sort();
        return names;
    };
    // What the list holds by then is compared by the caller, which names any file missing.
    static_cast<void>(QTest::qWaitFor([&] { return files().size() >= expected; }, kEventWaitMs));
    return files();
}

class FileDialogLocaleTest : public GuiTestBase
{
protected:
    void SetUp() override
    {
        GuiTestBase::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(kDesktopInC);
        ASSERT_EQ(QLocale::system().name(), QStringLiteral("C"));
        static const bool installed = StandardTexts::InstallQtTranslations();
        ASSERT_TRUE(installed) << "Qt's Korean translations are not installed";
        StartFramesOnly();
        documents = QFileInfo(DocumentsPath(QStringLiteral("probe"))).absolutePath();
        ASSERT_TRUE(elsewhere.isValid());
    }

    // The next dialog is read as the user sees it and answered with `choose` (empty:
    // cancelled); expectedFiles: how many files its list should come to show.
    void Answer(const QString& choose, int expectedFiles)
    {
        onDialog = [this, choose, expectedFiles](QDialog& dialog) {
            auto* chooser = qobject_cast<QFileDialog*>(&dialog);
            if (!chooser) {
                ADD_FAILURE() << "not a file dialog: " << dialog.metaObject()->className();
                return int(QDialog::Rejected);
            }
            chooser->show();
            Seen s;
            s.title = chooser->windowTitle();
            s.lookIn = LabelText(*chooser, "lookInLabel");
            s.fileName = LabelText(*chooser, "fileNameLabel");
            s.fileType = LabelText(*chooser, "fileTypeLabel");
            s.openButton = ButtonText(*chooser, QDialogButtonBox::Open);
            s.cancelButton = ButtonText(*chooser, QDialogButtonBox::Cancel);
            s.folder = chooser->directory().absolutePath();
            const auto* types = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            s.filter = types ? types->currentText() : QStringLiteral("<none>");
            s.files = ListedFiles(*chooser, expectedFiles);
            seen.append(s);
            chooser->hide();
            if (choose.isEmpty())
                return int(QDialog::Rejected);
            chooser->selectFile(choose);
            return int(QDialog::Accepted);
        };
    }

    static void Touch(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("이름,휴대폰\n홍길동,01012345678\n");
    }

    void ExpectKorean(const Seen& s)
    {
        EXPECT_EQ(s.lookIn, QStringLiteral("다음에서 찾기:"));
        EXPECT_EQ(s.fileName, QStringLiteral("파일 이름(N):"));
        EXPECT_EQ(s.fileType, QStringLiteral("파일 형식:"));
        EXPECT_EQ(s.openButton, QStringLiteral("열기(O)"));
        EXPECT_EQ(s.cancelButton, QStringLiteral("취소"));
    }

    QString documents;
    QTemporaryDir elsewhere;
    QList<Seen> seen;
};

TEST_F(FileDialogLocaleTest, SpreadsheetDialogSpeaksKoreanAndOpensInDocumentsThenWhereTheLastFileWas)
{
    Touch(QDir(documents).filePath(QStringLiteral("명단.csv")));
    const QString other = QDir(elsewhere.path()).filePath(QStringLiteral("거래처.csv"));
    Touch(other);
    TFrameAddressManage* frame = AddressFrame();
    ASSERT_NE(frame, nullptr);

    Answer(other, 1);
    QTest::mouseClick(frame->ImageSelectExcel, Qt::LeftButton);
    ASSERT_EQ(seen.size(), 1);
    ExpectKorean(seen.first());
    EXPECT_EQ(seen.first().folder, documents);
    EXPECT_EQ(seen.first().filter, QStringLiteral("EXCEL files (*.xls *.xlsx *.csv *.txt)"));
    // The documents folder also holds the program's own files (the import's log).
    EXPECT_TRUE(seen.first().files.contains(QStringLiteral("명단.csv"))) << seen.first().files.join(u' ').toStdString();

    Answer(QString(), 1);
    QTest::mouseClick(frame->ImageSelectExcel, Qt::LeftButton);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.last().folder, QDir(elsewhere.path()).absolutePath());
    EXPECT_EQ(seen.last().files, QStringList{QStringLiteral("거래처.csv")});
}

TEST_F(FileDialogLocaleTest, PictureDialogShowsItsPatternAndTakesJpegsInAnyLetterCase)
{
    for (const char* name : {"바다.JPG", "산.jpg", "메모.txt"})
        Touch(QDir(documents).filePath(QString::fromUtf8(name)));
    main->m_menuSelector.SelectSendType(MainMenuSelector::kMms);
    Answer(QString(), 2);
    QTest::mouseClick(Control<PictureButton>("btnAttachImage"), Qt::LeftButton);
    ASSERT_EQ(seen.size(), 1);
    const Seen& s = seen.first();
    ExpectKorean(s);
    EXPECT_EQ(s.title, QStringLiteral("이미지 선택"));
    EXPECT_EQ(s.filter, QStringLiteral("Attach image files (*.jpg)"));
    EXPECT_EQ(s.folder, documents);
    EXPECT_EQ(s.files, (QStringList{QStringLiteral("바다.JPG"), QStringLiteral("산.jpg")}));
}

} // namespace
