/*
 * Builds a frameless dialog with a background label and a close label, both filled with pictures
 * from UtilModule.
 */
#include "app/Frmevent.h"

#include "platform/CodeSite.h"
#include "service/Utilmodule.h"

#include <QLabel>
#include <QPixmap>

TFrm_Event::TFrm_Event(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      m_background(new QLabel(this)),
      m_close(new QLabel(this))
{
    CodeSiteMethod method("TFrm_Event::TFrm_Event");
    setObjectName(QStringLiteral("Frm_Event"));
    m_background->setObjectName(QStringLiteral("ImageBackground"));
    m_close->setObjectName(QStringLiteral("ImageClose"));
    // Without UtilModule, the two labels stay empty but the dialog is still built.
    if (!UtilModule)
        return;
    QPixmap background;
    UtilModule->LoadImage(background, QStringLiteral("BG_PUSH_EVENT"));
    m_background->setPixmap(background);
    m_close->setPixmap(UtilModule->GetBitmap(QStringLiteral("BTN_CLOSE_NOR")));
}
