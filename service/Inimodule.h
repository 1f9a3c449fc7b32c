#pragma once

#include <QString>

class IniStore;

// The settings: the saved login id in section "account", every other key in "Preference".
class TIniMod
{
public:
    // Keeps the store (not owned); when a file exists at the path, points the store at it.
    // A path in the documents folder without a file first takes over the file that an
    // earlier run left in an earlier place (MoveEarlierFile).
    TIniMod(IniStore* store, const QString& path);

    // Encrypts the id (in CP949) with the built-in key and stores it as "saved_id".
    bool SaveId(const QString& id);
    // The deciphered "saved_id", or the empty text when it is absent or undecipherable.
    QString LoadId();

    bool WritePreference(const QString& key, const QString& value);
    QString ReadPreference(const QString& key, const QString& defaultValue);

private:
    IniStore* m_store;
};

// The one settings object, made by the main window before the login.
extern TIniMod* IniMod;
