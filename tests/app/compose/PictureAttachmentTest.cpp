#include "tests/app/SendWindowFixture.h"

#include "app/Mainmenuselector.h"
#include "app/Sendflow.h"
#include "app/compose/Pictureattachment.h"
#include "app/compose/Picturecopies.h"
#include "service/Responsesendimg.h"
#include "service/Systemutil.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An MMS ready to go to one recipient; the user's pictures lie in a folder of their own.
class PictureAttachmentTest : public SendWindowFixture
{
protected:
    void SetUp() override
    {
        SendWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(pictures.isValid());
        main->m_menuSelector.SelectSendType(MainMenuSelector::kMms);
        // The user picks `chosen` in the open dialog, or cancels it while it is empty.
        onDialog = [this](QDialog& dialog) {
            auto* chooser = qobject_cast<QFileDialog*>(&dialog);
            if (!chooser) {
                ADD_FAILURE() << "unexpected window " << dialog.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            ++choosers;
            chooserTitle = chooser->windowTitle();
            chooserFilters = chooser->nameFilters();
            if (chosen.isEmpty())
                return int(QDialog::Rejected);
            chooser->selectFile(chosen);
            return int(QDialog::Accepted);
        };
    }

    // A real JPEG of this size and colour in the user's folder.
    QString Picture(const QString& name, int width, int height, Qt::GlobalColor colour = Qt::red)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = pictures.filePath(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }

    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void Attach(const QString& path)
    {
        chosen = path;
        QTest::mouseClick(Control<PictureButton>("btnAttachImage"), Qt::LeftButton);
    }

    // The pointer moves onto the button (and stays there while the box is up).
    void Enter()
    {
        auto* button = Control<PictureButton>("btnAttachImage");
        QCursor::setPos(button->mapToGlobal(QPoint(5, 5)));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button, &enter);
    }

    void Leave()
    {
        QCursor::setPos(main->mapToGlobal(QPoint(600, 700)));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(Control<PictureButton>("btnAttachImage"), &leave);
    }

    QStringList Copies() const { return DocumentsFiles(QStringLiteral("*.jpg")); }
    QString AttachedCopy() const { return main->Attachment().AttachedCopy(); }

    QTemporaryDir pictures;
    QString chosen;
    int choosers = 0;
    QString chooserTitle;
    QStringList chooserFilters;
};

TEST_F(PictureAttachmentTest, AttachedPictureIsUploadedFromAPrivateCopyAndNamedInTheSendFile)
{
    const QString photo = Picture(QStringLiteral("봄 사진.JPG"), 40, 30);
    Attach(photo);

    EXPECT_EQ(choosers, 1);
    EXPECT_EQ(chooserTitle, QStringLiteral("이미지 선택"));
    EXPECT_EQ(chooserFilters, QStringList{PictureAttachment::FileFilter()});
    const QMap<QString, QByteArray> uploaded = Service().uploadedImages();
    ASSERT_EQ(uploaded.size(), 1);
    const QString name = uploaded.firstKey();
    EXPECT_EQ(uploaded.first(), Bytes(photo));
    EXPECT_EQ(main->m_attachedImageName, name);
    EXPECT_EQ(Control<PictureButton>("btnAttachImage")->CurrentPicture(), QStringLiteral("BTN_ADD_IMAGE_PRS"));
    EXPECT_TRUE(Control<PictureButton>("btnAttachImage")->isEnabled());
    EXPECT_TRUE(ToastText().isEmpty());

    // The copy: the user id and the time in its name, the user's bytes, for the user alone.
    ASSERT_EQ(Copies().size(), 1);
    const QString copyName = Copies().first();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^demo_[0-9]{14}\\.jpg$")).match(copyName).hasMatch()) << copyName.toStdString();
    const QString copy = DocumentsPath(copyName);
    EXPECT_EQ(AttachedCopy(), copy);
    EXPECT_EQ(Bytes(copy), Bytes(photo));
    EXPECT_EQ(QFile::permissions(copy) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser), 0);
    const QList<devservice::RecordedRequest> upload = RequestsTo(QStringLiteral("imgfile"));
    ASSERT_EQ(upload.size(), 1);
    ASSERT_EQ(upload.first().parts.size(), 4);
    EXPECT_EQ(upload.first().parts.at(2).data, copyName.toUtf8());
    EXPECT_EQ(upload.first().parts.at(3).fileName, copyName);

    // The MMS names the service's file; a successful send lets the picture and its copy go.
    main->ClearMemoPlaceholder();
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QStringLiteral("사진 보냅니다"));
    SetRecipients({QStringLiteral("김=01012345678")});
    QTest::mouseClick(Control<PictureButton>("btnSendMsg"), Qt::LeftButton);
    const QList<devservice::SendJob> jobs = Service().sendJobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().header.value(QStringLiteral("msgtype")), QStringLiteral("3"));
    EXPECT_EQ(jobs.first().header.value(QStringLiteral("imgfilename")), name);
    EXPECT_EQ(main->m_attachedImageName, QString());
    EXPECT_EQ(Control<PictureButton>("btnAttachImage")->CurrentPicture(), QStringLiteral("BTN_ADD_IMGAE_NOR"));
    EXPECT_TRUE(Copies().isEmpty());
}

