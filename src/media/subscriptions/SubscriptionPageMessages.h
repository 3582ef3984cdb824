#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include "media/sites/MediaLibraryHoldings.h"

namespace lumora {

// A message a page script posts to the console: one JSON object.
struct SubscriptionPageInbound {
    QString type;
    std::optional<QString> url;
    std::optional<QStringList> keys;
    std::optional<QString> asset;
    std::optional<QString> file;
    std::optional<QString> message;
    std::optional<QString> key;
    std::optional<QString> action;

    bool operator==(const SubscriptionPageInbound&) const = default;

    // None when a key the message needs is missing or has the wrong type; unknown keys are ignored.
    static std::optional<SubscriptionPageInbound> fromJson(const QJsonValue& json);
    QJsonObject toJson() const;
};

// A message the console sends to a page script.
struct SubscriptionPageOutbound {
    struct Config {
        QString app;
        QString kind;
        bool scriptedClicks = false;
        std::optional<QString> use;
        bool operator==(const Config&) const = default;
    };
    struct Entry {
        QString asset;
        QString name;
        std::optional<QString> image;
        bool operator==(const Entry&) const = default;
    };
    struct File {
        QString file;
        QString label;
        QString name;
        bool operator==(const File&) const = default;
    };
    struct Missing {
        qint64 count = 0;
        qint64 total = 0;
        std::optional<QString> label;
        bool operator==(const Missing&) const = default;
    };
    struct Page {
        QString path;
        QString asset;
        QString name;
        bool isPack = false;
        QStringList items;
        std::vector<Entry> entries;
        std::vector<File> files;
        std::optional<File> suggested;
        std::optional<Missing> missing;
        std::optional<bool> canDownload;
        bool operator==(const Page&) const = default;
    };
    struct Progress {
        QString id;
        std::optional<QString> asset;
        std::optional<QString> file;
        std::optional<QString> post;
        QString state;
        std::optional<double> fraction;
        QString title;
        std::optional<QString> label;
        std::optional<QString> problem;
        bool operator==(const Progress&) const = default;
    };
    struct Used {
        struct Action {
            QString id;
            QString title;
            std::optional<QString> help;
            bool operator==(const Action&) const = default;
        };
        QString key;
        bool ok = true;
        QString message;
        std::vector<Action> actions;
        bool operator==(const Used&) const = default;
    };

    QString type;
    std::optional<Config> config;
    std::optional<QStringList> answered;
    std::optional<std::map<QString, MediaHoldingSummary>> holdings;
    std::optional<Page> page;
    std::optional<std::vector<Progress>> downloads;
    std::optional<Used> used;

    bool operator==(const SubscriptionPageOutbound&) const = default;

    QJsonObject toJson() const;
};

namespace SubscriptionPageText {

// Longest message text a page may post, in UTF-8 bytes.
inline constexpr qsizetype maxInboundBytes = 262144;

// None for a text over the limit, or one that does not read as a message.
std::optional<SubscriptionPageInbound> inbound(const QString& body);
// Compact, keys sorted, forward slashes as they are: equal messages give equal texts.
QString jsonText(const SubscriptionPageOutbound& message);
// A JavaScript string literal holding `text`, safe to stand in a script's source.
QString scriptLiteral(const QString& text);

}  // namespace SubscriptionPageText

}  // namespace lumora
