/*
 * Runs a VistrelLink against a FakeVistrel app and judges it from both ends: by the link's own
 * status, claim, pairing and samples, and by what the app recorded or logged. Every test makes the
 * app first, builds a PeerLink on it, starts the link and waits with within() for a state before
 * taking the next step, since replies come in their own time. Looks and sample points are handed
 * over only once the link has claimed, connected or opened its events.
 */
#include <chrono>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "FakeVistrel.h"
#include "PeerLink.h"
#include "dmx/UptimeClock.h"
#include "screens/VistrelLink.h"
#include "screens/VistrelScreenColorSource.h"
#include "screens/VistrelTokens.h"
#include "store/StoreTasks.h"

using namespace lumora;
using namespace lumora::test;
using Kind = VistrelLink::Status::Kind;

namespace {

TEST(VistrelLinkPeer, OnThisComputerItClaimsAndLetsGoWithinASecondAtQuit) {
    FakeVistrel app({"--local"});
    ASSERT_TRUE(app.started());
    PeerLink peer(app, onThisComputer());
    peer.link->start();
    ASSERT_TRUE(within(5, [&] { return peer.link->lastClaim().has_value(); }));
    EXPECT_EQ(peer.link->status().kind(), Kind::connected);
    EXPECT_TRUE(peer.link->isLocal());
    const auto claims = requestsTo(app, "POST", "/claim");
    ASSERT_EQ(claims.size(), 1u);
    // The whole body is compared, so a claim that gains or loses a field fails here.
    EXPECT_EQ(claims[0].value("json").toObject(), (QJsonObject{{"app", "lumora"}, {"host", "Front of House"}}));
    // Events opening after the look would send its facts a second time.
    ASSERT_TRUE(within(5, [&] { return peer.link->eventsOpen(); }));

    ScreenLook look;
    look.source = ScreenSource::lumora;
    look.name = QStringLiteral("Welcome");
    peer.link->takeLook(look);
    ASSERT_TRUE(within(5, [&] { return requestsTo(app, "PUT", "/info").size() == 1; }));

    QElapsedTimer quitting;
    quitting.start();
    // The requests below are read without a wait, so quit() must have let go of the claim and
    // emptied the info before it returns. The limit of 1100 ms leaves 600 ms beyond the half
    // second it is given.
    peer.link->quit(0.5);
    EXPECT_LT(quitting.elapsed(), 1100);
    EXPECT_EQ(requestsTo(app, "DELETE", "/claim").size(), 1u);
    const auto infos = requestsTo(app, "PUT", "/info");
    // The first is the look's own, and the second is sent by quit() with no values in it.
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[1].value("json").toObject().value("values").toObject(), QJsonObject());
    EXPECT_TRUE(app.alive());
}

TEST(VistrelLinkPeer, QuitWithTheAppGoneStillEndsWithinASecond) {
    auto app = std::make_unique<FakeVistrel>(QStringList{"--local"});
    ASSERT_TRUE(app->started());
    PeerLink peer(*app, onThisComputer());
    peer.link->start();
    ASSERT_TRUE(within(5, [&] { return peer.link->lastClaim().has_value(); }));
    ScreenLook look;
    look.name = QStringLiteral("Welcome");
    peer.link->takeLook(look);
    // The condition never holds, so this just lets a second pass with the link running before the
    // app goes.
    within(1, [] { return false; });
    // The app is held by pointer so that it can end here while the link lives on and has to quit
    // with nobody answering.
    app.reset();
    QElapsedTimer quitting;
    quitting.start();
    peer.link->quit(0.5);
    EXPECT_LT(quitting.elapsed(), 1100);
    // The claim is forgotten even though the app could not confirm its release.
    EXPECT_FALSE(peer.link->lastClaim());
}

