/*
 * Replaces everything around a screens link with scripted parts, so tests run on a manual clock
 * without a network. A call on a client becomes a request to the shared peer, which logs it, asks
 * its respond function for an answer and schedules that answer; the client then turns it into the
 * reply type the caller expects. Replies land only when the clock is advanced, even by zero
 * seconds. Requests left unanswered wait in the peer until a test releases them. LinkRig wires the
 * parts together and is the usual way in.
 */
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "screens/VistrelClient.h"
#include "screens/VistrelLog.h"
#include "screens/VistrelLauncher.h"
#include "screens/VistrelLink.h"
#include "screens/VistrelTokens.h"
#include "store/StoreHarness.h"

namespace lumora::test {

// What a scripted screens app answers to one request.
struct ScriptedAnswer {
    // When this is set, the client calls that look at it report it and leave the other fields
    // unread. fileHash and sendAndWait don't look at it.
    std::optional<ScreensFailure> failure;
    QByteArray body;                     // send, sendJSON
    ScreensClient::HealthReply health;   // health
    ScreensClient::LookReply look;       // sendLook
    // True by default, so an answer nobody filled in says that the file is already there.
    bool has = true;                     // hasMedia
    std::optional<QString> hash;         // fileHash; none: unreadable with `why`
    QString why;

    static ScriptedAnswer refused(int status, QString message, bool needsPairing = false) {
        ScriptedAnswer a;
        a.failure = ScreensFailure{status, std::move(message), needsPairing};
        return a;
    }
};

struct ScriptedRequest {
    int client = 0;  // which client of the link, counted from 0
    QByteArray method;
    QString path;
    QJsonValue body;
    // The token the client held at the moment of asking. A later setToken does not change requests
    // already logged.
    std::optional<QString> token;
    // Takes the answer back to the client that asked. The logged copy carries it too, but it is
    // take or release that normally calls it.
    std::function<void(const ScriptedAnswer&)> answer;

    QString line() const { return QString::fromLatin1(method) + u' ' + path; }
};

inline VistrelHealth healthOf(QString version = QStringLiteral("0.2.0"), QString host = QStringLiteral("Church Mac")) {
    VistrelHealth h;
    h.app = QStringLiteral("Vistrel");
    h.version = std::move(version);
    h.host = std::move(host);
    return h;
}

inline QByteArray healthBody(const VistrelHealth& h) { return QJsonDocument(toJson(h).toObject()).toJson(QJsonDocument::Compact); }

// The screens apps the link talks to: every request is logged and answered by `respond`, a tick
// of the manual scheduler later; when `respond` gives none the request waits in `held`.
class ScriptedPeer {
public:
    explicit ScriptedPeer(ManualScheduler& tasks) : tasks(tasks) {}

    // The default captures this, so a copied peer would still answer from the original's state.
    // Keep one peer in place and pass it by reference. Tests replace the function to refuse or
    // hold some requests and can call healthy for the rest.
    std::function<std::optional<ScriptedAnswer>(const ScriptedRequest&)> respond = [this](const ScriptedRequest& r) {
        return healthy(r);
    };
    VistrelHealth peerHealth = healthOf();
    bool local = true;
    bool authorized = true;

    std::vector<ScriptedRequest> log;
    std::deque<ScriptedRequest> held;

    // A screens app that takes everything and holds every file.
    // A layout it takes becomes the revision its health reports.
    std::optional<ScriptedAnswer> healthy(const ScriptedRequest& r) {
        ScriptedAnswer a;
        // Done before any reply is built, so the answer to the layout itself already carries the
        // new revision: a body with revision 4 gets a health with layoutRevision 4 back. A body
        // without a revision sets it to 0.
        if (r.path == u"/layout") peerHealth.layoutRevision = r.body.toObject().value("revision").toInteger();
        if (r.path == u"/health") {
            a.health.health = peerHealth;
            a.health.local = local;
            a.health.authorized = authorized;
        }
        if (r.path == u"/layout" || r.path == u"/claim") a.body = healthBody(peerHealth);
        if (r.path == u"/look") a.look.health = peerHealth;
        // Sizeof counts the closing null, so 6 - 1 = 5 characters are cut off: "hash:/a.png" gives
        // "/a.png", and each file's path serves as its hash. For other requests the value is
        // meaningless, but only fileHash reads it.
        a.hash = r.path.mid(int(sizeof("hash:")) - 1);
        return a;
    }

