/*
 * Downloads the edition's installer on a worker thread and starts it detached, or explains the
 * failure and opens the download address in the browser. DoUpdate calls DownloadFile and then
 * StartInstaller; on any failure it calls TellFailure and OpenInBrowser. While the worker runs, a
 * local event loop keeps the window live, and a timer's Tick copies the worker's counters into the
 * bar and labels. The worker and this window share the atomics m_cancel, m_received and
 * m_headLength. m_contentLength is written only on the window's thread.
 */
#include "app/Frmupdate.h"

#include "app/Processstarter.h"
#include "app/Updaterules.h"
#include "platform/CodeSite.h"
#include "platform/Opener.h"
#include "service/Deployment.h"
#include "service/HttpTransport.h"
#include "service/Moduleselector.h"
#include "service/Systemutil.h"
#include "service/Utilmodule.h"
#include "widgets/Dialogseam.h"
#include "widgets/Standardtexts.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <memory>

// The destructor clears this only when it still points at the instance being destroyed, so a newer
// window stored here is kept.
TFrm_Update* Frm_Update = nullptr;

namespace {

// The HEAD only tells the installer's length; it must not hang the start for long.
constexpr int kHeadTimeoutSeconds = 20;
// How often Tick refreshes the bar and labels while the worker runs: five times a second.
constexpr int kTickMilliseconds = 200;

} // namespace

// BuildControls must run first: LoadPictures uses ImageBG, and CenterOnOwner uses the fixed size
// that BuildControls sets.
TFrm_Update::TFrm_Update(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    CodeSiteMethod guard("TFrm_Update::TFrm_Update");
    setObjectName(QStringLiteral("Frm_Update"));
    setModal(true);
    BuildControls();
    LoadPictures();
    CenterOnOwner();
}

TFrm_Update::~TFrm_Update()
{
    if (Frm_Update == this)
        Frm_Update = nullptr;
}

