/*
 * Converts QJsonValues strictly, throwing a JsonError that tells where the value stood and why it
 * was refused. The place comes from a chain of KeyScope objects, one chain per thread: each links
 * itself in when constructed and out when destroyed, and currentPath reads the chain. The
 * converters check a value's type before they take it and end in fail on a mismatch. A caller that
 * can do without a value may catch the error and hand it to noteDropped, which files it in the
 * thread's innermost ReadReport. Scopes and reports must therefore end in reverse order of
 * creation, on the thread that made them.
 */
#include "model/json/Json.h"

#include <cmath>
#include <limits>
#include <new>
#include <optional>

#include "model/core/Numbers.h"

namespace lumora {

// The base is initialised before the members, so the message is built while both parameters are
// still whole; only then are they moved from.
JsonError::JsonError(QString path_, QString reason_)
    : std::runtime_error((path_.isEmpty() ? reason_ : path_ + QStringLiteral(" ") + reason_).toStdString()),
      path(std::move(path_)),
      reason(std::move(reason_)) {}

namespace json {
namespace {

thread_local KeyScope* t_scope = nullptr;
thread_local ReadReport* t_report = nullptr;

QString typeName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a truth value");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("text");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("missing");
}

[[noreturn]] void expected(const char* what, const QJsonValue& v) {
    fail(QStringLiteral("should be %1 but is %2").arg(QLatin1String(what), typeName(v)));
}

}  // namespace

KeyScope::KeyScope(const Key& key)
    : kind(key.isLiteral() ? Kind::literal : Kind::text), latin(key.literal()), outer(t_scope) {
    // A literal key gets no QString here; currentPath makes one only when a path is wanted.
    if (!key.isLiteral()) text = key.toString();
    t_scope = this;
}
KeyScope::KeyScope(qsizetype index) : kind(Kind::index), index(index), outer(t_scope) { t_scope = this; }
KeyScope::KeyScope(const QUuid& id) : kind(Kind::uuid), id(id), outer(t_scope) { t_scope = this; }
KeyScope::~KeyScope() { t_scope = outer; }

// The chain runs from the innermost scope outwards, so the steps are gathered first and joined in
// reverse: scopes for "cues", 2 and "name" give "cues[2].name".
QString currentPath() {
    std::vector<const KeyScope*> steps;
    for (const KeyScope* s = t_scope; s; s = s->outer) steps.push_back(s);
    QString path;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const KeyScope& step = **it;
        switch (step.kind) {
        case KeyScope::Kind::literal:
        case KeyScope::Kind::text:
            if (!path.isEmpty()) path += u'.';
            path += step.kind == KeyScope::Kind::literal ? QString::fromLatin1(step.latin) : step.text;
            break;
        case KeyScope::Kind::index: path += QStringLiteral("[%1]").arg(step.index); break;
        case KeyScope::Kind::uuid: path += u'[' + uuidText(step.id) + u']'; break;
        }
    }
    return path;
}

// The path is taken before the throw, since unwinding destroys the scopes it is read from.
void fail(const QString& reason) { throw JsonError(currentPath(), reason); }

ReadReport::ReadReport() : outer(t_report) { t_report = this; }
// Items stay with the report that gathered them; the outer one only resumes collecting.
ReadReport::~ReadReport() { t_report = outer; }

void noteDropped(const QString& key, const QString& reason) {
    if (!t_report) return;
    if (key.isEmpty()) {
        t_report->items.push_back({currentPath(), reason});
    } else {
        KeyScope scope(key);
        t_report->items.push_back({currentPath(), reason});
    }
}

void noteDropped(const QString& key, const std::exception& e) {
    // The bare throw passes on the exception being handled, so this must be called from within a
    // catch block.
    if (dynamic_cast<const std::bad_alloc*>(&e)) throw;
    const auto* error = dynamic_cast<const JsonError*>(&e);
    if (!error) return noteDropped(key, QString::fromUtf8(e.what()));
    std::optional<KeyScope> scope;
    if (!key.isEmpty()) scope.emplace(key);
    // The failure's path within the dropped value, when it lies inside it.
    const QString at = currentPath();
    // With `at` as "cues[2]", an error at "cues[2].name" leaves "name" to precede the reason. The
    // character after the prefix must be a dot or bracket, so "cue" is not taken for a parent of
    // "cues".
    QString inner = error->path;
    if (inner == at) inner.clear();
    else if (inner.startsWith(at) && (at.isEmpty() || inner.at(at.size()) == u'.' || inner.at(at.size()) == u'['))
        inner = inner.mid(at.size() + (inner.at(at.size()) == u'.' ? 1 : 0));
    // The key is empty because the scope above already adds it to the path.
    noteDropped({}, inner.isEmpty() ? error->reason : inner + u' ' + error->reason);
}

double ToDouble::operator()(const QJsonValue& v) const {
    if (!v.isDouble()) expected("a number", v);
    return v.toDouble();
}

qint64 wholeNumber(double v, qint64 lo, qint64 hi) {
    const auto n = num::exactInt(v, lo, hi);
    if (!n) fail(QStringLiteral("should be a whole number"));
    return *n;
}

qint64 ToInt64::operator()(const QJsonValue& v) const {
    return wholeNumber(toDouble(v), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

int ToInt::operator()(const QJsonValue& v) const {
    return int(wholeNumber(toDouble(v), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool ToBool::operator()(const QJsonValue& v) const {
    if (!v.isBool()) expected("a truth value", v);
    return v.toBool();
}

QString ToString::operator()(const QJsonValue& v) const {
    if (!v.isString()) expected("text", v);
    return v.toString();
}

QUuid uuidFromText(const QString& text) {
    // Only the plain 36-character form, in either case.
    const QUuid id = text.size() == 36 ? QUuid::fromString(text) : QUuid();
    // QUuid gives a null id both for text it cannot read and for the all-zero UUID, so the text
    // itself has to tell them apart.
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        fail(QStringLiteral("“%1” is not a UUID").arg(text.left(40)));
    return id;
}

QUuid ToUuid::operator()(const QJsonValue& v) const { return uuidFromText(toString(v)); }

Date ToDate::operator()(const QJsonValue& v) const { return Date{toDouble(v)}; }

QJsonObject ToObject::operator()(const QJsonValue& v) const {
    if (!v.isObject()) expected("an object", v);
    return v.toObject();
}

QJsonArray ToArray::operator()(const QJsonValue& v) const {
    if (!v.isArray()) expected("a list", v);
    return v.toArray();
}

QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }
QJsonValue fromUuid(const QUuid& id) { return uuidText(id); }
QJsonValue fromDate(Date d) { return d.seconds; }

// A key holding null counts as absent here, whereas valueOf returns that null and gives Undefined
// only for a missing key.
bool has(const QJsonObject& o, const Key& key) {
    const auto it = key.isLiteral() ? o.constFind(QLatin1StringView(key.literal(), qsizetype(key.literalSize())))
                                    : o.constFind(key.toString());
    return it != o.constEnd() && !it->isNull() && !it->isUndefined();
}

QJsonValue valueOf(const QJsonObject& o, const Key& key) {
    return key.isLiteral() ? o.value(QLatin1StringView(key.literal(), qsizetype(key.literalSize()))) : o.value(key.toString());
}

}  // namespace json
}  // namespace lumora
