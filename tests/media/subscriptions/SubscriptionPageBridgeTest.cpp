/*
 * Checks the exchange of JSON messages between a site's page script and the application. The rig
 * puts a SubscriptionPageBridge on a tab that shows a pack of two items. send() plays the page by
 * passing messages to didReceive(), and what the bridge delivers is parsed into pushed for the
 * test to read. Apart from the log, the bridge keeps silent until the page has said "ready".
 * Pushes caused by changes of the tab or of downloads are gathered on the manual scheduler, so a
 * test has to advance it to see them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "media/sites/MediaSiteFetching.h"
#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/subscriptions/SubscriptionHoldings.h"
#include "media/subscriptions/SubscriptionPageBridge.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"

namespace lumora::pagebridge {

// These ids are in lower case, the form in which the bridge answers. Some tests send them in upper
// case to show that case doesn't matter in a message.
const QString packID = "11111111-2222-3333-4444-555555555555";
const QString itemA = "aaaaaaaa-0000-0000-0000-00000000000a";
const QString itemB = "bbbbbbbb-0000-0000-0000-00000000000b";
const QString fileA = "f0000000-0000-0000-0000-00000000000a";
const QString fileB = "f0000000-0000-0000-0000-00000000000b";

struct BridgeWebDownload : SubscriptionWebDownload {
    std::optional<QUrl> url;
    explicit BridgeWebDownload(QUrl u) : url(std::move(u)) {}
    std::optional<QUrl> originalURL() const override { return url; }
    // Answers at once with empty data, so a cancelled download here has nothing to resume from.
    void cancelKeepingResumeData(std::function<void(QByteArray)> done) override { done({}); }
    void cancel() override {}
};

struct BridgeFetcher : MediaSiteFetching {
    void fetch(const MediaSiteRequest&, std::function<void(MediaSiteFetched)> done) override {
        done({MediaSiteResponse::make(404, {}, {}), {}});
    }
};

// A tab showing whatever page object and address the test gives it.
struct BridgeTab : SubscriptionTab {
    MediaSite tabSite;
    // Serves as both the committed and the current address, and send() passes it along as the
    // address a message came from.
    std::optional<QUrl> at;
    // Kept apart from the address, so a test can set the two at odds, as when a page object of one
    // asset outlives the move to another.
    std::optional<ZivEredidaPage> page;
    std::optional<QString> note;
    // The size of this list is the number of downloads started, which is how the tests tell an
    // accepted request from a refused one.
    std::vector<QUrl> asked;
    // Owns the downloads for the life of the tab; the browser gets raw pointers, which stay valid
    // while the vector grows.
    std::vector<std::unique_ptr<BridgeWebDownload>> made;
    BridgeFetcher fetch;
    explicit BridgeTab(MediaSite s) : tabSite(std::move(s)) {}
    const MediaSite& site() const override { return tabSite; }
    void start() override {}
    void stop() override {}
    void reloadAfterSignOut() override {}
    std::optional<QUrl> committedURL() const override { return at; }
    std::optional<QUrl> currentURL() const override { return at; }
    void startDownload(const QUrl& url, std::function<void(SubscriptionWebDownload*)> done) override {
        asked.push_back(url);
        made.push_back(std::make_unique<BridgeWebDownload>(url));
        done(made.back().get());
    }
    void resumeDownload(const QByteArray&, std::function<void(SubscriptionWebDownload*)> done) override { done(nullptr); }
    void pageInfo(std::function<void(std::optional<MediaPageInfo>)> done) override { done(std::nullopt); }
    MediaSiteFetching& fetcher() override { return fetch; }
    std::optional<ZivEredidaPage> zivEredidaPage() const override { return page; }
    std::optional<QString> pageDataNote() const override { return note; }
};

struct BridgeStore final : SubscriptionDataStore {
    void removeAllData(std::function<void()> done) override { done(); }
};

// The download address carries both ids, as in /assets/A/files/F/download, so a test can tell from
// the address alone which item was asked for.
ZivEredidaFileVersion fileVersion(const QString& asset, const QString& uuid, const QString& res) {
    ZivEredidaFileVersion f;
    f.name = res;
    f.uuid = uuid;
    f.resolution = res;
    f.codec = "H.264";
    f.downloadURL = QUrl("https://z.test/assets/" + asset + "/files/" + uuid + "/download");
    return f;
}

// A pack with one file for each item, both of the same size and codec, so the question about the
// pack can name a single version. The tags in the name show that titles treat it as plain text.
ZivEredidaPage packPage() {
    ZivEredidaAsset a;
    a.uuid = itemA;
    a.name = "A";
    a.fileVersions = {fileVersion(itemA, fileA, "3840x2160")};
    ZivEredidaAsset b;
    b.uuid = itemB;
    b.name = "B";
    b.fileVersions = {fileVersion(itemB, fileB, "3840x2160")};
    ZivEredidaAsset pack;
    pack.uuid = packID;
    pack.name = "Easter <b>Pack</b>";
    pack.isPack = true;
    pack.contents = {a, b};
    ZivEredidaPage p;
    p.component = "Assets/Show";
    p.asset = pack;
    return p;
}

// A bridge already attached to a tab on the pack's page. The callbacks capture this, so the rig
// must not be moved, and the members they use are declared before the browser and the bridge.
struct BridgeRig {
    QTemporaryDir dir;
    QString media;
    ManualClock clock{1000};
    ManualScheduler scheduler{clock};
    MemorySubscriptionSettings store;
    std::vector<SubscriptionLibrary::Folder> folders;
    std::unique_ptr<SubscriptionBrowser> browser;
    BridgeTab* tab = nullptr;
    std::unique_ptr<SubscriptionPageBridge> bridge;
    std::vector<QJsonValue> pushed;
    // Holds the callback of each use that was begun, so the test decides when the application's
    // answer arrives. The page's waiting state can be read in between.
    std::vector<std::function<void(SubscriptionUseOutcome)>> uses;

    // Without withUse the library's use stays unset, as in an application that can only download.
    explicit BridgeRig(bool withUse = true) {
        media = QFileInfo(dir.path()).canonicalFilePath() + "/Media";
        QDir().mkpath(media);
        folders = {{"Media", media}};
        SubscriptionLibrary lib;
        lib.appName = "Lumora 2.0";
        lib.folders = [this] { return folders; };
        lib.fallback = [] { return std::nullopt; };
        lib.ensureIndexed = [](const QString&) {};
        lib.screens = [] { return std::vector<MediaScreenTarget>{}; };
        if (withUse) {
            SubscriptionUse use;
            use.pageTitle = "Use as backdrop";
            use.accepts = [](const QString& f) { return f.endsWith(".mp4"); };
            use.use = [this](const QString&, const std::optional<QString>&, std::function<void(SubscriptionUseOutcome)> done) {
                uses.push_back(std::move(done));
            };
            lib.use = use;
        }
        const MediaSite site = MediaSite::make("ziveredida", "ZivEredida", MediaSite::Kind::zivEredida,
                                               QUrl("https://z.test/"), QStringList{"Z.test"});
        browser = std::make_unique<SubscriptionBrowser>(
            lib, store, [](const MediaSite&) { return std::make_shared<BridgeStore>(); },
            [this](const MediaSite& s, SubscriptionDataStore&) {
                auto t = std::make_unique<BridgeTab>(s);
                tab = t.get();
                return t;
            },
            std::vector<MediaSite>{site});
        browser->runtime.clock = &clock;
        browser->runtime.scheduler = &scheduler;
        browser->runtime.inBackground = [](std::function<void()> work) { work(); };
        // Marks the holdings as scanned at the clock's present time and lets them age for 1e9
        // seconds. Otherwise a walk could start by itself and replace the holdings that tests put
        // in by hand.
        browser->holdings().scannedAt = 1000;
        browser->holdings().maxAge = 1e9;
        // Runs the tab factory, which sets the tab pointer that the next lines use.
        browser->tab(site);
        tab->at = QUrl("https://z.test/assets/" + packID);
        tab->page = packPage();
        bridge = std::make_unique<SubscriptionPageBridge>(site);
        // Set by hand, because no web view is there to install the page script into.
        bridge->isInstalled = true;
        bridge->deliver = [this](const QString& json) { pushed.push_back(QJsonValue(QJsonDocument::fromJson(json.toUtf8()).object())); };
        // Comes last, when the address, the page object and the receiving end are all in place.
        bridge->attach(tab, browser.get());
    }

    // Plays a well-behaved page: the flag is true and the address is the tab's own. The bridge
    // drops messages that lack either, so tests of refusals call didReceive() directly.
    void send(const QJsonObject& message) {
        bridge->didReceive(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)), true, tab->at);
    }
    QStringList types() const {
        QStringList out;
        for (const auto& m : pushed) out.append(m["type"].toString());
        return out;
    }
};

// The second "ready" gets the full set again, although nothing changed. It may come from a page
// that has just been loaded and remembers nothing.
TEST(SubscriptionPageBridge, ReadyGetsConfigPageAndProgressEachTime) {
    BridgeRig rig;
    rig.send({{"type", "ready"}});
    rig.send({{"type", "ready"}});
    EXPECT_EQ(rig.types(), (QStringList{"config", "page", "progress", "config", "page", "progress"}));
    // The page is told "Lumora" although the application's name is "Lumora 2.0": the version is
    // left out.
    EXPECT_EQ(rig.pushed[0]["config"].toObject(),
              (QJsonObject{{"app", "Lumora"}, {"kind", "zivEredida"}, {"scriptedClicks", false}, {"use", "Use as backdrop"}}));
    EXPECT_EQ(rig.pushed[1]["page"]["asset"].toString(), packID);
    EXPECT_EQ(rig.pushed[2]["downloads"].toArray().size(), 0);

    // Nothing changed: a flush sends nothing again.
    rig.bridge->tabChanged();
    // Longer than the fifth of a second over which pushes are gathered, so a waiting push would
    // have gone out by now.
    rig.scheduler.advance(0.3);
    EXPECT_EQ(rig.pushed.size(), 6u);
}

// The query is logged but not answered, and the change of the tab isn't pushed either. The script
// behind the page may not be listening before it says "ready".
TEST(SubscriptionPageBridge, NothingReachesAPageBeforeItsReady) {
    BridgeRig rig;
    rig.send({{"type", "query"}, {"keys", QJsonArray{"asset:" + itemA}}});
    rig.bridge->tabChanged();
    rig.scheduler.advance(1);
    EXPECT_TRUE(rig.pushed.empty());
    EXPECT_EQ(rig.bridge->received.size(), 1u);
}

TEST(SubscriptionPageBridge, AnswersHeldKeysAndTellsAgainWhenHoldingsChange) {
    BridgeRig rig;
    rig.send({{"type", "ready"}});
    rig.pushed.clear();
    // The first key is trimmed and lowered before the lookup, and the answer uses the tidied form.
    // "nonsense" isn't a key and is missing from the answered list, whereas a valid key with
    // nothing held is listed there without a holding.
    rig.send({{"type", "query"}, {"keys", QJsonArray{" ASSET:" + itemA.toUpper(), "nonsense"}}});
    ASSERT_EQ(rig.types(), QStringList{"holdings"});
    EXPECT_EQ(rig.pushed[0]["answered"].toArray(), QJsonArray{"asset:" + itemA});
    EXPECT_TRUE(rig.pushed[0]["holdings"].toObject().isEmpty());

    rig.pushed.clear();
    MediaLibraryHolding h;
    h.provider = "ZivEredida";
    h.file = rig.media + "/a.mp4";
    h.ids = {{"asset", itemA}, {"pack", packID}};
    rig.browser->holdings().current = MediaLibraryHoldings({h});
    // Setting the holdings tells nobody; this call does. The page asked about itemA earlier, so it
    // gets that answer again unasked, and the page message follows because the pack now lacks one
    // item instead of two.
    rig.browser->holdings().notifyListeners();
    ASSERT_EQ(rig.types(), (QStringList{"holdings", "page"}));
    EXPECT_EQ(rig.pushed[0]["holdings"]["asset:" + itemA]["count"].toInt(), 1);
    EXPECT_EQ(rig.pushed[1]["page"]["missing"]["count"].toInt(), 1);
}

// The first request starts at 1000. The same file at 1001 is dropped as a repeat, and at 1004,
// more than three seconds after the start, it is taken again.
TEST(SubscriptionPageBridge, StartsOnlyFilesOfThePageAndNotTwiceWithinThreeSeconds) {
    BridgeRig rig;
    rig.send({{"type", "download"}, {"asset", itemA.toUpper()}, {"file", fileA}});
    rig.clock.advance(1);
    rig.send({{"type", "download"}, {"asset", itemA}, {"file", fileA}});
    EXPECT_EQ(rig.tab->asked.size(), 1u);
    rig.clock.advance(3);
    rig.send({{"type", "download"}, {"asset", itemA}, {"file", fileA}});
    EXPECT_EQ(rig.tab->asked.size(), 2u);
    ASSERT_FALSE(rig.browser->downloads().empty());
    EXPECT_EQ(rig.browser->downloads().front()->variant()->id, fileA);

    // Asset and file must belong together: fileB is a file of itemB, and fileA is one of an item
    // in the pack, not of the pack itself. A page can't get a download by mixing ids.
    rig.send({{"type", "download"}, {"asset", itemA}, {"file", fileB}});
    rig.send({{"type", "download"}, {"asset", packID}, {"file", fileA}});
    EXPECT_EQ(rig.tab->asked.size(), 2u);

    // A page object of another asset than the address: every download is refused.
    rig.clock.advance(5);
    // The five seconds before this take the limit on repeats out of play, so the refusal can only
    // come from the address.
    rig.tab->at = QUrl("https://z.test/assets/" + itemB);
    rig.send({{"type", "download"}, {"asset", itemA}, {"file", fileA}});
    EXPECT_EQ(rig.tab->asked.size(), 2u);
}

TEST(SubscriptionPageBridge, PackDownloadAsksOnceAndStartsWhatIsMissing) {
    BridgeRig rig;
    std::vector<std::pair<QString, QString>> asked;
    // The question is modal for the operator, but messages still arrive. The bridge must note that
    // it is asking before it calls confirm, or the message sent from inside would open a second
    // question and go on without end.
    rig.bridge->confirm = [&](const QString& title, const QString& text) {
        asked.emplace_back(title, text);
        // A page asking again while the operator reads is not asked about.
        rig.send({{"type", "downloadMissing"}, {"asset", packID}});
        return false;
    };
    rig.send({{"type", "downloadMissing"}, {"asset", packID.toUpper()}});
    ASSERT_EQ(asked.size(), 1u);
    // Neither item is held, so both count. The tags of the name appear as they are.
    EXPECT_EQ(asked[0].first, "Download 2 items of “Easter <b>Pack</b>”?");
    EXPECT_EQ(asked[0].second,
              "Each as 3840x2160, H.264: one file suits every screen, scaled to fill. They download side by side into "
              "Lumora’s media folder, in the pack’s folder, each with its description.");
    EXPECT_TRUE(rig.tab->asked.empty());

    rig.bridge->confirm = [&](const QString& title, const QString&) {
        asked.emplace_back(title, QString());
        return true;
    };
    MediaLibraryHolding h;
    h.file = rig.media + "/a.mp4";
    // This id marks itemA as held. The missing count falls from 2 to 1, the title turns to the
    // singular, and the only download asked for is itemB's.
    h.ids = {{"asset", itemA}};
    rig.browser->holdings().current = MediaLibraryHoldings({h});
    rig.send({{"type", "downloadMissing"}, {"asset", packID}});
    EXPECT_EQ(asked.back().first, "Download 1 item of “Easter <b>Pack</b>”?");
    ASSERT_EQ(rig.tab->asked.size(), 1u);
    EXPECT_TRUE(rig.tab->asked[0].toString().contains(itemB));

    // Another asset than the page's: nothing is asked.
    rig.send({{"type", "downloadMissing"}, {"asset", itemA}});
    EXPECT_EQ(asked.size(), 2u);
}

// Follows one use from start to end: a refusal while nothing is held, a message that the file is
// being made ready, the application's outcome, and then an action offered with that outcome.
TEST(SubscriptionPageBridge, UseAnswersGettingReadyThenTheOutcome) {
    BridgeRig rig;
    rig.send({{"type", "ready"}});
    rig.pushed.clear();
    rig.send({{"type", "use"}, {"key", "asset:" + itemA}});
    ASSERT_EQ(rig.types(), QStringList{"used"});
    EXPECT_EQ(rig.pushed[0]["used"]["ok"].toBool(), false);
    EXPECT_EQ(rig.pushed[0]["used"]["message"].toString(), "There’s nothing of it here to use.");

    MediaLibraryHolding h;
    h.file = rig.media + "/dawn.mp4";
    h.title = "Dawn";
    h.ids = {{"asset", itemA}};
    rig.browser->holdings().current = MediaLibraryHoldings({h});
    rig.pushed.clear();
    rig.send({{"type", "use"}, {"key", "asset:" + itemA}});
    rig.send({{"type", "use"}, {"key", "asset:" + itemA}});  // already being used: no answer
    // Something that isn't a key gets no answer at all, while a valid key with nothing held gets a
    // refusal the page can show.
    rig.send({{"type", "use"}, {"key", "nonsense"}});
    ASSERT_EQ(rig.types(), QStringList{"used"});
    EXPECT_EQ(rig.pushed[0]["used"]["message"].toString(), "Getting “Dawn” ready…");
    // Two messages, one use: the second came while the first was still waiting for its outcome.
    ASSERT_EQ(rig.uses.size(), 1u);
    SubscriptionUseOutcome outcome;
    outcome.ok = true;
    outcome.message = "On the backdrop in Blind.";
    outcome.actions.push_back({"live", "Set Live Now", std::nullopt,
                               [](auto done) {
                                   SubscriptionUseOutcome live;
                                   live.ok = true;
                                   live.message = "Live.";
                                   done(live);
                               }});
    // The page is sent each action's id and title. The function stays behind in the bridge, and
    // the page asks for it by id.
    rig.uses[0](outcome);
    ASSERT_EQ(rig.types(), (QStringList{"used", "used"}));
    EXPECT_EQ(rig.pushed[1]["used"]["actions"][0]["title"].toString(), "Set Live Now");

    // Actions belong to the key whose use offered them, so the same id under itemB runs nothing.
    // The upper-case prefix below still finds itemA.
    rig.send({{"type", "useAction"}, {"key", "asset:" + itemB}, {"action", "live"}});
    EXPECT_EQ(rig.pushed.size(), 2u);
    rig.send({{"type", "useAction"}, {"key", "ASSET:" + itemA}, {"action", "live"}});
    ASSERT_EQ(rig.pushed.size(), 3u);
    EXPECT_EQ(rig.pushed[2]["used"]["message"].toString(), "Live.");
}

TEST(SubscriptionPageBridge, UseWithoutTheApplicationsUseAnswersNothing) {
    // The page gets silence here, not a refusal, since its configuration offered no use to begin
    // with.
    BridgeRig rig(false);
    rig.send({{"type", "ready"}});
    rig.pushed.clear();
    rig.send({{"type", "use"}, {"key", "asset:" + itemA}});
    EXPECT_TRUE(rig.pushed.empty());
}

TEST(SubscriptionPageBridge, TenProgressChangesWithinAFifthOfASecondMakeOnePush) {
    BridgeRig rig;
    rig.send({{"type", "ready"}});
    rig.send({{"type", "download"}, {"asset", itemA}, {"file", fileA}});
    rig.scheduler.advance(0.3);
    // Starting the download and changing its state cause pushes of their own. They are let out and
    // cleared first, so that only the progress below is counted.
    rig.pushed.clear();
    auto d = rig.browser->downloads().front();
    d->setState({SubscriptionDownloadState::Kind::downloading, std::nullopt});
    rig.scheduler.advance(0.3);
    rig.pushed.clear();
    // The ten changes span 0.1 s of the clock, and the scheduler isn't advanced inside the loop,
    // so no push can go out between them.
    for (int i = 1; i <= 10; ++i) {
        d->setTotalBytes(1000);
        d->setReceivedBytes(i * 10);
        rig.clock.advance(0.01);
    }
    EXPECT_TRUE(rig.pushed.empty());
    rig.scheduler.advance(0.2);
    ASSERT_EQ(rig.types(), QStringList{"progress"});
    // The one push carries the values at the time it is sent: 100 of 1000 bytes, not the 10 that
    // set it off.
    EXPECT_EQ(rig.pushed[0]["downloads"][0]["fraction"].toDouble(), 0.1);
    EXPECT_EQ(rig.pushed[0]["downloads"][0]["asset"].toString(), itemA);
}

// Each message here breaks one condition: the flag is false, the address is of a foreign host,
// there is no address, the body isn't a string, or the text is too long. They are dropped before
// the log, so a foreign page can't push real messages out of it.
TEST(SubscriptionPageBridge, DropsMessagesFromElsewhereOrOfTheWrongShape) {
    BridgeRig rig;
    const QString ready = R"({"type":"ready"})";
    rig.bridge->didReceive(ready, false, rig.tab->at);
    rig.bridge->didReceive(ready, true, QUrl("https://evil.test/assets/" + packID));
    rig.bridge->didReceive(ready, true, std::nullopt);
    rig.bridge->didReceive(QVariantMap{{"type", "ready"}}, true, rig.tab->at);
    // The filler alone is 262144 characters, and the JSON around it makes the message longer
    // still.
    rig.bridge->didReceive(QString(R"({"type":"debug","message":")") + QString(262144, 'x') + "\"}", true, rig.tab->at);
    EXPECT_TRUE(rig.bridge->received.empty());
    EXPECT_TRUE(rig.pushed.empty());
    // A host below one of the site's own hosts is accepted, and "Z.test" in the site's list
    // matches in spite of its capital.
    rig.bridge->didReceive(ready, true, QUrl("https://cdn.z.test/x"));
    EXPECT_EQ(rig.bridge->received.size(), 1u);
}

TEST(SubscriptionPageBridge, KeepsTheLastHundredMessagesAndFiftyErrors) {
    BridgeRig rig;
    // Types are matched with their case, so "Ready" is logged but doesn't count as ready. Of the
    // messages 0 to 100 the oldest falls out, which leaves "1" in front.
    for (int i = 0; i < 101; ++i) rig.send({{"type", "Ready"}, {"message", QString::number(i)}});
    ASSERT_EQ(rig.bridge->received.size(), 100u);
    EXPECT_EQ(rig.bridge->received.front().message, "1");
    EXPECT_TRUE(rig.pushed.empty());

    rig.send({{"type", "error"}});
    rig.send({{"type", "error"}, {"message", QString(400, 'e')}});
    for (int i = 0; i < 60; ++i) rig.send({{"type", "error"}, {"message", "x"}});
    // The errors are kept the other way round from the messages: of 62 the first fifty stay and
    // later ones are dropped, so the error that began the trouble isn't lost. One without a
    // message is kept as "unknown", and one of 400 characters is cut to 300.
    ASSERT_EQ(rig.bridge->scriptErrors.size(), 50);
    EXPECT_EQ(rig.bridge->scriptErrors[0], "unknown");
    EXPECT_EQ(rig.bridge->scriptErrors[1], QString(300, 'e'));
}

TEST(SubscriptionPageBridge, PageScriptsWrapTheSitesScriptWithItsSettings) {
    EXPECT_FALSE(SubscriptionPageBridge::pageScript(MediaSite::custom(QUrl("https://loops.test/"))));
    const MediaSite zive = MediaSite::make("z", "Z", MediaSite::Kind::zivEredida, QUrl("https://z.test/"),
                                           QStringList{"Z.Test", "cdn.Z.test"});
    const auto script = SubscriptionPageBridge::pageScript(zive);
    ASSERT_TRUE(script);
    // The hosts are lowered, and "hosts" stands before "kind" because QJsonObject keeps its keys
    // sorted. The function around the script keeps its names out of the page's global scope.
    EXPECT_TRUE(script->startsWith(
        "(function () {\n'use strict';\nconst OV_SITE = {\"hosts\":[\"z.test\",\"cdn.z.test\"],\"kind\":\"zivEredida\"};\ntry {\n"));
    EXPECT_TRUE(script->contains(*SubscriptionPageBridge::scriptResource("media-page-common")));
    EXPECT_TRUE(script->contains(*SubscriptionPageBridge::scriptResource("media-page-ziveredida")));
    EXPECT_TRUE(script->endsWith("} catch (_) {}\n}\n})();"));
    const auto motion = SubscriptionPageBridge::pageScript(MediaSite::motionWorship());
    ASSERT_TRUE(motion);
    EXPECT_TRUE(motion->contains("\"kind\":\"motionWorship\""));
    EXPECT_FALSE(SubscriptionPageBridge::scriptResource("no-such-script"));
}

// User name, password, query and fragment are cut off, since they can carry a signature or a
// login. The line break turns into %0A, so an address can't spread over two lines of a log.
TEST(SubscriptionPageBridge, LogsAddressesWithoutWhatSignsThem) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"https://u:p@z.test/files/a.mp4?X-Amz-Signature=abc#t", "https://z.test/files/a.mp4"},
        {"https://z.test/a\nb", "https://z.test/a%0Ab"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(SubscriptionPageBridge::loggableAddress(c.in), c.out);
    }
}

TEST(SubscriptionPageBridge, PackAlertTextsCountAndName) {
    EXPECT_EQ(SubscriptionPageBridge::packTitle(3, "Lent"), "Download 3 items of “Lent”?");
    EXPECT_EQ(SubscriptionPageBridge::packTitle(1, "Lent"), "Download 1 item of “Lent”?");
    // Two different versions can't be named in one phrase, so the text speaks of the suggested
    // version; with a single one it names that version.
    EXPECT_TRUE(SubscriptionPageBridge::packText({"4K", "HD"}, "Lumora").startsWith("Each as its suggested version: "));
}

}  // namespace lumora::pagebridge