void TFrm_Update::BuildControls()
{
    // The client area is the size of the background picture.
    setFixedSize(300, 387);
    ImageBG = new QLabel(this);
    ImageBG->setObjectName(QStringLiteral("ImageBG"));
    ImageBG->setGeometry(0, 0, 300, 387);
    // The flat colour stays unless LoadPictures manages to replace it with the picture.
    ImageBG->setStyleSheet(QStringLiteral("background-color: #3a6fb0;"));

    RzLabel1 = new QLabel(QStringLiteral("업데이트"), this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    RzLabel1->setGeometry(16, 10, 200, 24);
    RzLabel1->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));

    pNow = new QProgressBar(this);
    pNow->setObjectName(QStringLiteral("pNow"));
    pNow->setGeometry(24, 250, 252, 20);
    pNow->setRange(0, 100);
    pNow->setValue(0);

    Label1 = new QLabel(QStringLiteral("☞  현재전송량 : "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(24, 284, 110, 18);
    lblNow = new QLabel(QStringLiteral(" 0 bytes "), this);
    lblNow->setObjectName(QStringLiteral("lblNow"));
    lblNow->setGeometry(134, 284, 150, 18);

    Label3 = new QLabel(QStringLiteral("☞ 소요시간      : "), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(24, 308, 110, 18);
    lblUseTime = new QLabel(QStringLiteral("00:00:00"), this);
    lblUseTime->setObjectName(QStringLiteral("lblUseTime"));
    lblUseTime->setGeometry(134, 308, 150, 18);

    // Plain text, so counts and times written during the download are never read as markup.
    for (QLabel* label : {RzLabel1, Label1, lblNow, Label3, lblUseTime})
        label->setTextFormat(Qt::PlainText);

    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(200, 340, 76, 26);
    // The button only raises m_cancel; the worker's transport polls that flag and stops the
    // transfer itself.
    connect(btnCancel, &QPushButton::clicked, this, &TFrm_Update::btnCancelClick);
}

void TFrm_Update::LoadPictures()
{
    if (!UtilModule)
        return;
    // Without its picture the window still does its work.
    try {
        const QPixmap background = UtilModule->GetBitmap(QStringLiteral("BG_UPDATE_FORM"));
        // The style sheet is cleared only after GetBitmap returns, so a throwing lookup leaves the
        // flat colour in place.
        ImageBG->setStyleSheet(QString());
        ImageBG->setPixmap(background);
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("TFrm_Update::LoadPictures"), e);
    }
}

void TFrm_Update::CenterOnOwner()
{
    QWidget* owner = parentWidget();
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* screen = this->screen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

QString TFrm_Update::InstallerPath()
{
    // The path depends only on the edition, so every call gives the same file.
    return GetMyDocumentsPath(ModuleSelector().GetUpdateFileNoSlashName());
}

QStringList TFrm_Update::InstallerArguments() { return {QStringLiteral("/VERYSILENT")}; }

QByteArray TFrm_Update::UserAgent() { return QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"); }

bool TFrm_Update::DoUpdate()
{
    CodeSiteMethod guard("TFrm_Update::DoUpdate");
    // Started here so the elapsed time covers the HEAD as well as the download.
    m_started.start();
    const QString address = ModuleSelector().GetUpdateDownLoadUrl();
    // When this URL is empty, no download is tried, downloaded stays false and the "not
    // downloaded" message is shown.
    const QUrl installerUrl = UpdateRules::InstallerUrl(address, Deployment::MainHttpHost(), Deployment::MainHost());
    const QString path = InstallerPath();
    bool downloaded = false;
    bool started = false;
    // An exception is only logged; the flags keep what they held, so the messages below can still
    // choose a reason.
    try {
        downloaded = !installerUrl.isEmpty() && DownloadFile(installerUrl.toString(), path);
        started = downloaded && StartInstaller(path);
    } catch (const std::exception& e) {
        CodeSite::SendException(QStringLiteral("TFrm_Update::DoUpdate"), e);
    }
    if (started)
        return true;
    // The program ends after this; the user must learn why, and where to update by hand.
    if (Cancelled())
        TellFailure(QStringLiteral("업데이트를 취소했습니다."), address);
    else if (downloaded)
        TellFailure(QStringLiteral("업데이트 프로그램을 실행하지 못했습니다."), address);
    else
        TellFailure(QStringLiteral("업데이트 파일을 내려받지 못했습니다."), address);
    OpenInBrowser(address);
    return false;
}

bool TFrm_Update::DownloadFile(const QString& url, const QString& path)
{
    CodeSiteMethod guard("TFrm_Update::DownloadFile");
    CodeSite::Send(QStringLiteral("Installer URL"), url);
    struct Outcome
    {
        HttpResult head;
        HttpResult get;
    };
    // Shared between the worker lambda and this method; the worker writes it, and it is read only
    // after wait().
    auto outcome = std::make_shared<Outcome>();
    // Reset before the worker starts, so Tick cannot show figures from an earlier call.
    m_cancel = false;
    m_received = 0;
    m_headLength = 0;
    // The transfer blocks; it runs on its own thread (with its own transport) while this
    // window shows its progress and answers the cancel button.
    HttpTransport::GlobalInit();
    std::unique_ptr<QThread> worker(QThread::create([this, url, path, outcome] {
        HttpTransport transport;
        transport.SetUserAgent(UserAgent());
        transport.SetAbortFlag(&m_cancel);
        // This callback runs on the worker, so it writes only the atomic; Tick moves the value to
        // the labels on the window's thread.
        transport.SetProgress([this](qint64 received, qint64) { m_received = received; });
        outcome->head = transport.Head(url, kHeadTimeoutSeconds);
        // After a failed HEAD no GET is made and outcome->get keeps its default value.
        if (!outcome->head.ok)
            return;
        // Published now so Tick can show a percentage during the GET, before m_contentLength is
        // set below.
        m_headLength = outcome->head.contentLength;
        outcome->get = transport.GetToFile(url, path, TransferLimits::kInstaller);
    }));
    // The local loop keeps painting, ticks and the cancel button working while the worker blocks,
    // and quits when the thread finishes.
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, &TFrm_Update::Tick);
    tick.start(kTickMilliseconds);
    worker->start();
    loop.exec();
    // Waits for the thread to end completely before outcome is read and the unique_ptr deletes the
    // thread.
    worker->wait();
    tick.stop();

    if (!outcome->head.ok) {
        CodeSite::SendError(QStringLiteral("Installer HEAD failed: ") + outcome->head.error);
        return false;
    }
    m_contentLength = outcome->head.contentLength;
    const HttpResult& get = outcome->get;
    if (!get.ok) {
        CodeSite::SendError(QStringLiteral("Installer download failed: ") + get.error);
        return false;
    }
    // A program that did not come over a verified https connection is never kept.
    if (!get.verifiedHttps) {
        CodeSite::SendError(QStringLiteral("Installer did not come over verified https"));
        QFile::remove(path);
        return false;
    }
    // Owner-only read, write and execute; the installer must be executable to start, and a file
    // whose permissions cannot be set is removed.
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        CodeSite::SendError(QStringLiteral("Installer permissions could not be set"));
        QFile::remove(path);
        return false;
    }
    const qint64 size = QFileInfo(path).size();
    // Without a length from the HEAD the whole file is the whole length.
    if (m_contentLength <= 0)
        m_contentLength = size;
    // The last figures come from the file's size on disk, not from the last progress count.
    indydownWork(size);
    return true;
}

void TFrm_Update::Tick()
{
    // Before the HEAD returns, m_headLength is 0, so Percent gives 0; until the first byte
    // arrives, only the elapsed time changes.
    m_contentLength = m_headLength;
    if (m_received > 0)
        indydownWork(m_received);
    else
        ShowElapsed();
}

void TFrm_Update::btnCancelClick()
{
    CodeSiteMethod guard("TFrm_Update::btnCancelClick");
    // The window stays open, and the loop ends once the transport sees the flag. The button is
    // disabled so it cannot be pressed again.
    m_cancel = true;
    btnCancel->setEnabled(false);
}

// Escape and the close box cancel instead of closing, so the dialog stays in place while the
// worker still uses this object.
void TFrm_Update::reject() { btnCancelClick(); }

void TFrm_Update::indydownWork(qint64 count)
{
    lblNow->setText(FormatReceived(count));
    pNow->setValue(Percent(count, m_contentLength));
    ShowElapsed();
}

void TFrm_Update::ShowElapsed()
{
    // When DownloadFile runs without DoUpdate, m_started is invalid and the time stays at
    // 00:00:00.
    lblUseTime->setText(FormatElapsed(m_started.isValid() ? m_started.elapsed() : 0));
}

bool TFrm_Update::StartInstaller(const QString& path)
{
    CodeSiteMethod guard("TFrm_Update::StartInstaller");
    // Detached, so the installer keeps running after this program ends.
    const bool started = ProcessStarter::Instance()->StartDetached(path, InstallerArguments());
    if (!started)
        CodeSite::SendError(QStringLiteral("Installer could not be started: ") + path);
    return started;
}

void TFrm_Update::TellFailure(const QString& what, const QString& address)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("업데이트 알림"),
                    what + QStringLiteral("\n다운로드 페이지를 브라우저로 엽니다.\n\n") + address, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("UpdateFailure"));
    box.setTextFormat(Qt::PlainText);
    StandardTexts::SetKoreanButtons(box);
    DialogSeam::Exec(box);
}

