/*
 * Checks the service that stands between the cache of local copies and the screens showing its
 * state: what it answers, which declarations it passes on, and when it announces a change. Service
 * opens it on a temporary folder, with a clock and a scheduler that move only when a test moves
 * them. A change in the cache first needs deliver() to reach the service and then time on the
 * scheduler to become a redraw, so tests use them in that order.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "media/copies/LumoraHotMedia.h"
#include "support/Eventually.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"

namespace lumora {
namespace {

using mediatest::fakeSha;
using HotKind = MediaHotState::Kind;

struct Service {
    QTemporaryDir dir;
    ManualClock clock;
    ManualScheduler scheduler{clock};
    Date now = Date::now();
    int changes = 0;
    std::shared_ptr<LumoraHotMedia> hot;

    // `prepare` fills the cache folder before the service opens it.
    explicit Service(const std::function<void(const QString&)>& prepare = {}) {
        const QString folder = dir.path() + "/HotMedia";
        QDir().mkpath(folder);
        if (prepare) prepare(folder);
        LumoraHotMediaSetup setup;
        setup.scheduler = &scheduler;
        // Reads the member at each call, so assigning `now` moves the cache's clock. It is
        // separate from the scheduler's time, which advance() moves.
        setup.clocks.now = [this] { return now; };
        MediaHotCache::Options options;
        options.reserveBytes = 0;
        hot = LumoraHotMedia::create(folder, options,
                                     [](const QString&) { return MediaLocality::remote; }, setup);
        hot->onChange = [this] { ++changes; };
        opened = hot->cache();
    }
    // Weak, so this doesn't keep the cache alive by itself; the destructor can still tell whether
    // something else does.
    std::weak_ptr<MediaHotCache> opened;
    // A copy pass still running holds the cache, even past `hot`, and its clock reads `now`: it
    // ends before this does.
    ~Service() {
        if (const auto cache = opened.lock()) cache->stop(10);
    }
    // The cache's changes reach the service through the event loop.
    void deliver() { QCoreApplication::processEvents(); }
};

TEST(LumoraHotMedia, ACacheThatCannotOpenLeavesItsProblemAsTheSummary) {
    QTemporaryDir dir;
    // A plain file stands where the folder should be, so the cache can't open.
    mediatest::writeFile(dir.path() + "/HotMedia", "a plain file");
    const auto hot = LumoraHotMedia::create(dir.path() + "/HotMedia", {});
    EXPECT_FALSE(hot->cache());
    ASSERT_TRUE(hot->problem());
    EXPECT_TRUE(hot->problem()->startsWith("The copies on this computer couldn’t be kept: ")) << hot->problem()->toStdString();
    // Something must follow the fixed opening words, namely the reason.
    EXPECT_GT(hot->problem()->size(), QString("The copies on this computer couldn’t be kept: ").size());
    EXPECT_EQ(hot->summary(), *hot->problem());
    struct Case {
        MediaLocality where;
        HotKind kind;
    };
    for (const Case c : {Case{MediaLocality::local, HotKind::onThisComputer}, Case{MediaLocality::remote, HotKind::remoteOnly},
                         Case{MediaLocality::away, HotKind::unavailable}})
        EXPECT_EQ(hot->state(fakeSha('a'), c.where), MediaHotState::of(c.kind));
    // With no cache to pass them to, these calls must simply do nothing.
    hot->declare({MediaHotWant(fakeSha('a'), {"/p"})});
    hot->startRefresh();
}

// A folder holding one copy of `hash`, replaced by a newer version when `replaced`.
std::function<void(const QString&)> oneCopy(const QString& hash, bool replaced) {
    // Captured by value, because the function runs later, when the arguments are gone. It writes
    // both the copy and the manifest that lists it, so the cache finds the copy as soon as it
    // opens.
    return [=](const QString& folder) {
        MediaHotEntry e;
        e.sha256 = hash;
        e.fileExtension = "jpg";
        e.bytes = 1;
        if (replaced) e.replacedBy = fakeSha('f');
        MediaHotManifest m;
        m.entries[hash] = e;
        mediatest::writeFile(folder + "/" + e.fileName(), "x");
        mediatest::writeFile(folder + "/HotMedia.json", encodeMediaHotManifest(m));
    };
}

TEST(LumoraHotMedia, TheSameListTwiceReachesTheCacheOnce) {
    Service s(oneCopy(fakeSha('a'), false));
    const MediaHotWant a(fakeSha('a'), {"/p"});
    // Each declaration that reaches the cache moves lastUsed to its own moment.
    const auto lastUsed = [&] { return s.hot->cache()->entry(fakeSha('a'))->lastUsed.seconds; };
    s.hot->declare({a});
    EXPECT_EQ(lastUsed(), s.now.seconds);
    s.now = Date{s.now.seconds + 10};
    s.hot->declare({a});
    // Still the first moment, ten seconds back: the repeated list was held back.
    EXPECT_EQ(lastUsed(), s.now.seconds - 10);
    s.hot->declare({a, MediaHotWant(fakeSha('b'), {"/p"})});
    EXPECT_EQ(lastUsed(), s.now.seconds);
    s.now = Date{s.now.seconds + 10};
    // Equal to the first list but not to the latest one, and only the latest counts, so it goes
    // through.
    s.hot->declare({a});
    EXPECT_EQ(lastUsed(), s.now.seconds);
}

// The store plays a share's file from its copy here, and follows a newer version only once it has one.
TEST(LumoraHotMedia, AnswersTheCopyOfAHashKeptHere) {
    Service s(oneCopy(fakeSha('a'), false));
    const HotMediaService& service = *s.hot;
    const std::optional<QString> copy = service.localURL(fakeSha('a'));
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, s.hot->cache()->localURL(fakeSha('a')));
    EXPECT_TRUE(QFileInfo::exists(*copy));
    EXPECT_EQ(service.localURL(fakeSha('a').toUpper()), copy) << "a hash is the same in either case";
    EXPECT_FALSE(service.localURL(fakeSha('b'))) << "no copy kept";
    const auto unopened = LumoraHotMedia::create(s.dir.path() + "/HotMedia/" + fakeSha('a') + ".jpg", {});
    EXPECT_FALSE(static_cast<const HotMediaService&>(*unopened).localURL(fakeSha('a'))) << "no cache";
}

TEST(LumoraHotMedia, AnEmptyFirstDeclarationReachesTheCache) {
    Service s(oneCopy(fakeSha('a'), true));
    // The copy must be there to begin with, or its absence afterwards would prove nothing.
    ASSERT_TRUE(s.hot->cache()->entry(fakeSha('a')));
    // The declaration's pass gives up the replaced copy nothing wants: it reached the cache.
    s.hot->declare({});
    EXPECT_FALSE(s.hot->cache()->entry(fakeSha('a')));
}

TEST(LumoraHotMedia, TenChangesInATenthOfASecondRedrawOnce) {
    Service s;
    const auto cache = s.hot->cache();
    for (int i = 0; i < 10; ++i) {
        // Declared to the cache directly and under another name, so the service's check for a
        // repeated list plays no part.
        cache->declare({MediaHotWant(QString(64, QChar('a' + (i % 6))), {"/p"})}, "other");
        s.deliver();
        s.scheduler.advance(0.01);
    }
    EXPECT_EQ(s.hot->revision(), 0);
    // Time now stands 0.24 s after the first change, and the next step takes it to 0.26 s. The one
    // redraw for all ten changes falls between the two.
    s.scheduler.advance(0.14);
    EXPECT_EQ(s.hot->revision(), 0);
    s.scheduler.advance(0.02);
    EXPECT_EQ(s.hot->revision(), 1);
    EXPECT_EQ(s.changes, 1);
    // A long wait afterwards shows that none of the later changes left a redraw of its own behind.
    s.scheduler.advance(5);
    EXPECT_EQ(s.hot->revision(), 1);
    EXPECT_EQ(s.changes, 1);
}

TEST(LumoraHotMedia, ARefreshThatChangesNothingStillRedrawsOnceAndQuitStopsTheLoop) {
    Service s;
    s.hot->declare({});
    // Lets any redraw from the declaration happen first, so that `before` is a settled number.
    s.deliver();
    s.scheduler.advance(1);
    const int before = s.hot->revision();
    s.hot->startRefresh();
    s.scheduler.advance(119);
    EXPECT_EQ(s.hot->revision(), before) << "the first refresh comes 120 s after the start";
    s.scheduler.advance(1);
    // The refresh finishes in its own real time, so this keeps asking. Each round delivers what
    // has arrived and moves the scheduler on far enough for the redraw to follow.
    ASSERT_TRUE(test::eventually([&] {
        s.deliver();
        s.scheduler.advance(0.25);
        return s.hot->revision() > before;
    }));
    EXPECT_EQ(s.hot->revision(), before + 1);
    s.hot->cancelRefresh();
    // Far longer than the first wait of 120 s, so a loop still running would have refreshed again.
    s.scheduler.advance(500);
    s.deliver();
    s.scheduler.advance(1);
    EXPECT_EQ(s.hot->revision(), before + 1);
}

TEST(LumoraHotMedia, ARedrawPendingWhenTheServiceGoesTouchesNothing) {
    Service s;
    s.hot->cache()->declare({MediaHotWant(fakeSha('a'), {"/p"})}, "other");
    s.deliver();
    // The redraw is already planned and stays with the scheduler, which outlives the service. When
    // it comes due it must not reach the destroyed object; `changes` belongs to the fixture and
    // can still be read.
    s.hot.reset();
    s.scheduler.advance(1);
    s.deliver();
    EXPECT_EQ(s.changes, 0);
}

}  // namespace
}  // namespace lumora
