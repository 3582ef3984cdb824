#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <variant>
#include <vector>

#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QUuid>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "model/screens/ScreenInfo.h"
#include "model/screens/ScreenLayout.h"
#include "model/screens/ScreenLook.h"
#include "model/screens/ScreenSample.h"
#include "model/screens/VistrelHealth.h"
#include "screens/ScreenSampleBuffer.h"
#include "screens/ScreensClient.h"
#include "screens/VistrelClient.h"
#include "screens/VistrelRelease.h"
#include "screens/VistrelSettings.h"
#include "store/ScreenSender.h"
#include "store/StoreServices.h"
#include "store/StoreTasks.h"

namespace lumora {

class UptimeClock;
class VistrelLauncher;
class VistrelReleaseFetching;
class VistrelTokenStore;

// The Bonjour side the link needs; the Avahi browser in the program, a script in the tests.
class VistrelServiceBrowser {
public:
    struct Found {
        QString name;
        int id = 0;  // tells services of one name apart for resolving
        bool operator==(const Found&) const = default;
    };
    virtual ~VistrelServiceBrowser() = default;
    virtual void setOnChange(std::function<void(const std::vector<Found>&)> onChange) = 0;
    virtual bool hasOnChange() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void resolve(const Found& found, double timeout, std::function<void(std::optional<QUrl>)> done) = 0;
};

// The console's one client of the screens app: finds it, judges its health, claims it and feeds
// it in lanes (newest value only, one request in flight each). Main thread only; its timed work
// and every reply check that they still belong to the connection they began in.
class VistrelLink : public QObject, public ScreenLookSink, public ScreensVistrelReporting {
    Q_OBJECT
public:
    class Status {
    public:
        enum class Kind { versionMismatch, off, connecting, connected, needsPairing, notFound };
        Status(Kind kind = Kind::off) : kind_(kind) {}
        static Status mismatch(QString why) {
            Status s(Kind::versionMismatch);
            s.text_ = std::move(why);
            return s;
        }
        Kind kind() const { return kind_; }
        const QString& text() const { return text_; }
        bool operator==(const Status&) const = default;

    private:
        Kind kind_;
        QString text_;
    };
    // Pairing and the update request: a state, with the text of `failed`.
    template <class K>
    struct Stage {
        K kind{};
        QString text;
        bool operator==(const Stage&) const = default;
    };
    enum class PairingKind { idle, failed, asking, codeShowing, pairing };
    using Pairing = Stage<PairingKind>;
    enum class UpdateKind { idle, failed, asking, asked };
    using UpdateRequest = Stage<UpdateKind>;
    enum class ReleaseCheck { never, checking, done, failed };

    struct Timing {
        double health = 2;
        double retry = 2;
        double retryMax = 10;
        double heartbeat = 20;
        double samples = 0.04;
        double previews = 0.25;
        double launchCooldown = 30;
        double sampleLinger = 1;
        double previewFresh = 3;
        double releaseCheck = 86400;
        double healthWithEvents = 10;
        double eventsPing = 2;
        double layoutSettle = 1;
        double infoRefresh = 240;
    };

    enum class Lane { state, tempo, samples, info, keep };
    enum class Kind { layout, look, tempo, samples, info, keep, forget };

    struct Preview {
        QByteArray jpeg;
        QImage image;
        QDateTime at;       // when it arrived, for the windows
        double arrived = 0;  // the same on the link's clock, for freshness
        quint64 looks = 0;   // how many looks had landed when it was asked for
    };
    // Decodes preview bytes and hands the picture back on the main thread.
    using PreviewDecoder = std::function<void(QByteArray jpeg, std::function<void(std::optional<QImage>)> done)>;

    struct MediaFile {
        QString path;
        QString name;
    };
    using MediaLookup = std::function<std::optional<MediaFile>(const QString& sha256)>;
    using ClientMaker = std::function<std::shared_ptr<VistrelClient>(const QUrl& baseURL)>;

    struct Services {
        std::shared_ptr<VistrelSettingsStore> settingsStore;
        std::shared_ptr<VistrelTokenStore> tokens;
        std::shared_ptr<VistrelLauncher> launcher;
        std::shared_ptr<VistrelServiceBrowser> browser;     // none: no browsing
        std::shared_ptr<VistrelReleaseFetching> releases;  // none: no release checks
        TaskScheduler* tasks = nullptr;
        const UptimeClock* clock = nullptr;
        ClientMaker makeClient;  // none: the network client
        PreviewDecoder decodePreview;  // none: decodeJPEG on a worker thread
        QString hostName;
        QUrl thisMacURL;
        Timing timing;
    };

    explicit VistrelLink(Services services, QObject* parent = nullptr);
    ~VistrelLink() override;

