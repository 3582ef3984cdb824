/*
 * Keeps pairing tokens and hands one out only for the URL it was paired at. SystemVistrelTokens
 * saves to the Secret Service, then to a JSON file if that fails, and finally to an in-memory
 * store. Lookup asks the memory store first, then the service, and reads the file only when the
 * service reports an error. The file maps each key to an object with its token and URL, so writing
 * one entry means reading and rewriting the whole file.
 */
#include "screens/VistrelTokens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

// GLib names a member `signals`, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "dmx/WireText.h"
#include "screens/VistrelLog.h"

namespace lumora {

namespace {

// The schema is static, so the returned pointer stays valid for the whole run.
const SecretSchema* tokenSchema() {
    static const SecretSchema schema = {
        "com.orvane.lumora.VistrelPairing",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"url", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Owns a GError and says whether one was set.
struct SecretError {
    GError* error = nullptr;
    ~SecretError() {
        if (error) g_error_free(error);
    }
    QString text() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

QString urlText(const QUrl& url) {
    QString text = url.toString(QUrl::FullyEncoded);
    while (text.endsWith(u'/')) text.chop(1);
    return text;
}

// A file that is missing, can't be parsed or holds no object reads as an empty object, so callers
// need no separate failure path.
QJsonObject readTokenFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

}  // namespace

std::optional<QString> MemoryVistrelTokens::token(const QString& key, const QUrl& pairedAt) {
    const auto it = tokens.find(key);
    if (it == tokens.end() || urlText(it->second.second) != urlText(pairedAt)) return std::nullopt;
    return it->second.first;
}

void MemoryVistrelTokens::save(const QString& token, const QString& key, const QUrl& pairedAt) {
    // One entry per key: pairing again at another URL replaces the earlier token, which is then no
    // longer found under its old URL.
    tokens[key] = {token, pairedAt};
}

void MemoryVistrelTokens::remove(const QString& key) { tokens.erase(key); }

SystemVistrelTokens::SystemVistrelTokens(QString service, QString fallbackFile)
    : service(std::move(service)), file(std::move(fallbackFile)) {}

QString SystemVistrelTokens::defaultFallbackFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/com.orvane.lumora/vistrel-tokens.json");
}

std::optional<QString> SystemVistrelTokens::token(const QString& key, const QUrl& pairedAt) {
    // A token is in memory because the last save for its key could be kept nowhere else, so it is
    // newer than anything the service or the file may still hold.
    if (auto held = unkept.token(key, pairedAt)) return held;
    SecretError e;
    gchar* secret = secret_password_lookup_sync(tokenSchema(), nullptr, &e.error, "service", service.toUtf8().constData(),
                                                "key", key.toUtf8().constData(), "url",
                                                urlText(pairedAt).toUtf8().constData(), nullptr);
    if (secret) {
        const QString token = QString::fromUtf8(secret);
        // libsecret allocated this string, so it goes back through libsecret's own free function,
        // after the copy into a QString.
        secret_password_free(secret);
        return token;
    }
    // No secret and no error means the service answered and has no such item. Only an error leads
    // on to the file.
    if (!e.error) return std::nullopt;
    const QJsonObject entry = readTokenFile(file).value(key).toObject();
    if (entry.value(QLatin1String("url")).toString() != urlText(pairedAt)) return std::nullopt;
    const QJsonValue token = entry.value(QLatin1String("token"));
    if (!token.isString()) return std::nullopt;
    return token.toString();
}

void SystemVistrelTokens::save(const QString& token, const QString& key, const QUrl& pairedAt) {
    // Dropped first because lookup prefers the memory store: an old token left there would hide
    // the one saved below.
    unkept.remove(key);
    SecretError e;
    const QByteArray label = QStringLiteral("Vistrel pairing (%1)").arg(key).toUtf8();
    // One call that replaces the item with the same attributes: no moment without a token.
    const gboolean stored = secret_password_store_sync(
        tokenSchema(), SECRET_COLLECTION_DEFAULT, label.constData(), token.toUtf8().constData(), nullptr, &e.error,
        "service", service.toUtf8().constData(), "key", key.toUtf8().constData(), "url",
        urlText(pairedAt).toUtf8().constData(), nullptr);
    if (stored) return;
    if (saveToFile(token, key, pairedAt)) return;
    qCWarning(lcVistrel) << "couldn't keep the pairing token for" << wire::printable(key) << e.text();
    // The last resort, lost when this object goes.
    unkept.save(token, key, pairedAt);
}

bool SystemVistrelTokens::saveToFile(const QString& token, const QString& key, const QUrl& pairedAt) {
    // Reads the existing entries first so that the other keys' tokens survive the rewrite.
    QJsonObject all = readTokenFile(file);
    all.insert(key, QJsonObject{{QStringLiteral("token"), token}, {QStringLiteral("url"), urlText(pairedAt)}});
    // QSaveFile doesn't create missing folders.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    // Set before any content is written, so the token is never in a file with wider permissions.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
    // QSaveFile writes to a temporary file and replaces the target only here. If a write failed,
    // commit returns false and the old file remains.
    return out.commit();
}

void SystemVistrelTokens::remove(const QString& key) {
    unkept.remove(key);
    SecretError e;
    // No URL is given, so the key's items match whatever URL they were paired at.
    secret_password_clear_sync(tokenSchema(), nullptr, &e.error, "service", service.toUtf8().constData(), "key",
                               key.toUtf8().constData(), nullptr);
    QJsonObject all = readTokenFile(file);
    // Nothing to take out, so the file is neither created nor rewritten.
    if (!all.contains(key)) return;
    all.remove(key);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
    out.commit();
}

}  // namespace lumora
