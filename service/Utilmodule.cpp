/*
 * Serves skin pictures from a resource library read as PE data, validates mobile numbers, and
 * finds or downloads that library. TUtilModule locates the library through ResourceDll::Find on
 * every decode. It takes a picture from the installed PicturePrefetch when that read the same
 * file, and otherwise reads the RCDATA entry and decodes it as PNG; GetBitmap caches the result by
 * upper-cased name. The warning hook, prefetch pointer, search-folder override and downloader are
 * process-wide statics set through their setters.
 */
#include "service/Utilmodule.h"

#include "platform/Texttrim.h"

#include "platform/AnsiCodec.h"
#include "platform/CodeSite.h"
#include "platform/PeResourceReader.h"
#include "service/HttpTransport.h"
#include "service/Pictureprefetch.h"
#include "service/Resourcepicture.h"
#include "service/Systemutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <utility>

// Global module pointer; a module's destructor clears it only while it still points at that
// module.
TUtilModule* UtilModule = nullptr;

namespace {

WarningBoxHook g_warningBox;
PicturePrefetch* g_prefetch = nullptr;

// Every warning is logged; the box appears only once a hook is installed.
void showWarning(const QString& text)
{
    CodeSite::SendWarning(QStringLiteral("TUtilModule::CheckMobileNumber: ") + text);
    if (g_warningBox)
        g_warningBox(text);
}


// Digits only, with nothing but spaces allowed in front of them.
bool isSpacePaddedDigits(const QString& text)
{
    // Only leading spaces are allowed: "  0101234" passes, while "010 1234", a trailing blank or a
    // text of nothing but spaces fails.
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

// A function-local static, so the default downloader exists before any SetDownloader call replaces
// it.
ResourceDll::Downloader& downloaderSlot()
{
    // A plain GET on the calling thread; the transport writes a temporary name and renames.
    static ResourceDll::Downloader slot = [](const QString& url, const QString& path) {
        return HttpTransport::Download(url, path, TransferLimits::kResourceLibrary);
    };
    return slot;
}

} // namespace

EResNotFound::EResNotFound(const QString& name)
    : std::runtime_error(QStringLiteral("Resource %1 not found").arg(name).toStdString())
{
}

TUtilModule::TUtilModule(const QString& dllName) : m_dllName(dllName)
{
    CodeSiteMethod guard("TUtilModule::TUtilModule");
}

TUtilModule::~TUtilModule()
{
    CodeSiteMethod guard("TUtilModule::~TUtilModule");
    if (UtilModule == this)
        UtilModule = nullptr;
}

void TUtilModule::SetWarningBoxHook(WarningBoxHook hook) { g_warningBox = std::move(hook); }

void TUtilModule::UsePrefetch(PicturePrefetch* prefetch) { g_prefetch = prefetch; }

QImage TUtilModule::DecodePicture(const QString& name) const
{
    // The library is located again on every decode, so one that Ensure adds later is found without
    // rebuilding the module.
    const QString path = ResourceDll::Find(m_dllName, ResourceDll::Folders());
    if (path.isEmpty()) {
        CodeSite::SendError(QStringLiteral("TUtilModule: resource library not found: ") + m_dllName);
        throw EResNotFound(name);
    }
    // Prefetched pictures are used only when the prefetch read this same library file; a missing
    // or null result falls through to reading the library.
    if (g_prefetch && g_prefetch->LibraryPath() == path)
        if (std::optional<QImage> picture = g_prefetch->Take(name); picture && !picture->isNull())
            return *std::move(picture);
    PeResourceReader library;
    QByteArray png;
    // A library that fails to open, or has no RCDATA entry of that name, throws; the reader is
    // local, so the file is held only during this call.
    if (!library.Open(path) || !library.FindRcData(name, &png))
        throw EResNotFound(name);
    const QImage picture = ResourcePicture::DecodePng(png);
    if (picture.isNull()) {
        CodeSite::SendError(QStringLiteral("TUtilModule: not a PNG picture: ") + name);
        throw EResNotFound(name);
    }
    return picture;
}

QPixmap TUtilModule::GetBitmap(const QString& name)
{
    CodeSiteMethod guard("TUtilModule::GetBitmap");
    // Upper-casing makes "btn_close_nor" and "BTN_CLOSE_NOR" share one entry; DecodePicture runs
    // before insert, so a throw leaves the cache untouched.
    const QString key = name.toUpper();
    auto cached = m_pngCache.constFind(key);
    if (cached == m_pngCache.constEnd())
        cached = m_pngCache.insert(key, DecodePicture(name));
    return QPixmap::fromImage(cached.value());
}

void TUtilModule::LoadImage(QPixmap& bitmap, const QString& name)
{
    CodeSiteMethod guard("TUtilModule::LoadImage");
    // bitmap is assigned only after DecodePicture returns, so a throw leaves it unchanged.
    bitmap = QPixmap::fromImage(DecodePicture(name));
}

int TUtilModule::CheckMobileNumber(const QString& number)
{
    CodeSiteMethod guard("TUtilModule::CheckMobileNumber");
    // The length is the number's ANSI length, blanks included.
    if (AnsiCodec::ByteCount(number) <= 7)
        return 0;
    static const QStringList prefixes = {
        QStringLiteral("010"), QStringLiteral("011"), QStringLiteral("016"), QStringLiteral("017"),
        QStringLiteral("018"), QStringLiteral("019"), QStringLiteral("070"),
    };
    // The prefix comes from the blank-trimmed text, so " 0101234567" yields "010" and passes this
    // step.
    if (!prefixes.contains(TrimBlanks(number).left(3))) {
        showWarning(QStringLiteral("잘못된 휴대폰 번호입니다. 다시 입력하여 주십시요."));
        return 0;
    }
    // The digit check runs on the untrimmed text, so trailing blanks fail here.
    if (!isSpacePaddedDigits(number)) {
        showWarning(QStringLiteral("숫자 입력만 해주세요."));
        return 0;
    }
    return 1;
}

namespace ResourceDll
{

namespace {
QStringList& SearchFoldersOverride()
{
    static QStringList folders;
    return folders;
}
} // namespace

void SetSearchFolders(const QStringList& folders) { SearchFoldersOverride() = folders; }

QStringList Folders()
{
    // A non-empty override replaces the default pair entirely.
    if (!SearchFoldersOverride().isEmpty())
        return SearchFoldersOverride();
    // Both entries end with "/": folderOf adds it to the program folder, and it is appended to the
    // data folder here.
    return {GetProgramFolder(), GetAppDataFolder(false) + QLatin1Char('/')};
}

QString Find(const QString& dllName, const QStringList& folders)
{
    // An absolute name ignores the folders and counts only when that exact file exists.
    if (QFileInfo(dllName).isAbsolute())
        return QFileInfo(dllName).isFile() ? dllName : QString();
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(dllName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

bool IsUsable(const QString& path)
{
    PeResourceReader reader;
    return reader.Open(path) && reader.HasRcData(QLatin1String(kProbePicture));
}

namespace {

// The program writes only below the user's own folders: a download goes to the per-user
// folder (the last one), made when missing.
QString userFolder(const QStringList& folders)
{
    // Downloads go only to the last folder, which is made when missing and must then be a writable
    // directory.
    if (folders.isEmpty() || !MakePrivateFolder(folders.last()))
        return QString();
    const QFileInfo info(folders.last());
    return info.isDir() && info.isWritable() ? folders.last() : QString();
}

} // namespace

bool Ensure(const QString& dllName, const QStringList& folders, const QString& url, const Downloader& download)
{
    CodeSiteMethod guard("ResourceDll::Ensure");
    // Already present in one of the folders, so nothing is downloaded.
    if (!Find(dllName, folders).isEmpty())
        return true;
    const QString folder = userFolder(folders);
    if (folder.isEmpty() || !download) {
        CodeSite::SendError(QStringLiteral("ResourceDll: nowhere to put ") + dllName);
        return false;
    }
    CodeSite::SendMsg(QStringLiteral("ResourceDll: fetching ") + url);
    // The download lands under a temporary name and becomes the library only once it is
    // known to be one: a cut-off or foreign file must not pass for it at the next start.
    QTemporaryFile part(QDir(folder).filePath(QLatin1Char('.') + dllName + QStringLiteral(".XXXXXX.part")));
    if (!part.open())
        return false;
    const QString partPath = part.fileName();
    // Closed so the downloader can write the path itself; QTemporaryFile still removes the name on
    // scope exit if anything is left there.
    part.close();
    // A download lacking the probe picture is handled like a failed one and deleted.
    bool kept = download(url, partPath) && IsUsable(partPath);
    if (kept)
        kept = QFile::rename(partPath, QDir(folder).filePath(dllName));
    if (!kept) {
        CodeSite::SendError(QStringLiteral("ResourceDll: download refused: ") + url);
        QFile::remove(partPath);
    }
    // Searches again instead of trusting the rename result.
    return !Find(dllName, folders).isEmpty();
}

void SetDownloader(Downloader download) { downloaderSlot() = std::move(download); }

Downloader CurrentDownloader() { return downloaderSlot(); }

} // namespace ResourceDll
