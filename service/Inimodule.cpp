#include "service/Inimodule.h"

#include "platform/AnsiCodec.h"
#include "platform/CodeSite.h"
#include "service/Inistore.h"
#include "service/Systemutil.h"
#include "service/Textcipher.h"

#include <QFileInfo>

TIniMod* IniMod = nullptr;

namespace {
const QString kAccount = QStringLiteral("account");
const QString kPreference = QStringLiteral("Preference");
const QString kSavedId = QStringLiteral("saved_id");
} // namespace

TIniMod::TIniMod(IniStore* store, const QString& path) : m_store(store)
{
    // The settings of an earlier run that kept them elsewhere (beside the executable, or in
    // the application-data folder before a Documents folder appeared) move along, so that
    // nobody loses a saved id.
    MoveEarlierDocumentsFile(path);
    if (QFileInfo::exists(path))
        m_store->SetFileName(path);
}

bool TIniMod::SaveId(const QString& id)
{
    CodeSiteMethod method("TIniMod::SaveId");
    QByteArray cipher;
    EncryptText(AnsiCodec::ToAnsi(id), cipher);
    return m_store->WriteString(kAccount, kSavedId, QString::fromLatin1(cipher));
}

QString TIniMod::LoadId()
{
    CodeSiteMethod method("TIniMod::LoadId");
    const QString stored = m_store->ReadString(kAccount, kSavedId, QString());
    if (stored.isEmpty())
        return QString();
    QByteArray plain;
    if (!DecryptText(stored.toLatin1(), plain))
        return QString();
    const qsizetype zero = plain.indexOf('\0');
    return AnsiCodec::FromAnsi(zero < 0 ? plain : plain.left(zero));
}

bool TIniMod::WritePreference(const QString& key, const QString& value)
{
    return m_store->WriteString(kPreference, key, value);
}

QString TIniMod::ReadPreference(const QString& key, const QString& defaultValue)
{
    return m_store->ReadString(kPreference, key, defaultValue);
}
