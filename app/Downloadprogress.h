#pragma once

#include "service/HttpTransport.h"
#include "service/Utilmodule.h"

#include <QDialog>

#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;

// A small window for a download that runs before any other window is up (the edition's
// resource library at start): it shows how far the download has come and lets the user
// cancel it. The download itself runs on a worker thread within its limits, so the window
// keeps painting and answering.
class TDownloadProgress : public QDialog
{
    Q_OBJECT

public:
    explicit TDownloadProgress(const QString& text, QWidget* owner = nullptr);
    ~TDownloadProgress() override;

    // GETs url into path (through a temporary name) while the window shows; true when the
    // whole file arrived. A failed, timed-out or cancelled download leaves no file.
    bool Run(const QString& url, const QString& path, const DownloadLimits& limits);
    bool Cancelled() const { return m_cancel.load(); }

    // The downloader of the resource library at start: shows this window for the fetch.
    static ResourceDll::Downloader ResourceLibraryDownloader();

public slots:
    // Closing the window while the download runs cancels it.
    void reject() override;

private:
    void ButtonCancelClick();
    void ShowProgress();

    QLabel* LabelText = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* ButtonCancel = nullptr;
    std::atomic<bool> m_cancel{false};
    std::atomic<qint64> m_received{0};
    std::atomic<qint64> m_total{0};
};