TEST_F(PictureAttachmentTest, CancelledChooserAttachesNothingAndSaysNothing)
{
    Attach(QString());
    EXPECT_EQ(choosers, 1);
    EXPECT_TRUE(RequestsTo(QStringLiteral("imgfile")).isEmpty());
    EXPECT_TRUE(main->m_attachedImageName.isEmpty());
    EXPECT_TRUE(ToastText().isEmpty());
    EXPECT_TRUE(Copies().isEmpty());

    // A chosen file that is gone by the time it is copied: nothing either.
    Attach(pictures.filePath(QStringLiteral("없는 사진.jpg")));
    EXPECT_TRUE(RequestsTo(QStringLiteral("imgfile")).isEmpty());
    EXPECT_TRUE(ToastText().isEmpty());
    EXPECT_TRUE(Copies().isEmpty());
}

TEST_F(PictureAttachmentTest, SecondPictureReplacesTheFirstAndARefusedOneChangesNothing)
{
    Attach(Picture(QStringLiteral("a.jpg"), 20, 20, Qt::red));
    const QString first = main->m_attachedImageName;
    const QString firstCopy = AttachedCopy();
    // The second attach comes within the same second: its copy takes the next free name.
    const QString second = Picture(QStringLiteral("b.jpg"), 30, 10, Qt::blue);
    Attach(second);
    ASSERT_EQ(Service().uploadedImages().size(), 2);
    EXPECT_NE(main->m_attachedImageName, first);
    EXPECT_EQ(Service().uploadedImages().value(main->m_attachedImageName), Bytes(second));
    EXPECT_FALSE(QFile::exists(firstCopy));
    ASSERT_EQ(Copies().size(), 1);
    EXPECT_EQ(Bytes(AttachedCopy()), Bytes(second));

    // The service refuses a file that is no JPEG: its message, and the second picture stays.
    const QString attached = main->m_attachedImageName;
    const QString attachedCopy = AttachedCopy();
    const QString fake = pictures.filePath(QStringLiteral("fake.jpg"));
    {
        QFile file(fake);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    Attach(fake);
    EXPECT_EQ(RequestsTo(QStringLiteral("imgfile")).size(), 3);
    EXPECT_EQ(ToastText(), QStringLiteral("JPG 이미지 파일만 첨부하실 수 있습니다."));
    EXPECT_EQ(main->m_attachedImageName, attached);
    EXPECT_EQ(AttachedCopy(), attachedCopy);
    EXPECT_EQ(Copies(), QStringList{QFileInfo(attachedCopy).fileName()});
    EXPECT_EQ(Control<PictureButton>("btnAttachImage")->CurrentPicture(), QStringLiteral("BTN_ADD_IMAGE_PRS"));

    // The hover box shows the picture that is attached, not the refused one.
    int shownWidth = -1;
    onQuestion = [&shownWidth](TFrmToast& toast) {
        auto* image = toast.findChild<QLabel*>(QStringLiteral("Image"));
        shownWidth = image && image->isVisibleTo(&toast) ? image->pixmap().width() : 0;
        return TFrmToast::kResultCancel;
    };
    Enter();
    EXPECT_EQ(shownWidth, 30);
}

TEST_F(PictureAttachmentTest, HoverBoxShowsThePictureAndRemovesItOnlyWhenAsked)
{
    // Nothing attached: the mouse on the button does nothing.
    Enter();
    EXPECT_TRUE(questions.isEmpty());

    Attach(Picture(QStringLiteral("p.jpg"), 64, 48));
    const QString name = main->m_attachedImageName;
    ASSERT_FALSE(name.isEmpty());
    QSize shown;
    int answerWith = TFrmToast::kResultCancel;
    onQuestion = [&](TFrmToast& toast) {
        auto* image = toast.findChild<QLabel*>(QStringLiteral("Image"));
        shown = image && image->isVisibleTo(&toast) ? image->pixmap().size() : QSize();
        return answerWith;
    };

    Leave();
    Enter();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.last().text, QStringLiteral("사진 파일이 추가되었습니다.\n\n"));
    EXPECT_EQ(questions.last().okCaption, QStringLiteral("지우기(&A)"));
    EXPECT_EQ(questions.last().cancelCaption, QStringLiteral("닫기(&C)"));
    EXPECT_EQ(shown, QSize(64, 48));
    EXPECT_EQ(main->m_attachedImageName, name);

    // With the pointer still on the button when the box closes, the box comes again only
    // after the pointer has left the button.
    Enter();
    EXPECT_EQ(questions.size(), 1);
    // Closed with the pointer off the button (its leave went to the box): the next entry
    // opens it.
    onQuestion = [&](TFrmToast&) {
        QCursor::setPos(main->mapToGlobal(QPoint(600, 700)));
        return int(TFrmToast::kResultCancel);
    };
    Leave();
    Enter();
    Enter();
    ASSERT_EQ(questions.size(), 3);
    onQuestion = [&](TFrmToast& toast) {
        auto* image = toast.findChild<QLabel*>(QStringLiteral("Image"));
        shown = image && image->isVisibleTo(&toast) ? image->pixmap().size() : QSize();
        return answerWith;
    };

    // Without its copy the box still offers the removal, without a picture.
    const QString copy = AttachedCopy();
    ASSERT_TRUE(QFile::remove(copy));
    answerWith = TFrmToast::kResultOk;
    Leave();
    Enter();
    ASSERT_EQ(questions.size(), 4);
    EXPECT_FALSE(shown.isValid());
    EXPECT_TRUE(main->m_attachedImageName.isEmpty());
    EXPECT_TRUE(ProtocolModule->file.isEmpty());
    EXPECT_TRUE(AttachedCopy().isEmpty());
    EXPECT_EQ(Control<PictureButton>("btnAttachImage")->CurrentPicture(), QStringLiteral("BTN_ADD_IMGAE_NOR"));
    // The service is not told.
    EXPECT_EQ(Service().uploadedImages().size(), 1);

    // A removed picture makes the MMS ask for one.
    main->ClearMemoPlaceholder();
    Control<QPlainTextEdit>("MemoContents")->setPlainText(QStringLiteral("사진 없음"));
    SetRecipients({QStringLiteral("김=01012345678")});
    QTest::mouseClick(Control<PictureButton>("btnSendMsg"), Qt::LeftButton);
    EXPECT_EQ(ToastText(), SendFlowRules::NoPictureText());
    EXPECT_TRUE(Service().sendJobs().isEmpty());
}