    void take(ScriptedRequest r) {
        // Logged before respond is asked, so a respond that counts requests in the log already
        // finds the current one there.
        log.push_back(r);
        if (auto a = respond(r)) {
            // Even with no delay the answer goes through the scheduler, so it never arrives inside
            // the call that asked. The handle can be dropped because this is the plain manual
            // scheduler, not the one that ties tasks to their handles.
            tasks.after(0, [a = *a, answer = r.answer] { answer(a); });
            return;
        }
        held.push_back(std::move(r));
    }
    // Answers the oldest held request.
    void release(const ScriptedAnswer& a) {
        // There must be a held request, as front on an empty deque is undefined. It is copied out
        // before the pop, which destroys the original. The reply still needs the clock to be
        // advanced.
        ScriptedRequest r = held.front();
        held.pop_front();
        tasks.after(0, [a, answer = r.answer] { answer(a); });
    }

    std::vector<QString> lines() const {
        std::vector<QString> out;
        for (const auto& r : log) out.push_back(r.line());
        return out;
    }
    // Compares the bare path but returns whole lines: leaving out "/health" drops "GET /health"
    // and any other method on that path.
    std::vector<QString> linesWithout(const QString& path) const {
        std::vector<QString> out;
        for (const auto& r : log)
            if (r.path != path) out.push_back(r.line());
        return out;
    }
    int count(const QString& line) const {
        return int(std::count_if(log.begin(), log.end(), [&](const auto& r) { return r.line() == line; }));
    }
    // Forgets only what was logged. Held requests stay and can still be released, and the counters
    // run on.
    void clearLog() { log.clear(); }

    int clients = 0;
    int eventsOpened = 0;
    ManualScheduler& tasks;
};

class ScriptedVistrelClient final : public VistrelClient {
public:
    // Takes the counter's value before it is raised, so the first client is 0 and a replacement
    // made by the link gets the next number. This tells requests of an old client from those of a
    // new one.
    ScriptedVistrelClient(ScriptedPeer& peer, QUrl url) : peer(peer), url(std::move(url)), index(peer.clients++) {}

    QUrl baseURL() const override { return url; }
    std::optional<QString> token() const override { return token_; }
    void setToken(std::optional<QString> token) override { token_ = std::move(token); }

