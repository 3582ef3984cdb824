#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "model/look/Atmosphere.h"
#include "model/look/AtmosphereRun.h"
#include "model/screens/Backdrop.h"
#include "model/rig/CellLayout.h"
#include "model/rig/CellRef.h"
#include "model/core/Date.h"
#include "model/busking/BuskLearning.h"
#include "model/busking/BuskMapping.h"
#include "model/busking/BuskPaint.h"
#include "model/look/GradientFill.h"
#include "model/busking/MidiTrigger.h"
#include "model/geometry/PanTiltBox.h"
#include "model/geometry/PlanShape.h"
#include "model/show/ShowFile.h"
#include "model/rig/Truss.h"
#include "model/geometry/TracingImage.h"
#include "model/rig/MountFrame.h"
#include "store/FileStamp.h"
#include "store/RigRecords.h"
#include "store/LookRecords.h"
#include "store/PaletteSource.h"
#include "store/StateEdits.h"
#include "store/OrvaneLook.h"
#include "store/StoreRecords.h"
#include "store/Painted.h"
#include "store/ScreenSender.h"
#include "store/StoreServices.h"
#include "store/StoreTasks.h"

namespace lumora {

enum class AimSpread;
class FixtureLibrary;
class LightingEngine;
class SettingsStore;
class ShowWriter;
class UndoRegistrar;
struct FixtureTraces;
class UDPNetwork;
class UptimeClock;

// What a store is built from; every part may be left out.
struct ShowStoreOptions {
    std::optional<QString> fileURL;  // none: the show lives in memory, nothing is read or written
    std::unique_ptr<FixtureLibrary> library;
    std::unique_ptr<LightingEngine> engine;
    std::optional<QString> mediaFolder;

