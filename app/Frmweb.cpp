/*
 * A modal-style web dialog: a browser widget above a bottom bar that stays hidden until
 * ShowBottomPanel is called. OpenUrl accepts only web addresses; NavigatePost hands the form text
 * to WebPost. The bar's check box writes a hide-until time to the preferences, and its button only
 * hides the window.
 */
#include "app/Frmweb.h"

#include "platform/Browser.h"
#include "platform/CodeSite.h"
#include "platform/Opener.h"
#include "service/Deployment.h"
#include "service/Inimodule.h"
#include "widgets/Webpost.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The preference holds the time until which the notice stays hidden.
const QString kHideKey = QStringLiteral("HideEventViewOneDay");
} // namespace

TFrmWeb::TFrmWeb(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_browser(BrowserFactory::Create(this, Deployment::CaFile()))
{
    CodeSiteMethod method("TFrmWeb::TFrmWeb");
    setObjectName(QStringLiteral("FrmWeb"));
    setWindowTitle(QStringLiteral("알림"));
    resize(742, 661);
    m_browser->Widget()->setObjectName(QStringLiteral("CppWebBrowser1"));

    m_panelBottom = new QFrame(this);
    m_panelBottom->setObjectName(QStringLiteral("PanelBottom"));
    m_hideOneDay = new QCheckBox(QStringLiteral("하루동안 보이지 않기(&D)"), m_panelBottom);
    m_hideOneDay->setObjectName(QStringLiteral("CheckBoxHideEventViewOneDay"));
    m_closeButton = new QPushButton(QStringLiteral("닫기(&X)"), m_panelBottom);
    m_closeButton->setObjectName(QStringLiteral("RzButton1"));
    auto* barLayout = new QHBoxLayout(m_panelBottom);
    barLayout->addWidget(m_hideOneDay);
    barLayout->addStretch();
    barLayout->addWidget(m_closeButton);
    m_panelBottom->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives the browser all the extra height; the bar keeps its natural height.
    layout->addWidget(m_browser->Widget(), 1);
    layout->addWidget(m_panelBottom);

    connect(m_hideOneDay, &QCheckBox::toggled, this, &TFrmWeb::CheckBoxHideEventViewOneDayClick);
    connect(m_closeButton, &QPushButton::clicked, this, &TFrmWeb::RzButton1Click);
    FormCreate();
}

void TFrmWeb::FormCreate()
{
    CodeSiteMethod method("TFrmWeb::FormCreate");
    // Runs once, during construction, before any page is opened.
    WebPost::Reset(m_browser);
}

bool TFrmWeb::OpenUrl(const QString& url)
{
    CodeSiteMethod method("TFrmWeb::OpenUrl");
    const QUrl address(url);
    // A refused address leaves the browser's enabled state and page unchanged.
    if (!Opener::IsWebUrl(address)) {
        CodeSite::SendWarning(QStringLiteral("TFrmWeb::OpenUrl: refused a non-web address"));
        return false;
    }
    m_browser->SetEnabled(true);
    m_browser->Navigate(address);
    return true;
}

void TFrmWeb::NavigatePost(const QString& url, const QString& postText)
{
    CodeSiteMethod method("TFrmWeb::NavigatePost");
    WebPost::Post(m_browser, url, postText);
}

void TFrmWeb::ShowBottomPanel()
{
    m_panelBottom->show();
}

// Ticked: the notice stays hidden until midnight at the start of tomorrow.
void TFrmWeb::CheckBoxHideEventViewOneDayClick(bool checked)
{
    CodeSiteMethod method("TFrmWeb::CheckBoxHideEventViewOneDayClick");
    // Ticking on any day, at any hour, stores the next day's date with a fixed time of 00:00:00.
    // Unticking stores an empty string. Without IniMod nothing is stored.
    const QString until = checked
        ? QDateTime::currentDateTime().addDays(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"))
        : QString();
    if (IniMod)
        IniMod->WritePreference(kHideKey, until);
}

void TFrmWeb::RzButton1Click()
{
    // Only hides the window, so the dialog and its browser remain for later use.
    hide();
}
