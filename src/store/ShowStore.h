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

#include "model/Atmosphere.h"
#include "model/AtmosphereRun.h"
#include "model/Backdrop.h"
#include "model/CellRef.h"
#include "model/Date.h"
#include "model/BuskLearning.h"
#include "model/BuskMapping.h"
#include "model/BuskPaint.h"
#include "model/GradientFill.h"
#include "model/MidiTrigger.h"
#include "model/PanTiltBox.h"
#include "model/PlanShape.h"
#include "model/ShowFile.h"
#include "model/Truss.h"
#include "model/TracingImage.h"
#include "model/MountFrame.h"
#include "store/RigRecords.h"
#include "store/StoreRecords.h"
#include "store/Painted.h"
#include "store/StoreServices.h"
#include "store/StoreTasks.h"

namespace lumora {

class FixtureLibrary;
class LightingEngine;
class SettingsStore;
class ShowWriter;
class UndoRegistrar;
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

    // A remembered Blind state, to put Blind back after an undo or a recall.
    struct BlindMemo {
        std::optional<LookState> look;
        std::optional<QUuid> scene;
        std::optional<QUuid> preset;
        bool operator==(const BlindMemo&) const = default;
    };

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
    ScreenSender& screenSender() { return *services.screenSender; }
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
    // Waits for the writes handed over so far and takes in their outcome.
    void waitForSaves();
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
    // Throws RigEditRefused past maxAddCount.
    AddedFixtures addFixtures(const FixtureProfile& profile, const QString& mode, int count, int universe,
                              std::optional<int> start = std::nullopt, std::optional<QString> baseName = std::nullopt,
                              std::optional<FixtureMount> mount = std::nullopt,
                              AddShortfall shortfall = AddShortfall::addWhatFits);
    void updateFixture(const PatchedFixture& fixture);
    void moveFixtures(const std::map<QUuid, Vec3>& positions);
    FixtureMount defaultMount(const FixtureProfile& profile) const;
    // Stores the fixtures on the mount (fresh: spaced anew); pushes nothing.
    void placeOnMount(const std::vector<QUuid>& ids, const FixtureMount& mount, bool fresh);
    double groundHeight(const PatchedFixture& fixture) const;
    static std::vector<double> evenSlots(int count, double lower, double upper);

    // Removing (ShowStoreRigRemoving.cpp): every reference the show holds goes with the fixtures.
    void removeFixtures(const std::set<QUuid>& ids);

    // Shared addresses (ShowStoreFollowers.cpp).
    void syncFollowerStates();
    void putOnOneAddress(const std::set<QUuid>& ids);
    void joinAddress(const std::set<QUuid>& ids, const QUuid& keeper);
    void giveOwnAddress(const std::set<QUuid>& ids);
    AddressFollow followAddressChange(int universe, int oldAddress, int newAddress);

    // Numbering (ShowStoreNumbering.cpp); undo goes on the registrar when one is given.
    std::vector<PatchedFixture> fixtures(PatchSort sort) const;
    bool moveInNumbering(const std::vector<QUuid>& ids, int index, const std::shared_ptr<UndoRegistrar>& undo = {});
    void renumberFixtures(const std::map<QUuid, int>& numbers, const std::shared_ptr<UndoRegistrar>& undo = {});

    // Duplicating (ShowStoreDuplicates.cpp).
    std::vector<PatchedFixture> makeDuplicates(const std::set<QUuid>& ids, bool sharing,
                                               const std::shared_ptr<UndoRegistrar>& undo = {});
    int nextFreeNumber(int number, const std::set<int>& givenOut) const;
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
    // --- end of rig edits ---

    // Service hooks of later parts.
    LookState resolveFollowingBackdrops(LookState look) const;
    void pushScreens();
    void sendLook(double fade);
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
    // Refreshes the pad lights 1/60 s later, once however often it is asked meanwhile.
    void schedulePadFeedback();
    // What refreshes the pad lights; none: there is no feedback sender and nothing is scheduled.
    void setPadFeedback(std::function<void()> refresh);
    // Takes a scene live with its own fade for MIDI's scene, next and previous actions and program
    // changes. The scenes logic sets it; without it the recall is logged and nothing is taken.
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
    // Replaces the patched fixtures with these ids where they differ; then one rig push.
    void updateFixtures(const std::vector<PatchedFixture>& fixtures);
    // Selects (or adds) the fixture `step` places on in fixture-number order, clamped to the ends.
    void stepSelection(int step, bool extending);

    // Rig hooks these use (ShowStoreRigHooks.cpp).
    // Followers take their leader's universe and address; whether anything changed.
    bool syncFollowerAddresses();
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

    // Keyboard actions (ShowStoreKeys.cpp). Every action runs whether the lock is on or off: the
    // windows hold keys back while locked. Unknown ids are not handled.
    // Whether the action was handled; not handled lets the caller pass the key on.
    bool performShortcut(const QString& actionID);
    // Empties the selection, the screen selection and the picked truss.
    void clearStageSelection();
    // Turns the picked truss by one drawing angle step (left: +, right: −); whether it turned.
    bool turnPickedTruss(bool left);

signals:
    void fieldWillChange(lumora::ShowStore::Field field);
    void fieldChanged(lumora::ShowStore::Field field);

private:
    // --- Look editing (ShowStoreLook.cpp) ---
    bool editsBlind() const;
    // The live road: the resolved live look to the engine under its lock, then to the screens.
    void pushLiveLook(double fade);
    // Blind's resolved look (or none) as the engine's preview.
    void pushPreview();
    // The resolved live look as the engine's target, under the engine's lock and no longer.
    void handOver(LookState look, double fade, double now);
    // --- end of look editing ---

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

    // Plain fields.
    MediaDrawer drawer_;
    std::optional<QString> fileURL_;
    QString mediaFolder_;
    std::weak_ptr<ScreensVistrelReporting> vistrelReporter;
    StoreTaskHandle preloadTask;
    std::set<QString> followingMedia;
    std::set<QString> mediaToForget;
    std::shared_ptr<MidiFeedbackSender> midiFeedbackSender;
    bool midiFeedbackPending = false;
    // --- rig edits ---
    // With `shareStates`, followers show their leaders' states in the same change of the show.
    void insertCopies(const std::vector<std::pair<PatchedFixture, QUuid>>& copies,
                      const std::map<QString, FixtureProfile>& profiles, bool shareStates = false);
    // Every follower's state becomes its leader's in the live look, the scenes and the presets.
    static void shareLeaderStates(ShowFile& show);
    void registerDuplicateUndo(const std::vector<std::pair<QUuid, QUuid>>& pairs, const std::weak_ptr<UndoRegistrar>& undo);
    void takeBackDuplicates(const std::vector<std::pair<QUuid, QUuid>>& pairs, const std::weak_ptr<UndoRegistrar>& undo);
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
    bool padFeedbackPending_ = false;
    StoreTaskHandle padFeedbackTask_;  // held: a scheduler may drop a task nobody holds
    // Expires with the store, so a refresh still queued then does nothing.
    std::shared_ptr<int> padFeedbackLife_ = std::make_shared<int>(0);
    // --- end of MIDI/busking ---

    // The show file's state for this run.
    bool savingEnabled_ = true;
    // A lossy read: the path the original goes to before the first save over it; none once kept.
    std::optional<QString> keepOriginalAs;
    std::unique_ptr<ShowWriter> writer;
    quint64 saveGeneration = 0;
    int savesWritten_ = 0;
};


}  // namespace lumora
