#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include "engine/ScreenColorSource.h"
#include "model/core/Date.h"
#include "model/rig/FixtureProfile.h"
#include "model/look/LookState.h"
#include "model/media/IndexedMedia.h"
#include "model/media/MediaHotState.h"
#include "model/media/MediaItem.h"
#include "model/media/MediaLocality.h"
#include "model/rig/PatchedFixture.h"
#include "model/geometry/PlanShape.h"
#include "model/screens/ScreenLayout.h"
#include "model/screens/ScreenSample.h"
#include "store/BuskingSession.h"
#include "store/MediaDrawer.h"
#include "store/StoreRecords.h"

// The services of later parts of the console that the store calls. Each is a small interface
// whose base class does what the console does while that service is missing; the part that
// brings the service overrides it.
namespace lumora {

class SettingsStore;
class ShowStore;

// Where each fixture (and each cell) samples the screens.
struct EnginePoints {
    std::map<QUuid, ScreenSamplePoint> byFixture;
    std::map<QUuid, std::map<int, ScreenSamplePoint>> byCell;
};

// Backdrops, show media and the screens link as the store drives them. Without them nothing
// reaches the screens and no fixture samples a screen.
class ShowMediaService {
public:
    virtual ~ShowMediaService() = default;
    // Backdrops that follow the lights take their colours from the look's fixture states.
    virtual LookState resolveFollowingBackdrops(const ShowStore& store, LookState look) const;
    virtual EnginePoints enginePoints(const std::vector<ScreenCanvas>&, const std::vector<PatchedFixture>&,
                                      const std::map<QString, FixtureProfile>&) const {
        return {};
    }
    virtual void pushScreens(ShowStore&) {}
    virtual void sendLook(ShowStore&, double /*fade*/) {}
    // Where fixtures that take their colour from a screen sample it, to the screens sender.
    virtual void sendSamplePoints(ShowStore&) {}
    // Restarts the store's one preload pass (0.5 s after the last edit).
    virtual void schedulePreload(ShowStore& store);
    // Share media follow their newer versions kept by the local copies.
    virtual void followNewerVersions(ShowStore& store);

    // One file brought into the media folder: the new item, or one whole sentence for the operator.
    struct Imported {
        std::optional<MediaItem> item;
        QString problem;
    };
    // A newer version of a share file, kept on this computer: its size and picture read, its
    // thumbnail written, a video searched for black bars, all off the main thread; `done` runs on
    // the main thread with what could be read (none: the probe failed; the bars search may still
    // have found some).
    struct NewVersion {
        std::optional<qint64> width;
        std::optional<qint64> height;
        std::optional<double> duration;
        bool probed = false;
        std::optional<FoundBars> bars;
    };
    virtual void probeNewVersion(const QString& localCopy, const MediaItem& item, const QString& newHash,
                                 const QString& thumbnail, std::function<void(NewVersion)> done) {
        (void)localCopy, (void)item, (void)newHash, (void)thumbnail;
        done({});
    }

    // Hashes, copies, probes and searches the file off the main thread; `done` runs on the main
    // thread. Without the media part nothing can be imported.
    virtual void importFile(const QString& source, const QString& mediaFolder, std::function<void(Imported)> done);
};

// The media search over the media index.
class MediaSearchService {
public:
    virtual ~MediaSearchService() = default;
    virtual void setLibraryFolder(const QString& folder, const std::vector<MediaItem>& media) = 0;
    // Where the index's entry for the hash lies; none without an indexer or an entry.
    virtual std::optional<MediaLocality> locality(const QString& sha256) const {
        (void)sha256;
        return std::nullopt;
    }
    // Where a file found in the library lies now.
    virtual MediaLocality foundLocality(const IndexedMedia& found) const {
        (void)found;
        return MediaLocality::local;
    }
    // The index's thumbnail of a found file, when it has one.
    virtual std::optional<QString> thumbnailFile(const IndexedMedia& found) const {
        (void)found;
        return std::nullopt;
    }
    // The index takes the hash of the file at `path` (with that size and modification time) from
    // this row rather than reading the file again; a row that cannot be written is dropped.
    virtual void rememberHash(const QString& path, qint64 size, double mtime, const QString& sha256) {
        (void)path, (void)size, (void)mtime, (void)sha256;
    }
    // The folder is read again by the index soon.
    virtual void reindexFolder(const QString& folder) { (void)folder; }
    // Every place where the index holds a file with the hash (a place's target, else its path).
    virtual std::vector<QString> indexedPlaces(const QString& sha256) const {
        (void)sha256;
        return {};
    }
};

// One file of a share the show wants kept on this computer, and where its newer versions come from.
struct ShowMediaWant {
    QString sha256;                  // lower-case
    std::vector<QString> sources;    // paths, best first
    QString fileExtension;           // lower-case, no dot
    std::optional<QString> follows;  // the share path whose newer versions are taken

