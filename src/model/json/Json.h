#pragma once

#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include "model/core/Date.h"

namespace lumora {

// A value in a JSON document that does not read; `path` names where ("fixtures[3].mode").
class JsonError : public std::runtime_error {
public:
    JsonError(QString path, QString reason);
    QString path;
    QString reason;
};

namespace json {

// The light document of the show reader (FastJson.h); its readers sit beside the Qt ones.
class FastValue;
class FastObject;
class FastArray;

// An object key: a literal (ASCII, looked up without building a QString) or a text.
class Key {
public:
    Key(const char* literal) : latin(literal), latinSize(std::char_traits<char>::length(literal)) {}
    Key(const QString& text) : text(text) {}
    bool isLiteral() const { return latin != nullptr; }
    const char* literal() const { return latin; }
    size_t literalSize() const { return latinSize; }
    QString toString() const { return latin ? QString::fromLatin1(latin, qsizetype(latinSize)) : text; }

private:
    const char* latin = nullptr;
    size_t latinSize = 0;
    QString text;
};

// The key path of the value being read on this thread, for errors and drop reports.
class KeyScope {
public:
    explicit KeyScope(const Key& key);
    explicit KeyScope(qsizetype index);
    // An element named by its UUID rather than its position ("states[<UUID>]").
    explicit KeyScope(const QUuid& id);
    ~KeyScope();
    KeyScope(const KeyScope&) = delete;
    KeyScope& operator=(const KeyScope&) = delete;

private:
    friend QString currentPath();
    // The scopes of a thread link outwards through the stack: a show has millions of them, and
    // the path text is only made when something fails.
    enum class Kind { literal, text, index, uuid } kind;
    const char* latin = nullptr;
    QString text;
    qsizetype index = 0;
    QUuid id;
    KeyScope* outer;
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
// Records a value dropped because reading it threw `e`. A failure further in is named relative to
// the dropped value ("sha256 should be text"), not by its whole path again. Out of memory is no
// loss to report: it propagates. Called from the handler that caught `e`.
void noteDropped(const QString& key, const std::exception& e);

// Strict readers of single values: anything else throws JsonError. Each reads a Qt value or one
// of the show reader's, and can be handed to the helpers below as a reader.
struct ToDouble {
    double operator()(const QJsonValue& v) const;
    double operator()(const FastValue& v) const;
};
struct ToInt {
    int operator()(const QJsonValue& v) const;
    int operator()(const FastValue& v) const;
};
struct ToInt64 {
    qint64 operator()(const QJsonValue& v) const;
    qint64 operator()(const FastValue& v) const;
};
struct ToBool {
    bool operator()(const QJsonValue& v) const;
    bool operator()(const FastValue& v) const;
};
struct ToString {
    QString operator()(const QJsonValue& v) const;
    QString operator()(const FastValue& v) const;
};
struct ToUuid {
    QUuid operator()(const QJsonValue& v) const;
    QUuid operator()(const FastValue& v) const;
};
struct ToDate {
    Date operator()(const QJsonValue& v) const;
    Date operator()(const FastValue& v) const;
};
struct ToObject {
    QJsonObject operator()(const QJsonValue& v) const;
    FastObject operator()(const FastValue& v) const;
};
struct ToArray {
    QJsonArray operator()(const QJsonValue& v) const;
    FastArray operator()(const FastValue& v) const;
};
inline constexpr ToDouble toDouble{};
inline constexpr ToInt toInt{};
inline constexpr ToInt64 toInt64{};
inline constexpr ToBool toBool{};
inline constexpr ToString toString{};
inline constexpr ToUuid toUuid{};
inline constexpr ToDate toDate{};
inline constexpr ToObject toObject{};
inline constexpr ToArray toArray{};

// The text of a UUID as a map key names it.
QUuid uuidFromText(const QString& text);
// `v` as an integer within [lo, hi]; anything else fails the read.
qint64 wholeNumber(double v, qint64 lo, qint64 hi);

// Writers for the conventions: UUIDs in upper case, dates as seconds since 2001.
QJsonValue fromUuid(const QUuid& id);
QJsonValue fromDate(Date d);
QString uuidText(const QUuid& id);

// A key counts as present unless missing or JSON null.
bool has(const QJsonObject& o, const Key& key);
QJsonValue valueOf(const QJsonObject& o, const Key& key);

// A value counts as present unless missing or JSON null.
template <class V>
bool present(const V& v) {
    return !v.isUndefined() && !v.isNull();
}

// The value type of an object (QJsonValue or FastValue) and what a reader makes of it.
template <class Obj>
using ValueOf = std::decay_t<decltype(valueOf(std::declval<const Obj&>(), std::declval<const Key&>()))>;
template <class Read, class V = QJsonValue>
using ReadResult = std::decay_t<std::invoke_result_t<Read, const V&>>;

// Strict key: absent gives the fallback; a value that does not read fails the read.
template <class Obj, class T, class Read>
T strict(const Obj& o, const Key& key, T fallback, Read read) {
    const auto v = valueOf(o, key);
    if (!present(v)) return fallback;
    KeyScope scope(key);
    return T(read(v));
}

// Required key: absent or unreadable fails the read.
template <class Obj, class Read>
ReadResult<Read, ValueOf<Obj>> required(const Obj& o, const Key& key, Read read) {
    KeyScope scope(key);
    const auto v = valueOf(o, key);
    if (!present(v)) fail(QStringLiteral("is missing"));
    return read(v);
}

// Forgiving key: absent or unreadable gives the fallback; an unreadable value is reported.
template <class Obj, class T, class Read>
T forgiving(const Obj& o, const Key& key, T fallback, Read read) {
    const auto v = valueOf(o, key);
    if (!present(v)) return fallback;
    try {
        KeyScope scope(key);
        return T(read(v));
    } catch (const std::exception& e) {
        noteDropped(key.toString(), e);
        return fallback;
    }
}

// Optional key read strictly: absent or null is nothing; a value that does not read fails.
template <class Obj, class Read>
std::optional<ReadResult<Read, ValueOf<Obj>>> optional(const Obj& o, const Key& key, Read read) {
    const auto v = valueOf(o, key);
    if (!present(v)) return std::nullopt;
    KeyScope scope(key);
    return read(v);
}

// Optional key read forgivingly: a value that does not read is nothing, and is reported.
template <class Obj, class Read>
std::optional<ReadResult<Read, ValueOf<Obj>>> optionalForgiving(const Obj& o, const Key& key, Read read) {
    const auto v = valueOf(o, key);
    if (!present(v)) return std::nullopt;
    try {
        KeyScope scope(key);
        return read(v);
    } catch (const std::exception& e) {
        noteDropped(key.toString(), e);
        return std::nullopt;
    }
}

// A list whose every element must read.
template <class V, class Read>
auto list(const V& v, Read read) {
    const auto a = toArray(v);
    std::vector<ReadResult<Read, std::decay_t<decltype(a.at(0))>>> out;
    out.reserve(size_t(a.size()));
    for (qsizetype i = 0; i < a.size(); ++i) {
        KeyScope scope(i);
        out.push_back(read(a.at(i)));
    }
    return out;
}

// A list whose unreadable elements are dropped (and reported); not a list gives an empty one.
template <class V, class Read>
auto listPerElement(const V& v, Read read) {
    using A = std::decay_t<decltype(toArray(v))>;
    std::vector<ReadResult<Read, std::decay_t<decltype(std::declval<const A&>().at(0))>>> out;
    if (!v.isArray()) {
        if (!v.isUndefined() && !v.isNull()) noteDropped({}, QStringLiteral("is not a list"));
        return out;
    }
    const A a = toArray(v);
    for (qsizetype i = 0; i < a.size(); ++i) {
        KeyScope scope(i);
        try {
            out.push_back(read(a.at(i)));
        } catch (const std::exception& e) {
            noteDropped({}, e);
        }
    }
    return out;
}

// Forgiving per element, by key.
template <class Obj, class Read>
auto perElement(const Obj& o, const Key& key, Read read) -> decltype(listPerElement(valueOf(o, key), read)) {
    const auto v = valueOf(o, key);
    if (!present(v)) return {};
    KeyScope scope(key);
    return listPerElement(v, read);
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

// A map keyed by UUID is an array alternating each key's text and its value. A value is named by
// its key ("states[<UUID>]"), which tells the operator more than its position.
template <class V, class Read>
auto uuidMap(const V& v, Read read) {
    const auto a = toArray(v);
    std::map<QUuid, ReadResult<Read, std::decay_t<decltype(a.at(0))>>> out;
    if (a.size() % 2 != 0) fail(QStringLiteral("has a key without a value"));
    for (qsizetype i = 0; i < a.size(); i += 2) {
        QUuid id;
        {
            KeyScope scope(i);
            id = toUuid(a.at(i));
        }
        KeyScope scope(id);
        // Written in key order, so each key nearly always goes at the end.
        out.insert_or_assign(out.end(), id, read(a.at(i + 1)));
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
template <class V, class Read>
auto intKeyMap(const V& v, Read read) {
    const auto o = toObject(v);
    std::map<int, ReadResult<Read, std::decay_t<decltype(o.begin().value())>>> out;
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

template <class V, class Read>
auto stringMap(const V& v, Read read) {
    const auto o = toObject(v);
    std::map<QString, ReadResult<Read, std::decay_t<decltype(o.begin().value())>>> out;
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

// The case's name, or the first case's for a value not in the table.
template <class E, size_t N>
const char* enumToName(E value, const std::array<EnumName<E>, N>& table) {
    for (const auto& entry : table)
        if (entry.value == value) return entry.name;
    return table[0].name;
}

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
template <class V, class E, size_t N>
E enumFromJson(const V& v, const std::array<EnumName<E>, N>& table) {
    const QString text = toString(v);
    if (auto e = enumFromName(text, table)) return *e;
    fail(QStringLiteral("“%1” is not a known value").arg(text));
}

// Text that is no case name gives the fallback; a value that is not text still fails.
template <class V, class E, size_t N>
E enumFromJsonOr(const V& v, const std::array<EnumName<E>, N>& table, E fallback) {
    return enumFromName(toString(v), table).value_or(fallback);
}

}  // namespace json
}  // namespace lumora
