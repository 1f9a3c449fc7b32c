/*
 * Shows a modal progress window while an HTTP GET runs on a worker QThread. Run starts the thread
 * and spins a local QEventLoop until the thread's finished signal. It returns only after the
 * thread has ended. The thread and the window share three atomics: the transport writes the
 * received and total byte counts and reads the cancel flag. A 100 ms timer copies the counts into
 * the bar, and the Cancel button or closing the window sets the flag.
 */
#include "app/Downloadprogress.h"

#include "platform/CodeSite.h"
#include "service/Moduleselector.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kTickMilliseconds = 100;

} // namespace

TDownloadProgress::TDownloadProgress(const QString& text, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("FrmDownloadProgress"));
    setWindowTitle(ModuleSelector().GetAppName());
    setModal(true);
    LabelText = new QLabel(text, this);
    LabelText->setObjectName(QStringLiteral("LabelText"));
    LabelText->setTextFormat(Qt::PlainText);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 0); // busy until the length is known
    ButtonCancel = new QPushButton(QStringLiteral("취소"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelText);
    layout->addWidget(ProgressBar);
    layout->addWidget(ButtonCancel, 0, Qt::AlignRight);
    setFixedWidth(320);
    connect(ButtonCancel, &QPushButton::clicked, this, &TDownloadProgress::ButtonCancelClick);
}

TDownloadProgress::~TDownloadProgress() = default;

bool TDownloadProgress::Run(const QString& url, const QString& path, const DownloadLimits& limits)
{
    CodeSiteMethod guard("TDownloadProgress::Run");
    CodeSite::Send(QStringLiteral("Download URL"), url);
    // Reset at each run, so a window whose earlier run was cancelled can run again.
    m_cancel = false;
    // Shared with the worker lambda, which fills it; Run reads it only after wait().
    auto result = std::make_shared<HttpResult>();
    HttpTransport::GlobalInit();
    std::unique_ptr<QThread> worker(QThread::create([this, url, path, limits, result] {
        HttpTransport transport;
        transport.SetAbortFlag(&m_cancel);
        transport.SetProgress([this](qint64 received, qint64 total) {
            m_received = received;
            m_total = total;
        });
        *result = transport.GetToFile(url, path, limits);
    }));
    QEventLoop loop;
    // Connected before the thread starts, so even an immediate finish ends the loop.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, &TDownloadProgress::ShowProgress);
    tick.start(kTickMilliseconds);
    show();
    worker->start();
    loop.exec();
    // The thread must end completely before the result is read and the unique_ptr destroys the
    // QThread.
    worker->wait();
    tick.stop();
    hide();
    if (!result->ok)
        CodeSite::SendError(QStringLiteral("TDownloadProgress: ") + (Cancelled() ? QStringLiteral("cancelled") : result->error));
    return result->ok && !Cancelled();
}

void TDownloadProgress::ShowProgress()
{
    const qint64 total = m_total;
    // Until a total is known, the bar stays in its busy mode.
    if (total <= 0)
        return;
    ProgressBar->setRange(0, 100);
    // Example: 512 of 2048 bytes gives 25; std::min holds the value at 100 if more arrives than
    // the reported total.
    ProgressBar->setValue(static_cast<int>(std::min<qint64>(m_received, total) * 100 / total));
}

void TDownloadProgress::ButtonCancelClick()
{
    CodeSiteMethod guard("TDownloadProgress::ButtonCancelClick");
    m_cancel = true;
    ButtonCancel->setEnabled(false);
}

// Escape or the close box only cancels; the window hides when Run returns.
void TDownloadProgress::reject() { ButtonCancelClick(); }

ResourceDll::Downloader TDownloadProgress::ResourceLibraryDownloader()
{
    return [](const QString& url, const QString& path) {
        // Each call builds its own ownerless window on the stack.
        TDownloadProgress window(QStringLiteral("프로그램 화면 파일을 내려받고 있습니다."));
        return window.Run(url, path, TransferLimits::kResourceLibrary);
    };
}