    void health(Done<ScreensClient::HealthReply> done) override {
        ask("GET", "/health", {}, [done](const ScriptedAnswer& a) {
            if (a.failure) return done(*a.failure);
            done(a.health);
        });
    }
    void send(const QByteArray& method, const QString& path, Done<QByteArray> done) override {
        ask(method, path, {}, body(done));
    }
    void sendJSON(const QByteArray& method, const QString& path, const QJsonValue& b, Done<QByteArray> done) override {
        ask(method, path, b, body(done));
    }
    void sendLook(const ScreenLook& look, Done<ScreensClient::LookReply> done) override {
        ask("PUT", "/look", toJson(look), [done](const ScriptedAnswer& a) {
            if (a.failure) return done(*a.failure);
            done(a.look);
        });
    }
    void sendInfo(const ScreenInfoUpdate& update, Done<ScreensDone> done) override {
        ask("PUT", "/info", toJson(update), [done](const ScriptedAnswer& a) {
            if (a.failure) return done(*a.failure);
            done(ScreensDone{});
        });
    }
    void hasMedia(const QString& hash, Done<bool> done) override {
        ask("HEAD", QStringLiteral("/media/") + hash, {}, [done](const ScriptedAnswer& a) {
            if (a.failure) return done(*a.failure);
            done(a.has);
        });
    }
    // Reports the hash and the reason without looking at failure. A refused answer has no hash by
    // default, so it arrives here as an unreadable file with an empty reason.
    void fileHash(const QString& filePath, HashDone done) override {
        ask("HASH", QStringLiteral("hash:") + filePath, {}, [done](const ScriptedAnswer& a) { done(a.hash, a.why); });
    }
    // The file path travels as the request's body, so a test can see which file was sent. Success
    // returns the hash that was asked for, not the one in the answer.
    void upload(const QString& filePath, const QString& hash, Done<QString> done) override {
        ask("PUT", QStringLiteral("/media/") + hash, QJsonValue(filePath), [done, hash](const ScriptedAnswer& a) {
            if (a.failure) return done(*a.failure);
            done(hash);
        });
    }
    void requestPairing(const QString& name, Done<ScreensDone> done) override {
        ask("POST", "/pair/request", QJsonObject{{"name", name}}, [done](const ScriptedAnswer& a) {
            if (a.failure) return done(*a.failure);
            done(ScreensDone{});
        });
    }
    void preview(const QString& outputID, Done<QByteArray> done) override {
        // Encoded so that an id can't add path segments: output "a/b" is logged as
        // "/preview/a%2Fb".
        ask("GET", QStringLiteral("/preview/") + QString::fromLatin1(QUrl::toPercentEncoding(outputID)), {},
            body(std::move(done)));
    }
    void requestUpdateCheck(Done<ScreensDone> done) override {
        ask("POST", "/update/check", {}, [done](const ScriptedAnswer& a) {
            if (a.failure) return done(*a.failure);
            done(ScreensDone{});
        });
    }
    void pair(const QString& code, const QString& id, const QString& name, Done<QString> done) override {
        // The answer's body must be an object with a token; without one the client ends up with an
        // empty token rather than none. The reply captures this client, so the client has to live
        // until the answer has landed.
        ask("POST", "/pair", QJsonObject{{"code", code}, {"id", id}, {"name", name}}, [this, done](const ScriptedAnswer& a) {
            if (a.failure) return done(*a.failure);
            const QString t = QJsonDocument::fromJson(a.body).object().value("token").toString();
            // Stored before done is called, so requests made from within done already carry the
            // new token.
            token_ = t;
            done(t);
        });
    }
    // Does not wait: it records the time it was given and drops the answer, so a test checks waits
    // instead of being held up.
    void sendAndWait(const QByteArray& method, const QString& path, const QJsonValue& b, double wait) override {
        waits.push_back(wait);
        ask(method, path, b, [](const ScriptedAnswer&) {});
    }

    // The timing is ignored, since no socket is opened and nothing reconnects. A second call
    // replaces the listener and is counted again.
    void openEvents(ScreensEvents::Timing, std::function<void(const ScreensEvents::Update&)> onUpdate) override {
        ++peer.eventsOpened;
        events = std::move(onUpdate);
    }
    void closeEvents() override { events = {}; }
    // Pushes an update as the socket would, if the link listens.
    void push(const ScreensEvents::Update& u) {
        if (events) events(u);
    }
    bool listening() const { return bool(events); }

    std::vector<double> waits;
    std::function<void(const ScreensEvents::Update&)> events;

private:
    static std::function<void(const ScriptedAnswer&)> body(Done<QByteArray> done) {
        return [done](const ScriptedAnswer& a) {
            if (a.failure) return done(*a.failure);
            done(a.body);
        };
    }
    // The one way to the peer for all requests. The index and the current token are added here, so
    // a new call only has to supply method, path, body and how to read the answer.
    void ask(const QByteArray& method, const QString& path, QJsonValue b, std::function<void(const ScriptedAnswer&)> answer) {
        peer.take({index, method, path, std::move(b), token_, std::move(answer)});
    }