    ShowStoreOptions();
    ~ShowStoreOptions();
    ShowStoreOptions(ShowStoreOptions&&) noexcept;
    ShowStoreOptions& operator=(ShowStoreOptions&&) noexcept;
};

// The world around the store; an empty slot gets the real thing (or the missing service).
struct StoreEnvironment {
    SettingsStore* settings = nullptr;    // user defaults; none: the real QSettings file
    const UptimeClock* uptime = nullptr;  // none: the system uptime
    TaskScheduler* tasks = nullptr;       // none: Qt timers on the main thread
    UDPNetwork* network = nullptr;        // for an engine the store makes; none: the real network
    std::function<double()> unixNow;      // wall clock, seconds since 1970; none: the system's
    StoreServices services;
};

// An observed field: a reader, a writer that tells observers only when the value changes by its
// type's equality (NaN never equals itself), and the stored value. Fields with a side effect
// declare their writer by hand.
#define LUMORA_OBSERVED(Type, name, setter)                          \
public:                                                               \
    const Type& name() const { return name##_; }                      \
    void setter(Type value) { write(Field::name, name##_, std::move(value)); } \
                                                                      \
private:                                                              \
    Type name##_

// The single observable owner of the open show, used on the main thread only. Observers connect
// to fieldWillChange / fieldChanged; a write announces the change before the value is stored and
// again after, and only when the value differs (the show itself: every write).
class ShowStore final : public QObject {
    Q_OBJECT

public:
    enum class Field {
        show, selection, cellSelection, pickedTruss, namingTruss, pickedScreen, screenSelected, lastCue,
        heldByHand, recallingForOrvane, pickedOrvaneSceneID, copiesCleared, drawingTrace, orvaneList,
        orvaneListAt, orvaneHeardAt, orvaneTiming, orvaneLive, followsOrvane, blackout, learning, lastMidi,
        midiConfigChanged, grandMaster, liveFadeSeconds, fadeOverride, blind, blindSceneID, blindPresetID,
        forcedLive, lastLookChange, paletteRequest, locked, keys, mediaSearch, hotMedia, saveTask, snapshots,
        nextSnapshot, tempoTask, gradient, copied, lastPaste, pasteRequest, pickedPaste, lookNotice,
        // What went wrong with show.json, for the windows: a sentence, and what a lossy read dropped.
        fileProblem, lossReport,
        buskLearning,  // MIDI/busking
    };
    Q_ENUM(Field)

    // The answer to one cue of the controller app.
    struct Cue {
        QString name;
        std::optional<double> bpm;
        std::optional<QString> matched;
        Date at;
        std::optional<QString> id;
        std::optional<QString> parentName;
        std::optional<QString> parentID;
        std::optional<QUuid> matchedID;
        bool ownMatch = false;
        bool held = false;
        std::optional<SceneType> type;
        std::optional<QUuid> presetID;
        std::optional<QString> orvaneSceneID;
        std::optional<QString> orvaneSceneName;
        std::optional<QUuid> keptByHand;
        bool operator==(const Cue&) const = default;
    };

    using BlindMemo = lumora::BlindMemo;

    // An undo snapshot kept for the control API.
    struct Snapshot {
        QString id;
        LookState look;
        std::optional<QUuid> scene;
        std::optional<QUuid> preset;
        AtmosphereSettings atmosphere;
        HazeMode haze = HazeMode::off;
        bool operator==(const Snapshot&) const = default;
    };

    struct LastMidi {
        MidiMessage message;
        QString did;
        Date at;
    };

    using MidiConfigCallback = std::function<void(const std::set<MidiMessage>&, bool followsClock, bool learning)>;

    using Options = ShowStoreOptions;
    using Environment = StoreEnvironment;

    explicit ShowStore(Options options = Options(), Environment environment = Environment(), QObject* parent = nullptr);
    ~ShowStore() override;

    // $XDG_DATA_HOME/com.orvane.lumora, created with its parents on every call.
    static QString appSupportFolder();

    // The show. Edits go through changeShow, which tells observers once for the whole edit. A
    // reference from show() lasts until the next edit: an edit while a save is encoding the show
    // moves the store to a copy of its own.
    const ShowFile& show() const { return *show_; }
    void setShow(ShowFile show);
    template <class Edit>
    void changeShow(Edit&& edit) {
        emit fieldWillChange(Field::show);
        // Observers hear that it changed whatever the edit did, a throw included.
        struct Announce {
            ShowStore* store;
            ~Announce() { emit store->fieldChanged(Field::show); }
        } announce{this};
        edit(mutableShow());
    }

    FixtureLibrary& library() { return *library_; }
    LightingEngine& engine() { return *engine_; }
    const std::optional<QString>& fileURL() const { return fileURL_; }
    const QString& mediaFolder() const { return mediaFolder_; }
    MediaDrawer& drawer() { return drawer_; }
    const MediaDrawer& drawer() const { return drawer_; }
    ScreenSender& screenSender() { return *screenSender_; }
    // The screens link, held weakly: the control API's summary and output pictures.
    void setScreensReporter(std::weak_ptr<ScreensVistrelReporting> reporter) { vistrelReporter = std::move(reporter); }
    std::shared_ptr<ScreensVistrelReporting> screensReporter() const { return vistrelReporter.lock(); }
    BuskingSession& busking() { return *services.busking; }
    SettingsStore& settings() { return *settings_; }
    const UptimeClock& uptime() const { return *uptime_; }
    TaskScheduler& tasks() { return *tasks_; }
    double unixNow() const { return unixNow_(); }

    // Saving (ShowStoreSaving.cpp).
    void scheduleSave();
    // Hands a snapshot of the show to the writer; never waits.
    void save();
    // The quit-time save: writes now and waits for it. The sentence says why it failed.
    std::optional<QString> saveAndWait();
    // The save at quit: writes only what the file may not hold yet. Nothing when the file is
    // known to hold this very show (read cleanly or saved, and untouched since); waits for a save
    // of this very show already under way; otherwise as saveAndWait.
    std::optional<QString> saveAtQuit();
    // Waits for the writes handed over so far and takes in their outcome.
    void waitForSaves();
    // At the end of a run, once it is saved: the show is never freed, record by record, when the
    // store goes; the system takes its memory back at exit in one go.
    void keepShowUntilExit();
    bool savingEnabled() const { return savingEnabled_; }
    int savesWritten() const { return savesWritten_; }

    // Engine feed (ShowStoreEngineFeed.cpp).
    void pushRig();
    void startOutput();
    // One step of the tempo loop: offers the beat clock's tempo to the screens.
    void offerTempo();

    // Direct writes (ShowStoreDirectWrites.cpp).
    void setMidiFeedback(std::vector<MidiFeedbackOutput> outputs);
    void setTrusses(std::vector<Truss> trusses);
    void replaceFixture(const PatchedFixture& fixture);
    // --- rig edits ---
    // Channel map (ShowStoreChannelMap.cpp): channels of each universe that fixtures following
    // nobody take.
    ChannelMap channelsInUse() const;
    // The fixture's mode's channel count; 1 without a profile or mode.
    int footprint(const PatchedFixture& fixture) const;
    static int footprint(const FixtureProfile& profile, const QString& mode);
    // A free block for the fixture: after its own channels, then higher universes, then 1 ... 64
    // from channel 1. Marks the block in `used`.
    static std::optional<std::pair<int, int>> nextFreeAddress(const PatchedFixture& fixture, int footprint,
                                                               ChannelMap& used);
    // The lowest start at or above `lowest` whose window is free; scans each window from its top.
    static std::optional<int> firstFreeStart(int universe, int lowest, const ChannelMap& used, int footprint);

    // Adding (ShowStoreRigAdding.cpp). The most fixtures of one footprint an add may make.
    static int maxAddCount(int footprint);
    // Why an add of `count` fixtures of this mode is refused, or none.
    static std::optional<QString> addFixturesRefusal(const FixtureProfile& profile, const QString& mode, int count);
    // Start addresses for a batch, at most `count`; never a block past channel 512.
    std::vector<DMXSpot> addressPlan(int count, int footprint, int universe, std::optional<int> start) const;
    // Throws RigEditRefused past maxAddCount, or when the batch's numbers would pass the highest.
    AddedFixtures addFixtures(const FixtureProfile& profile, const QString& mode, int count, int universe,
                              std::optional<int> start = std::nullopt, std::optional<QString> baseName = std::nullopt,
                              std::optional<FixtureMount> mount = std::nullopt,
                              AddShortfall shortfall = AddShortfall::addWhatFits);
    // Throws RigEditRefused, changing nothing, when the edit gives a number the console doesn't keep.
    void updateFixture(const PatchedFixture& fixture);
    void moveFixtures(const std::map<QUuid, Vec3>& positions);
    FixtureMount defaultMount(const FixtureProfile& profile) const;
    // Stores the fixtures on the mount (fresh: spaced anew); pushes nothing.
    void placeOnMount(const std::vector<QUuid>& ids, const FixtureMount& mount, bool fresh);
    double groundHeight(const PatchedFixture& fixture) const;
    static std::vector<double> evenSlots(int count, double lower, double upper);
    // Places along a line from `lower` to `upper` for new fixtures, none nearer than `clearance` to
    // the places `taken` by fixtures already there: the `preferred` places when they keep clear;
    // otherwise spread evenly over the stretches left free, when those hold them `clearance` apart;
    // none when they don't.
    static std::optional<std::vector<double>> clearPlaces(const std::vector<double>& preferred, double lower,
                                                          double upper, const std::vector<double>& taken,
                                                          double clearance);

    // Removing (ShowStoreRigRemoving.cpp): every reference the show holds goes with the fixtures.
    void removeFixtures(const std::set<QUuid>& ids);
    // The same, with an undo step "Remove" that puts the fixtures back with every reference to them.
    void removeFixtures(const std::set<QUuid>& ids, const std::shared_ptr<UndoRegistrar>& undo);

    // Shared addresses (ShowStoreFollowers.cpp).
    void syncFollowerStates();
    void putOnOneAddress(const std::set<QUuid>& ids);
    void joinAddress(const std::set<QUuid>& ids, const QUuid& keeper);
    void giveOwnAddress(const std::set<QUuid>& ids);
    AddressFollow followAddressChange(int universe, int oldAddress, int newAddress);
    // The same, with an undo step that moves the fixture back to its old address.
    AddressFollow followAddressChange(int universe, int oldAddress, int newAddress,
                                      const std::shared_ptr<UndoRegistrar>& undo);

    // Numbering (ShowStoreNumbering.cpp); undo goes on the registrar when one is given.
    std::vector<PatchedFixture> fixtures(PatchSort sort) const;
    bool moveInNumbering(const std::vector<QUuid>& ids, int index, const std::shared_ptr<UndoRegistrar>& undo = {});
    // Throws RigEditRefused, changing nothing, for a number the console doesn't keep.
    void renumberFixtures(const std::map<QUuid, int>& numbers, const std::shared_ptr<UndoRegistrar>& undo = {});

    // Duplicating (ShowStoreDuplicates.cpp).
    std::vector<PatchedFixture> makeDuplicates(const std::set<QUuid>& ids, bool sharing,
                                               const std::shared_ptr<UndoRegistrar>& undo = {});
    // Counts on from `number` to the highest fixture number, then from the lowest; none when every
    // number is in use (by the show or `givenOut`).
    std::optional<int> nextFreeNumber(int number, const std::set<int>& givenOut) const;
    static QString copyName(const QString& name, const std::set<QString>& taken);
    double fixtureWidth(const PatchedFixture& fixture) const;
    std::pair<Vec3, std::optional<FixtureMount>> placeCopy(const PatchedFixture& original) const;

    // Mounts (ShowStoreMounts.cpp).
    const Truss* truss(const std::optional<QUuid>& id) const;
    FixtureMount effectiveMount(const PatchedFixture& fixture, const std::vector<Truss>& trusses) const;
    MountFrame mountFrame(const PatchedFixture& fixture) const;
    // 0 on the deck, else the house floor at that depth.
    double floorLevel(double x, double z) const;
    static bool isNear(const MountFrame& frame, const Vec3& point);
    // Orientation on mounts (ShowStoreOrientation.cpp).
    bool isMovingHead(const PatchedFixture& fixture) const;
    bool isFlatUnit(const PatchedFixture& fixture) const;
    bool isUpThePost(const PatchedFixture& fixture) const;
    Orientation orientation(const PatchedFixture& fixture) const;
    PatchedFixture unturnedSideways(const PatchedFixture& fixture) const;
    PatchedFixture turnedSideways(const PatchedFixture& fixture, const Vec3& facing) const;
    PatchedFixture orient(const PatchedFixture& fixture, MountSide side, const std::optional<MountFrame>& frame) const;
    double outOffset(const PatchedFixture& fixture, MountSide side, bool vertical) const;
    PatchedFixture oriented(const PatchedFixture& fixture, Orientation orientation) const;
    void setOrientation(const std::set<QUuid>& ids, Orientation orientation);
    std::vector<Orientation> orientationChoices(const std::vector<PatchedFixture>& fixtures) const;
    // Dragging (ShowStoreDragging.cpp): fixtures as they were when the drag began, with offsets.
    void dragFixtures(const std::vector<PatchedFixture>& fixtures, const Vec3& offset, bool snap);
    void dragFixtures(const std::vector<std::pair<PatchedFixture, Vec3>>& pairs, bool snap);
    PatchedFixture dragged(const PatchedFixture& fixture, const Vec3& offset, bool snap) const;
    std::optional<SnapTarget> snapTarget(const Vec3& near, std::optional<MountSide> sideHint) const;
    // Trusses (ShowStoreTrusses.cpp). Edits that move riders end in one rig tail.
    Truss addTruss(TrussPlace place, Truss::Kind kind);
    static QString trussPlaceLabel(TrussPlace place, Truss::Kind kind);
    std::vector<PatchedFixture> fixturesOn(const QUuid& truss) const;
    QString mountSummary(const PatchedFixture& fixture) const;
    Vec3 snappedToTruss(const Vec3& point) const;
    void storeTruss(const Truss& edited);
    void renameTruss(const QUuid& id, const QString& name);
    void setTrussLength(const QUuid& id, double length);
    void setTrussSection(const QUuid& id, std::optional<double> height, double width);
    // Whether it turned; a vertical member or a whole turn does nothing.
    bool turnTruss(const QUuid& id, double degrees, const std::optional<MirrorLine>& mirror);
    void setTrussAngle(const QUuid& id, double degrees, const std::optional<MirrorLine>& mirror);
    void dragTruss(const QUuid& id, const Truss& atStart, const Vec3& move, const std::map<QUuid, Vec3>& riders);
    void removeTruss(const QUuid& id);
    // Mount On and typed places (ShowStoreMounting.cpp).
    void mount(const std::set<QUuid>& ids, const FixtureMount& mount);
    void setMountPlace(const std::set<QUuid>& ids, MountCoordinate coordinate, double value);
    // Arranging (ShowStoreArranging.cpp).
    void spreadEvenly(const std::set<QUuid>& ids);
    void align(const std::set<QUuid>& ids, StageAxis axis, AlignEdge edge);
    void distribute(const std::set<QUuid>& ids, StageAxis axis);
    bool alignOptions(const std::set<QUuid>& ids, StageAxis axis) const;
    static std::vector<double> evenlySpaced(const std::vector<double>& values);
    // Practicals and groups (ShowStorePracticals.cpp).
    void setPracticalShape(std::optional<Practical> practical, const std::set<QUuid>& ids);
    bool isFixedLight(const PatchedFixture& fixture) const;
    void setGroupPosition(const QUuid& group, const Vec3& position);
    void updateGroupFromSelection(const QUuid& group);
    void renameGroup(const QUuid& group, const QString& name);
    // Stage and room (ShowStoreStage.cpp): standing fixtures stay on whatever floor is under them.
    void updateStage(const Stage& stage);
    void setRoom(const Stage& stage, const Vec3& move);
    void setStage(Stage stage);
    void shiftRig(const Stage& stage, const Vec3& move);
    // Backdrop targets after renames in the screens layout (ShowStoreBackdropTargets.cpp).
    void dropOutputBackdrops(const QString& output);
    void rewriteRenamedCanvasBackdrops(const QString& oldCanvas, const QString& newCanvas);
    void rewriteRenamedAreaBackdrops(const QString& canvas, const QString& oldArea, const QString& newArea);
    void rewriteRenamedOutputBackdrops(const QString& oldOutput, const ScreenOutput& output);
    // Backdrops showing the live input take its new id: live, Blind, every scene and preset.
    void rewriteRenamedInputBackdrops(const QString& oldInput, const QString& newInput);
    // Screens layout edits (ShowStoreScreens.cpp): every placed canvas and every area placed on its
    // own moves by the offset, as one counted change of the layout.
    void shiftScreens(const Vec3& move);
    // Each edit below that changes the layout is one counted change: the revision rises by one,
    // the rig and the screens are pushed and the save is scheduled (ShowStoreScreens.cpp).
    ScreenCanvas addCanvas(const QString& name, qint64 width, qint64 height);
    ScreenOutput addOutput(const QString& name, const ScreenDevice& device, qint64 width, qint64 height);
    ScreenInput addInput(const QString& name, const ScreenDevice& device);
    // None when no canvas has the id. The rect is fitted into the canvas.
    std::optional<ScreenArea> addArea(const QString& canvasID, const QString& name, const ScreenRect& rect);
    // False for an empty, unchanged or taken id; the slices and the looks follow the canvas.
    bool changeCanvasID(const QString& canvasID, const QString& newID);
    void updateCanvas(const QString& canvasID, const std::function<void(ScreenCanvas&)>& change);
    void updateOutput(const std::optional<QString>& replacing, const ScreenOutput& output);
    void updateInput(const std::optional<QString>& replacing, const ScreenInput& input);
    void removeCanvas(const QString& canvasID);
    void removeOutput(const QString& outputID);
    void removeInput(const QString& inputID);
    void addSlice(const QString& outputID, const QString& canvasID, bool fitted, const ScreenCanvas& canvas);
    void setAreaPlaced(const QString& areaID, const QString& canvasID, bool placed);
    void moveCanvasInRoom(const QString& canvasID, bool carryPlacedAreas, const Vec3& center);
    void moveAreaInRoom(const QString& areaID, const QString& canvasID, const Vec3& center);
    void setScreens(std::vector<ScreenCanvas> canvases, std::vector<ScreenOutput> outputs, std::vector<ScreenInput> inputs);
    // Edge columns (ShowStoreEdgeColumns.cpp); with carry, the fixtures set into them ride along.
    std::optional<QString> placeEdgeColumns(const QString& canvasID, const EdgeColumnAngling& angling, bool carryVazari);
    void flattenEdgeColumns(const QString& canvasID, bool carryVazari);
    void applyColumnPlacements(const std::map<QString, std::optional<ScreenAreaPlacement>>& placements,
                               const QString& canvasID, bool carryVazari);
    // Black between videos (ShowStoreOutputFeeds.cpp), kept as an "output:" backdrop of the look
    // being edited.
    std::vector<ScreenOutput> videoFilledOutputs() const;
    bool setBlackBetweenVideos(bool on, const QString& outputID);
    static bool blackBetweenVideos(const QString& outputID, const std::vector<Backdrop>& backdrops);
    std::vector<ScreenOutput> staleBlackOutputs(const std::vector<Backdrop>& backdrops) const;
    // Backdrops in the look being edited: a known target names an output ("output:" + id, no
    // area) or a canvas that takes backdrops and, when given, its area.
    bool isKnownTarget(const BackdropTarget& target) const;
    // None removes. False, changing nothing, only for a backdrop on a target that is not known.
    bool setBackdrop(const std::optional<Backdrop>& backdrop, const BackdropTarget& target);
    // --- end of rig edits ---

    // Backdrop editing (ShowStoreBackdrops.cpp): the layout's canvases that take a backdrop; an
    // edit of the target's backdrop in the look being edited (else of the default backdrop).
    std::vector<ScreenCanvas> backdropCanvases() const;
    void editBackdrop(const BackdropTarget& target, const std::function<void(Backdrop&)>& change);
    // A video keeps the playback it had (else loops); a follow other than a tint goes.
    void putMedia(const MediaItem& item, const BackdropTarget& target);
    // A click on a screen of the stage: the canvas first, its area on the next click, then back.
    void pickScreen(const BackdropTarget& target, bool adding);
    void setColorFromScreen(bool on, const std::set<QUuid>& fixtureIDs);

    // The show's media (ShowStoreMedia.cpp).
    std::optional<MediaItem> mediaItem(const QString& sha256) const;
    void addMediaIfNew(const MediaItem& item);
    // The files in order, one at a time; `done` gets the items (an existing item for bytes already
    // in the show) and the problems, each in file order.
    void importMedia(const QStringList& files,
                     std::function<void(std::vector<MediaItem> items, QStringList problems)> done);
    void renameMedia(const QString& sha256, const QString& name);
    // Where the item is used, in the operator's words: the screens now, Blind, scenes, presets.
    QStringList mediaUses(const QString& sha256) const;
    // Every used hash with its uses, each look's backdrops laid once.
    std::map<QString, QStringList> allMediaUses() const;
    // The backdrops of a scene's or preset's effective look.
    std::vector<Backdrop> sceneBackdrops(const VazarIcene& scene) const;
    std::optional<std::vector<Backdrop>> presetBackdrops(const QUuid& presetID) const;
    // The uses that kept the item; empty when it was removed (its file and thumbnail to the trash).
    QStringList removeMedia(const QString& sha256);
    // By name in any case, else by a hash prefix of at least 8 characters.
    std::optional<MediaItem> findMedia(const QString& reference) const;
    QString fileURL(const MediaItem& item) const;
    MediaHotState hotState(const MediaItem& item) const;
    QString thumbnailPath(const QString& sha256) const;

    // A file found in the media library becomes a show item, copied or taken by reference from a
    // share (ShowStoreFoundMedia.cpp). `done` gets the item, or one sentence for the operator.
    void useFoundMedia(const IndexedMedia& found, std::function<void(std::optional<MediaItem> item, QString failure)> done);
    MediaItem takeFromShare(const IndexedMedia& found, const QStringList& paths);
    MediaHotState hotState(const IndexedMedia& found) const;

    // Newer versions of share media (ShowStoreNewerVersions.cpp). A swap keeps the live look on the
    // old version while it is on air, held until it is off.
    void followShareVersions();
    void swapToNewerVersion(const MediaItem& item, const HotMediaService::Update& update, const QString& localCopy);
    // True when the old version stays on air, held.
    bool replaceMedia(const MediaItem& oldItem, const MediaItem& newItem);
    const std::set<QString>& mediaBeingFollowed() const { return followingMedia; }

    // Held older versions (ShowStoreHeldMedia.cpp).
    const MediaHold* heldMedia(const QString& sha256) const;
    const MediaHold* heldMediaNewer(const QString& sha256) const;
    std::optional<MediaItem> mediaOrHeld(const QString& sha256) const;
    std::optional<QString> heldNotice(const MediaItem& item) const;
    void releaseHeld(const MediaHold& hold);
    // Every hold whose old version no live backdrop shows.
    void releaseHeldOffScreens();
    const std::set<QString>& hashesToForget() const { return mediaToForget; }

    // What the screens app fetches ahead, keeps and forgets, and the share files kept on this
    // computer (ShowStorePreload.cpp).
    QStringList preloadList() const;
    std::set<QString> keepList() const;
    std::vector<ShowMediaWant> localCopyWants() const;
    ShowMediaWant localCopyWant(const MediaItem& item) const;
    // One pass 0.5 s after the last call; nothing when nobody would listen.
    void restartPreloadTask();
    void sendPreloadAndKeep();
    void forgetOldMedia();

    // Trims and crops (ShowStoreClips.cpp).
    void setClip(const std::optional<ScreenVideoTrim>& trim, std::optional<CropEdges> crop, bool dismissBars,
                 const QString& sha256);
    void cropFoundBars(const QString& sha256);
    std::optional<MediaItem> currentVersion(const MediaItem& item) const;
    std::optional<QString> mediaFileURL(const MediaItem& item) const;

    // Service hooks of later parts.
    LookState resolveFollowingBackdrops(LookState look) const;
    void pushScreens();
    void sendLook(double fade);
    void sendSamplePoints();
    // The screens' part of a push (ShowStoreScreensPush.cpp): the engine gets the live look with
    // no fade and the Blind preview, each resolved before the engine's lock is taken.
    void pushEngineLooks();
    // The tempo from the engine's beat clock: 120 bpm on the current second when it has none.
    ScreenTempo screenTempo() const;
    // The scene on stage (its parent's name first), else the preset on stage.
    std::optional<QString> lookName() const;
    // Once at start-up: the link becomes the sender's sink and gets everything afresh.
    void attachScreens(std::shared_ptr<ScreenLookSink> link);
    void schedulePreload();
    void followNewerVersions();
    void announceMidiConfig();
    // --- MIDI/busking ---
    // MIDI dispatch (ShowStoreMidi.cpp). A press: a note-on, a program change (value 127), or a
    // controller rising to 64 or more. `alreadyTapped`: MIDI input has tapped the beat for it.
    void handleMidiMessage(const MidiMessage& message, int value, bool alreadyTapped);
    // Also the blackout menu command's road (blackout, false).
    void performMidiAction(const MidiTrigger::Action& action, bool alreadyTapped);
    void removeMidiTrigger(const QUuid& id);
    void setBuskMappings(std::vector<BuskMapping> mappings);
    std::optional<MidiTrigger> midiTrigger(const MidiTrigger::Action& action) const;
    // Tells the pad lights that something they show changed which the store's fields do not
    // announce (the busking session's flashes, added effects and mix amounts).
    void schedulePadFeedback();
    // What the pad lights hear it through; it coalesces the updates itself. None: no feedback sender.
    void setPadFeedback(std::function<void()> refresh);
    // Takes a scene live for MIDI's scene, next and previous actions and program changes; none:
    // takeScene with the scene's own fade. Tests put a recorder here.
    std::function<void(const QUuid& scene)> takeSceneForMidi;

    // Busking (ShowStoreBusking.cpp): a press, a release and a controller value.
    void applyBuskMapping(const BuskMapping& mapping, int value);
    void buskRelease(const MidiMessage& message);
    void buskReceive(const MidiMessage& message, int value);
    // The fixtures a target reaches now, and those of them on one profile.
    std::set<QUuid> fixtureIDs(const BuskTarget& target) const;
    std::set<QUuid> fixtureIDs(const std::set<QUuid>& ids, const QString& profileID) const;
    QString targetText(const BuskTarget& target) const;
    QString mappingText(const BuskAction& action, const BuskTarget& target, bool controller) const;
    void startFlash(const MidiMessage& message, const std::set<QUuid>& fixtures);
    // Whether the message held a flash.
    bool endFlash(const MidiMessage& message);
    // Whether the effect is on afterwards.
    bool toggleMappedEffect(const BuskMapping& mapping, LightEffect::Kind kind, const std::set<QUuid>& fixtures);
    void paintMappedValue(const BuskAction& action, const std::set<QUuid>& fixtures, bool raiseDark, double amount);
    // Whether any of the fixtures is lit afterwards.
    bool paintByFader(const BuskMapping& mapping, const std::set<QUuid>& fixtures, double amount);

    // Painting (ShowStorePainting.cpp).
    std::map<QUuid, Painted> paint(const BuskPaint& paint, const std::set<QUuid>& fixtures) const;
    // The colour of every fixture and cell the gradient reaches; an empty filter filters nothing.
    std::map<CellRef, RGB> paintTargets(const std::vector<RGB>& stops, ColorGradient::Direction direction,
                                        ColorGradient::Style style, const std::vector<PatchedFixture>& fixtures,
                                        const std::map<QUuid, std::vector<int>>& cellFilter) const;
    static std::map<CellRef, double> gradientPlaces(const std::vector<GradientEntry>& entries,
                                                    ColorGradient::Direction direction);
    // Whether any of the fixtures is lit afterwards.
    bool mixPaint(const BuskMapping& mapping, const std::set<QUuid>& fixtures, double amount);

    // Learning and editing mappings (ShowStoreBuskLearning.cpp).
    const std::optional<BuskLearning>& buskLearning() const;
    // Tells observers (Field::buskLearning) only when it changes.
    void setBuskLearning(std::optional<BuskLearning> learning);
    void startBuskLearning(BuskLearning learning);
    void finishLearning(const MidiMessage& message);
    void storeLearned(std::vector<BuskMapping> mappings, std::optional<QUuid> replacing);
    void setMessage(const MidiMessage& message, const QUuid& mapping);
    std::optional<QString> messageUse(const MidiMessage& message, const std::optional<QUuid>& except) const;
    void updateBuskMapping(const BuskMapping& mapping);
    void removeBuskMappings(const std::set<QUuid>& ids);
    std::vector<FixtureProfile> wheelProfiles() const;
    std::vector<ChannelDef> wheelChannels(const QString& profileID) const;
    // The busking demonstration: a fixed set of mappings and a last-heard line (ShowStoreBuskDemo.cpp).
    void loadBuskingDemo();
    // --- end of MIDI/busking ---

    // Runs after every write of the selection: keeps the picking order and the picked cells.
    void selectionChanged();
    const std::vector<QUuid>& selectionOrder() const { return selectionOrder_; }

    // Writers with side effects (ShowStoreObservation.cpp).
    const std::set<QUuid>& selection() const { return selection_; }
    void setSelection(std::set<QUuid> ids);
    bool followsOrvane() const { return followsOrvane_; }
    void setFollowsOrvane(bool follows);
    bool blackout() const { return blackout_; }
    void setBlackout(bool on);
    double grandMaster() const { return grandMaster_; }
    void setGrandMaster(double level);
    double liveFadeSeconds() const { return liveFadeSeconds_; }
    void setLiveFadeSeconds(double seconds);
    // A live change time fader: the time counts at once; the user default takes the last value a
    // moment after the fader stops (a fader sends up to 60 values a second).
    void followLiveFadeFader(double seconds);
    static constexpr double liveFadeDefaultDelay = 0.5;
    bool locked() const { return locked_; }
    void setLocked(bool locked);
    const MidiConfigCallback& midiConfigChanged() const { return midiConfigChanged_; }
    void setMidiConfigChanged(MidiConfigCallback callback);
    const std::shared_ptr<MediaSearchService>& mediaSearch() const { return mediaSearch_; }
    void setMediaSearch(std::shared_ptr<MediaSearchService> search);
    const std::shared_ptr<HotMediaService>& hotMedia() const { return hotMedia_; }
    void setHotMedia(std::shared_ptr<HotMediaService> hot);
    const std::shared_ptr<KeyShortcuts>& keys() const { return keys_; }
    void setKeys(std::shared_ptr<KeyShortcuts> keys);
    const std::optional<TracingImage>& drawingTrace() const { return drawingTrace_; }
    void setDrawingTrace(std::optional<TracingImage> trace);
    const std::optional<CopiedLook>& copied() const { return copied_; }
    void setCopied(std::optional<CopiedLook> copied);
    const std::optional<LastMidi>& lastMidi() const { return lastMidi_; }
    void setLastMidi(std::optional<LastMidi> last);
    const std::vector<Snapshot>& snapshots() const { return snapshots_; }
    void setSnapshots(std::vector<Snapshot> snapshots);
    const StoreTaskHandle& saveTask() const { return saveTask_; }
    const StoreTaskHandle& tempoTask() const { return tempoTask_; }
    const std::optional<QString>& fileProblem() const { return fileProblem_; }
    const QStringList& lossReport() const { return lossReport_; }

    // --- Look editing, Blind, snapshots, selection and groups -------------------------------------
    // The road of a look edit (ShowStoreLook.cpp): read currentLook() or state(id), build the new
    // look, setLook(), then lookChanged(false, true, false).
    // The look edits go to: Blind's while Blind is open and edits are not forced live, else the live look.
    const LookState& currentLook() const;
    void setLook(LookState look);
    // Pushes what changed to the engine (the live look, or only Blind's preview) and the screens,
    // then schedules the autosave.
    void lookChanged(bool rig, bool look, bool outputs);
    void setOutputSettings(OutputSettings settings);
    // The fade of a live push: the override while one is set, else the live change time; bounded.
    double livePushFade() const;
    // What the fixture does in the look being edited, else its resting state.
    FixtureState state(const QUuid& id) const;
    // Null when the show keeps no such profile or fixture; valid until the show is next written.
    const FixtureProfile* profile(const PatchedFixture& fixture) const;
    const PatchedFixture* fixture(const QUuid& id) const;
    // Where each fixture points now: the last frame's pan and tilt, else its state's. No ids: the patch.
    std::map<QUuid, PanTilt> stageStates(const std::optional<std::vector<QUuid>>& ids = std::nullopt) const;

    // Blind (ShowStoreBlind.cpp): prepare a look off air, then take it live or drop it.
    void enterBlind();
    void applyBlind();
    void discardBlind();
    BlindMemo blindMemo() const;
    void restoreBlind(const BlindMemo& memo);
    // The first scene of the show with the id; null when none.
    const VazarIcene* scene(const QUuid& id) const;
    // The hold for a scene taken by hand, with the controller scene on air then.
    HandHold holdByHand(const QUuid& sceneID) const;

    // Undo snapshots for the control API (ShowStoreSnapshots.cpp); only the last ones are kept.
    static constexpr int keptSnapshots = 100;
    QString pushSnapshot();
    // False, changing nothing, when no kept snapshot has the id.
    bool restoreSnapshot(const QString& id, double fade);
    // Only the snapshot's live look, leaving the active scene, the haze and the rest as they are now.
    bool restoreSnapshotLook(const QString& id, double fade);

    // Haze as snapshots need it (ShowStoreHaze.cpp).
    std::vector<PatchedFixture> hazers() const;
    // The haze programme now; a programme past its time stops here.
    AtmosphereStatus atmosphereStatus();
    void setHazeMode(HazeMode mode);
    void pushHazers();

    // Selection and groups (ShowStoreSelection.cpp).
    // The selected patched fixtures by fixture number.
    std::vector<PatchedFixture> selectedFixtures() const;
    // Picked cell numbers by fixture, ascending; no empty lists.
    std::map<QUuid, std::vector<int>> pickedCells() const;
    // " · 3 pixels", or empty with no picked cell.
    QString pickedCellsLabel() const;
    // The fixture's state with its lowest picked cell's own intensity and colour.
    FixtureState inspectedState(const QUuid& id) const;
    void selectAll();
    void selectGroup(const FixtureGroup& group, bool adding);
    // Saves the selection as a new group at its fixtures' centre; nothing without a selection.
    void groupSelection(const QString& name);
    void deleteGroup(const QUuid& id);
    // Replaces the patched fixtures with these ids where they differ; then one rig push. Throws
    // RigEditRefused, changing nothing, when an edit gives a number the console doesn't keep.
    void updateFixtures(const std::vector<PatchedFixture>& fixtures);
    // Selects (or adds) the fixture `step` places on in fixture-number order, clamped to the ends.
    void stepSelection(int step, bool extending);

    // Rig hooks these use (ShowStoreRigHooks.cpp).
    // Followers take their leader's universe and address; whether anything changed.
    bool syncFollowerAddresses();
    // After a rig edit: followers in step, the rig to the engine and the screens, the save scheduled.
    void rigEdited();
    // Stores a changed screens layout with its revision raised, then pushes and saves; a layout
    // whose lists are all unchanged stores nothing.
    // `alsoInShow` edits the show within the same change (the looks a rename rewrites).
    void commitScreens(const ScreenLayout& changed, const std::function<void(ShowFile&)>& alsoInShow = {});
    // Where a group's marker stands: its own position, else above its fixtures.
    Vec3 groupCenter(const FixtureGroup& group) const;
    PatchedFixture keepMountHonest(const PatchedFixture& stored, const PatchedFixture& edited) const;

    // Small edits (ShowStoreEditing.cpp, ShowStoreAddresses.cpp).
    // A value sets the channel's pick, none removes it.
    static void applyPick(FixtureState& state, const QString& channel, std::optional<int> value);
    // Used slots by universe: 513 flags indexed by address (index 0 unused). A plan: (universe, start).
    using UsedSlots = std::map<int, std::vector<bool>>;
    using AddressPlan = std::vector<std::pair<int, int>>;
    static constexpr int dmxSlots = 512;
    // The lowest start in the universe with `footprint` free slots that fit; none when none fits.
    static std::optional<int> firstFreeStart(int universe, int footprint, const UsedSlots& used);
    // Records the block in the plan and marks its slots used (up to slot 512). A start below 1 or
    // a footprint below 1 is refused: false, nothing recorded.
    static bool claimBlock(int universe, int start, AddressPlan& plan, int footprint, UsedSlots& used);
    // --- end of look editing ---------------------------------------------------------------------

    // --- look editing ---
    // Every change of fixture attributes (ShowStoreSetters.cpp): the ids (none: the selection)
    // widened to their follow groups, each target's state in the look being edited (else its
    // resting state) changed and written back in patch order, then one store and one push. An empty
    // widened set does nothing at all.
    using StateChange = std::function<void(const QUuid&, FixtureState&)>;
    using FixtureIDs = std::optional<std::set<QUuid>>;
    void updateStates(const FixtureIDs& ids, const StateChange& change);
    // The family of fixed changes. Outside levels are clamped where noted; NaN gives the lower bound.
    void setSelectionIntensity(const FixtureIDs& ids, double level);  // 0...1
    void setMappedIntensity(const FixtureIDs& ids, double level);     // as given
    void setSelectionFull(const FixtureIDs& ids);
    // Dark (exactly 0) fixtures of the set come up to 1; the look is pushed even when none was dark.
    void bringUpDark(const std::set<QUuid>& ids);
    void setSelectionIntensityAndColor(const FixtureIDs& ids, double intensity, const RGB& color);
    void setColorsFromMap(const FixtureIDs& ids, const std::map<QUuid, RGB>& colors);
    void setSelectionWhite(const FixtureIDs& ids, std::optional<double> value);
    void setSelectionAmber(const FixtureIDs& ids, std::optional<double> value);
    void setSelectionUV(const FixtureIDs& ids, std::optional<double> value);
    void setSelectionZoom(const FixtureIDs& ids, double value);
    void setSelectionFocus(const FixtureIDs& ids, double value);
    void setSelectionIris(const FixtureIDs& ids, double value);
    void setSelectionFrost(const FixtureIDs& ids, double value);
    void setSelectionGoboSpin(const FixtureIDs& ids, double value);
    void setSelectionPrismSpin(const FixtureIDs& ids, double value);
    void setSelectionStrobe(const FixtureIDs& ids, double value);
    void setMappedStrobe(const FixtureIDs& ids, bool on, double rate);
    void setMappedPick(const FixtureIDs& ids, const QString& channel, int value);
    void setSelectionPick(const FixtureIDs& ids, std::optional<int> value, const QString& channel);
    void setDemoStates(const FixtureIDs& ids);
    // Within each moving fixture's range; none leaves that axis alone.
    void setSelectionPanTilt(const FixtureIDs& ids, std::optional<double> pan, std::optional<double> tilt);
    void setPanTiltFromPad(const FixtureIDs& ids, double pan, double tilt);
    void nudgePosition(const FixtureIDs& ids, double pan, double tilt);
    void nudgeFromLineUp(const FixtureIDs& ids, const FixtureProfile& profile, double pan, double tilt);
    // Aims each moving fixture at its own point, else `point`; `aimed` counts those that found one.
    void aimSelection(const FixtureIDs& ids, const Vec3& point, const std::map<QUuid, Vec3>& points, int& aimed);
    // A level as a fraction or a percentage (above 1), then 0...1.
    void setOptionalAttributeByKeyPath(const FixtureIDs& ids, std::optional<double> FixtureState::*field, double value);
    void setPlainAttributeByKeyPath(const FixtureIDs& ids, double FixtureState::*field, double value);
    void setLineUpState(const FixtureIDs& ids);
    // Drops the listed cells' own values (a target without a list: all its cells).
    void resetCells(const FixtureIDs& ids, const std::map<QUuid, std::vector<int>>& cells);
    // The groups (all when none) back to each fixture's resting state.
    void backToDefault(const FixtureIDs& ids, const std::optional<std::vector<FixtureAttribute>>& groups);
    void resetSelectionToHome(const FixtureIDs& ids);
    void resetToDefaults(const FixtureIDs& ids);
    // Colour and its entry points: picked cells first, else the selection.
    void setSelectionColor(const FixtureIDs& ids, const RGB& color);
    void setSelectionColorTemperature(const FixtureIDs& ids, const RGB& color, double kelvin);
    using CellChange = std::function<void(FixtureState&, const std::vector<int>& picked, int cellCount)>;
    void updateCells(const FixtureIDs& ids, const std::map<QUuid, std::vector<int>>& picked, const CellChange& change);
    void setCellColor(const FixtureIDs& ids, const std::map<QUuid, std::vector<int>>& picked, const RGB& color);
    void setCellTemperature(const FixtureIDs& ids, const std::map<QUuid, std::vector<int>>& picked, const RGB& color);
    void setCellIntensity(const FixtureIDs& ids, const std::map<QUuid, std::vector<int>>& picked, double level);
    void setColor(const RGB& color);
    void setIntensity(double level);
    void setColorTemperature(double kelvin);
    // Aims the selected moving heads at a stage point; how many were aimed.
    int aim(const Vec3& point, AimSpread spread);
    void setForSelectedOfProfile(const QString& profileID, const QString& channel, std::optional<int> value);
    // Gradients (ShowStoreGradients.cpp): the fill painted over the selection, or over the picked
    // cells when any are picked (cells get no link); dark fixtures come up. Repainting exactly the
    // members of one gradient keeps its link's id.
    void applyGradient(const GradientFill& fill);
    // The same over these targets; dark fixtures come up only when `raisingDark`.
    void applyGradient(const GradientFill& fill, const std::vector<PatchedFixture>& fixtures,
                       const std::map<QUuid, std::vector<int>>& cells, bool raisingDark);
    // Gradient membership in the look being edited, decided by the link's id alone.
    // The link every listed fixture carries; none for an empty set or any fixture without it.
    std::optional<GradientLink> sharedGradient(const std::set<QUuid>& ids) const;
    // The shared link, only when the listed fixtures are all of its members.
    std::optional<GradientLink> wholeGradient(const std::set<QUuid>& ids) const;
    // The patched fixtures carrying the gradient, by fixture number.
    std::vector<PatchedFixture> fixtures(const QUuid& inGradient) const;
    // A link for a new paint: the whole gradient's id when the ids are exactly one, else a new id.
    GradientLink makeGradientLink(const GradientFill& fill, const std::set<QUuid>& ids) const;
    // Rewrites the link's fill into every member among the states and recolours them; a single
    // member is spread only over its own cells.
    void respreadGradient(const GradientLink& link, std::map<QUuid, FixtureState>& states) const;
    void bringUpDarkMapped(const FixtureIDs& ids, const std::map<QUuid, edits::Painted>& paints);
    // The control API's colour: a dark fixture comes up only when the request sets no intensity.
    void applyAPIColorRaisingDark(const FixtureIDs& ids, bool requestHasIntensity, const RGB& color);
    // The control API's gobo by a word (see edits::goboPick), counting into `given` the fixtures
    // that took one; and its prism in or out.
    void applyAPIGobo(const FixtureIDs& ids, const QString& word, int& given);
    void applyAPIPrism(const FixtureIDs& ids, bool in);
    // A busking mapping's weighted paints blended onto each fixture they reach; with `raiseDark`
    // a dark fixture comes up while the amount is above 0.
    void paintMapped(const FixtureIDs& ids, const std::vector<std::pair<double, std::map<QUuid, edits::Painted>>>& paints,
                     bool raiseDark, double amount);
    // A fixture's cell count in the show: 0 without its profile.
    int cellCount(const PatchedFixture& fixture) const;

    // Look changes: taking a Blind step live and putting changes back (ShowStoreLookChanges.cpp).
    // The refusals are the operator's sentences; none: allowed.
    std::optional<QUuid> blindOwnerID() const;
    std::optional<QString> liveStepRefusal(const LookChange& change) const;
    std::optional<QString> undoRefusal(const LookChange& change) const;
    std::optional<QString> backdropRefusal(const std::optional<BackdropTarget>& target) const;
    // Shows the item on the target in Blind (opening Blind when it is off) and records the change.
    std::optional<LookChange> setBackdropInBlind(const MediaItem& item, const BackdropTarget& target);
    std::optional<LookChange> takeLiveStep(const LookChange& change);
    void undoLookChange(const LookChange& change);
    // The name the operator knows a screen target by: the canvas (or output), then " · " and the area.
    QString targetTitle(const BackdropTarget& target) const;

    // Colouring from palettes (ShowStorePalette.cpp). The units of the target's look with their
    // colours, lit and larger units first, colours repeating.
    std::vector<PaletteAssignment> paletteUnits(const std::vector<RGB>& colors, const PaletteTarget& target) const;
    // Colours the target and records the change as the latest; none when nothing changed.
    std::optional<LookChange> applyPalette(const std::vector<RGB>& colors, const QString& source,
                                           const PaletteTarget& target);
    QString paletteTargetName(const PaletteTarget& target) const;
    // What colouring a scene or preset changes: the look being edited when it is the one shown
    // (live or in Blind), else the stored scene or preset.
    PaletteTarget paletteTargetForScene(const QUuid& sceneID) const;
    PaletteTarget paletteTargetForPreset(const QUuid& presetID) const;
    QString paletteSourceName(const Backdrop& backdrop) const;
    // The backdrop of a scene's or preset's look whose colours are offered; none when none qualifies.
    static std::optional<Backdrop> backdropForColouring(std::vector<Backdrop> backdrops);
    // The item's colours: the index's at once, else from its files, tried in order on a worker;
    // `done` runs on the main thread, with nothing found an empty list, and not after the store is gone.
    void loadPalette(const QString& sha256, std::function<void(std::vector<PaletteSwatch>)> done);
    // The files loadPalette tries: the show's copy, the index's, the thumbnail; none outside the
    // media folder that a show's own names would reach.
    QStringList paletteFiles(const QString& sha256) const;
    // A colour's or a gradient's own colours; none for pictures, videos, inputs and texts.
    static std::vector<PaletteSwatch> backdropSwatches(const Backdrop& backdrop);
    void setPaletteSource(std::shared_ptr<PaletteSource> source);

    // Fixture defaults (ShowStoreDefaults.cpp): the selected fixtures' homes, one write each.
    void makeDefault(const std::vector<FixtureAttribute>& groups);
    // None forgets the whole home; a home left keeping nothing goes.
    void forgetDefault(const std::optional<std::vector<FixtureAttribute>>& groups);
    // The groups (all when none) of the state taken from the fixture's default.
    static void resetToDefault(const PatchedFixture& fixture, FixtureState& state,
                               const std::optional<std::vector<FixtureAttribute>>& groups);
    void resetAttributesToDefault(const FixtureIDs& ids, const std::optional<std::vector<FixtureAttribute>>& groups);

    // One undo step per gesture on the look being edited (ShowStoreLookUndo.cpp): the look as it was
    // when the gesture began, and whether that was Blind's.
    struct LookMemo {
        bool blind = false;
        LookState look;
    };
    LookMemo lookMemo() const;
    // Registers the way back to `before` when the look being edited differs from it now; undo puts
    // it back, pushed like any edit, and registers the redo. A live step waits while Blind is open;
    // a Blind step is settled when Blind closes (dropped by a discard, one step by an apply).
    void registerLookUndo(const LookMemo& before, const QString& actionName, const std::shared_ptr<UndoRegistrar>& undo);
    // The show's one history, shared by every window that edits it, for as long as the show is open.
    const std::shared_ptr<UndoRegistrar>& history() const { return history_; }

    // Effects in the look being edited (ShowStoreEffects.cpp).
    // A new effect of the kind's defaults over the fixtures (none: the selection), left to right.
    void addEffect(LightEffect::Kind kind, const FixtureIDs& ids);
    void removeEffect(const QUuid& id);
    // Replaces the effect with its id; none with it: nothing happens.
    void updateEffect(const LightEffect& effect);
    // Fits a position effect's entry to where its fixtures stand now; stores nothing.
    void fitPositionEntry(LightEffect& effect) const;
    // The edge of each selected fixture's box in the effect, from where it points now.
    void aimToSet(PanTiltBox::Edge edge, const QUuid& effectID);
    // The selection back to its defaults and out of every effect.
    void backToDefaults();

    // Haze levels and timing (ShowStoreHazeEdits.cpp); each ends in pushHazers.
    // Burst 5...600 s and period 30...3600 s, the period kept longer than the burst; none keeps it.
    void setHazeTiming(std::optional<double> run, std::optional<double> every);
    void setHazerLevel(const QUuid& id, std::optional<double> output, std::optional<double> fan);
    // Every hazer at the preset's levels and the haze on (a running haze keeps its mode); off: off.
    void applyHazePreset(HazePreset preset);
    // A scene's haze: every hazer's output at the level, keeping its fan; 0 or below: off.
    void applySceneHaze(double level);

    // Cell layouts of the show's profiles (ShowStoreCellLayouts.cpp). A grid needs a column;
    // a length is kept at 5 cm or more. A new layout spreads the type's gradients again.
    // With a registrar, the change is one undo step that puts the layout and length back.
    void setCellLayout(const CellLayout& layout, std::optional<double> length, const QString& profileID,
                       const std::shared_ptr<UndoRegistrar>& undo = nullptr);
    // 0 and 1 mean one LED a cell; at most 16.
    void setLedsPerCell(int leds, const QString& profileID);
    // The gradients these fixtures carry spread again in the live look, every scene and preset,
    // and Blind; and in one look.
    void respreadGradients(const std::set<QUuid>& ids);
    LookState respreadGradients(LookState look, const std::set<QUuid>& ids) const;
    // Recolours every state in the map that carries the link along its fill; without one set,
    // respreadGradient does it.
    using GradientSpreader = std::function<void(const GradientLink&, std::map<QUuid, FixtureState>&)>;
    void setGradientSpreader(GradientSpreader spreader);

    // A scene's base preset and giving parts back (ShowStoreScenesBase.cpp).
    std::optional<LightPreset> preset(const VazarIcene& scene) const;
    // A partial scene stops setting these fixtures and screen targets; when it is the scene being
    // shown, they take what its base gives them.
    void giveBack(const QUuid& sceneID, const std::set<QUuid>& fixtures, const std::set<BackdropTarget>& targets);
    // A scene's full look for giveBack; none set: sceneLook.
    using SceneLooks = std::function<std::optional<LookState>(const QUuid& sceneID)>;
    void setSceneLooks(SceneLooks looks);

    // Disabling fixtures (ShowStoreDisabling.cpp).
    void setDisabled(bool disable, const std::set<QUuid>& ids);
    std::vector<DisableChoice> disableChoices(const std::set<QUuid>& ids) const;
    std::vector<PatchedFixture> disabledFixtures() const;
    void enableAll();

    // House lights (ShowStoreHouse.cpp): levels live in the live look, also while Blind is open.
    std::optional<double> houseLevel(const QUuid& id) const;
    double houseZoneLevel(const HouseZone& zone) const;
    void setHouseLevels(const std::map<QUuid, double>& levels, std::optional<double> fade = std::nullopt);
    void setAllHouseZones(double level, std::optional<double> fade = std::nullopt);
    void recallHousePreset(const QUuid& id);
    void saveHousePreset(const QString& name);
    // Deleting a house look or a zone registers its undo when a registrar is given.
    void deleteHousePreset(const QUuid& id, const std::shared_ptr<UndoRegistrar>& undo = {});
    void makeHouseZone(const QString& name);
    void updateHouseZone(const HouseZone& zone);
    void deleteHouseZone(const QUuid& id, const std::shared_ptr<UndoRegistrar>& undo = {});
    void setHouseStyle(std::optional<HouseStyle> style);
    // Patches house fixtures, spreads them round the room for their style and files them into the
    // style's zone (made, not following scenes, when the show has none of that name).
    AddedFixtures addHouseVazari(const FixtureProfile& profile, const QString& mode, int count, int universe,
                                 std::optional<int> start, AddShortfall shortfall, std::optional<QString> baseName,
                                 HouseStyle style);
    std::set<QUuid> fixturesScenesLeaveAlone() const;
    // Puts a deleted zone back at its place with its levels in the house looks (by look id).
    void restoreHouseZone(const HouseZone& zone, size_t index, const std::map<QUuid, double>& levels,
                          const std::shared_ptr<UndoRegistrar>& undo = {});
    void restoreHousePreset(const HousePreset& preset, size_t index, const std::shared_ptr<UndoRegistrar>& undo = {});

    // Look copy and paste (ShowStorePaste*.cpp). Each paste is one look change: one push, one
    // autosave, one undo step. Refusals are posted as a notice, never thrown.
    // The fixtures with these ids that take a look (a profile in the show, not a hazer), by number.
    std::vector<PatchedFixture> lookFixtures(const std::set<QUuid>& ids) const;
    // The same as indices into the patch: a paste finds its targets once and copies none.
    std::vector<size_t> lookFixtureIndices(const std::set<QUuid>& ids) const;
    // Copies the fixtures' looks (none: the picked cells, else the selection); whether any was copied.
    bool copyLook(const std::optional<std::set<QUuid>>& ids = std::nullopt);
    std::optional<CopiedLook::Source> copiedSource(const PatchedFixture& fixture,
                                                   const std::map<QUuid, std::vector<int>>& cells) const;
    // Target i with copied source i modulo the sources; empty with nothing copied.
    using PastePair = std::pair<const CopiedLook::Source*, const PatchedFixture*>;
    std::vector<PastePair> pastePairs(const std::vector<PatchedFixture>& targets) const;
    // Why the part cannot be pasted onto the targets, or none; changes nothing.
    std::optional<QString> pasteProblem(PastePart part, const std::set<QUuid>& targets) const;
    // Pastes onto the targets (none: the selection, or its picked cells); the recorded change, or
    // none when it was refused or changed nothing.
    std::optional<LookChange> paste(PastePart part, const std::optional<std::set<QUuid>>& targets = std::nullopt);
    // The paste onto whole fixtures (patch indices, by number): edits, stores and announces the
    // look; the sentence.
    QString pasteCore(PastePart part, const std::vector<size_t>& targets);
    // Targets leave the effects their sources are not in and join theirs.
    void pasteEffects(const std::vector<PastePair>& pairs, LookState& look) const;
    // Why the part cannot be pasted onto these fixtures (patch indices, by number); `none` says
    // that no ids were given at all.
    std::optional<QString> pasteProblemAt(PastePart part, const std::vector<size_t>& fixtures, bool none) const;
    struct PasteOutcome;
    // The paste core's edit of one look, the show's patch and profiles read from `show`.
    PasteOutcome pasteInto(LookState& look, const ShowFile& show, PastePart part, const std::vector<size_t>& targets) const;
    // Colour and intensity onto picked cells; the sentence.
    QString pastePixels(PastePart part, const std::map<QUuid, std::vector<int>>& cells);
    // Opens the paste sheet (a new request) or posts why not.
    void askWhatToPaste(const std::optional<std::set<QUuid>>& ids = std::nullopt);
    // The last paste while it can still be undone.
    std::optional<LookChange> undoablePaste() const;
    void postLookNotice(const QString& text);
    // --- end of look editing ---

    // Keyboard actions (ShowStoreKeys.cpp). Every action runs whether the lock is on or off: the
    // windows hold keys back while locked. Unknown ids are not handled.
    // Whether the action was handled; not handled lets the caller pass the key on.
    bool performShortcut(const QString& actionID);
    // Empties the selection, the screen selection and the picked truss.
    void clearStageSelection();
    // Turns the picked truss by one drawing angle step (left: +, right: −); whether it turned.
    bool turnPickedTruss(bool left);

    // --- scenes and presets ---
    // Layering and ownership (ShowStoreSceneLooks.cpp). Looks are recomputed from the show on every
    // call; pointers last until the show is next written.
    const LightPreset* preset(const QUuid& id) const;
    // The first preset whose types hold the type.
    const LightPreset* presetForType(SceneType type) const;
    // The preset a scene builds on: none for a sub-scene; its picked preset while the show holds
    // it; else the preset serving its type.
    const LightPreset* basePreset(const VazarIcene& scene) const;
    std::vector<const VazarIcene*> subScenes(const QUuid& sceneID) const;
    // Root first, ending with the asked preset; stops at a missing preset or a loop of parents.
    std::vector<const LightPreset*> presetChain(const QUuid& presetID) const;
    // The look with every patched fixture it lacks at its home state.
    LookState rigLook(LookState look) const;
    std::optional<LookState> presetLook(const QUuid& presetID) const;
    // The scene's full look, ignoring any parent.
    LookState baseLook(const VazarIcene& scene) const;
    std::optional<LookState> sceneLook(const QUuid& sceneID) const;
    // What a new sub-scene of the scene starts from: its last sub-scene's full look, else its own.
    std::optional<LookState> subSceneBase(const QUuid& sceneID) const;
    std::vector<const VazarIcene*> scenesBuildingOn(const QUuid& presetID) const;
    // Writes a full look into the scene (the preset) as its own changes over what it builds on;
    // whether it wrote: false when none has the id (ShowStoreOwnLooks.cpp).
    bool updateSceneBackdrops(LookState look, const QUuid& sceneID);
    bool updatePresetBackdrops(LookState look, const QUuid& presetID);
    // Runs an edit of the show (one notification); partial scenes the edit leaves without a
    // preset keep the full look they had, as complete scenes. Whether any scene was so kept.
    bool changeKeepingLooks(const std::function<void(ShowFile&)>& edit);
    bool modifiedSinceRecall() const;
    std::optional<QUuid> currentSceneID() const;
    std::optional<QUuid> currentPresetID() const;
    // The full look of the current scene, else of the current preset.
    std::optional<LookState> blindSourceLook() const;

    // Taking scenes and presets (ShowStoreSceneTaking.cpp). No fade: the scene's or preset's own.
    void takeScene(const QUuid& sceneID, std::optional<double> fade = std::nullopt);
    void applyPreset(const QUuid& presetID, std::optional<double> fade = std::nullopt);
    // Back to the current scene or preset as saved, over the live fade time.
    void applySceneWithFade();
    void noteSceneShown(const std::optional<QUuid>& sceneID);
    void notePresetShown(const QUuid& presetID);
    LookState keepingLeftAlone(LookState look) const;
    std::map<QUuid, FixtureState> prepositions(const QUuid& sceneID, const std::map<QUuid, FixtureState>& states) const;
    const VazarIcene* nextScene(const QUuid& sceneID) const;
    const VazarIcene* nextTopLevelScene(const QUuid& sceneID) const;

    // Saving scenes (ShowStoreSceneSaving.cpp).
    VazarIcene saveLiveAsScene(const QString& name, const std::vector<QString>& links,
                               const std::optional<QUuid>& parentID = std::nullopt);
    void updateScene(const VazarIcene& edited);

    // Presets (ShowStorePresets.cpp).
    std::vector<std::pair<LightPreset, int>> presetsInOrder() const;
    std::vector<const LightPreset*> childPresets(const QUuid& presetID) const;
    LightPreset newPresetFromLive(const QString& name, const std::optional<QUuid>& baseID = std::nullopt);
    std::optional<LightPreset> newPresetBasedOn(const QUuid& parentID, const QString& name);
    void updatePreset(const LightPreset& edited, const std::optional<std::set<QUuid>>& pickedScenes = std::nullopt);
    void applyPresetUpdate(ShowFile& show, size_t index, LightPreset edited, const std::optional<std::set<QUuid>>& pickedScenes);
    // Whether the preset may take the candidate as parent without becoming its own ancestor.
    bool canBuildOn(const QUuid& presetID, const QUuid& candidateParentID) const;
    std::vector<VazarIcene> completeScenesOnPreset(const QUuid& presetID) const;
    void buildOnPresets(const std::set<QUuid>& sceneIDs);
    void deletePreset(const QUuid& presetID);

    // Scene list edits (ShowStoreSceneList.cpp).
    void deleteScene(const QUuid& sceneID);
    void detachSubScene(const QUuid& sceneID);
    void makeSubScene(const QUuid& sceneID, const QUuid& parentID);
    void duplicateScene(const QUuid& sceneID);
    void moveScenes(const std::set<int>& offsets, int destination);
    void keepCompleteLook(const QUuid& sceneID);
    void applySceneUpdate(ShowFile& show, VazarIcene edited, const VazarIcene& stored, size_t index);
    void setSceneType(const std::set<QUuid>& sceneIDs, std::optional<SceneType> type);
    void normalizeSceneOrder();
    // The scene held by hand while it is still the active one.
    const VazarIcene* heldScene() const;

    // The controller's list (ShowStoreOrvaneList.cpp): received, kept in the user defaults, restored.
    void receiveOrvaneList(const SharedSceneList& list, Date at);
    static OrvaneListService::Restored restoreOrvaneList(const SettingsStore& defaults);
    bool hasOrvaneList() const;
    QStringList orvaneSceneNames() const;
    bool hasShowFile() const { return fileURL_.has_value(); }

    // What answers a controller scene (ShowStoreOrvaneLooks.cpp).
    OrvaneLook orvaneLook(const SharedScene& shared) const;
    std::optional<FoundLookScene> lookSceneForOrvane(const std::optional<QString>& id,
                                                     const std::optional<SceneLineageKey>& lineage) const;
    // The first own scene named so, by its name or else a link.
    const VazarIcene* linkedScene(const QString& name) const;
    const VazarIcene* sceneForOrvane(const SharedScene& shared) const;
    std::vector<const VazarIcene*> orvaneLookScenes() const;
    std::vector<const VazarIcene*> ownScenes() const;
    // Looks made for controller scenes that no scene of the current list reaches.
    std::vector<const VazarIcene*> otherServiceLooks() const;
    const VazarIcene* subSceneNamed(const QUuid& sceneID, const QString& name) const;
    // The controller scene a new scene of the name answers: one of that name with no own look yet.
    const SharedScene* orvaneSceneToAnswer(const QString& name) const;

    // Mirroring the list into the show (ShowStoreOrvaneMirror.cpp).
    void mirrorOrvaneList(const SharedSceneList& list, Date at);
    // Whether the order changed.
    bool orderOrvaneLooks(const SharedSceneList& list);
    std::optional<LightPreset> presetFromScene(const QUuid& sceneID);
    // The name, else the name with " 2", " 3"... whichever no preset has yet.
    QString freePresetName(const QString& name) const;

    // Following the controller's cues (ShowStoreCues.cpp). The request's fade is accepted and not
    // used: scenes come up with their own fade, presets with theirs.
    struct CueRequest {
        QString name;
        std::optional<QString> id;
        std::optional<QString> parent;
        std::optional<QString> parentID;
        std::optional<SceneType> type;
        std::optional<double> bpm;
        std::optional<double> fade;
        std::optional<SharedSceneLive> live;
        Date at;
    };
    // The scene that answers the cue (taken or not), the scene held by hand that stays, or none.
    std::optional<VazarIcene> followCue(const CueRequest& cue);
    void catchUpWithCue();
    void resumeFollowing(bool catchUp);
    const VazarIcene* pendingCueScene() const;
    const LightPreset* pendingCuePreset() const;
    std::optional<QString> answerName() const;
    const SharedScene* orvaneScene(const SceneLineageKey& lineage) const;
    // Without a mirrored list: by name or link, else by source id; sub-scenes included.
    const VazarIcene* sceneForCue(const QString& name, const std::optional<QString>& id) const;
    // Counts a cue into the service day (ShowStoreServiceDays.cpp).
    void trackServiceDay(const SharedScene* scene, bool following, Date at);
    // Brings up what answers a controller scene, by hand; not on the controller's behalf.
    void bringUp(const SharedScene& shared, std::optional<double> fade = std::nullopt);

    // Mirror copies and service days (ShowStoreServiceDays.cpp). Days start at local midnight.
    static bool wentWell(const ServiceDay& day);
    std::optional<Date> goodServiceDay(Date now) const;
    std::vector<const VazarIcene*> mirrorCopyScenes() const;
    // Why a copied scene must stay; none when it may go.
    std::optional<QString> mirrorCopyKeepReason(const VazarIcene& scene) const;
    std::vector<const VazarIcene*> mirrorCopiesFreeToClear() const;
    std::vector<const VazarIcene*> clearableMirrorCopies(Date now) const;
    std::vector<VazarIcene> clearMirrorCopies(Date now);
    void putBackMirrorCopies();
    void keepMirrorCopies();
    // The zone whose midnights end service days, by IANA id; empty: the system's.
    void setServiceTimeZone(QByteArray zoneID) { serviceZoneID_ = std::move(zoneID); }

    // Looks written into scenes and presets; media retargeting and the media list
    // (ShowStoreLookRecords.cpp). A record with an owned map comes to own what the look changes.
    bool storeLookInScene(const LookState& look, const QUuid& sceneID);
    bool storeLookInPreset(const LookState& look, const QUuid& presetID);
    void replaceScene(const VazarIcene& scene);
    void replacePreset(const LightPreset& preset);
    // Points every backdrop showing the old media at the new; the live look only when asked.
    void retargetBackdrops(const QString& from, const QString& to, bool includingLive);
    void editMedia(const std::function<void(std::vector<MediaItem>&)>& change);
    void setMediaName(const QString& sha256, const QString& name);
    void removeMediaItems(const QString& sha256);
    void dismissFoundBars(const QString& sha256);
    // "Save Changes Here": the look being edited into the scene or preset, which then is current.
    void recordIntoScene(const std::optional<QUuid>& sceneID = std::nullopt);
    void recordIntoPreset(const std::optional<QUuid>& presetID = std::nullopt);

    // Looks made for controller scenes (ShowStoreOrvaneLookMaking.cpp). A preset start without an
    // id starts from the preset serving the controller scene's type.
    struct LookStart {
        enum class Kind { preset, stage };
        Kind kind = Kind::stage;
        std::optional<QUuid> presetID;
        bool operator==(const LookStart&) const = default;
    };
    std::optional<VazarIcene> makeLookForOrvaneScene(const SharedScene& shared, const LookStart& start);
    bool adoptScene(const QUuid& sceneID, const SharedScene& shared);
    void moveSubScene(const QUuid& sceneID, int offset);
    std::optional<VazarIcene> saveLiveForOrvaneScene();
    std::optional<QString> saveLiveLabel() const;
    // --- end of scenes and presets ---

signals:
    void fieldWillChange(lumora::ShowStore::Field field);
    void fieldChanged(lumora::ShowStore::Field field);

private:
    // Puts a profile's layout fields (columns, shape, length) in place (ShowStoreCellLayouts.cpp).
    void putCellLayout(const FixtureProfile::Physical& physical, const QString& profileID,
                       const std::shared_ptr<UndoRegistrar>& undo);
    // --- Look editing (ShowStoreLook.cpp) ---
    bool editsBlind() const;
    // The patch's indices in ascending fixture ids, as the setters last sorted them; checked
    // against the patch before each use (ShowStoreSetters.cpp).
    std::vector<int> patchByID_;
    // The live road: the resolved live look to the engine under its lock, then to the screens.
    void pushLiveLook(double fade);
    // Blind's resolved look (or none) as the engine's preview.
    void pushPreview();
    // The resolved live look as the engine's target, under the engine's lock and no longer.
    void handOver(LookState look, double fade, double now);
    // A snapshot's look as the engine's recall, fixtures waiting dark moving meanwhile, then to the
    // screens (ShowStoreSnapshots.cpp).
    void recallLiveLook(const LookState& look, double fade);
    // --- end of look editing ---
    // --- look editing ---
    // updateStates with the fixture at hand, for changes that need its profile.
    using FixtureChange = std::function<void(const PatchedFixture&, FixtureState&)>;
    void updateFixtureStates(const FixtureIDs& ids, const FixtureChange& change);
    // The moving fixture's profile: one with a pan or a tilt range; null otherwise.
    const FixtureProfile* movingProfile(const PatchedFixture& fixture) const;
    LookChange newChange(LookChange::Place place, QString message) const;
    // Recolours every fixture and cell of the states that carries the link, along its fill: the
    // spreader the inspector brings, else the store's own painting in patch order.
    void spreadGradient(const GradientLink& link, std::map<QUuid, FixtureState>& states) const;
    GradientSpreader gradientSpreader_;
    SceneLooks sceneLooks_;
    std::shared_ptr<PaletteSource> paletteSource_ = std::make_shared<PaletteSource>();
    // Writes the fixture back as updateFixtures does, with the rig tail even when nothing differs.
    void forceFixtureWrite(const PatchedFixture& fixture);
    // --- end of look editing ---
    // Settling Blind's steps when Blind closes (ShowStoreLookUndo.cpp): what the live look was
    // before an apply, and the one step that puts it back.
    struct LiveMemo {
        LookState look;
        std::optional<QUuid> scene;
        std::optional<QUuid> preset;
        std::optional<HandHold> hold;
    };
    LiveMemo liveMemo() const;
    void dropBlindSteps();
    void registerApplyUndo(const LiveMemo& before);
    void registerLiveBack(const LiveMemo& back, const QString& name);
    // A scene or preset taken live is one step of its own: undo brings back the look and the
    // scene or preset marked live before it, so that no earlier step reaches across it.
    void registerRecallUndo(const LiveMemo& before, const QString& name);
    void putLiveBack(const LiveMemo& memo);
    std::shared_ptr<UndoRegistrar> history_;

    // The write rule: equal values are stored silently; the caller runs any side effect after.
    template <class T, class Same = std::equal_to<T>>
    bool write(Field field, T& slot, T value, Same same = {}) {
        if (same(slot, value)) {
            slot = std::move(value);
            return false;
        }
        emit fieldWillChange(field);
        slot = std::move(value);
        emit fieldChanged(field);
        return true;
    }
    // Every write tells the observers.
    template <class T>
    void writeAlways(Field field, T& slot, T value) {
        emit fieldWillChange(field);
        slot = std::move(value);
        emit fieldChanged(field);
    }

    ShowFile& mutableShow();
    void setSaveTask(StoreTaskHandle task);
    // Hands the show to the writer; `spareWanted`: whether it should copy the show for the next edit.
    void submitSave(bool spareWanted);
    void setTempoTask(StoreTaskHandle task);
    void setFileProblem(std::optional<QString> sentence);

    // Loading (ShowStoreLoading.cpp).
    void load();
    void refreshBuiltInProfiles();
    void pushFirstLook();

    // Saving (ShowStoreSaving.cpp).
    void takeSaveOutcomes();
    void keepOriginalBeforeFirstSave();

    std::shared_ptr<ShowFile> show_;
    std::unique_ptr<FixtureLibrary> library_;
    std::unique_ptr<LightingEngine> engine_;

    LUMORA_OBSERVED(std::set<CellRef>, cellSelection, setCellSelection);
    LUMORA_OBSERVED(std::optional<QUuid>, pickedTruss, setPickedTruss);
    LUMORA_OBSERVED(std::optional<QUuid>, namingTruss, setNamingTruss);
    LUMORA_OBSERVED(std::optional<BackdropTarget>, pickedScreen, setPickedScreen);
    LUMORA_OBSERVED(bool, screenSelected, setScreenSelected) = false;
    LUMORA_OBSERVED(std::optional<Cue>, lastCue, setLastCue);
    LUMORA_OBSERVED(std::optional<HandHold>, heldByHand, setHeldByHand);
    LUMORA_OBSERVED(bool, recallingForOrvane, setRecallingForOrvane) = false;
    LUMORA_OBSERVED(std::optional<QString>, pickedOrvaneSceneID, setPickedOrvaneSceneID);
    LUMORA_OBSERVED(std::optional<CopiesCleared>, copiesCleared, setCopiesCleared);
    LUMORA_OBSERVED(std::optional<SharedSceneList>, orvaneList, setOrvaneList);
    LUMORA_OBSERVED(std::optional<Date>, orvaneListAt, setOrvaneListAt);
    LUMORA_OBSERVED(std::optional<Date>, orvaneHeardAt, setOrvaneHeardAt);
    LUMORA_OBSERVED(std::optional<SharedShowTiming>, orvaneTiming, setOrvaneTiming);
    LUMORA_OBSERVED(std::optional<SharedSceneLive>, orvaneLive, setOrvaneLive);
    LUMORA_OBSERVED(std::optional<MidiTrigger::Action>, learning, setLearning);
    LUMORA_OBSERVED(std::optional<double>, fadeOverride, setFadeOverride);
    LUMORA_OBSERVED(std::optional<LookState>, blind, setBlind);
    LUMORA_OBSERVED(std::optional<QUuid>, blindSceneID, setBlindSceneID);
    LUMORA_OBSERVED(std::optional<QUuid>, blindPresetID, setBlindPresetID);
    LUMORA_OBSERVED(bool, forcedLive, setForcedLive) = false;
    LUMORA_OBSERVED(std::optional<LookChange>, lastLookChange, setLastLookChange);
    LUMORA_OBSERVED(std::optional<PaletteRequest>, paletteRequest, setPaletteRequest);
    LUMORA_OBSERVED(int, nextSnapshot, setNextSnapshot) = 1;
    LUMORA_OBSERVED(GradientFill, gradient, setGradient);
    LUMORA_OBSERVED(std::optional<LookChange>, lastPaste, setLastPaste);
    LUMORA_OBSERVED(std::optional<PasteRequest>, pasteRequest, setPasteRequest);
    LUMORA_OBSERVED(std::optional<PastePart>, pickedPaste, setPickedPaste);
    LUMORA_OBSERVED(std::optional<LookNotice>, lookNotice, setLookNotice);

    // Written by their own writers above.
    std::set<QUuid> selection_;
    std::vector<QUuid> selectionOrder_;
    bool followsOrvane_ = true;
    bool blackout_ = false;
    double grandMaster_ = 1.0;
    double liveFadeSeconds_ = 0;
    StoreTaskHandle liveFadeDefaultWrite_;  // the fader's pending write of the user default
    void writeLiveFadeDefault();
    bool locked_ = false;
    MidiConfigCallback midiConfigChanged_;
    std::shared_ptr<MediaSearchService> mediaSearch_;
    std::shared_ptr<HotMediaService> hotMedia_;
    std::shared_ptr<KeyShortcuts> keys_;
    std::optional<TracingImage> drawingTrace_;
    std::optional<CopiedLook> copied_;
    std::optional<LastMidi> lastMidi_;
    std::vector<Snapshot> snapshots_;
    StoreTaskHandle saveTask_;
    StoreTaskHandle tempoTask_;
    std::optional<QString> fileProblem_;
    QStringList lossReport_;

    // --- scenes and presets ---
    // The look with position effects refitted to where the fixtures stand now.
    LookState refittedToStage(LookState look);
    void takeSceneHaze(const SceneHaze& haze);
    // A new scene named like a controller scene no scene answers yet takes on its identity.
    void adoptOrvaneScene(VazarIcene& made) const;
    // By the list: the scene answering the entry after the cue's; none when the cue's entry is not found.
    std::optional<const VazarIcene*> nextSceneInOrvaneList(const Cue& cue) const;
    const VazarIcene* findSceneForOrvane(const SharedScene& shared, const std::set<QUuid>& found) const;
    std::vector<QUuid> copyScenesIntoPresets(const std::set<QUuid>& found);
    bool copyLinkedLooks(const SharedSceneList& list);
    LightPreset presetCopyOf(const VazarIcene& scene, LookState full) const;
    // Runs a take for a cue: no hand hold, and live even while Blind is open.
    void takeForOrvane(const std::function<void()>& take);
    Date startOfServiceDay(Date at) const;
    QByteArray serviceZoneID_;
    // --- end of scenes and presets ---

    // Plain fields.
    MediaDrawer drawer_;
    std::optional<QString> fileURL_;
    QString mediaFolder_;
    // A show without a file keeps its media in a folder of its own under the temporary folder,
    // which goes with the store.
    bool ownsMediaFolder_ = false;
    std::weak_ptr<ScreensVistrelReporting> vistrelReporter;
    StoreTaskHandle preloadTask;
    std::set<QString> followingMedia;
    std::set<QString> mediaToForget;
    std::shared_ptr<MidiFeedbackSender> midiFeedbackSender;
    bool midiFeedbackPending = false;
    // --- rig edits ---
    // With `shareStates`, followers show their leaders' states in the same change of the show.
    // Copies coming back carry their traces: they return to every look, group, zone and mapping
    // they were in; new copies go beside their originals in groups and zones, dark.
    void insertCopies(const std::vector<std::pair<PatchedFixture, QUuid>>& copies,
                      const std::map<QString, FixtureProfile>& profiles, bool shareStates = false,
                      const FixtureTraces* traces = nullptr);
    // Every follower's state becomes its leader's in the live look, the scenes and the presets.
    static void shareLeaderStates(ShowFile& show);
    struct RemovedFixtures;
    void putBackRemoved(const std::shared_ptr<const RemovedFixtures>& removed, const std::weak_ptr<UndoRegistrar>& undo);
    void moveFollowedFixture(const QUuid& id, int address, const std::weak_ptr<UndoRegistrar>& undo);
    void registerDuplicateUndo(const std::vector<std::pair<QUuid, QUuid>>& pairs, const std::weak_ptr<UndoRegistrar>& undo);
    void takeBackDuplicates(const std::vector<std::pair<QUuid, QUuid>>& pairs, const std::weak_ptr<UndoRegistrar>& undo);
    // Puts taken-back copies back as they were; throws RigEditRefused when they can't come back.
    void redoDuplicates(const std::vector<std::pair<PatchedFixture, QUuid>>& copies,
                        const std::map<QString, FixtureProfile>& profiles, const FixtureTraces& traces,
                        const std::vector<std::pair<QUuid, QUuid>>& pairs, const std::weak_ptr<UndoRegistrar>& undo);
    // The copies with the numbers and channels they had, or the next free ones where the patch
    // has taken those since; copies already back are left out.
    std::vector<std::pair<PatchedFixture, QUuid>> replanCopies(std::vector<std::pair<PatchedFixture, QUuid>> copies) const;
    // Throws RigEditRefused when the edit gives the fixture a number the console doesn't keep.
    static void refuseNumber(const PatchedFixture& stored, const PatchedFixture& edited);
    // Hands the followers of removed leaders to their lowest-numbered staying follower, in `fixtures`.
    static void handOnFollowers(const std::set<QUuid>& ids, std::vector<PatchedFixture>& fixtures);
    // --- end of rig edits ---

    // The world around the store.
    StoreServices services;
    std::unique_ptr<SettingsStore> ownSettings;
    SettingsStore* settings_ = nullptr;
    std::unique_ptr<UptimeClock> ownUptime;
    const UptimeClock* uptime_ = nullptr;
    std::unique_ptr<TaskScheduler> ownTasks;
    TaskScheduler* tasks_ = nullptr;
    std::function<double()> unixNow_;
    std::unique_ptr<ScreenSender> screenSender_;
    // --- MIDI/busking ---
    // Writes the fixtures' states into the look being edited and pushes it, as busking does.
    template <class Change>
    void buskUpdateStates(const std::set<QUuid>& ids, Change&& change);
    void buskAddEffect(LightEffect::Kind kind, const std::set<QUuid>& fixtures);
    void buskRemoveEffect(const QUuid& id);
    // Runs the step with forcedLive (and with `instant`, a zero fade) and puts them back after.
    template <class Step>
    void buskLive(bool instant, Step&& step);
    void writeLastMidi(const MidiMessage& message, const QString& did);
    std::function<void()> padFeedback_;
    // --- end of MIDI/busking ---

    // The show file's state for this run.
    bool savingEnabled_ = true;
    // A lossy read: the path the original goes to before the first save over it; none once kept.
    std::optional<QString> keepOriginalAs;
    std::unique_ptr<ShowWriter> writer;
    quint64 saveGeneration = 0;
    int savesWritten_ = 0;
    // Counts the show's changes: each edit, each replacement.
    quint64 showVersion_ = 0;
    // The show's version the file holds and the file as it was left then; none when in doubt (a
    // repaired read, a failed save, nothing read).
    struct OnDisk {
        quint64 version = 0;
        FileStamp file;
    };
    std::optional<OnDisk> onDisk_;
    // Saves handed to the writer whose outcome has not come: generation → the show's version.
    std::map<quint64, quint64> savesInFlight_;
    void noteShowAsRead(const std::optional<FileStamp>& before, bool refreshedNothing);
    bool fileHoldsThisShow() const;
};


}  // namespace lumora
