/*
 * Reads the deployment file only when a value is first asked for, then keeps its keys and values
 * in one heap-held Values guarded by g_mutex. Each Deployment accessor looks up a "group/name"
 * key, which is how QSettings flattens INI sections, and falls back to the compiled-in default.
 * ConfigPath shares the same lazy load, and Reload throws the cached Values away and reads the
 * file again under the same lock.
 */
#include "service/Deployment.h"

#include "service/DeploymentDefaults.h"
#include "service/Systemutil.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSettings>

namespace {

// The file path that was chosen, plus every key read from it, with each value stored as text.
struct Values
{
    QString path;
    QHash<QString, QString> map;
};

// Guards both the first load and Reload, so no lookup sees a Values object while it is being
// replaced.
QMutex g_mutex;
Values* g_values = nullptr;

// The environment variable wins even when it names a file that does not exist; the program-folder
// file is used only when it is present, and otherwise the result is empty.
QString findConfig()
{
    const QString env = qEnvironmentVariable("QUILLON_CONFIG");
    if (!env.isEmpty())
        return env;
    const QString beside = GetProgramFolder() + QStringLiteral("quillon.conf");
    return QFileInfo::exists(beside) ? beside : QString();
}

Values* load()
{
    auto* v = new Values;
    v->path = findConfig();
    // When the path is set but the file is missing, path keeps the name and the map stays empty,
    // so every accessor returns its default.
    if (!v->path.isEmpty() && QFileInfo::exists(v->path)) {
        QSettings file(v->path, QSettings::IniFormat);
        // Each key is stored as "group/name": for example, main under [hosts] becomes
        // "hosts/main", which is the form used in the calls below.
        for (const QString& key : file.allKeys())
            v->map.insert(key, file.value(key).toString());
    }
    return v;
}

QString value(const char* key, const char* fallback)
{
    QMutexLocker lock(&g_mutex);
    if (!g_values)
        g_values = load();
    // A key that is present with an empty value is still found and returns empty; only an absent
    // key falls back.
    const auto it = g_values->map.constFind(QString::fromLatin1(key));
    if (it != g_values->map.constEnd())
        return it.value();
    return QString::fromUtf8(fallback);
}

} // namespace

QString Deployment::MainHost() { return value("hosts/main", QUILLON_DEFAULT_MAIN_HOST); }

QString Deployment::MainHttpHost()
{
    const QString host = value("hosts/main_http", QUILLON_DEFAULT_MAIN_HTTP_HOST);
    // Empty here, whether from the file or from the default, means "use the main host": for
    // example, main_http= with main=host:8443 yields host:8443.
    return host.isEmpty() ? MainHost() : host;
}

QString Deployment::TovikHost() { return value("hosts/tovik", QUILLON_DEFAULT_TOVIK_HOST); }
QString Deployment::ZepraHost() { return value("hosts/zepra", QUILLON_DEFAULT_ZEPRA_HOST); }
QString Deployment::MerloHost() { return value("hosts/merlo", QUILLON_DEFAULT_MERLO_HOST); }
QString Deployment::DenyNumberMain() { return value("deny/main", QUILLON_DEFAULT_DENY_MAIN); }
QString Deployment::DenyNumberTovik() { return value("deny/tovik", QUILLON_DEFAULT_DENY_TOVIK); }
QString Deployment::DenyNumberZepra() { return value("deny/zepra", QUILLON_DEFAULT_DENY_ZEPRA); }
QString Deployment::DenyNumberMerlo() { return value("deny/merlo", QUILLON_DEFAULT_DENY_MERLO); }
QString Deployment::ManagerBaseUrl() { return value("manager/url", QUILLON_DEFAULT_MANAGER_URL); }
QByteArray Deployment::CipherKey() { return value("cipher/key", QUILLON_DEFAULT_CIPHER_KEY).toLatin1(); }
QByteArray Deployment::CipherIv() { return value("cipher/iv", QUILLON_DEFAULT_CIPHER_IV).toLatin1(); }
QString Deployment::CaFile() { return value("tls/ca_file", QUILLON_DEFAULT_CA_FILE); }
QString Deployment::ConverterCommand() { return value("converter/command", QUILLON_DEFAULT_CONVERTER); }
QString Deployment::MapTileUrl() { return value("map/tile_url", QUILLON_DEFAULT_MAP_TILE_URL); }
QString Deployment::GeocoderUrl() { return value("map/geocoder_url", QUILLON_DEFAULT_GEOCODER_URL); }

QString Deployment::ConfigPath()
{
    QMutexLocker lock(&g_mutex);
    if (!g_values)
        g_values = load();
    return g_values->path;
}

void Deployment::Reload()
{
    QMutexLocker lock(&g_mutex);
    // Callers hold returned QStrings by value, so freeing the old map does not affect values they
    // already received.
    delete g_values;
    g_values = load();
}
