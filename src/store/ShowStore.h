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
#include "model/GradientFill.h"
#include "model/MidiTrigger.h"
#include "model/PanTiltBox.h"
#include "model/ShowFile.h"
#include "model/TracingImage.h"
#include "store/OrvaneLook.h"
#include "store/StoreRecords.h"
#include "store/StoreServices.h"
#include "store/StoreTasks.h"

namespace lumora {

class FixtureLibrary;
class LightingEngine;
class SettingsStore;
class ShowWriter;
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

    // Service hooks of later parts.
    LookState resolveFollowingBackdrops(LookState look) const;
    void pushScreens();
    void sendLook(double fade);
    void schedulePreload();
    void followNewerVersions();
    void announceMidiConfig();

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
    // Runs an edit of the show (one notification); partial scenes the edit leaves without a
    // preset keep the full look they had, as complete scenes. Whether any scene was so kept.
    bool changeKeepingLooks(const std::function<void(ShowFile&)>& edit);
    bool modifiedSinceRecall() const;
    std::optional<QUuid> currentSceneID() const;
    std::optional<QUuid> currentPresetID() const;
    // The full look of the current scene, else of the current preset.
    std::optional<LookState> blindSourceLook() const;
    // The fixtures of house zones that do not follow scenes.
    std::set<QUuid> fixturesScenesLeaveAlone() const;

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
    std::weak_ptr<ScreensVistrelReporting> vistrelReporter;
    StoreTaskHandle preloadTask;
    std::set<QString> followingMedia;
    std::set<QString> mediaToForget;
    std::shared_ptr<MidiFeedbackSender> midiFeedbackSender;
    bool midiFeedbackPending = false;

    // The world around the store.
    StoreServices services;
    std::unique_ptr<SettingsStore> ownSettings;
    SettingsStore* settings_ = nullptr;
    std::unique_ptr<UptimeClock> ownUptime;
    const UptimeClock* uptime_ = nullptr;
    std::unique_ptr<TaskScheduler> ownTasks;
    TaskScheduler* tasks_ = nullptr;
    std::function<double()> unixNow_;

    // The show file's state for this run.
    bool savingEnabled_ = true;
    // A lossy read: the path the original goes to before the first save over it; none once kept.
    std::optional<QString> keepOriginalAs;
    std::unique_ptr<ShowWriter> writer;
    quint64 saveGeneration = 0;
    int savesWritten_ = 0;
};


}  // namespace lumora
