/*
 * Asks a refused login's yes/no question modally through DialogSeam. Only a Yes answer, with a
 * non-empty home page address, opens the browser; No, or an empty address, does nothing further.
 */
#include "app/Loginrefusal.h"

#include "app/Loginrules.h"
#include "platform/Opener.h"
#include "widgets/Dialogseam.h"
#include "widgets/Standardtexts.h"

#include <QMessageBox>

namespace LoginRefusal {

void Ask(QWidget* owner, const QString& question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("안내"), question, QMessageBox::Yes | QMessageBox::No, owner);
    box.setObjectName(QStringLiteral("RefusalQuestion"));
    box.setTextFormat(Qt::PlainText);
    StandardTexts::SetKoreanButtons(box);
    if (DialogSeam::Exec(box) != QMessageBox::Yes)
        return;
    const QString homepage = GetHomepageUrl();
    if (!homepage.isEmpty())
        Opener::OpenWebUrl(homepage);
}

} // namespace LoginRefusal
