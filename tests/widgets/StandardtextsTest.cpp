#include "widgets/Standardtexts.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

QString Caption(const QMessageBox& box, QMessageBox::StandardButton which)
{
    const QAbstractButton* button = box.button(which);
    return button ? button->text().remove(u'&') : QStringLiteral("<none>");
}

// The program's own message boxes carry Korean captions in any locale.
TEST(StandardTexts, MessageBoxButtonsReadKorean)
{
    QMessageBox question(QMessageBox::Question, QStringLiteral("안내"), QStringLiteral("?"),
                         QMessageBox::Yes | QMessageBox::No);
    StandardTexts::SetKoreanButtons(question);
    EXPECT_EQ(Caption(question, QMessageBox::Yes), QStringLiteral("예(Y)"));
    EXPECT_EQ(Caption(question, QMessageBox::No), QStringLiteral("아니요(N)"));

    QMessageBox notice(QMessageBox::Warning, QStringLiteral("에러"), QStringLiteral("!"),
                       QMessageBox::Ok | QMessageBox::Cancel);
    StandardTexts::SetKoreanButtons(notice);
    EXPECT_EQ(Caption(notice, QMessageBox::Ok), QStringLiteral("확인"));
    EXPECT_EQ(Caption(notice, QMessageBox::Cancel), QStringLiteral("취소"));
}

// Qt's own texts (standard buttons, file dialogs, edit menus) come from Debian's Qt
// translations, in Korean whatever the desktop's locale (the file dialogs' own texts are
// tried under LANG=C by the locale tests of the main window).
TEST(StandardTexts, QtsOwnTextsAreKoreanWhateverTheLocale)
{
    QMessageBox before(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(Caption(before, QMessageBox::Yes), QStringLiteral("Yes"));

    ASSERT_TRUE(StandardTexts::InstallQtTranslations()) << "Qt's Korean translations are not installed";
    QMessageBox after(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    // The same captions the program puts on its own boxes.
    EXPECT_EQ(Caption(after, QMessageBox::Yes), QStringLiteral("예(Y)"));
    EXPECT_EQ(Caption(after, QMessageBox::No), QStringLiteral("아니요(N)"));
    EXPECT_EQ(Caption(after, QMessageBox::Ok), QStringLiteral("<none>"));
}

} // namespace
