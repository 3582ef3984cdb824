/*
 * Holds, for each thread, the path of the value being read and the innermost report of dropped
 * values, and checks single JSON values strictly. A KeyScope adds one part to the path for as long
 * as it lives, and both fail and noteDropped build their location from the parts open at that
 * moment. The reader templates in the header open these scopes around the callbacks they are
 * given, so a reader need not know where its value sits.
 */
#include "model/Json.h"

#include <cmath>
#include <limits>

#include "model/Numbers.h"

namespace lumora {

// The base class is initialised first, so the message is built before path_ and reason_ are moved
// from.
JsonError::JsonError(QString path_, QString reason_)
    : std::runtime_error((path_.isEmpty() ? reason_ : path_ + QStringLiteral(" ") + reason_).toStdString()),
      path(std::move(path_)),
      reason(std::move(reason_)) {}

namespace json {
namespace {

thread_local std::vector<QString> t_path;
// Points at a ReadReport owned by whoever declared it; null while none is alive on this thread.
thread_local ReadReport* t_report = nullptr;

QString typeName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a truth value");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("text");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("an object");
    // QJsonObject::value gives Undefined for a key that is not there, hence "missing" below.
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("missing");
}

[[noreturn]] void expected(const char* what, const QJsonValue& v) {
    fail(QStringLiteral("should be %1 but is %2").arg(QLatin1String(what), typeName(v)));
}

}  // namespace

KeyScope::KeyScope(const QString& key) { t_path.push_back(key); }
KeyScope::KeyScope(qsizetype index) { t_path.push_back(QStringLiteral("[%1]").arg(index)); }
// Pops the last part whichever scope it came from, so scopes must end in reverse order on the
// thread that opened them. Locals do this, also when an exception passes through.
KeyScope::~KeyScope() { t_path.pop_back(); }

QString currentPath() {
    QString path;
    for (const QString& part : t_path) {
        // List indexes join without a dot: the parts fixtures, [3] and mode give fixtures[3].mode.
        if (!path.isEmpty() && !part.startsWith(u'[')) path += u'.';
        path += part;
    }
    return path;
}

// The path is copied into the exception here, because unwinding then empties the stack part by
// part.
void fail(const QString& reason) { throw JsonError(currentPath(), reason); }

// Reports nest as a chain. A loss goes to the innermost one alone and is not passed on to the
// outer report when the inner one ends.
ReadReport::ReadReport() : outer(t_report) { t_report = this; }
ReadReport::~ReadReport() { t_report = outer; }

void noteDropped(const QString& key, const QString& reason) {
    if (!t_report) return;
    if (key.isEmpty()) {
        t_report->items.push_back({currentPath(), reason});
    } else {
        // A forgiving read catches the error after its own scope for the key has closed, so the
        // key is put back on the path for this one entry.
        KeyScope scope(key);
        t_report->items.push_back({currentPath(), reason});
    }
}

double toDouble(const QJsonValue& v) {
    if (!v.isDouble()) expected("a number", v);
    return v.toDouble();
}

qint64 toInt64(const QJsonValue& v) {
    const auto n = num::exactInt(toDouble(v), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    if (!n) fail(QStringLiteral("should be a whole number"));
    return *n;
}

int toInt(const QJsonValue& v) {
    // A fraction and a number outside the range of int fail alike, with the same message.
    const auto n = num::exactInt(toDouble(v), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!n) fail(QStringLiteral("should be a whole number"));
    return int(*n);
}

bool toBool(const QJsonValue& v) {
    if (!v.isBool()) expected("a truth value", v);
    return v.toBool();
}

QString toString(const QJsonValue& v) {
    if (!v.isString()) expected("text", v);
    return v.toString();
}

QUuid toUuid(const QJsonValue& v) {
    const QString text = toString(v);
    // Only the plain 36-character form, in either case.
    const QUuid id = text.size() == 36 ? QUuid::fromString(text) : QUuid();
    // fromString answers text it cannot parse with a null id, so the text itself has to tell a
    // failure from a null UUID written out in full.
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        fail(QStringLiteral("“%1” is not a UUID").arg(text.left(40)));
    return id;
}

Date toDate(const QJsonValue& v) { return Date{toDouble(v)}; }

QJsonObject toObject(const QJsonValue& v) {
    if (!v.isObject()) expected("an object", v);
    return v.toObject();
}

QJsonArray toArray(const QJsonValue& v) {
    if (!v.isArray()) expected("a list", v);
    return v.toArray();
}

// Qt writes the digits in lower case, hence toUpper; toUuid reads either case.
QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }
QJsonValue fromUuid(const QUuid& id) { return uuidText(id); }
QJsonValue fromDate(Date d) { return d.seconds; }

bool has(const QJsonObject& o, const QString& key) {
    const auto it = o.constFind(key);
    return it != o.constEnd() && !it->isNull() && !it->isUndefined();
}

}  // namespace json
}  // namespace lumora
