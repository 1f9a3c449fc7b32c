/*
 * Loads Qt's Korean translations into the running application and relabels a message box's
 * standard buttons with fixed Korean captions.
 */
#include "widgets/Standardtexts.h"

#include "platform/CodeSite.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

namespace StandardTexts {

bool InstallQtTranslations()
{
    if (!QCoreApplication::instance())
        return false;
    // Parented to the application, which owns it once it is installed; when loading fails it is
    // deleted by hand.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // QTranslator tries the locale's file names in turn, such as qtbase_ko_KR and then qtbase_ko,
    // in Qt's translations folder.
    if (!translator->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        CodeSite::SendWarning(QStringLiteral("StandardTexts: no Korean Qt translations in ") + folder);
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

void SetKoreanButtons(QMessageBox& box)
{
    const struct
    {
        QMessageBox::StandardButton button;
        const char16_t* caption;
    } captions[] = {
        {QMessageBox::Yes, u"예(&Y)"},
        {QMessageBox::No, u"아니요(&N)"},
        {QMessageBox::Ok, u"확인"},
        {QMessageBox::Cancel, u"취소"},
    };
    // box.button() gives null for a button the box does not show, so only the buttons it has are
    // relabelled.
    for (const auto& entry : captions)
        if (QAbstractButton* button = box.button(entry.button))
            button->setText(QString::fromUtf16(entry.caption));
}

} // namespace StandardTexts
