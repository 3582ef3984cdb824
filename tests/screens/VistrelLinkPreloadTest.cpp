/*
 * Checks the sending of media ahead of time, before a look needs them: which file goes first, when
 * the work may start, and how it gives way to a look. Tests read the order from uploads(), a
 * string with one letter per upload begun, so "aba" means a, then b, then a again. With
 * holdUploads set, an upload stays open until release(), which lets a look arrive in the middle of
 * it. A file sent ahead must never delay a look that doesn't need it.
 */
#include <gtest/gtest.h>

#include "ScriptedVistrel.h"

using namespace lumora;
using namespace lumora::test;
using LinkKind = VistrelLink::Status::Kind;

namespace {

ScreenLook pictures(std::vector<QString> assets, QString name = "Look") {
    ScreenLook look;
    look.source = ScreenSource::lumora;
    look.name = std::move(name);
    for (const QString& a : assets) {
        ScreenLayer l;
        l.id = a.left(3);
        l.canvas = "main";
        l.media = ScreenMedia::imageMedia(a);
        look.layers.push_back(l);
    }
    return look;
}

// Connected to an app that holds nothing; every hash is in the library, named after its letter.
struct PreloadRig : LinkRig {
    std::set<QString> held;
    bool holdUploads = false;

    // The setting is made before connecting, so a rig built with false has never been connected
    // with preloading on.
    explicit PreloadRig(bool preload = true) {
        for (char c : QByteArray("abcdefgh")) media[hashOf(c)] = {hashOf(c), QString(QChar::fromLatin1(c)) + ".png"};
        peer.respond = [this](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
            const bool mediaPut = r.method == "PUT" && r.path.startsWith(u"/media/") && r.path != u"/media/keep";
            // Comes before the hash is entered in held, so an upload left open is not counted as
            // held by the app, not even after its release. The flag is read at each request;
            // clearing it doesn't free one already open.
            if (mediaPut && holdUploads) return std::nullopt;
            auto a = peer.healthy(r);
            if (r.method == "HEAD") a->has = held.contains(r.path.mid(7));
            if (mediaPut) held.insert(r.path.mid(7));
            return a;
        };
        link->setPreloadMedia(preload);
        connect();
        run(0.01);
    }
    // The hashes uploaded, by their letter.
    QString uploads() const {
        QString out;
        for (const auto& r : peer.log)
            if (r.method == "PUT" && r.path.startsWith(u"/media/") && r.path != u"/media/keep") out += r.path.at(7);
        return out;
    }
};

TEST(VistrelLinkPreload, SendsNothingWhenOffOrNotConnected) {
    PreloadRig rig(false);
    rig.link->takePreload({hashOf('a')});
    rig.run(1);
    EXPECT_EQ(rig.peer.count("HEAD /media/" + hashOf('a')), 0);
    // The list taken while the setting was off has been kept; switching on is enough to send it.
    rig.link->setPreloadMedia(true);
    rig.run(0.01);
    EXPECT_EQ(rig.uploads(), "a");

    LinkRig idle;
    idle.link->setPreloadMedia(true);
    idle.link->takePreload({hashOf('a')});
    idle.run(1);
    EXPECT_TRUE(idle.peer.log.empty());
}

TEST(VistrelLinkPreload, RecentlyLiveMediaGoFirstThenTheListsOrder) {
    PreloadRig rig;
    // A look without pictures of its own; the layer added below makes b a recently live file.
    ScreenLook live = pictures({});
    ScreenLayer named;  // names the file without showing it, so the look sends nothing first
    named.id = "n";
    named.canvas = "main";
    named.media.asset = hashOf('b');
    live.layers.push_back(named);
    rig.link->takeLook(live);
    rig.run(1);
    rig.link->takePreload({hashOf('a'), hashOf('b'), hashOf('c'), hashOf('a')});
    rig.run(1);
    // The live look named b, so it jumps ahead of a. The rest keep the list's order, and the
    // second a in the list adds no upload.
    EXPECT_EQ(rig.uploads(), "bac");
}

TEST(VistrelLinkPreload, AHashTheShowLacksIsNotTriedAgainUntilTheNextConnect) {
    PreloadRig rig;
    // The app is asked before the library is looked at, so even a file the show lacks costs one
    // HEAD.
    rig.media.erase(hashOf('a'));
    rig.link->takePreload({hashOf('a'), hashOf('b')});
    rig.run(1);
    EXPECT_EQ(rig.uploads(), "b");
    EXPECT_EQ(rig.peer.count("HEAD /media/" + hashOf('a')), 1);
    // A new list in another order doesn't clear the memory of the failed hash; stopping and
    // connecting again does.
    rig.link->takePreload({hashOf('b'), hashOf('a')});
    rig.run(1);
    EXPECT_EQ(rig.peer.count("HEAD /media/" + hashOf('a')), 1);
    rig.link->stop();
    rig.connect();
    rig.run(1);
    EXPECT_EQ(rig.peer.count("HEAD /media/" + hashOf('a')), 2);
}

TEST(VistrelLinkPreload, ShowsTheNameOnlyWhileUploading) {
    PreloadRig rig;
    rig.holdUploads = true;
    rig.link->takePreload({hashOf('a')});
    std::vector<std::optional<QString>> seen;
    // Connected before the run, so that it catches the name appearing as well as going away.
    QObject::connect(rig.link.get(), &VistrelLink::preloadingChanged, [&] { seen.push_back(rig.link->preloading()); });
    rig.run();
    EXPECT_EQ(rig.peer.log.back().method, "PUT");
    EXPECT_EQ(rig.link->preloading(), QString("a.png"));
    rig.peer.release({});
    rig.run();
    EXPECT_FALSE(rig.link->preloading());
    // Exactly two changes: the name when the upload begins and nothing when it ends.
    EXPECT_EQ(seen, (std::vector<std::optional<QString>>{QString("a.png"), std::nullopt}));
}

TEST(VistrelLinkPreload, ALookNeedingTheFileOnItsWayWaitsForIt) {
    PreloadRig rig;
    rig.holdUploads = true;
    rig.link->takePreload({hashOf('a')});
    rig.run();
    rig.link->takeLook(pictures({hashOf('a')}));
    rig.run(0.1);
    EXPECT_EQ(rig.peer.count("PUT /look"), 0);
    // Affects later uploads only; the one already open still needs the release below.
    rig.holdUploads = false;
    rig.peer.release({});
    rig.run(0.1);
    EXPECT_EQ(rig.peer.count("PUT /look"), 1);
    // One upload serves both purposes. Stopping it and starting over for the look would give "aa".
    EXPECT_EQ(rig.uploads(), "a");
}

TEST(VistrelLinkPreload, ALookNeedingOtherFilesStopsTheOneOnItsWay) {
    VistrelLogLines log;
    PreloadRig rig;
    rig.holdUploads = true;
    rig.link->takePreload({hashOf('a')});
    rig.run();
    // Cleared before the look arrives, so b gets through at once while the upload of a is still
    // open.
    rig.holdUploads = false;
    rig.link->takeLook(pictures({hashOf('b')}));
    rig.run(0.1);
    EXPECT_EQ(log.containing("stopping a file going ahead of time: the live look's media first"), 1);
    EXPECT_EQ(rig.peer.count("PUT /look"), 1);
    rig.peer.release({});  // the stopped upload's late answer counts for nothing
    rig.run(0.2);
    // The first a was cut off for b, which the look needed, and then a went again. The stopped
    // attempt doesn't mark the file as sent or as failed.
    EXPECT_EQ(rig.uploads(), "aba");
    EXPECT_EQ(log.containing("didn't go ahead of time"), 0);
}

TEST(VistrelLinkPreload, NothingNewStartsWhileALookWaits) {
    PreloadRig rig;
    rig.peer.respond = [&, before = rig.peer.respond](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        // The look is left unanswered, and it names no media, so the only thing that can hold back
        // the preload is the look itself.
        if (r.path == u"/look") return std::nullopt;
        return before(r);
    };
    rig.link->takeLook(pictures({}));
    rig.run();
    rig.link->takePreload({hashOf('c')});
    rig.run(1);
    // Not even the question whether the app holds c goes out, though a full second passes.
    EXPECT_EQ(rig.peer.count("HEAD /media/" + hashOf('c')), 0);
    rig.peer.release({});
    rig.run(0.1);
    EXPECT_EQ(rig.uploads(), "c");
}

TEST(VistrelLinkPreload, RefusalsAndLostConnectionsEndDifferently) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        QString uploads;  // a refused file is not tried again; a lost one is
        int failedLogs;
    };
    // After the 507 a is given up, so the second list adds just b: "ab". A lost connection says
    // nothing about the file, so a is tried again before b: "aab".
    const Case cases[] = {
        {"refused", ScriptedAnswer::refused(507, "Disk full"), "ab", 1},
        {"unreachable", ScriptedAnswer::refused(0, "Can’t reach Vistrel: reset"), "aab", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VistrelLogLines log;
        PreloadRig rig;
        bool first = true;
        rig.peer.respond = [&, before = rig.peer.respond](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
            if (r.method == "PUT" && r.path.startsWith(u"/media/") && first) {
                // Only the first upload fails; from then on the rig's own answers apply, so a
                // second try would succeed.
                first = false;
                return c.answer;
            }
            return before(r);
        };
        rig.link->takePreload({hashOf('a')});
        rig.run(1);
        rig.link->takePreload({hashOf('a'), hashOf('b')});
        rig.run(1);
        EXPECT_EQ(rig.uploads(), c.uploads);
        EXPECT_EQ(log.containing("a.png didn't go ahead of time: Disk full"), c.failedLogs);
    }
}

}  // namespace
