#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class QLabel;
class QProgressBar;

// The update window: downloads the edition's installer, starts it and lets the program end.
// The installer is fetched over https only, with the certificate verified; when that fails
// nothing is run and the download address opens in the browser so the user can update by
// hand.
class TFrm_Update : public QDialog
{
    Q_OBJECT

public:
    explicit TFrm_Update(QWidget* owner);
    ~TFrm_Update() override;

    // Downloads and starts the installer, or opens the download address in the browser.
    // True when the installer was started.
    bool DoUpdate();
    // HEAD then GET of url into a new file at path, on a worker so the window keeps
    // painting. True only when the whole file arrived over https with a verified
    // certificate; otherwise no file is left at path.
    bool DownloadFile(const QString& url, const QString& path);

    // Where the installer is saved: the documents folder and the edition's installer name.
    static QString InstallerPath();
    // The arguments the installer is started with.
    static QStringList InstallerArguments();

    // " 1,234.50 (KB/S)": kilobytes received so far (not a rate), as the window shows it.
    static QString FormatReceived(qint64 bytes);
    // " hh:mm:ss" since the start.
    static QString FormatElapsed(qint64 milliseconds);
    static int Percent(qint64 bytes, qint64 contentLength);

private:
    void BuildControls();
    void LoadPictures();
    void CenterOnOwner();
    void indydownWork(qint64 count);
    void ShowElapsed();
    bool StartInstaller(const QString& path);
    void OpenInBrowser(const QString& url);

    QElapsedTimer m_started;
    qint64 m_contentLength = 0;

    QLabel* ImageBG = nullptr;
    QLabel* RzLabel1 = nullptr;
    QProgressBar* pNow = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblNow = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblUseTime = nullptr;
};

extern TFrm_Update* Frm_Update;
