#pragma once

#include <map>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "model/core/Date.h"

namespace lumora {

struct MediaDownloadDetails;

// The JSON file beside a filed download ("clip.mp4.json"): what the site said about it. Other
// versions of the program and the media index read it, so its keys are a file format.
struct MediaDownloadSidecar {
    struct Variant {
        QString name;
        std::optional<QString> resolution;
        std::optional<QString> codec;
        std::optional<qint64> width;
        std::optional<qint64> height;
        bool operator==(const Variant&) const = default;
    };

    std::optional<QString> title;
    std::optional<QString> description;
    QStringList tags;
    QStringList collections;
    QString provider;
    std::optional<QString> pack;
    std::optional<QString> packDescription;
    QStringList categories;
    std::optional<Variant> variant;
    std::optional<QUrl> source;
    std::optional<QUrl> packSource;
    std::map<QString, QString> ids;
    std::optional<QString> kind;
    std::optional<QUrl> thumbnail;
    QString file;
    Date downloadedAt;  // whole seconds in the file
    std::optional<QString> writtenBy;
    QString readBy;

    bool operator==(const MediaDownloadSidecar&) const = default;

    static MediaDownloadSidecar make(const MediaDownloadDetails& details, const QString& file, Date downloadedAt,
                                     const std::optional<QString>& writtenBy);
    // Pretty-printed, keys sorted, slashes as they are.
    QByteArray jsonData() const;
    // Throws JsonError on malformed JSON, a missing required key, a wrong type or a bad date.
    static MediaDownloadSidecar decode(const QByteArray& data);
    // Only http(s) addresses are kept, and without query, fragment, user or password.
    static std::optional<QUrl> webURL(const std::optional<QUrl>& url);

    // "2025-04-01T09:30:00Z"; none for any other form.
    static QString dateText(Date date);
    static std::optional<Date> dateFromText(const QString& text);
};

}  // namespace lumora
