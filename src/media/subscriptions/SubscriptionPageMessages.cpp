/*
 * Turns page messages from JSON text into structs and back. Inbound text passes a size limit, then
 * the parser, then a type check of each known field, and a failure at any of these gives no
 * message at all. Outbound structs are written field by field, with unset optional values left out
 * instead of sent as null. Whether a message type is known, or has the fields it needs, is not
 * decided here, so the receiver has to check both.
 */
#include "media/subscriptions/SubscriptionPageMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace lumora {

namespace {

// Missing and null both mean no value; any other type spoils the message.
bool readOptionalText(const QJsonObject& o, const char* key, std::optional<QString>& out) {
    // A missing field reads as undefined and leaves `out` untouched, so it stays empty in a fresh
    // message.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}

bool readOptionalTexts(const QJsonObject& o, const char* key, std::optional<QStringList>& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isArray()) return false;
    QStringList list;
    for (const QJsonValue& item : v.toArray()) {
        // One item that isn't text refuses the whole list. `out` is set only after the loop, so a
        // half-read list never reaches it.
        if (!item.isString()) return false;
        list.append(item.toString());
    }
    out = std::move(list);
    return true;
}

// Only an unset value is left out; an empty text is still written as "".
void putText(QJsonObject& o, const char* key, const std::optional<QString>& value) {
    if (value) o.insert(QLatin1String(key), *value);
}

QJsonObject fileJson(const SubscriptionPageOutbound::File& f) {
    return {{QStringLiteral("file"), f.file}, {QStringLiteral("label"), f.label}, {QStringLiteral("name"), f.name}};
}

// The lists are written even when empty, so the page can loop over them without a check;
// `suggested`, `missing` and `canDownload` appear only when set.
QJsonObject pageJson(const SubscriptionPageOutbound::Page& p) {
    QJsonArray entries;
    for (const auto& e : p.entries) {
        QJsonObject entry{{QStringLiteral("asset"), e.asset}, {QStringLiteral("name"), e.name}};
        putText(entry, "image", e.image);
        entries.append(entry);
    }
    QJsonArray files;
    for (const auto& f : p.files) files.append(fileJson(f));
    QJsonObject o{{QStringLiteral("path"), p.path},       {QStringLiteral("asset"), p.asset},
                  {QStringLiteral("name"), p.name},       {QStringLiteral("isPack"), p.isPack},
                  {QStringLiteral("items"), QJsonArray::fromStringList(p.items)},
                  {QStringLiteral("entries"), entries}, {QStringLiteral("files"), files}};
    if (p.suggested) o.insert(QStringLiteral("suggested"), fileJson(*p.suggested));
    if (p.missing) {
        QJsonObject m{{QStringLiteral("count"), p.missing->count}, {QStringLiteral("total"), p.missing->total}};
        putText(m, "label", p.missing->label);
        o.insert(QStringLiteral("missing"), m);
    }
    if (p.canDownload) o.insert(QStringLiteral("canDownload"), *p.canDownload);
    return o;
}

QJsonObject progressJson(const SubscriptionPageOutbound::Progress& p) {
    QJsonObject o{{QStringLiteral("id"), p.id}, {QStringLiteral("state"), p.state}, {QStringLiteral("title"), p.title}};
    putText(o, "asset", p.asset);
    putText(o, "file", p.file);
    putText(o, "post", p.post);
    // An unset fraction is left out, not sent as 0, so the page can tell unknown progress from
    // none.
    if (p.fraction) o.insert(QStringLiteral("fraction"), *p.fraction);
    putText(o, "label", p.label);
    putText(o, "problem", p.problem);
    return o;
}

QJsonObject usedJson(const SubscriptionPageOutbound::Used& u) {
    QJsonArray actions;
    for (const auto& a : u.actions) {
        QJsonObject action{{QStringLiteral("id"), a.id}, {QStringLiteral("title"), a.title}};
        putText(action, "help", a.help);
        actions.append(action);
    }
    return {{QStringLiteral("key"), u.key},
            {QStringLiteral("ok"), u.ok},
            {QStringLiteral("message"), u.message},
            {QStringLiteral("actions"), actions}};
}

}  // namespace

