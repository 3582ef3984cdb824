/*
 * Turns the screens app's messages into JSON and back. Writing goes through the toJson overloads,
 * with the state's one calling those of its messages; reading mirrors that, with
 * screenMessageStateFromJson handing each part to its own reader. Saved messages are also tidied
 * on the way in: their text is cleaned and cut, and a missing id or way of clearing is filled in.
 */
#include "model/screens/ScreenMessage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextBoundaryFinder>
#include <QUuid>

#include "model/screens/ScreensLenient.h"

namespace lumora {

namespace {

// Counted in characters as a reader sees them, not in QChars, and applied when a saved message is
// read; the text of the message now showing is not cut.
constexpr int savedTextLimit = 200;

// Present and not null: "byHand" and "afterTime" as written, anything else at the next item.
ScreenMessage::Clears clearsOf(const QJsonValue& v) {
    if (v.isString()) {
        if (v.toString() == QLatin1String("byHand")) return ScreenMessage::Clears::byHand;
        if (v.toString() == QLatin1String("afterTime")) return ScreenMessage::Clears::afterTime;
    }
    return ScreenMessage::Clears::atNextItem;
}

QStringList messageTexts(const QJsonValue& v) {
    const auto items = json::list(v, json::toString);
    return QStringList(items.begin(), items.end());
}

QJsonValue messageNumber(double d) { return d; }

}  // namespace

QString ScreenSavedMessage::cleanText(const QString& text, int limit) {
    QString spaced;
    spaced.reserve(text.size());
    // Going by whole code points keeps a character that takes two QChars, such as an emoji, in one
    // piece.
    for (const char32_t c : text.toUcs4()) {
        const auto category = QChar::category(c);
        const bool breaks = category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
                            category == QChar::Other_Control;
        // A space instead of nothing keeps the words of two lines apart.
        if (breaks) spaced += u' ';
        else spaced += QString::fromUcs4(&c, 1);
    }
    const QString joined = spaced.simplified();
    // Cut at the `limit`-th boundary between characters as a reader sees them.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, joined);
    // With limit 3, "abcde" gives "abc"; a letter with its combining accent counts as one. A limit
    // of 0 or less is never reached, so the text comes back uncut.
    int count = 0;
    while (graphemes.toNextBoundary() != -1) {
        if (++count == limit) return joined.left(graphemes.position());
    }
    return joined;
}

QJsonValue toJson(const ScreenMessage& m) {
    QJsonObject o{
        {"id", m.id}, {"text", m.text}, {"by", m.by}, {"at", m.at},
        {"clears", json::enumToJson(m.clears, screenMessageClearsNames)},
    };
    json::putOptional(o, "until", m.until, messageNumber);
    return o;
}

QJsonValue toJson(const ScreenSavedMessage& m) {
    QJsonObject o{{"id", m.id}, {"text", m.text}, {"clears", json::enumToJson(m.clears, screenMessageClearsNames)}};
    json::putOptional(o, "seconds", m.seconds, messageNumber);
    return o;
}

QJsonValue toJson(const ScreenMessageState& s) {
    QJsonObject o{
        {"saved", json::writeList(s.saved, [](const ScreenSavedMessage& m) { return toJson(m); })},
        {"shownOn", QJsonArray::fromStringList(s.shownOn)},
        {"notShownOn", QJsonArray::fromStringList(s.notShownOn)},
    };
    json::putOptional(o, "message", s.message, [](const ScreenMessage& m) { return toJson(m); });
    return o;
}

ScreenMessage screenMessageFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenMessage m;
    m.id = json::required(o, "id", json::toString);
    m.text = json::forgiving(o, "text", m.text, json::toString);
    m.by = json::forgiving(o, "by", m.by, json::toString);
    m.at = json::forgiving(o, "at", m.at, json::toDouble);
    // Without the key the default byHand stays, while a key with an unknown value becomes
    // atNextItem.
    if (json::has(o, "clears")) m.clears = clearsOf(json::valueOf(o, "clears"));
    m.until = json::optionalForgiving(o, "until", json::toDouble);
    return m;
}

ScreenSavedMessage screenSavedMessageFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenSavedMessage m;
    m.id = json::forgiving(o, "id", QString(), json::toString);
    // An id that is not a string, such as 7, is replaced as well, but an empty string is kept. The
    // new id is random, so reading the same JSON twice gives two messages that do not compare
    // equal.
    if (!json::has(o, "id") || !json::valueOf(o, "id").isString()) m.id = json::uuidText(QUuid::createUuid());
    m.text = ScreenSavedMessage::cleanText(json::forgiving(o, "text", QString(), json::toString), savedTextLimit);
    // Has to be read before `clears`, whose fallback depends on it: seconds 10 with no `clears`
    // gives afterTime, neither of them gives byHand.
    m.seconds = json::optionalForgiving(o, "seconds", json::toDouble);
    if (json::has(o, "clears")) m.clears = clearsOf(json::valueOf(o, "clears"));
    else m.clears = m.seconds ? ScreenMessage::Clears::afterTime : ScreenMessage::Clears::byHand;
    return m;
}

ScreenMessageState screenMessageStateFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenMessageState s;
    s.message = json::optionalForgiving(o, "message", screenMessageFromJson);
    s.saved = decodeLenientList(o, "saved", screenSavedMessageFromJson);
    s.shownOn = json::forgiving(o, "shownOn", s.shownOn, messageTexts);
    s.notShownOn = json::forgiving(o, "notShownOn", s.notShownOn, messageTexts);
    return s;
}

}  // namespace lumora