    ScriptedPeer& peer;
    QUrl url;
    std::optional<QString> token_;
    int index;
};

// A scripted Bonjour browser: the test sets what is found and where each service resolves.
class ScriptedBrowser final : public VistrelServiceBrowser {
public:
    void setOnChange(std::function<void(const std::vector<Found>&)> f) override { onChange = std::move(f); }
    bool hasOnChange() const override { return bool(onChange); }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    // Answers at once, inside the call, unlike the peer's replies. A service whose name has no
    // entry in addresses resolves to none, as one that can't be reached would.
    void resolve(const Found& found, double timeout, std::function<void(std::optional<QUrl>)> done) override {
        lastTimeout = timeout;
        const auto it = addresses.find(found.name);
        done(it == addresses.end() ? std::nullopt : std::optional<QUrl>(it->second));
    }
    void show(std::vector<Found> list) {
        if (onChange) onChange(list);
    }

    std::function<void(const std::vector<Found>&)> onChange;
    std::map<QString, QUrl> addresses;
    int starts = 0;
    int stops = 0;
    double lastTimeout = 0;
};

// A launcher that counts.
class CountingLauncher final : public VistrelLauncher {
public:
    bool isInstalled() const override { return installed; }
    bool isRunning() const override { return running; }
    // Only counts. Running stays as it was, so a test that wants the app to come up must set it
    // itself.
    void launch() override { ++launches; }
    bool installed = true;
    bool running = false;
    int launches = 0;
};

// A release feed whose answers the test gives.
class ScriptedReleases final : public VistrelReleaseFetching {
public:
    void fetchLatest(std::function<void(std::optional<VistrelRelease>)> done) override { waiting.push_back(std::move(done)); }
    void answer(std::optional<VistrelRelease> r) {
        // The oldest request is answered first, and there must be one. It is taken off the queue
        // before it is called, so the callback may ask for another release straight away.
        auto done = waiting.front();
        waiting.pop_front();
        done(std::move(r));
    }
    std::deque<std::function<void(std::optional<VistrelRelease>)>> waiting;
};

inline VistrelRelease releaseOf(QString version) {
    return {std::move(version), "100", QUrl("https://example.org/vistrel.tar.gz"), std::nullopt};
}

// The manual scheduler with the program's rule: a task whose handle nobody holds any more never
// runs (a Qt timer ends with its handle).
class HandleOwnedTasks final : public TaskScheduler {
public:
    explicit HandleOwnedTasks(ManualScheduler& inner) : inner(inner) {}
    StoreTaskHandle after(double seconds, std::function<void()> body) override { return owned(seconds, std::move(body), false); }
    StoreTaskHandle every(double seconds, std::function<void()> body) override { return owned(seconds, std::move(body), true); }

private:
    struct Held final : StoreTask {
        void cancel() override { cancelled = true; }
        bool isCancelled() const override { return cancelled; }
        bool cancelled = false;
    };
    // The returned handle is the only strong reference to the task, while the scheduled function
    // holds a weak one. The inner scheduler still fires when the time comes, but finds the handle
    // gone or cancelled and does nothing. A repeating task keeps firing this way, without effect.
    StoreTaskHandle owned(double seconds, std::function<void()> body, bool repeat) {
        auto held = std::make_shared<Held>();
        std::weak_ptr<Held> weak = held;
        auto run = [weak, body = std::move(body)] {
            // Locking keeps the task's state alive while the body runs, so the body may drop or
            // cancel its own handle.
            if (const auto h = weak.lock(); h && !h->cancelled) body();
        };
        if (repeat)
            inner.every(seconds, std::move(run));
        else
            inner.after(seconds, std::move(run));
        // The caller has to store this. Calling after and ignoring the result means that the body
        // never runs.
        return held;
    }
    ManualScheduler& inner;
};

// One link on a manual clock, talking to scripted screens apps.
struct LinkRig {
    ManualClock clock{1000};
    ManualScheduler tasks{clock};
    HandleOwnedTasks linkTasks{tasks};
    ScriptedPeer peer{tasks};
    std::shared_ptr<MemoryVistrelSettings> settings;
    std::shared_ptr<MemoryVistrelTokens> tokens = std::make_shared<MemoryVistrelTokens>();
    std::shared_ptr<CountingLauncher> launcher = std::make_shared<CountingLauncher>();
    std::shared_ptr<ScriptedBrowser> browser = std::make_shared<ScriptedBrowser>();
    std::shared_ptr<ScriptedReleases> releases = std::make_shared<ScriptedReleases>();
    // Holds every client ever made, so one that the link has let go of still exists when a late
    // answer reaches it. Tests also push events through these.
    std::vector<std::shared_ptr<ScriptedVistrelClient>> made;
    std::map<QString, std::pair<QString, QString>> media;  // hash -> (path, name)
    VistrelLink::Services services;
    std::unique_ptr<VistrelLink> link;