// Needs an object with a text `type`; other fields are optional and unknown ones are ignored.
// {"type":"query","keys":["post:7"]} is read, while the same with "keys":"post:7" is refused
// because the keys are not a list.
std::optional<SubscriptionPageInbound> SubscriptionPageInbound::fromJson(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject o = json.toObject();
    const QJsonValue type = o.value(QLatin1String("type"));
    if (!type.isString()) return std::nullopt;
    SubscriptionPageInbound m;
    m.type = type.toString();
    if (!readOptionalText(o, "url", m.url) || !readOptionalTexts(o, "keys", m.keys) ||
        !readOptionalText(o, "asset", m.asset) || !readOptionalText(o, "file", m.file) ||
        !readOptionalText(o, "message", m.message) || !readOptionalText(o, "key", m.key) ||
        !readOptionalText(o, "action", m.action))
        return std::nullopt;
    return m;
}

// Writes the same field names that fromJson reads, so a message survives the round trip; an empty
// key list stays a list and doesn't turn into no keys. A new field has to be added in both places.
QJsonObject SubscriptionPageInbound::toJson() const {
    QJsonObject o{{QStringLiteral("type"), type}};
    putText(o, "url", url);
    if (keys) o.insert(QStringLiteral("keys"), QJsonArray::fromStringList(*keys));
    putText(o, "asset", asset);
    putText(o, "file", file);
    putText(o, "message", message);
    putText(o, "key", key);
    putText(o, "action", action);
    return o;
}

// Each part is written only if set, whatever the type says, so the code that builds a message
// decides what it carries.
QJsonObject SubscriptionPageOutbound::toJson() const {
    QJsonObject o{{QStringLiteral("type"), type}};
    if (config) {
        QJsonObject c{{QStringLiteral("app"), config->app},
                      {QStringLiteral("kind"), config->kind},
                      {QStringLiteral("scriptedClicks"), config->scriptedClicks}};
        putText(c, "use", config->use);
        o.insert(QStringLiteral("config"), c);
    }
    if (answered) o.insert(QStringLiteral("answered"), QJsonArray::fromStringList(*answered));
    if (holdings) {
        QJsonObject h;
        // The namespace is spelled out because the member toJson, which takes no argument, would
        // hide the free function here.
        for (const auto& [key, summary] : *holdings) h.insert(key, lumora::toJson(summary));
        o.insert(QStringLiteral("holdings"), h);
    }
    if (page) o.insert(QStringLiteral("page"), pageJson(*page));
    if (downloads) {
        QJsonArray list;
        for (const auto& p : *downloads) list.append(progressJson(p));
        o.insert(QStringLiteral("downloads"), list);
    }
    if (used) o.insert(QStringLiteral("used"), usedJson(*used));
    return o;
}

namespace SubscriptionPageText {

std::optional<SubscriptionPageInbound> inbound(const QString& body) {
    const QByteArray bytes = body.toUtf8();
    // The limit is in UTF-8 bytes, not in QString's units, so "é" counts as two. It is checked
    // before parsing, which spares the work on an oversized text.
    if (bytes.size() > maxInboundBytes) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return SubscriptionPageInbound::fromJson(doc.object());
}

// Equal messages give equal text, so a caller can compare texts to see whether anything changed.
QString jsonText(const SubscriptionPageOutbound& message) {
    // Qt's objects keep their keys sorted and write "/" as it is.
    return QString::fromUtf8(QJsonDocument(message.toJson()).toJson(QJsonDocument::Compact));
}

QString scriptLiteral(const QString& text) {
    // QJsonDocument takes only an object or an array at its top, so the text is wrapped in an
    // array of one to get Qt's quoting and escaping.
    QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Cutting the first and last byte removes the brackets: ["a"] becomes "a" with its quotes
    // kept. The replacements have to come after this step, because a backslash put in earlier
    // would itself be escaped.
    QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    // Valid in JSON, these two end a line in older JavaScript sources.
    literal.replace(QChar(0x2028), QLatin1String("\\u2028"));
    literal.replace(QChar(0x2029), QLatin1String("\\u2029"));
    return literal;
}

}  // namespace SubscriptionPageText

}  // namespace lumora
