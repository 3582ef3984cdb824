/*
 * Exercises how SubscriptionBrowser hands downloaded files to a use, keeps an outcome per file and
 * runs the actions an outcome offers. UseRig installs a use that records the file and holds its
 * callback, so a file stays busy until answer is called, and the tests send second requests into
 * that gap. A request that can't be carried out is still answered, with the outcome already on
 * record or with nothing. A link and its target share one busy mark and one outcome.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "media/subscriptions/SubscriptionBrowser.h"
#include "support/ManualClock.h"

namespace lumora {
namespace {

// A use that waits until the test answers it, recording what it was asked.
struct UseRig {
    QTemporaryDir dir;
    // Resolved because the temporary folder may itself lie behind a link. It must be declared
    // after dir, whose path it reads.
    QString root = QFileInfo(dir.path()).canonicalFilePath();
    MemorySubscriptionSettings store;
    ManualClock clock;
    std::vector<QString> used;
    std::vector<std::function<void(SubscriptionUseOutcome)>> pending;
    std::unique_ptr<SubscriptionBrowser> browser;

    // Passing false leaves lib.use unset, for a browser with no use to offer. The use captures
    // this, so a UseRig must not be copied or moved.
    explicit UseRig(bool withUse = true) {
        SubscriptionLibrary lib;
        lib.folders = [] { return std::vector<SubscriptionLibrary::Folder>{}; };
        lib.fallback = [] { return std::nullopt; };
        if (withUse) {
            SubscriptionUse use;
            use.accepts = [](const QString& f) { return f.endsWith(".mp4") || f.endsWith(".jpg"); };
            use.use = [this](const QString& f, const std::optional<QString>&, std::function<void(SubscriptionUseOutcome)> done) {
                used.push_back(f);
                pending.push_back(std::move(done));
            };
            lib.use = use;
        }
        // Both factories return null, as these tests open no tab and need no site data. The one
        // site is there for a download to belong to.
        browser = std::make_unique<SubscriptionBrowser>(
            lib, store, [](const MediaSite&) -> std::shared_ptr<SubscriptionDataStore> { return nullptr; },
            [](const MediaSite&, SubscriptionDataStore&) -> std::unique_ptr<SubscriptionTab> { return nullptr; },
            std::vector<MediaSite>{MediaSite::custom(QUrl("https://loops.test/"))});
    }
    // Creates the file, empty, since a link can only be resolved to something that exists on disk.
    QString file(const QString& name) {
        QFile f(root + "/" + name);
        f.open(QIODevice::WriteOnly);
        return f.fileName();
    }
    void answer(SubscriptionUseOutcome outcome) {
        // Answers the oldest waiting use, and needs at least one. The entry leaves pending before
        // done runs, so a callback may start another use without upsetting the queue.
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(std::move(outcome));
    }
};

SubscriptionUseOutcome outcomeSaying(const char* message, std::vector<SubscriptionUseOutcome::Action> actions = {}) {
    return {true, message, std::move(actions), QDateTime::fromSecsSinceEpoch(1000)};
}

TEST(SubscriptionUses, OnlyFinishedDownloadsOfferTheFilesTheUseTakes) {
    UseRig rig;
    SubscriptionDownload d(rig.browser->sites()[0], nullptr, std::nullopt, rig.clock);
    // pack lists its unpacked files and offers those the use accepts, which leaves out read.txt.
    // one has no list, so its own path is offered. zip has no list either, and the use doesn't
    // accept a .zip path.
    MediaDownloadFiling::Filed pack{"/m/Pack", std::nullopt, "/m", {"/m/Pack/a.mp4", "/m/Pack/read.txt", "/m/Pack/b.jpg"}, {}, {}};
    MediaDownloadFiling::Filed zip{"/m/Pack.zip", std::nullopt, "/m", {}, {}, QStringLiteral("Left as a zip: x")};
    MediaDownloadFiling::Filed one{"/m/Loop.mp4", std::nullopt, "/m", {}, {}, {}};
    struct Case {
        const char* name;
        SubscriptionDownloadState state;
        QStringList files;
    } cases[] = {
        {"downloading", {SubscriptionDownloadState::Kind::downloading}, {}},
        {"filing", {SubscriptionDownloadState::Kind::filing}, {}},
        {"failed", {SubscriptionDownloadState::Kind::failed}, {}},
        {"cancelled", {SubscriptionDownloadState::Kind::cancelled}, {}},
        {"unpacked", SubscriptionDownloadState::finished(pack), {"/m/Pack/a.mp4", "/m/Pack/b.jpg"}},
        {"left as a zip", SubscriptionDownloadState::finished(zip), {}},
        {"one file", SubscriptionDownloadState::finished(one), {"/m/Loop.mp4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.setState(c.state);
        EXPECT_EQ(rig.browser->usableFiles(d), c.files);
    }
    UseRig without(false);
    EXPECT_TRUE(without.browser->usableFiles(d).empty());
    // The outer optional tells whether the callback ran at all, the inner one what it was given. d
    // still has the finished state of the last row, so the empty file list above comes from the
    // absent use.
    std::optional<std::optional<SubscriptionUseOutcome>> answer;
    without.browser->use("/m/Loop.mp4", std::nullopt, [&](auto o) { answer = o; });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->has_value());
    EXPECT_TRUE(without.browser->useOutcomes().empty());
}

TEST(SubscriptionUses, OneFileIsUsedOnceAtATimeWhateverItsPathForm) {
    UseRig rig;
    const QString file = rig.file("Loop.mp4");
    ASSERT_TRUE(QFile::link(file, rig.root + "/Link.mp4"));
    std::vector<std::optional<SubscriptionUseOutcome>> answers;
    rig.browser->use(file, QStringLiteral("Loop"), [&](auto o) { answers.push_back(o); });
    EXPECT_TRUE(rig.browser->isUsing(rig.root + "/Link.mp4"));
    rig.browser->use(rig.root + "/Link.mp4", std::nullopt, [&](auto o) { answers.push_back(o); });
    ASSERT_EQ(answers.size(), 1u);  // answered at once with what was there: nothing
    EXPECT_FALSE(answers[0]);
    EXPECT_EQ(rig.used.size(), 1u);
    rig.answer(outcomeSaying("On screen 1 in Blind."));
    EXPECT_FALSE(rig.browser->isUsing(file));
    ASSERT_EQ(answers.size(), 2u);
    // The refused second request was answered first, so the outcome of the first request sits at
    // index 1.
    EXPECT_EQ(answers[1]->message, "On screen 1 in Blind.");
    EXPECT_EQ(rig.browser->useOutcome(rig.root + "/Link.mp4")->message, "On screen 1 in Blind.");
    rig.browser->clearUseOutcome(rig.root + "/Link.mp4");
    EXPECT_FALSE(rig.browser->useOutcome(file));
}

TEST(SubscriptionUses, ActionsReplaceOrRemoveTheOutcome) {
    UseRig rig;
    const QString file = rig.file("Loop.mp4");
    std::function<void(std::optional<SubscriptionUseOutcome>)> undoDone;
    // live answers at once, while undo hands its callback to the test and so keeps the file busy
    // until undoDone is called.
    SubscriptionUseOutcome::Action live{"live", "Take live", std::nullopt,
                                        [](auto done) { done(outcomeSaying("Live.")); }};
    SubscriptionUseOutcome::Action undo{"undo", "Undo", QStringLiteral("Back as it was"),
                                        [&](auto done) { undoDone = std::move(done); }};
    rig.browser->use(file, std::nullopt, [](auto) {});
    rig.answer(outcomeSaying("In Blind.", {live, undo}));

    std::optional<SubscriptionUseOutcome> answer;
    rig.browser->runAction("missing", file, [&](auto o) { answer = o; });
    EXPECT_EQ(answer->message, "In Blind.");

    rig.browser->runAction("undo", file, [&](auto o) { answer = o; });
    EXPECT_TRUE(rig.browser->isUsing(file));
    // Had live run here, the answer would read "Live." instead.
    rig.browser->runAction("live", file, [&](auto o) { answer = o; });  // busy: answered with what is there
    EXPECT_EQ(answer->message, "In Blind.");
    // Finishing with no outcome removes the one on record, and its actions go with it.
    undoDone(std::nullopt);
    EXPECT_FALSE(rig.browser->isUsing(file));
    EXPECT_FALSE(rig.browser->useOutcome(file));

    rig.browser->runAction("live", file, [&](auto o) { answer = o; });  // no outcome now
    EXPECT_FALSE(answer);
}

TEST(SubscriptionUses, ActionsSettleAfterEightTenthsOfASecond) {
    const SubscriptionUseOutcome o = outcomeSaying("x");
    // The bound is inclusive: 790 ms after at is too early, exactly 800 ms is settled.
    EXPECT_FALSE(o.isSettled(o.at.addMSecs(790)));
    EXPECT_TRUE(o.isSettled(o.at.addMSecs(800)));
}

}  // namespace
}  // namespace lumora
