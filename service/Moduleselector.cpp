/*
 * Chooses the edition row from a fixed table by the running executable's name, and every getter
 * reads the row again through Current instead of storing it. The row's fields combine into URLs:
 * the scheme flag and host function give the server URL, the download-base flag picks that URL or
 * the plain-http main host, and the installer path or "/appfile/" plus the resource-library name
 * are appended to the download base. The resource-library name serves both the fetch in
 * EnsureResourceDll and the module made by GetUtilModule.
 */
#include "service/Moduleselector.h"

#include "platform/CodeSite.h"
#include "service/Deployment.h"
#include "service/Systemutil.h"
#include "service/Utilmodule.h"

#include <QFileInfo>

#include <iterator>

struct ModuleSelector::Edition
{
    // Compared with runningName(), so it must be lower case and end in ".exe".
    const char* exeName;
    const char16_t* appName;
    const char* resourceDll;
    bool https;
    // Called on each use, so the host is read afresh every time.
    QString (*host)();
    // The download base: the plain-http main host for Nimbra, Caldor and the default
    // edition, the base URL itself for the others.
    bool downloadFromBase;
    // Appended to the download base to form the update URL.
    const char* installerPath;
    // Returned as-is by GetVersionParams.
    const char* siteLine;
    QString (*denyNumber)();
};

namespace {

const char* const kNimbra = "nimbra.exe";
const char* const kCaldor = "caldorlab.exe";
const char* const kTovik = "tovik.exe";
const char* const kZepra = "zepra.exe";
const char* const kMerlo = "merlo.exe";

// The program's file name, lower-cased, with ".exe" whether or not it was there: the
// Linux program runs as "merlo" or "merlo.exe" alike.
QString runningName()
{
    // Lower-casing lets "Merlo.EXE" match the "merlo.exe" row.
    QString name = QFileInfo(GetProgramPath()).fileName().toLower();
    if (!name.endsWith(QLatin1String(".exe")))
        name += QLatin1String(".exe");
    return name;
}

// Each Is... call looks at the program path again.
bool runsAs(const char* exeName) { return runningName() == QLatin1String(exeName); }

} // namespace

const ModuleSelector::Edition& ModuleSelector::Current()
{
    // In the order in which the editions are tested; the last row is the default edition.
    static const Edition table[] = {
        {kNimbra, u"님브라", "NimbraRes.dll", false, &Deployment::MainHttpHost, false,
         "/filedown.php?f=2", "site=2", &Deployment::DenyNumberMain},
        {kCaldor, u"칼도르랩", "CaldorRes.dll", false, &Deployment::MainHttpHost, false,
         "/filedown.php?f=3", "site=3", &Deployment::DenyNumberMain},
        {kTovik, u"토빅", "KestoRes.dll", false, &Deployment::TovikHost, true,
         "/filedown.php?f=4", "site=1", &Deployment::DenyNumberTovik},
        {kZepra, u"Zepra", "ZepraRes.dll", true, &Deployment::ZepraHost, true,
         "/filedown.php?f=4", "site=1", &Deployment::DenyNumberZepra},
        {kMerlo, u"Merlo", "MERLORes.dll", true, &Deployment::MerloHost, true,
         "/filedown.php?f=4", "site=1", &Deployment::DenyNumberMerlo},
        {"quillon.exe", u"퀼론", "QuillonRes.dll", true, &Deployment::MainHost, false,
         "/filedown.php?f=1", "site=1", &Deployment::DenyNumberMain},
    };
    // A name that matches no row, e.g. "tool" (read as "tool.exe"), falls to the last row;
    // "quillon.exe" also matches that row by name.
    const QString name = runningName();
    for (const Edition& e : table)
        if (name == QLatin1String(e.exeName))
            return e;
    return table[std::size(table) - 1];
}

