#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;

// The update window: downloads the edition's installer, starts it and lets the program end.
// The installer is fetched over https only, with the certificate verified, within its time
// and size limits, and the user can cancel the download. When the download or the start
// fails (or is cancelled) nothing is run: a message box says so, and the download address
// opens in the browser so the user can update by hand.
class TFrm_Update : public QDialog
{
    Q_OBJECT

public:
    explicit TFrm_Update(QWidget* owner);
    ~TFrm_Update() override;

    // Downloads and starts the installer, or tells the user and opens the download address
    // in the browser. True when the installer was started.
    bool DoUpdate();
    // HEAD then GET of url into a new file at path, on a worker so the window keeps
    // painting and counting. True only when the whole file arrived over https with a
    // verified certificate; otherwise no file is left at path.
    bool DownloadFile(const QString& url, const QString& path);
    bool Cancelled() const { return m_cancel.load(); }

    // The user agent of the installer's HEAD and GET.
    static QByteArray UserAgent();

    // Where the installer is saved: the documents folder and the edition's installer name.
    static QString InstallerPath();
    // The arguments the installer is started with.
    static QStringList InstallerArguments();

    // " 1,234.50 (KB/S)": kilobytes received so far (not a rate), as the window shows it.
    static QString FormatReceived(qint64 bytes);
    // " hh:mm:ss" since the start.
    static QString FormatElapsed(qint64 milliseconds);
    static int Percent(qint64 bytes, qint64 contentLength);

public slots:
    // Closing the window while the download runs cancels it.
    void reject() override;

private:
    void BuildControls();
    void LoadPictures();
    void CenterOnOwner();
    void indydownWork(qint64 count);
    void ShowElapsed();
    void Tick();
    void btnCancelClick();
    bool StartInstaller(const QString& path);
    void TellFailure(const QString& what, const QString& address);
    void OpenInBrowser(const QString& url);

    QElapsedTimer m_started;
    qint64 m_contentLength = 0;
    std::atomic<bool> m_cancel{false};
    std::atomic<qint64> m_received{0};
    std::atomic<qint64> m_headLength{0};

    QLabel* ImageBG = nullptr;
    QLabel* RzLabel1 = nullptr;
    QProgressBar* pNow = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblNow = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblUseTime = nullptr;
    QPushButton* btnCancel = nullptr;
};

extern TFrm_Update* Frm_Update;
