#pragma once

#include <QString>

class TUtilModule;

// The edition (brand) follows from the file name under which the program runs. Nothing is
// cached: every answer looks at that name again.
class ModuleSelector
{
public:
    ModuleSelector() = default;

    bool IsNimbra() const;
    bool IsCaldor() const;
    bool IsTovik() const;
    bool IsZepra() const;
    bool IsMerlo() const;
    bool IsBrandEdition() const;

    QString GetServerUrl() const;
    QString GetHomeUrl() const;
    QString GetDownloadBaseUrl() const;
    QString GetAppName() const;
    QString GetVersionParams() const;
    QString GetDenyNumber() const;
    QString GetResourceDllName() const;
    QString GetUpdateDownLoadUrl() const;
    QString GetUpdateFileNoSlashName() const;
    QString GetUpdateFileName() const;
    QString GetUpdateFilePath() const;

    // True when the edition's resource library is present (beside the executable or in the
    // per-user data folder), after fetching it from the edition's site when it was missing.
    bool EnsureResourceDll() const;
    // A new picture module for the edition's resource library, also stored in the global
    // UtilModule; the caller keeps and frees it.
    TUtilModule* GetUtilModule() const;

private:
    struct Edition;
    static const Edition& Current();
};