    // Observed state; each has its change signal, sent only on a change.
    const VistrelSettings& settings() const { return settings_; }
    const Status& status() const { return status_; }
    const std::optional<VistrelHealth>& health() const { return health_; }
    bool isLocal() const { return isLocal_; }
    const std::optional<QUrl>& baseURL() const { return baseURL_; }
    const std::optional<QString>& problem() const { return problem_; }
    const std::optional<QString>& claimProblem() const { return claimProblem_; }
    const std::optional<QDateTime>& lastClaim() const { return lastClaim_; }
    const Pairing& pairing() const { return pairing_; }
    const std::vector<VistrelServiceBrowser::Found>& found() const { return found_; }
    const std::optional<QString>& uploading() const { return uploading_; }
    const std::optional<QDateTime>& launchedAt() const { return launchedAt_; }
    const UpdateRequest& updateRequest() const { return updateRequest_; }
    bool eventsOpen() const { return eventsOpen_; }
    const std::optional<QString>& preloading() const { return preloading_; }
    const std::optional<VistrelRelease>& release() const { return release_; }
    ReleaseCheck releaseCheck() const { return releaseCheck_; }
    const QStringList& keepMissing() const { return keepMissing_; }

    const std::shared_ptr<ScreenSampleBuffer>& samples() const { return samples_; }
    const QString& hostName() const { return hostName_; }
    const Timing& timing() const { return timing_; }
    quint64 generation() const { return generation_; }
    bool isStarted() const { return started_; }
    double retryWait() const { return retryWait_; }
    const std::shared_ptr<VistrelClient>& client() const { return client_; }
    // What the settings views ask of the link's services and its last layout.
    VistrelLauncher& launcher() const { return *launcher_; }
    VistrelTokenStore& tokens() const { return *tokens_; }
    const std::optional<ScreenLayout>& latestLayout() const { return latestLayout_; }
    // Looks for the screens app again at once (the operator's "Try Again").
    void restartMonitor() { startMonitor(); }

    void setMedia(MediaLookup lookup) { media_ = std::move(lookup); }

    void start();
    void stop();
    // The quit steps: facts withdrawn and the claim let go, both within `wait`, then stop.
    void quit(double wait = 0.2);

    // Settings.
    void setPlace(VistrelSettings::Place place);
    void setStartWithLumora(bool on);
    void setPreloadMedia(bool on);
    void useAddress(const QString& typed);
    void applyEditedSettings(const std::function<void(VistrelSettings&)>& edit);
    void applySettings(const VistrelSettings& next);
    void setBrowsingRequested(bool requested);

    // Starts the screens app on this computer; `force` skips only the cooldown.
    void startApp(bool force);

    // Pairing with a screens app on another computer by the code it shows.
    void askForCode();
    void pair(const QString& code);
    void cancelPairing();
    void unpair();

    // Releases: the newest is read once a day (or now, forced); an update is asked of the app.
    static constexpr const char* releaseFeedURL = "https://orvane.com/vistrel/release.json";
    static constexpr const char* makerSite = "orvane.com/vistrel";
    void releaseCheckDue(bool force);
    std::optional<VistrelRelease> availableUpdate() const;
    void requestUpdate();

    // The version order of the screens app: dotted parts, each its leading digits.
    static bool versionAtLeast(const QString& version, const QString& least);
    // 64 lower-case hexadecimal digits: the only names of media the link sends or asks about.
    static bool isMediaHash(const QString& text);

    // What the sender hands over.
    void takeLayout(const ScreenLayout& layout) override;
    void takeLook(const ScreenLook& look) override;
    void takeSamples(const std::vector<ScreenSamplePoint>& points) override;
    void takeTempo(const ScreenTempo& tempo) override;
    void takePreload(const QStringList& hashes) override;
    void takeKeep(const QStringList& hashes) override;
    void forget(const QString& hash) override;

    // A layout revision the screens app reports; resends the layout when it drifted.
    void checkLayoutRevision(qint64 revision);

    // Output pictures: fetched while somebody watches.
    QUuid watchPreviews(const std::set<QString>& outputs);
    void unwatchPreviews(const QUuid& watch);
    std::optional<Preview> preview(const QString& outputID) const;
    const std::map<QString, Preview>& previews() const { return previews_; }
    // JPEG only, at most 8192 × 8192; none for anything else.
    static std::optional<QImage> decodeJPEG(const QByteArray& bytes);

    // The control API's side.
    std::optional<QByteArray> previewJPEG(const QString& outputID) override;
    QJsonObject summaryJSON() const override;
    static QJsonObject outputSummary(const VistrelHealth::Output& output, const std::map<QString, QString>& names);