bool ModuleSelector::IsNimbra() const { return runsAs(kNimbra); }
bool ModuleSelector::IsCaldor() const { return runsAs(kCaldor); }
bool ModuleSelector::IsTovik() const { return runsAs(kTovik); }
bool ModuleSelector::IsZepra() const { return runsAs(kZepra); }
bool ModuleSelector::IsMerlo() const { return runsAs(kMerlo); }

bool ModuleSelector::IsBrandEdition() const
{
    return IsNimbra() || IsCaldor() || IsTovik() || IsZepra() || IsMerlo();
}

QString ModuleSelector::GetServerUrl() const
{
    const Edition& e = Current();
    return QLatin1String(e.https ? "https://" : "http://") + e.host();
}

QString ModuleSelector::GetHomeUrl() const { return GetServerUrl(); }

QString ModuleSelector::GetDownloadBaseUrl() const
{
    const Edition& e = Current();
    // When the flag is false the download base is always plain http on the main host, even for the
    // default edition, whose own scheme is https.
    if (e.downloadFromBase)
        return GetServerUrl();
    return QStringLiteral("http://") + Deployment::MainHttpHost();
}

QString ModuleSelector::GetAppName() const
{
    const QString result = QString::fromUtf16(Current().appName);
    CodeSite::SendMsg(QStringLiteral("GetAppName::Result = ") + result);
    return result;
}

QString ModuleSelector::GetVersionParams() const
{
    const QString result = QLatin1String(Current().siteLine);
    CodeSite::SendMsg(QStringLiteral("GetVersionParams::Result = ") + result);
    return result;
}

QString ModuleSelector::GetDenyNumber() const { return Current().denyNumber(); }

QString ModuleSelector::GetResourceDllName() const { return QLatin1String(Current().resourceDll); }

QString ModuleSelector::GetUpdateDownLoadUrl() const
{
    // For Tovik this gives the base URL followed by "/filedown.php?f=4".
    const QString result = GetDownloadBaseUrl() + QLatin1String(Current().installerPath);
    CodeSite::SendMsg(QStringLiteral("GetUpdateDownLoadUrl::UrlResult = ") + result);
    return result;
}

QString ModuleSelector::GetUpdateFileNoSlashName() const
{
    const QString result = QLatin1String(Current().exeName);
    CodeSite::SendMsg(QStringLiteral("GetUpdateFileNoSlashName::Result = ") + result);
    return result;
}

QString ModuleSelector::GetUpdateFileName() const
{
    // A path separator followed by the name, to be joined to a folder without one.
    const QString result = QLatin1Char('/') + QLatin1String(Current().exeName);
    CodeSite::SendMsg(QStringLiteral("GetUpdateFileName::FileName = ") + result);
    return result;
}

QString ModuleSelector::GetUpdateFilePath() const
{
    // The name is joined straight onto GetProgramFolder(); no separator is added here.
    return GetProgramFolder() + GetUpdateFileNoSlashName();
}

bool ModuleSelector::EnsureResourceDll() const
{
    CodeSiteMethod guard("ModuleSelector::EnsureResourceDll");
    CodeSite::SendMsg(QStringLiteral("Application->ExeName = ") + QFileInfo(GetProgramPath()).absoluteFilePath());
    const QString name = GetResourceDllName();
    // The library is fetched from "/appfile/" under the same base as the installer.
    const QString url = GetDownloadBaseUrl() + QStringLiteral("/appfile/") + name;
    return ResourceDll::Ensure(name, ResourceDll::Folders(), url, ResourceDll::CurrentDownloader());
}

TUtilModule* ModuleSelector::GetUtilModule() const
{
    CodeSiteMethod guard("ModuleSelector::GetUtilModule");
    const QString name = GetResourceDllName();
    CodeSite::SendMsg(QStringLiteral("GetUtilModule::dll name = ") + name);
    // Each call makes a new module and repoints the global UtilModule at it.
    UtilModule = new TUtilModule(name);
    return UtilModule;
}
