/*
 * Decides the reply to one parsed request. Both public entry points run dispatch, which checks the
 * host, the origin and the control header, then the bearer token, and answers health and the two
 * pairing routes itself. What remains needs an authorised peer and a live target, and goes on to
 * routeToTarget. The order carries meaning: a route placed above the 401 is open to peers that are
 * not paired. On the pairing routes the guard is asked first, by peer address, and can turn the
 * peer away before the pairing object hears of it.
 */
#include "control/ControlRouter.h"

#include <cmath>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include "control/ControlPairing.h"
#include "control/LumoraAPI.h"
#include "control/LumoraControlTarget.h"
#include "control/PairingAuthority.h"

namespace lumora {
namespace {

const QString kError = QStringLiteral("error");
const QString kOk = QStringLiteral("ok");

// Overwrites an "ok" the object may already hold, unlike okKeeping, so it suits the objects built
// in this router rather than those a target hands back.
ControlResponse ok(QJsonObject object) {
    object.insert(kOk, true);
    return ControlResponse::json(200, QStringLiteral("OK"), object);
}

// The result object with "ok": true added; a key the object already has keeps its value.
ControlResponse okKeeping(QJsonObject object) {
    if (!object.contains(kOk)) object.insert(kOk, true);
    return ControlResponse::json(200, QStringLiteral("OK"), object);
}

ControlResponse badRequest(const QString& sentence) {
    return ControlResponse::error(400, QStringLiteral("Bad Request"), sentence);
}

// A missing value is written as JSON null instead of being left out, so the key is present in the
// reply either way.
QJsonValue orNull(const std::optional<QString>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
QJsonValue orNull(const std::optional<double>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

// A missing key and a value of another type both give nothing; no conversion is made, so a numeric
// 5 does not become "5".
std::optional<QString> textMember(const QJsonObject& body, const char* key) {
    const QJsonValue v = body.value(QLatin1String(key));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// Only these two characters are cut; a line break at either end stays. Text made of blanks alone
// moves first up to last, and the result is empty.
QString trimmedOfSpacesAndTabs(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && (text[first] == u' ' || text[first] == u'\t')) ++first;
    while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t')) --last;
    return text.mid(first, last - first);
}

QString waitSentence(double seconds) {
    // Rounded up so that the peer is not told to come back too early: 61 seconds give ceil(1.02),
    // so 2 minutes. The lower bound turns a wait of 0 seconds into 1 minute.
    const int minutes = std::max(1, int(std::ceil(seconds / 60)));
    return QStringLiteral("Too many pairing tries from this device. Wait %1 minute%2, then ask again from Orvane.")
        .arg(minutes)
        .arg(minutes == 1 ? QString() : QStringLiteral("s"));
}

ControlResponse tooMany(double seconds) {
    return ControlResponse::error(429, QStringLiteral("Too Many Requests"), waitSentence(seconds));
}

}  // namespace

ControlRouter::ControlRouter(std::weak_ptr<LumoraControlTarget> target, std::shared_ptr<PairingAuthority> pairing,
                             HostCheck hosts, const UptimeClock& clock)
    : target_(std::move(target)), pairing_(std::move(pairing)), hosts_(std::move(hosts)), guard_(clock) {}

// Read once, on first use, rather than from the application object on every request.
QString ControlRouter::appVersion() {
    // The router is called from the server's thread and from its pool; a local static is
    // initialised once even when two threads arrive together. Whatever the first call finds stays
    // for the life of the process, so the version has to be set before the first request, or "?"
    // remains.
    static const QString version = [] {
        const QString v = QCoreApplication::applicationVersion();
        return v.isEmpty() ? QStringLiteral("?") : v;
    }();
    return version;
}

QString ControlRouter::appBuild() {
    static const QString build = [] {
        // Without an application object the variant is invalid, so it fails the type test below
        // and gives "?", as a property that is not text does.
        const QVariant v = QCoreApplication::instance() ? QCoreApplication::instance()->property("lumoraBuild") : QVariant();
        return v.typeId() == QMetaType::QString ? v.toString() : QStringLiteral("?");
    }();
    return build;
}

std::optional<QString> ControlRouter::bearerToken(const QString& header) {
    const qsizetype space = header.indexOf(u' ');
    // Nothing comes back when there is no space, when the header starts with one, or when nothing
    // follows it: "Bearer " has its space at 6 and a size of 7, so 6 + 1 reaches the end.
    if (space <= 0 || space + 1 >= header.size()) return std::nullopt;
    // The scheme is compared without regard to case; the token after the first space is returned
    // untouched, further spaces included.
    if (header.left(space).toLower() != QLatin1String("bearer")) return std::nullopt;
    return header.mid(space + 1);
}

std::optional<QString> ControlRouter::percentDecoded(const QString& text) {
    // Collected as bytes and decoded as UTF-8 only at the end, because one character can span
    // several escapes: "%C3%A9" is two bytes but a single "é".
    QByteArray bytes;
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes += utf8[i];
            continue;
        }
        // Both digits must lie inside the text. In "a%41" the "%" is at 1 and 1 + 2 is below the
        // size 4, so it decodes to "aA"; in "a%4" the size is 3 and the whole text is refused.
        if (i + 2 >= utf8.size() || !std::isxdigit(uchar(utf8[i + 1])) || !std::isxdigit(uchar(utf8[i + 2])))
            return std::nullopt;
        bytes += char(QByteArray::fromHex(utf8.mid(i + 1, 2)).at(0));
        // Steps over the two digits; the loop's own increment steps over the "%".
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString out = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return out;
}

// Splits at "&" and "=" before decoding, so an encoded "%26" inside a value does not start a new
// item. A piece without "=" becomes a key with an empty value.
std::map<QString, QString> ControlRouter::queryItems(const QString& path) {
    std::map<QString, QString> items;
    const qsizetype mark = path.indexOf(u'?');
    if (mark < 0) return items;
    for (const QString& piece : path.mid(mark + 1).split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = piece.indexOf(u'=');
        QString key = eq < 0 ? piece : piece.left(eq);
        QString value = eq < 0 ? QString() : piece.mid(eq + 1);
        // Plus signs turn into spaces before the percent-decoding, so that an encoded plus
        // survives: "1+2%2B3" becomes "1 2+3". The other order would lose it.
        key.replace(u'+', u' ');
        value.replace(u'+', u' ');
        // Text that cannot be decoded is kept undecoded rather than dropped, with its plus signs
        // already turned into spaces.
        key = percentDecoded(key).value_or(key);
        value = percentDecoded(value).value_or(value);
        // A key given twice keeps its last value; a piece such as "=x" has an empty key and is
        // left out.
        if (!key.isEmpty()) items[key] = value;
    }
    return items;
}

// Only chooses the thread: the server runs such a request on its pool and answers the others in
// place. It is asked before any check of the peer, so a true result grants nothing; answer still
// makes the checks.
bool ControlRouter::asksForMediaWork(const HTTPRequest& request) {
    if (request.method != QLatin1String("POST") || request.path != QLatin1String("/look")) return false;
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    return document.isObject() && LumoraAPI::needsMediaStep(document.object());
}

ControlResponse ControlRouter::route(const HTTPRequest& request, bool isLocal, const QString& peerAddress,
                                     const QString& localAddress) {
    return answer(request, isLocal, peerAddress, localAddress).response;
}

ControlRouter::Routed ControlRouter::answer(const HTTPRequest& request, bool isLocal, const QString& peerAddress,
                                            const QString& localAddress) {
    Routed routed;
    try {
        // The flag goes in by reference, so what dispatch found out about the peer is kept even
        // when the target then throws ControlNotReady and the reply becomes a 503.
        routed.response = dispatch(request, isLocal, peerAddress, localAddress, routed.byPairedPeer);
    } catch (const ControlNotReady&) {
        routed.response = ControlResponse::error(503, QStringLiteral("Service Unavailable"), QStringLiteral("not ready"));
    }
    return routed;
}

ControlResponse ControlRouter::dispatch(const HTTPRequest& request, bool isLocal, const QString& peerAddress,
                                        const QString& localAddress, bool& byPairedPeer) {
    const QString forbidden = QStringLiteral("Forbidden");
    // A web page can reach this port under a name of its own site that resolves here; its
    // requests carry that name, or its own origin.
    if (const QString* host = request.header(QStringLiteral("host")); host && !hosts_.allowsHost(*host, localAddress))
        return ControlResponse::error(403, forbidden, QStringLiteral("requests must be addressed to this machine"));
    // As with the host, the check applies only when the header is there; a controller that is not
    // a browser need not send an origin.
    if (const QString* origin = request.header(QStringLiteral("origin")); origin && !hosts_.allowsOrigin(*origin, localAddress))
        return ControlResponse::error(403, forbidden, QStringLiteral("requests from web pages are refused"));
    // Only the presence of the header counts, its value is not read. A browser lets a page of
    // another site add such a header only after a preflight request succeeds, and the preflight
    // does not carry the header itself, so it ends in a 403.
    if (!request.header(QStringLiteral("x-lumora-control")))
        return ControlResponse::error(403, forbidden, QStringLiteral("missing X-Lumora-Control header"));

    // Stays empty both without the header and when bearerToken cannot read it. The 401 further
    // down picks its sentence by this.
    std::optional<QString> token;
    if (const QString* authorization = request.header(QStringLiteral("authorization"))) token = bearerToken(*authorization);
    // A local peer never reaches the pairing check.
    byPairedPeer = !isLocal && pairing_->isAuthorized(token);
    // From here on authorised means either kind of peer, while byPairedPeer stays false for a
    // local one, even if it sent a token.
    const bool authorised = isLocal || byPairedPeer;

    // The route is the first non-empty piece between question marks: "/status?x=1" gives
    // "/status". The query is lost here, so a route that needs it has to read request.path again.
    QString path = request.path;
    for (const QString& piece : request.path.split(u'?'))
        if (!piece.isEmpty()) {
            path = piece;
            break;
        }

    // The lock keeps the target alive until the reply is made. A target that is gone matters only
    // after the 401 below, so health and pairing work without one.
    const std::shared_ptr<LumoraControlTarget> target = target_.lock();
    if (authorised && target) target->noteHeard();

    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    // A body that is not an object reads as an empty one, which suits routes whose members are
    // optional; routes that insist on an object need this flag to tell the two apart.
    const bool bodyIsObject = document.isObject();
    const QJsonObject body = document.object();
    const bool get = request.method == QLatin1String("GET");
    const bool post = request.method == QLatin1String("POST");

    // Open to unpaired peers, so that a controller can find the console and learn from
    // "authorized" whether its token still holds.
    if (get && path == QLatin1String("/health")) {
        return ok({{QStringLiteral("app"), QStringLiteral("Lumora")},
                   {QStringLiteral("version"), appVersion()},
                   {QStringLiteral("build"), appBuild()},
                   {QStringLiteral("authorized"), authorised},
                   {QStringLiteral("pairing"), true},
                   {QStringLiteral("local"), isLocal}});
    }
    // The pairing routes have to stand above the 401, since a peer that asks for a code has no
    // token yet.
    if (post && path == QLatin1String("/pair/request")) return requestCode(body, peerAddress);
    if (post && path == QLatin1String("/pair")) {
        ControlResponse reply = pair(body, peerAddress);
        // A 200 from pair means that a token was just issued, so the transport may count this peer
        // as paired although the request itself carried none.
        if (reply.status == 200) byPairedPeer = true;
        return reply;
    }

    if (!authorised) {
        // A token that was sent but did not pass gets the "any more" sentence; no readable token
        // gets the plain one. Both carry needsPairing, so a controller need not compare sentences.
        QJsonObject refusal{{kError, token ? QStringLiteral("not paired any more — pair again from Orvane")
                                           : QStringLiteral("not paired — pair from Orvane")},
                            {QStringLiteral("needsPairing"), true}};
        return ControlResponse::json(401, QStringLiteral("Unauthorized"), refusal);
    }
    if (!target) return ControlResponse::error(503, QStringLiteral("Service Unavailable"), QStringLiteral("not ready"));
    return routeToTarget(*target, request, path, body, bodyIsObject);
}

ControlResponse ControlRouter::requestCode(const QJsonObject& body, const QString& peerAddress) {
    // Asked before the pairing object is touched, so a peer that has to wait cannot replace the
    // code on show. The value is the wait in seconds.
    if (const auto wait = guard_.admitCodeRequest(peerAddress)) return tooMany(*wait);
    QString name = trimmedOfSpacesAndTabs(textMember(body, "name").value_or(QString()));
    // A missing, non-text or blank name becomes "Orvane"; any other is cut to 60 characters before
    // it is passed on.
    name = name.isEmpty() ? QStringLiteral("Orvane") : cutToCharacters(name, 60);
    pairing_->requestCode(name);
    // The 120 is a constant of this reply; it is not read from the pairing object.
    return ok({{QStringLiteral("showing"), true}, {QStringLiteral("seconds"), 120}});
}

ControlResponse ControlRouter::pair(const QJsonObject& body, const QString& peerAddress) {
    const auto code = textMember(body, "code");
    const auto id = textMember(body, "id");
    // The shape is checked before the guard is asked, so a malformed body does not count as a
    // pairing try.
    if (!code || !id) return badRequest(QStringLiteral("expected {\"code\", \"id\", \"name\"}"));
    if (const auto wait = guard_.admitPairAttempt(peerAddress)) return tooMany(*wait);
    const QString name = cutToCharacters(textMember(body, "name").value_or(QStringLiteral("Orvane")), 60);
    const auto result = pairing_->pair(*code, *id, name);
    if (const QString* newToken = std::get_if<QString>(&result)) {
        // The guard is told of the two outcomes it has to know: a success here and a wrong code
        // below. A missing or expired code is not reported to it, since neither is a wrong guess.
        guard_.notePaired(peerAddress);
        return ok({{QStringLiteral("token"), *newToken}});
    }
    const QString unauthorized = QStringLiteral("Unauthorized");
    switch (std::get<PairingRefusal>(result)) {
    case PairingRefusal::noCode:
        return ControlResponse::error(409, QStringLiteral("Conflict"),
                                      QStringLiteral("No pairing code is showing on Lumora. Ask again from Orvane."));
    case PairingRefusal::wrongCode:
        guard_.noteWrongCode(peerAddress);
        return ControlResponse::error(401, unauthorized, QStringLiteral("That isn’t the code showing on Lumora."));
    // Leaves the switch for the return below it, which also gives the function a result on the
    // path after the switch.
    case PairingRefusal::expired:
        break;
    }
    return ControlResponse::error(401, unauthorized, QStringLiteral("That code ran out. Ask for a new one from Orvane."));
}

ControlResponse ControlRouter::routeToTarget(LumoraControlTarget& target, const HTTPRequest& request, const QString& path,
                                             const QJsonObject& body, bool bodyIsObject) {
    const bool get = request.method == QLatin1String("GET");
    const bool post = request.method == QLatin1String("POST");

    // When the target has no snapshot the reply is still a 200, with an empty object and no "ok"
    // member; /rig and /keyboard-shortcuts do the same.
    if (get && path == QLatin1String("/status")) return ControlResponse::json(200, QStringLiteral("OK"), target.statusSnapshot().value_or(QJsonObject()));

    if (post && path == QLatin1String("/scene")) {
        SceneCue cue;
        const QJsonValue live = body.value(QStringLiteral("live"));
        if (live.isObject()) cue.live = live.toObject();
        std::optional<QString> name = textMember(body, "name");
        // The name at the top level wins. If it is missing or empty, the live object is asked:
        // {"live": {"part": {"name": "Chorus"}}} gives "Chorus". With a part object sceneName is
        // not looked at, so a part without a text name ends in the 400 below.
        if (!name || name->isEmpty()) {
            name.reset();
            if (live.isObject()) {
                const QJsonValue part = cue.live.value(QStringLiteral("part"));
                if (part.isObject()) name = textMember(part.toObject(), "name").value_or(QString());
                else name = textMember(cue.live, "sceneName");
            }
        }
        if (!name || name->isEmpty()) return badRequest(QStringLiteral("expected {\"name\": \"…\", \"bpm\": 72}"));
        cue.name = *name;
        // Tempo and fade may both be absent; an absent tempo comes back as null in the reply. The
        // range test of /bpm is not applied here.
        cue.bpm = LumoraAPI::number(body.value(QStringLiteral("bpm")));
        cue.fade = LumoraAPI::number(body.value(QStringLiteral("fade")));
        cue.id = textMember(body, "id");
        cue.parent = textMember(body, "parent");
        cue.parentID = textMember(body, "parentID");
        cue.type = textMember(body, "type");
        // No answer from the target means that nothing handles cues; the reply then reports no
        // matched scene and following as true.
        const SceneTaken taken = target.takeScene(cue).value_or(SceneTaken{std::nullopt, true});
        return ok({{QStringLiteral("scene"), cue.name},
                   {QStringLiteral("matched"), orNull(taken.matched)},
                   {QStringLiteral("following"), taken.following},
                   {QStringLiteral("bpm"), orNull(cue.bpm)}});
    }

    if (post && path == QLatin1String("/scenes")) {
        const QString unusable = QStringLiteral(
            "expected {\"list\": {…}}, {\"scenes\": [{\"id\", \"name\", \"parentID\"}]} or {\"names\": [\"…\"]}");
        if (!bodyIsObject) return badRequest(unusable);
        // Three outcomes: no receipt means that no list can be kept now and gives 503, a receipt
        // marked unusable gives the same 400 as a body that is no object, and otherwise the count
        // and revision are returned.
        const auto receipt = target.receiveScenes(body);
        if (!receipt) return ControlResponse::error(503, QStringLiteral("Service Unavailable"), QStringLiteral("not ready"));
        if (!receipt->usable) return badRequest(unusable);
        return ok({{QStringLiteral("count"), receipt->count},
                   {QStringLiteral("mirrored"), true},
                   {QStringLiteral("revision"), receipt->revision}});
    }

    if (get && path == QLatin1String("/rig")) return ControlResponse::json(200, QStringLiteral("OK"), target.stateReport().value_or(QJsonObject()));

    // The path is matched before the method, so that a write gets a 405 that says where to change
    // shortcuts instead of the general 404 at the end.
    if (path == QLatin1String("/keyboard-shortcuts")) {
        if (get) return ControlResponse::json(200, QStringLiteral("OK"), target.shortcutList().value_or(QJsonObject()));
        return ControlResponse::error(405, QStringLiteral("Method Not Allowed"),
                                      QStringLiteral("read only: change them in Settings ▸ Keyboard, or Import… there"));
    }

    if (get && path == QLatin1String("/screens")) {
        // Without a layout an empty one is encoded, so the reader gets the usual shape rather than
        // an error.
        const ScreenLayout layout = target.screensLayout().value_or(ScreenLayout{});
        const QJsonValue json = toJson(layout);
        if (!json.isObject())
            return ControlResponse::error(500, QStringLiteral("Internal Server Error"), QStringLiteral("couldn't encode the screens"));
        return ControlResponse::json(200, QStringLiteral("OK"), json.toObject());
    }

    if (get && path == QLatin1String("/media/search")) {
        // Takes request.path because path has already lost its query. A missing result and a
        // failure both answer 422; only the sentence differs.
        const auto found = target.searchMedia(queryItems(request.path));
        const QString unprocessable = QStringLiteral("Unprocessable Entity");
        if (!found) return ControlResponse::error(422, unprocessable, QStringLiteral("not ready"));
        if (found->failure) return ControlResponse::error(422, unprocessable, *found->failure);
        return okKeeping(found->object);
    }

    const QString previewPrefix = QStringLiteral("/screens/preview/");
    if (get && path.startsWith(previewPrefix)) {
        // An id that cannot be decoded becomes empty text and goes through the same lookup as the
        // others.
        const QString id = percentDecoded(path.mid(previewPrefix.size())).value_or(QString());
        const ScreenLayout layout = target.screensLayout().value_or(ScreenLayout{});
        // The layout is asked before the picture, so that the two 404 sentences can tell an
        // unknown output from a known one with nothing drawn.
        if (!layout.output(id))
            return ControlResponse::error(404, QStringLiteral("Not Found"), QStringLiteral("no output “%1” in the screens' layout").arg(id));
        if (const auto jpeg = target.previewJPEG(id)) return ControlResponse{200, QStringLiteral("OK"), *jpeg, QStringLiteral("image/jpeg")};
        return ControlResponse::error(
            404, QStringLiteral("Not Found"),
            QStringLiteral("No picture of “%1” from Vistrel: it isn't connected, or hasn't drawn that output yet. Try again in a moment.").arg(id));
    }

    if (post) {
        // The path without its slash is the word: "/look" is looked up as "look". This stands
        // above /bpm, /tap and /blackout, so a word that lookActionFromWord accepts would take
        // precedence over them.
        if (const auto action = lookActionFromWord(path.mid(1))) {
            if (!bodyIsObject) return badRequest(QStringLiteral("expected a JSON object"));
            const ActionOutcome outcome = target.runLookAction(*action, body);
            if (outcome.failure) return ControlResponse::error(422, QStringLiteral("Unprocessable Entity"), *outcome.failure);
            return okKeeping(outcome.object);
        }
    }

    if (post && path == QLatin1String("/bpm")) {
        const auto bpm = LumoraAPI::number(body.value(QStringLiteral("bpm")));
        // Both ends are allowed: 30 and 300 pass, 29.9 does not. The missing value is tested
        // first, because the comparisons read through the optional.
        if (!bpm || *bpm < 30 || *bpm > 300) return badRequest(QStringLiteral("expected {\"bpm\": 30…300}"));
        target.setBPM(*bpm);
        return ok({{QStringLiteral("bpm"), *bpm}});
    }
    if (post && path == QLatin1String("/tap")) {
        target.tap();
        return ok({});
    }
    if (post && path == QLatin1String("/blackout")) {
        const QJsonValue on = body.value(QStringLiteral("on"));
        // Only a JSON true or false will do; 1 or "true" gets the 400, so that a blackout is not
        // set from a guess.
        if (!on.isBool()) return badRequest(QStringLiteral("expected {\"on\": true|false}"));
        target.setBlackout(on.toBool());
        return ok({{QStringLiteral("blackout"), on.toBool()}});
    }

    // Also reached by a known path with the wrong method, such as GET /tap.
    return ControlResponse::error(404, QStringLiteral("Not Found"), QStringLiteral("no route for %1 %2").arg(request.method, path));
}

}  // namespace lumora