    // Colour samples arrive now, pushed or polled.
    bool samplesFlowing() const;

    // The live-text facts of the look on air.
    ScreenInfoUpdate infoUpdate() const;
    void forgetInfo(double wait);
    void letGoAtQuit(double wait);

signals:
    void settingsChanged();
    void statusChanged();
    void healthChanged();
    void isLocalChanged();
    void baseURLChanged();
    void problemChanged();
    void claimProblemChanged();
    void lastClaimChanged();
    void pairingChanged();
    void foundChanged();
    void uploadingChanged();
    void launchedAtChanged();
    void updateRequestChanged();
    void eventsOpenChanged();
    void keepMissingChanged();
    void preloadingChanged();
    void previewsChanged();
    void releaseChanged();
    void releaseCheckChanged();

private:
    // Connecting (VistrelLinkConnecting.cpp).
    void updateBrowsing();
    void startMonitor();
    void runMonitorPass(quint64 epoch);
    void monitorStep(quint64 epoch, std::function<void(double)> next);
    void findBaseURL(std::function<void(std::optional<QUrl>)> done);
    std::shared_ptr<VistrelClient> connectTo(const QUrl& url);
    void disconnectTo(Status status);
    void retire(std::shared_ptr<VistrelClient> client);
    void notFound(const QString& why);
    double growRetryWait();
    void startAppIfWanted();
    double checkHealth(const ScreensClient::HealthReply& reply, const std::shared_ptr<VistrelClient>& asked,
                       double startedAt);

    // The status machine (VistrelLink.cpp).
    void setStatus(Status status);
    void setProblem(const QString& text);
    void didConnect();
    QString versionText() const;

    // Lanes (VistrelLinkLanes.cpp).
    void mark(Kind kind) { dirty_.insert(kind); }
    void pump(Lane lane);
    std::optional<Kind> nextKind(Lane lane) const;
    void runLane(Lane lane, std::shared_ptr<VistrelClient> client, quint64 generation);
    void sendKind(Kind kind, const std::shared_ptr<VistrelClient>& client, std::function<void(bool)> done);
    bool requestFailed(const ScreensFailure& failure, Kind kind, const std::shared_ptr<VistrelClient>& client);
    bool isCurrent(const std::shared_ptr<VistrelClient>& client) const { return client_ && client_ == client; }
    bool connected() const { return status_.kind() == Status::Kind::connected; }

    // Media (VistrelLinkMedia.cpp). `done` gets a failure only when it must reach the lane.
    void upload(const QString& hash, std::shared_ptr<VistrelClient> client, bool check,
                std::function<void(std::optional<ScreensFailure>)> done);
    void uploadAll(std::vector<QString> hashes, std::shared_ptr<VistrelClient> client, bool check,
                   std::function<void(std::optional<ScreensFailure>)> done);
    void sendKeep(const std::shared_ptr<VistrelClient>& client, std::function<void(bool)> done);
    void sendForget(const std::shared_ptr<VistrelClient>& client, std::function<void(bool)> done);
    void setUploading(std::optional<QString> name);

    // Samples and events (VistrelLinkSamples.cpp).
    void updateSampler();
    bool shouldPollSamples() const;
    void pollSamples(quint64 epoch, quint64 generation);
    void stopSampler();
    void startEvents();
    void stopEvents();
    void handleEvent(const ScreensEvents::Update& update, const QString& version);
    void storeSamples(const std::vector<ScreenSample>& samples);
    void addPreviewWanted(const std::vector<QString>& outputs);

    // Media ahead of time (VistrelLinkPreload.cpp).
    void preloadAhead();
    void stopPreloading();
    std::vector<QString> preloadCandidates() const;
    void preloadPass(quint64 epoch, quint64 generation);
    void endPreloadFile();
    void sendLookMedia(const ScreenLook& look, std::shared_ptr<VistrelClient> client,
                       std::function<void(std::optional<ScreensFailure>)> done);

    // Previews (VistrelLinkPreviews.cpp).
    std::set<QString> wantedPreviewOutputs();
    void updatePreviewer();
    void previewPass(quint64 epoch, quint64 generation);
    void fetchPreviews(std::vector<QString> due, quint64 epoch, quint64 generation);
    void stopPreviewer();
    void restampPreviews();
    // A look landed on the screens: the pictures taken before show what was sent before.
    void lookLanded();

    // Claim (VistrelLinkClaim.cpp).
    void updateHeartbeat();
    void stopHeartbeat();
    void heartbeatPass(quint64 epoch);
    void claim(std::function<void()> done);

    // Timed work on the injected scheduler. A task lives until it has run or was cancelled before
    // it began, so no timer ends inside its own run, and the link cancels them all when it goes.
    StoreTaskHandle later(double seconds, std::function<void()> body);