    bool operator==(const ShowMediaWant&) const = default;
};

// The local copies of media kept from network shares.
class HotMediaService {
public:
    virtual ~HotMediaService() = default;
    std::function<void()> onChange;
    // A share file replaced by a newer version with other bytes.
    struct Update {
        QString oldHash;
        QString newHash;
        QString path;  // the new file on the share
        Date at;
        qint64 bytes = 0;
        bool operator==(const Update&) const = default;
    };
    // The share file's size and modification time (seconds since 1970) as the cache last saw it.
    struct SourceStamp {
        qint64 size = 0;
        double modified = 0;
    };
    virtual bool hasCache() const { return false; }
    // The newest version on the chain of updates from the hash that has a local copy.
    virtual std::optional<Update> newestUpdate(const QString& sha256) const {
        (void)sha256;
        return std::nullopt;
    }
    virtual std::optional<SourceStamp> sourceStamp(const QString& sha256) const {
        (void)sha256;
        return std::nullopt;
    }
    // Where one place of a file lies now, by the cache's rules, else by the volume's; any thread.
    virtual MediaLocality placeLocality(const QString& path) const {
        (void)path;
        return MediaLocality::remote;
    }
    // The show's wanted files; without a cache nothing is kept.
    virtual void declareShowWants(const std::vector<ShowMediaWant>& wants) { (void)wants; }
    // The local copy of the hash kept on this computer, when the service has a cache holding one.
    virtual std::optional<QString> localURL(const QString& sha256) const {
        (void)sha256;
        return std::nullopt;
    }
    virtual MediaHotState state(const QString& sha256, MediaLocality locality) const {
        (void)sha256;
        return MediaHotState::of(locality == MediaLocality::away ? MediaHotState::Kind::unavailable
                                                                 : MediaHotState::Kind::remoteOnly);
    }
};

// The keyboard shortcuts in force. The store's first one holds the catalogue's defaults and
// stores nothing; the application replaces it with one kept in the user defaults.
class KeyShortcuts {
public:
    virtual ~KeyShortcuts() = default;
    virtual QString storageKey() const { return QStringLiteral("keyboardShortcuts"); }
    // The text that shows the action's key ("Ctrl+Alt+V"); none when it has no key.
    virtual std::optional<QString> keyLabel(const QString& action) const {
        (void)action;
        return std::nullopt;
    }
};


// The pad-light sender to MIDI controllers lives with MIDI (midi/MidiFeedbackSender.h); the
// store reaches it only through ShowStore::setPadFeedback.
class MidiFeedbackSender;

// What the screens link hears from the store; held weakly.
class ScreensVistrelReporting {
public:
    virtual ~ScreensVistrelReporting() = default;
    // The link's state for the control API, as one JSON object.
    virtual QJsonObject summaryJSON() const { return {}; }
    // The output's fresh picture; none asks for one, so that a later call may find it.
    virtual std::optional<QByteArray> previewJPEG(const QString& outputID) {
        (void)outputID;
        return std::nullopt;
    }
};

// The controller app's list kept in the user defaults: restored at start and mirrored into the
// show that opens when that show has followed the controller before.
class OrvaneListService {
public:
    virtual ~OrvaneListService() = default;
    struct Restored {
        std::optional<SharedSceneList> list;
        std::optional<Date> at;
    };
    virtual Restored restoreOrvaneList(const SettingsStore& defaults) const;
    virtual void firstMirror(ShowStore& store, const SharedSceneList& list, Date at);
};

// Everything above in one bundle; an empty slot gets the base class.
struct StoreServices {
    std::shared_ptr<ShowMediaService> media;
    std::shared_ptr<OrvaneListService> orvane;
    std::shared_ptr<KeyShortcuts> keys;
    std::shared_ptr<BuskingSession> busking;
};

}  // namespace lumora