void TFrm_Update::OpenInBrowser(const QString& url)
{
    CodeSiteMethod guard("TFrm_Update::OpenInBrowser");
    // A failure is only logged; the message box has already shown the address.
    if (!Opener::OpenWebUrl(url))
        CodeSite::SendError(QStringLiteral("Download address could not be opened: ") + url);
}

QString TFrm_Update::FormatReceived(qint64 bytes)
{
    // "#,##.#0": grouped whole kilobytes (nothing for 0) and always two decimals.
    const qint64 hundredths = (bytes * 100 + 512) / 1024;
    // The +512 rounds to the nearest hundredth of a kilobyte. For example, 1,536 bytes gives
    // (153,600+512)/1,024 = 150, so whole is 1, fraction is 50 and the result is " 1.50 (KB/S)".
    // Zero bytes gives " .00 (KB/S)".
    const qint64 whole = hundredths / 100;
    const int fraction = static_cast<int>(hundredths % 100);
    QString text;
    if (whole > 0) {
        const QString digits = QString::number(whole);
        for (qsizetype i = 0; i < digits.size(); ++i) {
            // A comma goes before a digit when the number of digits left is a multiple of 3, so
            // "1234567" becomes "1,234,567".
            if (i > 0 && (digits.size() - i) % 3 == 0)
                text += QLatin1Char(',');
            text += digits.at(i);
        }
    }
    text += QLatin1Char('.') + QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
    return QLatin1Char(' ') + text + QStringLiteral(" (KB/S)");
}

QString TFrm_Update::FormatElapsed(qint64 milliseconds)
{
    // For example, 3,725,000 ms is 3,725 s, shown as " 01:02:05". Hours are not wrapped at 24.
    const qint64 seconds = milliseconds / 1000;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QLatin1Char(' ') + two(seconds / 3600) + QLatin1Char(':') + two(seconds / 60 % 60) + QLatin1Char(':') +
           two(seconds % 60);
}

int TFrm_Update::Percent(qint64 bytes, qint64 contentLength)
{
    // A length of zero or less (no HEAD length yet) gives 0, and reaching the length gives 100, so
    // the bar never passes 100. The division truncates: 999 of 1,000 gives 99.
    if (contentLength <= 0 || bytes <= 0)
        return 0;
    if (bytes >= contentLength)
        return 100;
    return static_cast<int>(bytes * 100 / contentLength);
}