    template <class T>
    void assign(T& field, T value, void (VistrelLink::*changed)()) {
        if (field == value) return;
        field = std::move(value);
        emit(this->*changed)();
    }
    void setProblemText(std::optional<QString> text) { assign(problem_, std::move(text), &VistrelLink::problemChanged); }

    VistrelSettings settings_;
    Status status_;
    std::optional<VistrelHealth> health_;
    bool isLocal_ = false;
    std::optional<QUrl> baseURL_;
    std::optional<QString> problem_;
    std::optional<QString> claimProblem_;
    std::optional<QDateTime> lastClaim_;
    Pairing pairing_;
    std::vector<VistrelServiceBrowser::Found> found_;
    std::optional<QString> uploading_;
    std::optional<QDateTime> launchedAt_;
    UpdateRequest updateRequest_;
    bool eventsOpen_ = false;

    std::shared_ptr<ScreenSampleBuffer> samples_ = std::make_shared<ScreenSampleBuffer>();
    const QString hostName_;
    const QUrl thisMacURL_;
    const std::shared_ptr<VistrelSettingsStore> settingsStore_;
    const std::shared_ptr<VistrelTokenStore> tokens_;
    const std::shared_ptr<VistrelLauncher> launcher_;
    const std::shared_ptr<VistrelServiceBrowser> browser_;
    const std::shared_ptr<VistrelReleaseFetching> releases_;
    const Timing timing_;
    TaskScheduler& tasks_;
    const UptimeClock& clock_;
    ClientMaker makeClient_;
    MediaLookup media_;

    struct Timed {
        StoreTaskHandle task;
        std::shared_ptr<int> stage;  // 0 waiting, 1 running, 2 done
    };
    std::vector<Timed> timed_;
    std::shared_ptr<VistrelClient> client_;
    quint64 monitorEpoch_ = 0;
    bool monitorRunning_ = false;
    StoreTaskHandle monitorSleep_;
    StoreTaskHandle heartbeat_;
    quint64 heartbeatEpoch_ = 0;
    bool heartbeatRunning_ = false;
    bool started_ = false;
    int misses_ = 0;
    std::optional<double> lastLaunch_;
    bool browsingRequested_ = false;
    struct Refusal {
        QString version;
        QString message;
    };
    std::optional<Refusal> refused_;
    std::optional<QStringList> latestKeep_;
    QStringList forgetting_;
    std::optional<QString> keepRefused_;
    std::optional<std::optional<QString>> keepLoggedFor_;
    QStringList keepMissing_;
    std::optional<double> infoSentAt_;
    bool infoForgotten_ = false;
    std::optional<QString> infoRefused_;
    std::optional<ScreenLayout> latestLayout_;
    std::optional<ScreenLook> latestLook_;
    std::optional<ScreenTempo> latestTempo_;
    std::optional<std::vector<ScreenSamplePoint>> latestSamples_;
    QSet<QString> sampleIDs_;  // of latestSamples_
    std::set<Kind> dirty_;
    std::set<Lane> pumping_;
    quint64 generation_ = 0;
    std::optional<qint64> sentLayoutRevision_;
    double layoutLandedAt_ = -std::numeric_limits<double>::infinity();
    std::set<QString> knownMedia_;
    double retryWait_ = 0;
    double sampleUntil_ = -std::numeric_limits<double>::infinity();
    quint64 samplerEpoch_ = 0;
    bool samplerRunning_ = false;
    StoreTaskHandle samplerSleep_;
    quint64 eventsEpoch_ = 0;
    bool eventsRunning_ = false;
    std::optional<QString> eventsRefused_;
    std::set<QString> previewWanted_;
    std::map<QString, Preview> previews_;
    quint64 looksLanded_ = 0;
    std::map<QUuid, std::set<QString>> previewWatchers_;
    std::map<QString, double> briefWatches_;  // until when, on the link's clock
    bool previewerRunning_ = false;
    quint64 previewerEpoch_ = 0;
    StoreTaskHandle previewerSleep_;
    PreviewDecoder decodePreview_;
    std::optional<VistrelRelease> release_;
    ReleaseCheck releaseCheck_ = ReleaseCheck::never;
    std::optional<double> lastReleaseCheck_;
    QStringList preloadList_;
    std::map<QString, double> lastLive_;
    bool preloaderRunning_ = false;
    quint64 preloadEpoch_ = 0;
    quint64 preloadUploadEpoch_ = 0;
    StoreTaskHandle preloadSleep_;
    std::optional<QString> preloadingHash_;
    std::optional<QString> preloading_;
    std::set<QString> preloadFailed_;
};

}  // namespace lumora
