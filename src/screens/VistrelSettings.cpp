/*
 * Turns the link's settings into JSON and back, and keeps them in the settings store under one
 * key. load parses the stored text through vistrelSettingsFromJson, or creates and saves defaults
 * when no JSON object is found. urlForAddress stands apart: it reduces what an operator typed to a
 * base URL.
 */
#include "screens/VistrelSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "model/json/Json.h"
#include "model/show/SettingsStore.h"
#include "screens/ScreensProtocol.h"

namespace lumora {

namespace {

const QString settingsKey = QStringLiteral("vistrel");

QString newClientID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

}  // namespace

// A plain VistrelSettings has an empty clientID; this is the way to get one with an id.
VistrelSettings VistrelSettings::defaults() {
    VistrelSettings s;
    s.clientID = newClientID();
    return s;
}

std::optional<QUrl> VistrelSettings::urlForAddress(const QString& typed) {
    QString text = typed.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (!text.contains(QLatin1String("://"))) text.prepend(QLatin1String("http://"));
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") return std::nullopt;
    if (url.host().isEmpty() || !url.userInfo().isEmpty()) return std::nullopt;
    // QUrl reports -1 when the text names no port, so a typed port is kept.
    if (url.port() == -1) url.setPort(vistrel::defaultPort);
    url.setPath(QString());
    url.setQuery(QString());
    url.setFragment(QString());  // a fragment would swallow every path appended to the base
    // The setters above can leave a URL invalid, so the result is checked again.
    if (!url.isValid()) return std::nullopt;
    return url;
}

QJsonValue toJson(const VistrelSettings& s) {
    QJsonObject o;
    o.insert(QStringLiteral("place"), json::enumToJson(s.place, vistrelPlaceNames));
    o.insert(QStringLiteral("address"), s.address);
    // Left out when unset, which the reader turns back into no value.
    if (s.serviceName) o.insert(QStringLiteral("serviceName"), *s.serviceName);
    o.insert(QStringLiteral("startWithLumora"), s.startWithLumora);
    o.insert(QStringLiteral("preloadMedia"), s.preloadMedia);
    o.insert(QStringLiteral("clientID"), s.clientID);
    return o;
}

VistrelSettings vistrelSettingsFromJson(const QJsonValue& v) {
    if (!v.isObject()) throw JsonError({}, QStringLiteral("is not an object"));
    const QJsonObject o = v.toObject();
    VistrelSettings s;
    if (const auto p = o.value(QLatin1String("place")); p.isString())
        s.place = json::enumFromName(p.toString(), vistrelPlaceNames).value_or(s.place);
    if (const auto a = o.value(QLatin1String("address")); a.isString()) s.address = a.toString();
    if (const auto n = o.value(QLatin1String("serviceName")); n.isString()) s.serviceName = n.toString();
    if (const auto b = o.value(QLatin1String("startWithLumora")); b.isBool()) s.startWithLumora = b.toBool();
    if (const auto b = o.value(QLatin1String("preloadMedia")); b.isBool()) s.preloadMedia = b.toBool();
    // An empty stored id stays empty; only a missing or unreadable one is made afresh.
    const auto id = o.value(QLatin1String("clientID"));
    s.clientID = id.isString() ? id.toString() : newClientID();
    return s;
}

VistrelSettings DefaultsVistrelSettings::load() {
    const QVariant stored = defaults.value(settingsKey);
    if (stored.isValid()) {
        const auto doc = QJsonDocument::fromJson(stored.toByteArray());
        if (doc.isObject()) return vistrelSettingsFromJson(doc.object());
    }
    const VistrelSettings fresh = VistrelSettings::defaults();
    // The defaults contain a newly made clientID. Without this save the next load would make a
    // different one.
    save(fresh);
    return fresh;
}

void DefaultsVistrelSettings::save(const VistrelSettings& s) {
    // Stored as text; load gets the same UTF-8 bytes back through QVariant's toByteArray.
    defaults.setValue(settingsKey, QString::fromUtf8(QJsonDocument(toJson(s).toObject()).toJson(QJsonDocument::Compact)));
}

}  // namespace lumora
