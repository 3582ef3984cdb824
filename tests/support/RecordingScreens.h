/*
 * Gives tests three recorders to put where the store expects its link, its local-copies service
 * and its media search. Calls that push something out are written into public fields, while const
 * queries read fields the test fills beforehand and fall back to a fixed answer when a key is
 * absent. Nothing is worked out or sent on: a test sets the maps, drives the store, then reads
 * what was recorded.
 */
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "store/ScreenSender.h"
#include "store/StoreServices.h"

namespace lumora::test {

// Every value the screens sender hands to the link, in order of arrival ("look", "forget <hash>"…).
struct ScreensSinkRecorder final : ScreenLookSink {
    // A call adds to the log and to its own list together, so the second "layout" in the log is
    // layouts[1]; filling just one of them would break that pairing.
    void takeLayout(const ScreenLayout& l) override { log << QStringLiteral("layout"), layouts.push_back(l); }
    void takeLook(const ScreenLook& l) override { log << QStringLiteral("look"), looks.push_back(l); }
    void takeSamples(const std::vector<ScreenSamplePoint>& p) override { log << QStringLiteral("samples"), samples.push_back(p); }
    void takeTempo(const ScreenTempo& t) override { log << QStringLiteral("tempo"), tempos.push_back(t); }
    void takePreload(const QStringList& h) override { log << QStringLiteral("preload"), preloads.push_back(h); }
    void takeKeep(const QStringList& h) override { log << QStringLiteral("keep"), keeps.push_back(h); }
    // The hash goes into the log text too, so a test can check when one item was forgotten among
    // the other calls.
    void forget(const QString& h) override { log << QStringLiteral("forget ") + h, forgotten << h; }

    QStringList log;
    std::vector<ScreenLayout> layouts;
    std::vector<ScreenLook> looks;
    std::vector<std::vector<ScreenSamplePoint>> samples;
    std::vector<ScreenTempo> tempos;
    std::vector<QStringList> preloads;
    std::vector<QStringList> keeps;
    QStringList forgotten;
};

// The local-copies service as the store sees it: every list of wants declared.
struct HotMediaRecorder final : HotMediaService {
    // An empty list is kept as an entry as well, so declared.back() is the newest set and
    // declared.size() the number of calls.
    void declareShowWants(const std::vector<ShowMediaWant>& wants) override { declared.push_back(wants); }
    std::optional<QString> localURL(const QString& sha256) const override {
        const auto found = copies.find(sha256);
        if (found == copies.end()) return std::nullopt;
        return found->second;
    }
    MediaLocality placeLocality(const QString& path) const override {
        const auto found = localities.find(path);
        return found == localities.end() ? MediaLocality::away : found->second;
    }
    bool hasCache() const override { return cache; }
    // A single lookup that follows no chain: with entries under hashes a and b, asking for a gives
    // a's entry, even if that one leads to b.
    std::optional<Update> newestUpdate(const QString& sha256) const override {
        const auto u = updates.find(sha256);
        if (u == updates.end()) return std::nullopt;
        return u->second;
    }
    std::optional<SourceStamp> sourceStamp(const QString& sha256) const override {
        const auto st = stamps.find(sha256);
        if (st == stamps.end()) return std::nullopt;
        return st->second;
    }
    std::vector<std::vector<ShowMediaWant>> declared;
    bool cache = true;
    std::map<QString, Update> updates;       // by old hash
    std::map<QString, SourceStamp> stamps;   // by hash
    std::map<QString, QString> copies;
    std::map<QString, MediaLocality> localities;  // by path; others are away
};

// The media search as the store sees it: the index's places by hash.
struct MediaSearchRecorder final : MediaSearchService {
    // Holds just the latest folder and its media, unlike the lists that grow with each call.
    void setLibraryFolder(const QString& folder, const std::vector<MediaItem>& media) override {
        libraryFolder = folder;
        libraryMedia = media;
    }
    std::vector<QString> indexedPlaces(const QString& sha256) const override {
        const auto found = places.find(sha256);
        return found == places.end() ? std::vector<QString>{} : found->second;
    }
    // Falls back to local where placeLocality falls back to away, so a test must set the opposite
    // case itself.
    MediaLocality foundLocality(const IndexedMedia& found) const override {
        const auto l = foundLocalities.find(found.sha256);
        return l == foundLocalities.end() ? MediaLocality::local : l->second;
    }
    std::optional<QString> thumbnailFile(const IndexedMedia& found) const override {
        const auto t = thumbnails.find(found.sha256);
        if (t == thumbnails.end()) return std::nullopt;
        return t->second;
    }
    void reindexFolder(const QString& folder) override { reindexed << folder; }
    // The braces fill Row by position, so these values must keep the order of its fields.
    void rememberHash(const QString& path, qint64 size, double mtime, const QString& sha256) override {
        remembered.push_back({path, size, mtime, sha256});
    }
    struct Row {
        QString path;
        qint64 size;
        double mtime;
        QString sha256;
        // Compares mtime exactly, so an expected row needs the very same double: 0.1 + 0.2 does
        // not match 0.3.
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> remembered;

    QString libraryFolder;
    std::vector<MediaItem> libraryMedia;
    std::map<QString, std::vector<QString>> places;
    std::map<QString, MediaLocality> foundLocalities;  // by hash; others are local
    std::map<QString, QString> thumbnails;             // by hash
    QStringList reindexed;
};

}  // namespace lumora::test
