/*
 * Pairs controllers through a short-lived six-digit code and recognises them afterwards by token.
 * newCode offers a code, pair trades it for a token, and check matches later tokens against the
 * stored digests. Clients and code change through setters that signal only real changes, and the
 * client list is written to a JSON file. Loading happens once, in the constructor, and a file it
 * can't fully understand is moved aside before any save could replace it.
 */
#include "control/ControlPairing.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTextBoundaryFinder>

#include "control/ControlLog.h"

namespace lumora {
namespace {

// Counted from the latest request, since asking again extends a live code.
constexpr double codeSeconds = 120;
constexpr double lastSeenSaveSeconds = 300;

// Holds the token's digest, not the token. A missing lastSeen is left out rather than written as
// null, which clientFromJson would reject.
QJsonObject clientJson(const ControlPairing::Client& c) {
    QJsonObject o{{QStringLiteral("id"), c.id},
                  {QStringLiteral("name"), c.name},
                  {QStringLiteral("tokenHash"), c.tokenHash},
                  {QStringLiteral("pairedAt"), c.pairedAt.seconds}};
    if (c.lastSeen) o.insert(QStringLiteral("lastSeen"), c.lastSeen->seconds);
    return o;
}

// A value that isn't an object reads as an empty one, so the lookups are harmless before the type
// test. lastSeen may be absent, but if present it must be a number.
std::optional<ControlPairing::Client> clientFromJson(const QJsonValue& v) {
    const QJsonObject o = v.toObject();
    const QJsonValue id = o.value(QStringLiteral("id")), name = o.value(QStringLiteral("name"));
    const QJsonValue hash = o.value(QStringLiteral("tokenHash")), paired = o.value(QStringLiteral("pairedAt"));
    const QJsonValue seen = o.value(QStringLiteral("lastSeen"));
    if (!v.isObject() || !id.isString() || !name.isString() || !hash.isString() || !paired.isDouble()) return std::nullopt;
    if (!seen.isUndefined() && !seen.isDouble()) return std::nullopt;
    ControlPairing::Client c{id.toString(), name.toString(), hash.toString(), Date{paired.toDouble()}, std::nullopt};
    if (seen.isDouble()) c.lastSeen = Date{seen.toDouble()};
    return c;
}

}  // namespace

// Counts graphemes, not QChars: an "e" followed by a combining accent is one character and is kept
// or dropped whole. Text within the limit comes back unchanged, and a limit of zero or less gives
// an empty string.
QString cutToCharacters(const QString& text, int limit) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype at = 0;
    while (count < limit) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0) return text;
        at = next;
        ++count;
    }
    return text.left(at);
}

// Names come from clients, so control characters such as newlines are dropped to keep a name from
// starting a log line of its own.
QString loggableName(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format) out += c;
    return out;
}

ControlPairing::ControlPairing(QString filePath, QObject* parent) : QObject(parent), filePath_(std::move(filePath)) {
    load();
}

void ControlPairing::setClients(std::vector<Client> clients) {
    if (clients == clients_) return;
    clients_ = std::move(clients);
    emit clientsChanged();
}

void ControlPairing::setCode(std::optional<Code> code) {
    if (code == code_) return;
    code_ = std::move(code);
    emit codeChanged();
}

// A live code keeps its digits and its count of failures, so asking again neither invalidates what
// the user is typing nor grants more tries. The requester is replaced only when one is given.
void ControlPairing::newCode(const std::optional<QString>& requestedBy, Date now) {
    if (code_ && code_->expiresAt > now) {
        Code extended = *code_;
        extended.expiresAt = Date{now.seconds + codeSeconds};
        if (requestedBy) extended.requestedBy = requestedBy;
        setCode(extended);
        return;
    }
    // Drawn from 0 to 899999 and shifted to 100000 to 999999, so the code has six digits without a
    // leading zero.
    const quint32 drawn = QRandomGenerator::system()->bounded(900000u) + 100000u;
    setCode(Code{QString::asprintf("%06u", drawn), Date{now.seconds + codeSeconds}, requestedBy, 0});
}