TEST(VistrelLinkPeer, ALookWithTwoPicturesSendsThemFirstUnderTheirHashes) {
    FakeVistrel app({"--local"});
    ASSERT_TRUE(app.started());
    QTemporaryDir files;
    std::map<QString, VistrelLink::MediaFile> media;
    std::vector<QString> hashes;
    for (int i = 0; i < 2; ++i) {
        const QString path = files.filePath(QStringLiteral("picture-%1.png").arg(i));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The pictures are 5000 bytes of "a" and 5001 of "b", so they get different hashes and
        // neither upload can stand for the other.
        const QByteArray bytes = QByteArray(5000 + i, char('a' + i));
        f.write(bytes);
        f.close();
        const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        media[hash] = {path, QStringLiteral("Picture %1").arg(i)};
        hashes.push_back(hash);
    }
    PeerLink peer(app, onThisComputer());
    // The lookup holds media by reference; media is declared before peer and so outlives the link
    // that calls it.
    peer.link->setMedia([&](const QString& h) -> std::optional<VistrelLink::MediaFile> {
        const auto it = media.find(h);
        return it == media.end() ? std::nullopt : std::optional(it->second);
    });
    peer.link->start();
    ASSERT_TRUE(within(5, [&] { return peer.link->status().kind() == Kind::connected; }));
    ScreenLook look;
    look.source = ScreenSource::lumora;
    for (const QString& h : hashes) {
        ScreenLayer l;
        l.id = h.left(6);
        l.canvas = QStringLiteral("main");
        l.media = ScreenMedia::imageMedia(h);
        look.layers.push_back(l);
    }
    peer.link->takeLook(look);
    ASSERT_TRUE(within(5, [&] { return requestsTo(app, "PUT", "/look").size() == 1; }));
    // Counts the uploads recorded ahead of the look. The loop stops at the look, so a picture sent
    // after it leaves the count below 2.
    int before = 0;
    for (const auto& r : app.requests()) {
        if (r.value("path") == "/look") break;
        if (r.value("method") == "PUT" && r.value("path").toString().startsWith("/media/")) {
            EXPECT_EQ("/media/" + r.value("sha256").toString(), r.value("path").toString());
            ++before;
        }
    }
    EXPECT_EQ(before, 2);
    EXPECT_FALSE(peer.link->problem());
    EXPECT_FALSE(peer.link->uploading());
}

TEST(VistrelLinkPeer, SamplesComePushedToTheColourSource) {
    FakeVistrel app({"--local"});
    ASSERT_TRUE(app.started());
    PeerLink peer(app, onThisComputer());
    VistrelScreenColorSource source(peer.link->samples(), peer.clock, 1.5);
    peer.link->start();
    // The broadcast below travels over the events connection, so it must be open first.
    ASSERT_TRUE(within(5, [&] { return peer.link->eventsOpen(); }));
    ScreenSamplePoint point;
    point.id = QStringLiteral("fixture-1");
    point.canvas = QStringLiteral("main");
    peer.link->takeSamples({point});
    // The colour carries no alpha, and the link is expected to fill in 1. The value 0.25 is exact
    // in binary, so comparing for equality works.
    const QJsonObject sample{{"id", "fixture-1"}, {"color", QJsonObject{{"r", 0.25}, {"g", 1}, {"b", 0}}}};
    app.control(QJsonObject{{"broadcast", QJsonObject{{"type", "samples"}, {"samples", QJsonArray{sample}}}}});
    ASSERT_TRUE(within(5, [&] { return peer.link->samples()->sample("fixture-1").has_value(); }));
    EXPECT_EQ(peer.link->samples()->sample("fixture-1")->first, (ScreenColor{0.25, 1, 0, 1}));
    EXPECT_TRUE(app.alive());
}

TEST(VistrelLinkPeer, ATypedAddressPairsWithTheCodeFromTheAppsLog) {
    FakeVistrel app;
    ASSERT_TRUE(app.started());
    VistrelSettings s = onThisComputer();
    s.place = VistrelSettings::Place::otherMac;
    s.address = QStringLiteral("127.0.0.1:%1").arg(app.url().port());
    PeerLink peer(app, s);
    peer.link->start();
    ASSERT_TRUE(within(5, [&] { return peer.link->status().kind() == Kind::needsPairing; }));
    peer.link->askForCode();
    ASSERT_TRUE(within(5, [&] { return peer.link->pairing().kind == VistrelLink::PairingKind::codeShowing; }));
    QString code;
    for (const auto& line : app.log())
        if (line.contains("code")) code = line.value("code").toString();
    // The loop keeps the last code logged. If none was logged, code is still empty and its size of
    // 0 stops the test here.
    ASSERT_EQ(code.size(), 6);
    peer.link->pair(code);
    ASSERT_TRUE(within(5, [&] { return peer.link->status().kind() == Kind::connected; }));
    // Pairing must have stored a token under this name and address; unpair() below must remove the
    // same one as well as change the status.
    EXPECT_TRUE(peer.tokens->token("Stage Mac", app.url()));

    peer.link->unpair();
    ASSERT_TRUE(within(5, [&] { return peer.link->status().kind() == Kind::needsPairing; }));
    EXPECT_FALSE(peer.tokens->token("Stage Mac", app.url()));
    EXPECT_TRUE(app.alive());
}

}  // namespace
