#pragma once

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class PicturePrefetch;

// Raised when a picture cannot be had: the resource library is missing or unreadable, or
// holds no picture of that name.
class EResNotFound : public std::runtime_error
{
public:
    explicit EResNotFound(const QString& name);
};

// Shows a warning to the user: a modal box of the warning type with a single OK button.
// The main window installs the real one; until then warnings only reach the log.
using WarningBoxHook = std::function<void(const QString& text)>;

// The picture module: hands out the skin pictures of the edition's resource library by
// name and keeps every decoded picture for the program's life. The library is read as
// data (never loaded as code) and only while a picture is being fetched. UI thread only;
// bitmaps are QPixmaps, so a QGuiApplication must exist.
class TUtilModule
{
public:
    // The library's file name (searched for as ResourceDll::Find does) or an absolute path.
    explicit TUtilModule(const QString& dllName);
    ~TUtilModule();
    TUtilModule(const TUtilModule&) = delete;
    TUtilModule& operator=(const TUtilModule&) = delete;

    // A new bitmap holding the picture; names are compared without regard to case. The
    // first request decodes the picture and keeps it; later ones copy the kept picture.
    // Throws EResNotFound, and keeps nothing, when the picture cannot be had.
    QPixmap GetBitmap(const QString& name);
    // Decodes the picture into the control's bitmap without keeping it (for the large
    // backgrounds shown once). Throws EResNotFound and leaves the bitmap as it was when the
    // picture cannot be had.
    void LoadImage(QPixmap& bitmap, const QString& name);
    // 1 when the text is a mobile number, 0 when not. A failing number of more than seven
    // characters is explained to the user through the warning box.
    int CheckMobileNumber(const QString& number);

    QString dllName() const { return m_dllName; }

    static void SetWarningBoxHook(WarningBoxHook hook);
    // Pictures decoded ahead (null: none). Used for the pictures of the library it reads;
    // the caller keeps it alive while it is set. UI thread only, like the module.
    static void UsePrefetch(PicturePrefetch* prefetch);

private:
    QImage DecodePicture(const QString& name) const;

    QString m_dllName;
    QHash<QString, QImage> m_pngCache; // keyed by the upper-cased name
};

extern TUtilModule* UtilModule;

// Where the edition's resource library is looked for, and how a missing one is fetched.
namespace ResourceDll
{
// The picture that every sound library holds; a download without it is refused.
inline constexpr char kProbePicture[] = "BTN_CLOSE_NOR";

// Fetches url into path; true when done. The transport writes a temporary name and renames.
using Downloader = std::function<bool(const QString& url, const QString& path)>;

// The folders searched, in order: the executable's folder, then the per-user data folder
// (GetAppDataFolder). Each ends with "/".
QStringList Folders();
// Tests search other folders instead (each ending with "/"); an empty list restores the
// executable's and the data folder.
void SetSearchFolders(const QStringList& folders);
// The full path of the first file of that name in the folders; empty when there is none.
QString Find(const QString& dllName, const QStringList& folders);
// True when the file parses as a PE file holding the probe picture.
bool IsUsable(const QString& path);
// Makes sure the library is in one of the folders: when it is in none, downloads url into
// the last folder, the per-user one (made when missing, mode 0700), under a temporary name,
// and keeps it under dllName (mode 0600) only when it is usable; anything else is deleted.
// True when the library is present afterwards.
bool Ensure(const QString& dllName, const QStringList& folders, const QString& url, const Downloader& download);

// The downloader EnsureResourceDll uses; tests put a fake here.
void SetDownloader(Downloader download);
Downloader CurrentDownloader();
} // namespace ResourceDll