// A code is spent by one success, by expiry or by five misses. A second call after any of these
// gets noCode until newCode runs.
std::variant<QString, PairingRefusal> ControlPairing::pair(const QString& code, const QString& id, const QString& name, Date now) {
    if (!code_) return PairingRefusal::noCode;
    if (!(code_->expiresAt > now)) {
        setCode(std::nullopt);
        return PairingRefusal::expired;
    }
    QString digits;
    // Lets a code be typed in groups, such as "123 456".
    for (const QChar c : code)
        if (c.isDigit()) digits += c;
    if (digits != code_->code) {
        Code missed = *code_;
        ++missed.failures;
        // Misses one to four keep the code with a higher count; the fifth clears it, though that
        // call still answers wrongCode.
        setCode(missed.failures > 4 ? std::nullopt : std::optional<Code>(missed));
        return PairingRefusal::wrongCode;
    }
    setCode(std::nullopt);
    const QString token = makeToken();
    // Pairing again under the same ID replaces the old entry, so the earlier token stops working.
    std::vector<Client> clients;
    for (const Client& c : clients_)
        if (c.id != id) clients.push_back(c);
    const QString shown = name.isEmpty() ? QStringLiteral("Orvane") : name;
    clients.push_back(Client{id, shown, hashToken(token), now, now});
    setClients(std::move(clients));
    save();
    qCInfo(lcControl, "paired with %s", qUtf8Printable(loggableName(shown)));
    // The only time the plain token leaves this class; afterwards just its digest remains.
    return token;
}

// The token is hashed and the digests compared, as the tokens themselves aren't kept. The client
// returned is read after the update and so carries the new lastSeen.
std::optional<ControlPairing::Client> ControlPairing::check(const std::optional<QString>& token, Date now) {
    if (!token || token->isEmpty()) return std::nullopt;
    const QString hash = hashToken(*token);
    for (size_t i = 0; i < clients_.size(); ++i) {
        if (clients_[i].tokenHash != hash) continue;
        const bool needsSave = !clients_[i].lastSeen || now.seconds > clients_[i].lastSeen->seconds + lastSeenSaveSeconds;
        std::vector<Client> clients = clients_;
        clients[i].lastSeen = now;
        setClients(std::move(clients));
        if (needsSave) save();
        return clients_[i];
    }
    return std::nullopt;
}

void ControlPairing::forget(const QString& clientID) {
    std::vector<Client> clients;
    for (const Client& c : clients_)
        if (c.id != clientID) clients.push_back(c);
    setClients(std::move(clients));
    save();
}

// An empty path means pairings live in memory only and counts as success. While a damaged file
// couldn't be moved aside, saving is refused so that its contents survive.
bool ControlPairing::save() {
    if (filePath_.isEmpty()) return true;
    if (fileBlocked_) {
        qCWarning(lcControl, "couldn't save pairing: the unreadable pairing.json is still in the way");
        return false;
    }
    QJsonArray list;
    for (const Client& c : clients_) list.append(clientJson(c));
    QSaveFile file(filePath_);
    // Only the owner may read the token digests.
    const auto privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The order matters: permissions are narrowed before any digest is written. QSaveFile writes
    // to a temporary file and replaces the real one at commit, so a failure before that leaves the
    // previous list intact.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(privateMode) ||
        file.write(QJsonDocument(list).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
        qCWarning(lcControl, "couldn't save pairing: %s", qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}

void ControlPairing::load() {
    if (filePath_.isEmpty()) return;
    QFile file(filePath_);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        loadProblem_ = QStringLiteral("couldn't read pairing: %1").arg(file.errorString());
        qCWarning(lcControl, "%s", qUtf8Printable(loadProblem_));
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    std::vector<Client> clients;
    // One bad entry doesn't cost the others: the good ones are still loaded, but the file as a
    // whole is set aside. Text that isn't a JSON array yields no clients and takes the same path.
    bool whole = document.isArray();
    for (const QJsonValue& element : document.array()) {
        if (const auto c = clientFromJson(element)) clients.push_back(*c);
        else whole = false;
    }
    clients_ = std::move(clients);
    if (whole) return;

    // Keep what the file held for whoever can mend it: the next save would replace it.
    QString aside = filePath_ + QStringLiteral(".unreadable");
    // Tries ".unreadable", then ".unreadable-2", ".unreadable-3" and so on, so copies set aside
    // earlier aren't overwritten.
    for (int n = 2; QFile::exists(aside); ++n) aside = filePath_ + QStringLiteral(".unreadable-%1").arg(n);
    const bool kept = QFile::rename(filePath_, aside);
    fileBlocked_ = !kept;
    loadProblem_ = kept ? QStringLiteral("pairing.json isn't a list of paired controllers; it was kept as %1").arg(aside)
                        : QStringLiteral("pairing.json isn't a list of paired controllers, and couldn't be set aside");
    qCWarning(lcControl, "%s", qUtf8Printable(loadProblem_));
}

// Eight 32-bit draws from the system generator fill the 32 bytes, and unpadded URL-safe Base64
// turns them into 43 characters.
QString ControlPairing::makeToken() {
    QByteArray bytes(32, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 8);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// An unsalted digest gives the same text for the same token, which check relies on to find a
// client. The result is 64 hex digits.
QString ControlPairing::hashToken(const QString& token) {
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace lumora
