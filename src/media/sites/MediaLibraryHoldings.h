#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "media/sites/MediaDownloadFiling.h"
#include "model/core/Date.h"

namespace lumora {

// One downloaded file as its sidecar describes it.
struct MediaLibraryHolding {
    QString provider;
    std::optional<QString> title;
    std::optional<QString> variant;  // "4K, H.265"
    std::map<QString, QString> ids;  // text values lower-cased
    std::optional<QUrl> source;
    QString file;
    QString sidecar;
    std::optional<Date> downloadedAt;

    bool operator==(const MediaLibraryHolding&) const = default;

    // None for anything but a readable sidecar of at most 256 KiB beside its media file.
    static std::optional<MediaLibraryHolding> fromSidecar(const QString& sidecar);
    // "asset:…", "file:…", "pack:…", "post:…", "slug:…", those it has.
    QStringList keys() const;
};

// What is held under one key, as page scripts are told it.
struct MediaHoldingSummary {
    qint64 count = 0;
    QStringList variants;  // newest first, repeats in another letter case dropped
    std::optional<QString> title;
    qint64 items = 0;
    std::optional<Date> latest;
    bool operator==(const MediaHoldingSummary&) const = default;
};

QJsonValue toJson(const MediaHoldingSummary& summary);
MediaHoldingSummary mediaHoldingSummaryFromJson(const QJsonValue& v);

// Every held download with an index from keys to them, read back from the sidecars.
struct MediaLibraryHoldings {
    std::vector<MediaLibraryHolding> all;
    std::map<QString, std::vector<size_t>> byKey;

    MediaLibraryHoldings() = default;
    explicit MediaLibraryHoldings(const std::vector<MediaLibraryHolding>& holdings) { add(holdings); }
    bool operator==(const MediaLibraryHoldings&) const = default;

    // The sidecars under root/name for each root and name, `depth` folder levels deep at most;
    // hidden entries and links are never followed.
    static std::vector<MediaLibraryHolding> scanFolder(const QStringList& roots, const QStringList& names, int depth);
    static std::vector<MediaLibraryHolding> holdings(const MediaDownloadFiling::Filed& filed);

    // A file held again replaces its old holding, which moves to the end.
    void add(const std::vector<MediaLibraryHolding>& holdings);
    void removeAll(const std::function<bool(const MediaLibraryHolding&)>& predicate);
    bool isEmpty() const { return all.empty(); }
    static QString normalizedKey(const QString& key);
    std::vector<MediaLibraryHolding> holdings(const QString& key) const;
    std::optional<MediaHoldingSummary> summary(const QString& key) const;

private:
    void rebuild();
};

}  // namespace lumora