TEST_F(PictureAttachmentTest, CopiesGoAtExitAndLeftoversOfACrashAtTheNextStart)
{
    Attach(Picture(QStringLiteral("p.jpg"), 10, 10));
    const QString copy = AttachedCopy();
    ASSERT_TRUE(QFile::exists(copy));
    CloseMainWindow();
    EXPECT_FALSE(QFile::exists(copy));

    // A crashed run noted its copy; the user's own pictures with look-alike names were
    // never noted, and a noted name outside the documents folder is no copy of ours.
    const auto make = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    const QString leftover = DocumentsPath(QStringLiteral("demo_20261213101010.jpg"));
    const QString users = DocumentsPath(QStringLiteral("IMG_20240101120000.jpg"));
    const QString elsewhere = pictures.filePath(QStringLiteral("demo_20261213101011.jpg"));
    for (const QString& path : {leftover, users, elsewhere})
        ASSERT_TRUE(make(path));
    ASSERT_TRUE(PictureCopies::Note(leftover));
    ASSERT_TRUE(PictureCopies::Note(elsewhere));

    EXPECT_EQ(PictureAttachment::SweepLeftovers(), 1);
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_TRUE(QFile::exists(users));
    EXPECT_TRUE(QFile::exists(elsewhere));
    EXPECT_FALSE(QFile::exists(PictureCopies::ListPath()));
}

TEST(PictureCopyName, LoginIdEntersTheNameOnlyThroughSafeCharacters)
{
    const QDateTime when(QDate(2026, 12, 13), QTime(9, 5, 7));
    const struct
    {
        QString id, name;
    } cases[] = {
        {QStringLiteral("demo"), QStringLiteral("demo_20261213090507.jpg")},
        {QStringLiteral("Shop.01-a_b"), QStringLiteral("Shop.01-a_b_20261213090507.jpg")},
        {QStringLiteral("../../etc/x"), QStringLiteral("....etcx_20261213090507.jpg")},
        {QStringLiteral("a b\\c:d*"), QStringLiteral("abcd_20261213090507.jpg")},
        {QStringLiteral("김철수"), QStringLiteral("_20261213090507.jpg")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureAttachment::CopyName(c.id, when), c.name) << c.id.toStdString();
        EXPECT_TRUE(PictureCopies::IsCopyName(c.name));
    }
    EXPECT_FALSE(PictureCopies::IsCopyName(QStringLiteral("demo_2026121309050.jpg")));
    EXPECT_FALSE(PictureCopies::IsCopyName(QStringLiteral("demo_20261213090507.jpeg")));
}

} // namespace
