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
#include "model/media/MediaHotState.h"
#include "model/media/MediaItem.h"
#include "model/media/MediaLocality.h"
#include "model/rig/PatchedFixture.h"
#include "model/geometry/PlanShape.h"
#include "model/screens/ScreenLayout.h"
#include "model/screens/ScreenSample.h"
#include "store/BuskingSession.h"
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
    virtual void schedulePreload(ShowStore&) {}
    virtual void followNewerVersions(ShowStore&) {}

    // One file brought into the media folder: the new item, or one whole sentence for the operator.
    struct Imported {
        std::optional<MediaItem> item;
        QString problem;
    };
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
};

// The local copies of media kept from network shares.
class HotMediaService {
public:
    virtual ~HotMediaService() = default;
    std::function<void()> onChange;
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

// The media drawer's shown state and height, kept in the user defaults when it is given some.
class MediaDrawer {
public:
    static MediaDrawer loadState(SettingsStore* defaults);

    bool shown() const { return shown_; }
    double height() const { return height_; }
    bool keepsDefaults() const { return defaults != nullptr; }
    // The search field takes the keyboard when `focus` grows while this is set.
    bool wantsKeyboard() const { return wantsKeyboard_; }
    int focus() const { return focus_; }
    const QString& searchText() const { return searchText_; }
    void setShown(bool shown);
    void setHeight(double height);
    void setSearchText(QString text) { searchText_ = std::move(text); }
    // Closes an open drawer (its search emptied) or opens a closed one without taking the keyboard.
    void toggle();
    // Opens the drawer with its search field taking the keyboard.
    void openForSearch();

private:
    SettingsStore* defaults = nullptr;
    bool shown_ = false;
    double height_ = 260;
    bool wantsKeyboard_ = false;
    int focus_ = 0;
    QString searchText_;
};

// Everything above in one bundle; an empty slot gets the base class.
struct StoreServices {
    std::shared_ptr<ShowMediaService> media;
    std::shared_ptr<OrvaneListService> orvane;
    std::shared_ptr<KeyShortcuts> keys;
    std::shared_ptr<BuskingSession> busking;
};

}  // namespace lumora
