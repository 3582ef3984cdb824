#pragma once

#include <optional>
#include <variant>
#include <vector>

#include <QObject>
#include <QString>

#include "control/PairingAuthority.h"
#include "model/core/Date.h"

namespace lumora {

// The paired controllers and the six-digit code on show. Used on the main thread only.
class ControlPairing : public QObject {
    Q_OBJECT
public:
    struct Code {
        QString code;
        Date expiresAt;
        std::optional<QString> requestedBy;
        int failures = 0;
        bool operator==(const Code&) const = default;
    };

    struct Client {
        QString id;
        QString name;
        QString tokenHash;
        Date pairedAt;
        std::optional<Date> lastSeen;
        bool operator==(const Client&) const = default;
    };

    // An empty file path keeps everything in memory (the demo mode). Loads the file when there is one.
    explicit ControlPairing(QString filePath = {}, QObject* parent = nullptr);

    const std::vector<Client>& clients() const { return clients_; }
    const std::optional<Code>& code() const { return code_; }
    // Why the file read at start was set aside, if it was; empty otherwise.
    const QString& loadProblem() const { return loadProblem_; }

    void newCode(const std::optional<QString>& requestedBy, Date now);
    // The operator turned the request down: the code on show is gone.
    void cancelCode() { setCode(std::nullopt); }
    std::variant<QString, PairingRefusal> pair(const QString& code, const QString& id, const QString& name, Date now);
    std::optional<Client> check(const std::optional<QString>& token, Date now);
    bool isAuthorized(const std::optional<QString>& token) { return check(token, Date::now()).has_value(); }
    void forget(const QString& clientID);
    // False when the file could not be written; the list in memory stays.
    bool save();

    static QString makeToken();
    static QString hashToken(const QString& token);

signals:
    void clientsChanged();
    void codeChanged();

private:
    void setClients(std::vector<Client> clients);
    void setCode(std::optional<Code> code);
    void load();

    std::vector<Client> clients_;
    std::optional<Code> code_;
    QString filePath_;
    QString loadProblem_;
    bool fileBlocked_ = false;  // an unreadable file that could not be set aside is never overwritten
};

// The names a controller gave, cut to at most `limit` characters (never inside a character).
QString cutToCharacters(const QString& text, int limit);
// A name fit for a log line: control characters removed.
QString loggableName(const QString& text);

}  // namespace lumora
