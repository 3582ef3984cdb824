#pragma once

#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include "model/Date.h"

namespace lumora {

// A value in a JSON document that does not read; `path` names where ("fixtures[3].mode").
class JsonError : public std::runtime_error {
public:
    JsonError(QString path, QString reason);
    QString path;
    QString reason;
};

namespace json {

// The key path of the value being read on this thread, for errors and drop reports.
class KeyScope {
public:
    explicit KeyScope(const QString& key);
    explicit KeyScope(qsizetype index);
    ~KeyScope();
    KeyScope(const KeyScope&) = delete;
    KeyScope& operator=(const KeyScope&) = delete;
};
QString currentPath();
[[noreturn]] void fail(const QString& reason);

// Something a forgiving read threw away, so that the loss is never hidden.
struct Dropped {
    QString path;
    QString reason;
    bool operator==(const Dropped&) const = default;
};

// While alive, collects on this thread every value that forgiving reads discard or clamp.
class ReadReport {
public:
    ReadReport();
    ~ReadReport();
    ReadReport(const ReadReport&) = delete;
    ReadReport& operator=(const ReadReport&) = delete;
    const std::vector<Dropped>& dropped() const { return items; }
    std::vector<Dropped> take() { return std::exchange(items, {}); }

private:
    friend void noteDropped(const QString&, const QString&);
    std::vector<Dropped> items;
    ReadReport* outer;
};
// Records a loss at the current path (plus `key`, when given) in the innermost report, if any.
void noteDropped(const QString& key, const QString& reason);

// Strict readers of single values: anything else throws JsonError.
double toDouble(const QJsonValue& v);
int toInt(const QJsonValue& v);
qint64 toInt64(const QJsonValue& v);
bool toBool(const QJsonValue& v);
QString toString(const QJsonValue& v);
QUuid toUuid(const QJsonValue& v);
Date toDate(const QJsonValue& v);
QJsonObject toObject(const QJsonValue& v);
QJsonArray toArray(const QJsonValue& v);

// Writers for the conventions: UUIDs in upper case, dates as seconds since 2001.
QJsonValue fromUuid(const QUuid& id);
QJsonValue fromDate(Date d);
QString uuidText(const QUuid& id);

// A key counts as present unless missing or JSON null.
bool has(const QJsonObject& o, const QString& key);

template <class Read>
using ReadResult = std::decay_t<std::invoke_result_t<Read, const QJsonValue&>>;

// Strict key: absent gives the fallback; a value that does not read fails the read.
template <class T, class Read>
T strict(const QJsonObject& o, const QString& key, T fallback, Read read) {
    if (!has(o, key)) return fallback;
    KeyScope scope(key);
    return T(read(o.value(key)));
}

// Required key: absent or unreadable fails the read.
template <class Read>
ReadResult<Read> required(const QJsonObject& o, const QString& key, Read read) {
    KeyScope scope(key);
    if (!has(o, key)) fail(QStringLiteral("is missing"));
    return read(o.value(key));
}

// Forgiving key: absent or unreadable gives the fallback; an unreadable value is reported.
template <class T, class Read>
T forgiving(const QJsonObject& o, const QString& key, T fallback, Read read) {
    if (!has(o, key)) return fallback;
    try {
        KeyScope scope(key);
        return T(read(o.value(key)));
    } catch (const std::exception& e) {
        noteDropped(key, QString::fromUtf8(e.what()));
        return fallback;
    }
}

// Optional key read strictly: absent or null is nothing; a value that does not read fails.
template <class Read>
std::optional<ReadResult<Read>> optional(const QJsonObject& o, const QString& key, Read read) {
    if (!has(o, key)) return std::nullopt;
    KeyScope scope(key);
    return read(o.value(key));
}

// Optional key read forgivingly: a value that does not read is nothing, and is reported.
template <class Read>
std::optional<ReadResult<Read>> optionalForgiving(const QJsonObject& o, const QString& key, Read read) {
    if (!has(o, key)) return std::nullopt;
    try {
        KeyScope scope(key);
        return read(o.value(key));
    } catch (const std::exception& e) {
        noteDropped(key, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// A list whose every element must read.
template <class Read>
std::vector<ReadResult<Read>> list(const QJsonValue& v, Read read) {
    const QJsonArray a = toArray(v);
    std::vector<ReadResult<Read>> out;
    out.reserve(size_t(a.size()));
    for (qsizetype i = 0; i < a.size(); ++i) {
        KeyScope scope(i);
        out.push_back(read(a.at(i)));
    }
    return out;
}

// A list whose unreadable elements are dropped (and reported); not a list gives an empty one.
template <class Read>
std::vector<ReadResult<Read>> listPerElement(const QJsonValue& v, Read read) {
    std::vector<ReadResult<Read>> out;
    if (!v.isArray()) {
        if (!v.isUndefined() && !v.isNull()) noteDropped({}, QStringLiteral("is not a list"));
        return out;
    }
    const QJsonArray a = v.toArray();
    for (qsizetype i = 0; i < a.size(); ++i) {
        try {
            KeyScope scope(i);
            out.push_back(read(a.at(i)));
        } catch (const std::exception& e) {
            KeyScope scope(i);
            noteDropped({}, QString::fromUtf8(e.what()));
        }
    }
    return out;
}

// Forgiving per element, by key.
template <class Read>
std::vector<ReadResult<Read>> perElement(const QJsonObject& o, const QString& key, Read read) {
    if (!has(o, key)) return {};
    KeyScope scope(key);
    return listPerElement(o.value(key), read);
}

template <class T, class Write>
QJsonArray writeList(const std::vector<T>& items, Write write) {
    QJsonArray a;
    for (const T& item : items) a.append(write(item));
    return a;
}

template <class T, class Write>
void putOptional(QJsonObject& o, const QString& key, const std::optional<T>& value, Write write) {
    if (value) o.insert(key, write(*value));
}

// A map keyed by UUID is an array alternating each key's text and its value.
template <class Read>
std::map<QUuid, ReadResult<Read>> uuidMap(const QJsonValue& v, Read read) {
    const QJsonArray a = toArray(v);
    if (a.size() % 2 != 0) fail(QStringLiteral("has a key without a value"));
    std::map<QUuid, ReadResult<Read>> out;
    for (qsizetype i = 0; i < a.size(); i += 2) {
        QUuid id;
        {
            KeyScope scope(i);
            id = toUuid(a.at(i));
        }
        KeyScope scope(i + 1);
        out.insert_or_assign(id, read(a.at(i + 1)));
    }
    return out;
}

template <class V, class Write>
QJsonArray writeUuidMap(const std::map<QUuid, V>& m, Write write) {
    QJsonArray a;
    for (const auto& [id, value] : m) {
        a.append(fromUuid(id));
        a.append(write(value));
    }
    return a;
}

// A map keyed by integers is an object whose keys are their decimal text.
template <class Read>
std::map<int, ReadResult<Read>> intKeyMap(const QJsonValue& v, Read read) {
    const QJsonObject o = toObject(v);
    std::map<int, ReadResult<Read>> out;
    for (auto it = o.begin(); it != o.end(); ++it) {
        KeyScope scope(it.key());
        bool ok = false;
        const int key = it.key().toInt(&ok);
        if (!ok) fail(QStringLiteral("is not a whole-number key"));
        out.insert_or_assign(key, read(it.value()));
    }
    return out;
}

template <class Map, class Write>
QJsonObject writeIntKeyMap(const Map& m, Write write) {
    QJsonObject o;
    for (const auto& [key, value] : m) o.insert(QString::number(key), write(value));
    return o;
}

template <class Read>
std::map<QString, ReadResult<Read>> stringMap(const QJsonValue& v, Read read) {
    const QJsonObject o = toObject(v);
    std::map<QString, ReadResult<Read>> out;
    for (auto it = o.begin(); it != o.end(); ++it) {
        KeyScope scope(it.key());
        out.insert_or_assign(it.key(), read(it.value()));
    }
    return out;
}

template <class V, class Write>
QJsonObject writeStringMap(const std::map<QString, V>& m, Write write) {
    QJsonObject o;
    for (const auto& [key, value] : m) o.insert(key, write(value));
    return o;
}

// One table per enumeration gives the JSON names of its cases.
template <class E>
struct EnumName {
    E value;
    const char* name;
};

template <class E, size_t N>
QJsonValue enumToJson(E value, const std::array<EnumName<E>, N>& table) {
    for (const auto& entry : table)
        if (entry.value == value) return QString::fromLatin1(entry.name);
    return QString::fromLatin1(table[0].name);
}

template <class E, size_t N>
std::optional<E> enumFromName(const QString& name, const std::array<EnumName<E>, N>& table) {
    for (const auto& entry : table)
        if (name == QLatin1String(entry.name)) return entry.value;
    return std::nullopt;
}

// Strict: text that is no case name fails.
template <class E, size_t N>
E enumFromJson(const QJsonValue& v, const std::array<EnumName<E>, N>& table) {
    if (auto e = enumFromName(toString(v), table)) return *e;
    fail(QStringLiteral("“%1” is not a known value").arg(v.toString()));
}

// Text that is no case name gives the fallback; a value that is not text still fails.
template <class E, size_t N>
E enumFromJsonOr(const QJsonValue& v, const std::array<EnumName<E>, N>& table, E fallback) {
    return enumFromName(toString(v), table).value_or(fallback);
}

}  // namespace json
}  // namespace lumora