    // Without the feed the releases service is left null, which sets up a link that has nowhere to
    // ask for updates.
    explicit LinkRig(VistrelSettings s = thisComputer(), bool withFeed = true)
        : settings(std::make_shared<MemoryVistrelSettings>(s)) {
        if (withFeed) services.releases = releases;
        services.settingsStore = settings;
        services.tokens = tokens;
        services.launcher = launcher;
        services.browser = browser;
        services.tasks = &linkTasks;
        services.clock = &clock;
        services.hostName = QStringLiteral("Front of House");
        services.thisMacURL = QUrl(QStringLiteral("http://127.0.0.1:51771"));
        // Decoded at once, so the tests step the clock only.
        services.decodePreview = [](QByteArray jpeg, std::function<void(std::optional<QImage>)> done) {
            done(VistrelLink::decodeJPEG(jpeg));
        };
        services.makeClient = [this](const QUrl& url) {
            auto c = std::make_shared<ScriptedVistrelClient>(peer, url);
            made.push_back(c);
            return c;
        };
        // Services is moved from here, so changing it afterwards does not reach the link. Change
        // the settings, launcher, browser and the rest through the rig's shared pointers.
        link = std::make_unique<VistrelLink>(std::move(services));
        // Looks the hash up on each call, so files added to media after construction are found as
        // well. An unknown hash gives none.
        link->setMedia([this](const QString& hash) -> std::optional<VistrelLink::MediaFile> {
            const auto it = media.find(hash);
            if (it == media.end()) return std::nullopt;
            return VistrelLink::MediaFile{it->second.first, it->second.second};
        });
    }

    // Starting the app along with the program and preloading media are both off, so a test that is
    // about either has to switch it on.
    static VistrelSettings thisComputer() {
        VistrelSettings s = VistrelSettings::defaults();
        s.startWithLumora = false;
        s.preloadMedia = false;
        return s;
    }
    static VistrelSettings otherComputer(QString address) {
        VistrelSettings s = thisComputer();
        s.place = VistrelSettings::Place::otherMac;
        s.address = std::move(address);
        return s;
    }

    // With no argument the clock stands still and only tasks that are already due run, such as the
    // peer's answers.
    void run(double seconds = 0) { tasks.advance(seconds); }
    // Starts the link and lets the first health reply land.
    void connect() {
        link->start();
        run();
    }
    VistrelLink::Status::Kind status() const { return link->status().kind(); }
};

// The lines logged in the screens link's category while it lives. Main thread only.
class VistrelLogLines {
public:
    // Installs the handler and keeps the one it replaces. Only one may exist at a time, because
    // the static pointer knows a single instance and the destructor sets it to null.
    VistrelLogLines() : previous(qInstallMessageHandler(&take)) { current = this; }
    ~VistrelLogLines() {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    VistrelLogLines(const VistrelLogLines&) = delete;
    VistrelLogLines& operator=(const VistrelLogLines&) = delete;

    int containing(const QString& part) const {
        return int(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(part); }));
    }
    std::vector<QString> lines;

private:
    // Qt takes a plain function pointer, so the handler is static and finds its object through
    // current. Lines of the link's category are kept and not printed; other lines go on to the
    // handler that was there before.
    static void take(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // Wrapping the category in a QByteArray compares the text. Two bare char pointers would be
        // compared by address.
        if (current && context.category && QByteArray(context.category) == lcVistrel().categoryName())
            current->lines.push_back(text);
        else if (current && current->previous)
            current->previous(type, context, text);
    }
    static inline VistrelLogLines* current = nullptr;
    QtMessageHandler previous;
};

inline QString hashOf(char c) { return QString(64, QChar::fromLatin1(c)); }

}  // namespace lumora::test
