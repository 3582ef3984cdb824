/*
 * Checks the JSON summary a link gives of itself, from a link never started to one connected with
 * outputs, media on the way and an update on offer. Each test puts facts into the scripted app or
 * the link, lets the link learn them where needed, and compares the keys of `summaryJSON()`. Keys
 * without anything to report are left out rather than sent empty, so their absence is tested too.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <QJsonArray>

#include "ScriptedVistrel.h"

using namespace lumora;
using namespace lumora::test;

namespace {

TEST(VistrelLinkSummary, ANeverStartedLinkSaysOnlyWhereItStands) {
    LinkRig rig;
    // The whole object is compared, so a further key for a link that never started would fail
    // here.
    EXPECT_EQ(rig.link->summaryJSON(), (QJsonObject{{"status", "off"}, {"connected", false}, {"where", "thisMac"}}));
}

TEST(VistrelLinkSummary, StatusWordsAndProblems) {
    LinkRig rig(LinkRig::otherComputer("10.0.0.7"));
    rig.peer.local = false;
    rig.peer.authorized = false;
    rig.connect();
    QJsonObject s = rig.link->summaryJSON();
    EXPECT_EQ(s.value("status"), "needs_pairing");
    EXPECT_EQ(s.value("connected"), false);
    EXPECT_EQ(s.value("where"), "otherMac");

    // The app is still unpaired, yet the status changes to the version problem: being too old
    // outranks missing pairing. The 2 s run gives the link time to ask for health again.
    rig.peer.peerHealth.version = "0.0.5";
    rig.run(2);
    s = rig.link->summaryJSON();
    EXPECT_EQ(s.value("status"), "version_mismatch");
    EXPECT_EQ(s.value("problem"), "Vistrel 0.0.5 is too old for this Lumora. Update it to 0.1.0 or newer.");
}

TEST(VistrelLinkSummary, AConnectedLinkReportsTheAppItsOutputsAndFlows) {
    LinkRig rig;
    // The line break inside the name must vanish from the summary, which gives "WordsPC". The
    // escape character in an output's detail below is dropped the same way.
    rig.peer.peerHealth.owner = VistrelClaim{ScreenSource::kestrune, "Words\nPC"};
    rig.peer.peerHealth.looks = {{"lumora", "Welcome"}};
    // Rates are rounded to one decimal: 29.94 gives 29.9, 24.25 gives 24.3 and 29.97 gives 30. The
    // NaN cannot be written as a JSON number, so that output has no fps key.
    rig.peer.peerHealth.outputs = {
        {"left", VistrelHealth::Output::State::running, std::nullopt, 29.94},
        {"right", VistrelHealth::Output::State::failed, QString("No display\x1b"), 24.25},
        {"stray", VistrelHealth::Output::State::missing, std::nullopt, std::numeric_limits<double>::quiet_NaN()},
        {"far", VistrelHealth::Output::State::disabled, std::nullopt, 29.97},
    };
    ScreenLayout layout;
    // "left" appears twice, and the first name wins. Outputs the layout does not know, such as
    // "stray", are named by their id.
    for (auto [id, name] : {std::pair{"left", "Left screen"}, {"right", "Right screen"}, {"left", "Second left"}}) {
        ScreenOutput o;
        o.id = id;
        o.name = name;
        layout.outputs.push_back(o);
    }
    rig.link->takeLayout(layout);
    rig.connect();
    const QJsonObject s = rig.link->summaryJSON();
    EXPECT_EQ(s.value("status"), "connected");
    EXPECT_EQ(s.value("connected"), true);
    EXPECT_EQ(s.value("host"), "Church Mac");
    EXPECT_EQ(s.value("version"), "0.2.0");
    EXPECT_EQ(s.value("on_this_mac"), true);
    EXPECT_EQ(s.value("runs_it"), "Kestrune on WordsPC");
    EXPECT_EQ(s.value("looks"), QJsonObject({{"lumora", "Welcome"}}));
    EXPECT_EQ(s.value("samples_from_picture"), false);
    // No socket was opened here, so the link learns of changes by asking.
    EXPECT_EQ(s.value("updates"), "polled");
    EXPECT_FALSE(s.contains("media_ahead_of_time"));
    // The feed has not been answered, so there is no release to offer.
    EXPECT_FALSE(s.contains("update_available"));
    EXPECT_EQ(s.value("preview"), "GET /screens/preview/<output id> returns that output's latest picture as a JPEG.");
    const QJsonArray outputs = s.value("outputs").toArray();
    ASSERT_EQ(outputs.size(), 4);
    EXPECT_EQ(outputs[0], QJsonObject({{"id", "left"}, {"name", "Left screen"}, {"state", "running"}, {"fps", 29.9}}));
    EXPECT_EQ(outputs[1],
              QJsonObject({{"id", "right"}, {"name", "Right screen"}, {"state", "failed"}, {"detail", "No display"}, {"fps", 24.3}}));
    EXPECT_EQ(outputs[2], QJsonObject({{"id", "stray"}, {"name", "stray"}, {"state", "missing"}}));
    EXPECT_EQ(outputs[3].toObject().value("fps"), 30);
}

TEST(VistrelLinkSummary, MediaAheadOfTimeSaysWhatIsGoing) {
    LinkRig rig;
    rig.link->setPreloadMedia(true);
    rig.connect();
    // With sending ahead turned on but nothing wanted, the key is present and says so.
    EXPECT_EQ(rig.link->summaryJSON().value("media_ahead_of_time"), "all there");
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        // Uploads are held open, and `has` is false in the other answers, so the app seems to lack
        // both files. The first upload therefore stays under way while the summary is read.
        if (r.method == "PUT" && r.path.startsWith(u"/media/")) return std::nullopt;
        auto a = rig.peer.healthy(r);
        a->has = false;
        return a;
    };
    rig.media[hashOf('a')] = {hashOf('a'), "Hymn.mp4"};
    rig.media[hashOf('b')] = {hashOf('b'), "Cross.png"};
    rig.link->takePreload({hashOf('a'), hashOf('b')});
    // Read before the rig runs: nothing is being sent yet, so the files are counted. After the run
    // the name of the file on its way takes the place of the count.
    EXPECT_EQ(rig.link->summaryJSON().value("media_ahead_of_time"), "2 to go");
    rig.run();
    EXPECT_EQ(rig.link->summaryJSON().value("media_ahead_of_time"), "sending Hymn.mp4");
}

TEST(VistrelLinkSummary, AnUpdateIsNamedWhenOneIsOffered) {
    LinkRig rig;
    rig.connect();
    // The scripted app reports 0.2.0, so 0.4.1 is newer and gets named.
    rig.releases->answer(releaseOf("0.4.1"));
    EXPECT_EQ(rig.link->summaryJSON().value("update_available"), "0.4.1");
}

}  // namespace
