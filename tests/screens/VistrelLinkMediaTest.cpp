/*
 * Drives a VistrelLink against a scripted screens app to check how a look's media reach the app,
 * and how the link settles which media the app keeps or drops. A test fills the library and the
 * app's answers, hands over a look, a keep list or a forget request, lets time pass with run(),
 * then compares the request log and the link's state. Answers are looked up when a request comes
 * in, so they must be in place before the run that needs them.
 */
#include <gtest/gtest.h>

#include "ScriptedVistrel.h"

using namespace lumora;
using namespace lumora::test;
using LinkKind = VistrelLink::Status::Kind;

namespace {

// Makes one picture layer per asset, in the given order, which is also the order the uploads are
// expected in. A layer id takes just the first two characters of its asset, so assets that begin
// alike would share an id.
ScreenLook pictureLook(std::vector<QString> assets, QString name = "Pictures") {
    ScreenLook look;
    look.source = ScreenSource::lumora;
    look.name = name;
    for (const QString& a : assets) {
        ScreenLayer l;
        l.id = "l" + a.left(2);
        l.canvas = "main";
        l.media = ScreenMedia::imageMedia(a);
        look.layers.push_back(l);
    }
    return look;
}

// Connected to a screens app that holds nothing, with these requests answered as given.
struct MediaRig : LinkRig {
    std::map<QString, ScriptedAnswer> answers;  // by "METHOD path"
    std::set<QString> held;                      // hashes the app holds

    MediaRig() {
        peer.respond = [this](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
            // A scripted answer wins and returns early, so a PUT refused this way never enters its
            // hash in held.
            if (const auto it = answers.find(r.line()); it != answers.end()) return it->second;
            auto a = peer.healthy(r);
            if (r.method == "HEAD") a->has = held.contains(r.path.mid(7));
            // The keep list is a PUT under the same prefix but names no file, so it must not be
            // remembered as one. mid(7) cuts off "/media/".
            if (r.method == "PUT" && r.path.startsWith(u"/media/") && r.path != u"/media/keep") held.insert(r.path.mid(7));
            return a;
        };
        connect();
        run(0.01);
        // Drops the requests made while connecting, so the exact lists below begin with the test's
        // own work.
        peer.clearLog();
    }
};

TEST(VistrelLinkMedia, TheLooksPicturesGoUpBeforeTheLook) {
    MediaRig rig;
    rig.media[hashOf('1')] = {hashOf('1'), "Sunrise.jpg"};
    rig.media[hashOf('2')] = {hashOf('2'), "Cross.png"};
    rig.held.insert(hashOf('2'));
    rig.link->takeLook(pictureLook({hashOf('1'), hashOf('2')}));
    rig.run();
    // The missing file takes four requests: asked for, hashed, asked for again under the hash just
    // computed, then sent. The held one takes a single HEAD and is not even hashed. The look goes
    // last.
    EXPECT_EQ(rig.peer.linesWithout("/info"),
              (std::vector<QString>{"HEAD /media/" + hashOf('1'), "HASH hash:" + hashOf('1'), "HEAD /media/" + hashOf('1'),
                                    "PUT /media/" + hashOf('1'), "HEAD /media/" + hashOf('2'), "PUT /look"}));
    EXPECT_FALSE(rig.link->uploading());

    // Known now: the next look asks nothing first.
    rig.peer.clearLog();
    rig.link->takeLook(pictureLook({hashOf('2'), hashOf('1')}, "Again"));
    rig.run();
    EXPECT_EQ(rig.peer.linesWithout("/info"), (std::vector<QString>{"PUT /look"}));
}

TEST(VistrelLinkMedia, AFileThatChangedGoesUpUnderItsNewHash) {
    MediaRig rig;
    VistrelLogLines log;
    rig.media[hashOf('1')] = {hashOf('9'), "Sunrise.jpg"};  // the scripted hash is the path's
    rig.link->takeLook(pictureLook({hashOf('1')}));
    rig.run();
    EXPECT_EQ(rig.peer.count("PUT /media/" + hashOf('9')), 1);
    EXPECT_EQ(log.containing("media " + hashOf('1') + " hashed as " + hashOf('9') + " on the way out"), 1);
    rig.link->takeLook(pictureLook({hashOf('1')}, "Again"));
    rig.run();
    // One HEAD for each look. Had the library's hash counted as known after the first upload, the
    // second look would not have asked and the count would stay at 1.
    EXPECT_EQ(rig.peer.count("HEAD /media/" + hashOf('1')), 2);  // only the sent hash became known
}

TEST(VistrelLinkMedia, EachOutcomeOfAnUploadIsShownOrPassedOn) {
    struct Case {
        const char* name;
        // The request line to answer differently and its answer; nullopt leaves the app healthy.
        std::optional<std::pair<QString, ScriptedAnswer>> answer;
        bool inLibrary;
        std::optional<QString> problem;
        // 0 means the look is held back, 1 that it goes out despite a file that didn't.
        int lookPushes;
        LinkKind status;
    };
    const QString put = "PUT /media/" + hashOf('1');
    ScriptedAnswer unreadable;
    unreadable.why = "No such file or directory";
    // A missing library entry, a 413 and an unreadable file each cost one backdrop: the look still
    // goes and problem() says why. The answers with code 0 and 401 stop the look and set no
    // problem, and of these just the 401 changes the status, to needsPairing.
    const Case cases[] = {
        {"sent", std::nullopt, true, std::nullopt, 1, LinkKind::connected},
        {"not in the library", std::nullopt, false,
         QString("A backdrop names media that isn’t in the library any more, so Vistrel can’t show it."), 1, LinkKind::connected},
        {"turned down", std::pair{put, ScriptedAnswer::refused(413, "Payload Too Large")}, true,
         QString("“Sunrise.jpg” didn’t go to Vistrel: Payload Too Large"), 1, LinkKind::connected},
        {"unreadable", std::pair{"HASH hash:" + hashOf('1'), unreadable}, true,
         QString("“Sunrise.jpg” couldn’t be read: No such file or directory"), 1, LinkKind::connected},
        {"no media type", std::pair{put, ScriptedAnswer::refused(0, "Vistrel can’t take “Sunrise.xyz”.")}, true, std::nullopt, 0,
         LinkKind::connected},
        {"pairing wanted", std::pair{put, ScriptedAnswer::refused(401, "Unauthorized", true)}, true, std::nullopt, 0,
         LinkKind::needsPairing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig per case, since hashes known or held from one case would spare the next its
        // upload.
        MediaRig rig;
        if (c.inLibrary) rig.media[hashOf('1')] = {hashOf('1'), "Sunrise.jpg"};
        if (c.answer) rig.answers[c.answer->first] = c.answer->second;
        rig.link->takeLook(pictureLook({hashOf('1')}));
        rig.run();
        EXPECT_EQ(rig.link->problem(), c.problem);
        EXPECT_EQ(rig.peer.count("PUT /look"), c.lookPushes);
        EXPECT_FALSE(rig.link->uploading());
        EXPECT_EQ(rig.status(), c.status);
    }
}

TEST(VistrelLinkMedia, OnlyMissingHashesTheLookNamesAreUploaded) {
    MediaRig rig;
    // The app says on HEAD that it holds the file, so the look goes out without an upload and the
    // missing list in its reply is what starts the work.
    rig.held.insert(hashOf('1'));
    rig.media[hashOf('1')] = {hashOf('1'), "Sunrise.jpg"};
    // In the library, but not in the look. Hashing puts the file's path in the log, so touching
    // this entry would show up as "shadow" in the last check.
    rig.media[hashOf('b')] = {"/etc/shadow", "Not asked for"};
    ScriptedAnswer reply;
    reply.look.health = rig.peer.peerHealth;
    reply.look.missingMedia = {hashOf('1'), hashOf('b'), "../../x", hashOf('1').toUpper(), hashOf('1')};
    rig.answers["PUT /look"] = reply;
    rig.link->takeLook(pictureLook({hashOf('1')}));
    rig.run();
    // The look's hash is named more than once in the reply, yet the file is read once, and the
    // look is not pushed a second time.
    EXPECT_EQ(rig.peer.count("HASH hash:" + hashOf('1')), 1);
    EXPECT_EQ(rig.peer.count("PUT /look"), 1);
    for (const auto& r : rig.peer.log) EXPECT_FALSE(r.path.contains("shadow") || r.path.contains(".."));
}

// Words that name no media of the look ask for no file, and the status says the backdrop can't show.
TEST(VistrelLinkMedia, MissingMediaThatAreNoHashesOfTheLookAreSaidNotAskedFor) {
    // A wrong path, a hash one character short and the look's own hash in capitals. The look uses
    // a letter here because capitals change nothing in a digit, so this shows that the match minds
    // case.
    for (const QString& word : {QString("../health"), hashOf('1').left(63), hashOf('a').toUpper()}) {
        SCOPED_TRACE(word.toStdString());
        MediaRig rig;
        rig.held.insert(hashOf('a'));
        rig.media[hashOf('a')] = {hashOf('a'), "Sunrise.jpg"};
        ScriptedAnswer reply;
        reply.look.health = rig.peer.peerHealth;
        reply.look.missingMedia = {word};
        rig.answers["PUT /look"] = reply;
        rig.link->takeLook(pictureLook({hashOf('a')}));
        rig.run();
        // Nothing follows the look: no further HEAD and no hashing for the word in the reply.
        EXPECT_EQ(rig.peer.linesWithout("/info"), (std::vector<QString>{"HEAD /media/" + hashOf('a'), "PUT /look"}));
        EXPECT_EQ(rig.link->problem(),
                  QString("A backdrop names media that isn’t in the library any more, so Vistrel can’t show it."));
        EXPECT_EQ(rig.status(), LinkKind::connected);
    }
}

TEST(VistrelLinkMedia, TheKeepListReportsOnlyItsOwnMissingHashes) {
    struct Case {
        const char* name;
        QByteArray body;
        QStringList missing;
    };
    const QString a = hashOf('a'), b = hashOf('b');
    // A body that isn't JSON counts like one without a missing list. In the last case b comes
    // twice and is reported once, while f and x are dropped because the keep list holds just a and
    // b.
    const Case cases[] = {
        {"empty object", "{}", {}},
        {"not JSON", "<html>", {}},
        {"one missing", QByteArray("{\"missing\":[\"") + b.toLatin1() + "\"]}", {b}},
        {"strangers and repeats", QByteArray("{\"missing\":[\"") + b.toLatin1() + "\",\"" + b.toLatin1() + "\",\"" +
                                      hashOf('f').toLatin1() + "\",\"x\"]}", {b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaRig rig;
        ScriptedAnswer reply;
        reply.body = c.body;
        rig.answers["PUT /media/keep"] = reply;
        rig.link->takeKeep({a, b});
        rig.run();
        EXPECT_EQ(rig.link->keepMissing(), c.missing);
        EXPECT_EQ(rig.peer.log.back().body,
                  QJsonValue(QJsonObject{{"source", "lumora"}, {"hashes", QJsonArray{a, b}}}));
    }
}

TEST(VistrelLinkMedia, ForgetRequestsWaitForTheKeepListAndTakeGoneAsDone) {
    MediaRig rig;
    // Copies the rig's own answers before replacing them; calling rig.peer.respond inside would
    // call this lambda again without end. nullopt leaves the keep request open until release().
    rig.peer.respond = [&, healthy = rig.peer.respond](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        if (r.path == u"/media/keep") return std::nullopt;
        if (r.method == "DELETE") return ScriptedAnswer::refused(409, "still showing it");
        return healthy(r);
    };
    rig.link->takeKeep({hashOf('a')});
    rig.run();
    rig.link->forget(hashOf('c'));
    rig.link->forget(hashOf('d'));
    rig.link->takeKeep({hashOf('e')});
    rig.run();
    // With the first keep list unanswered, the two forgets and the second list all wait.
    EXPECT_EQ(rig.peer.lines(), (std::vector<QString>{"PUT /media/keep"}));
    // Answers the first list, which lets the second out. That one is held too, so the deletes go
    // only after the next release, in the order they were asked for.
    rig.peer.release({});
    rig.run();
    rig.peer.release({});
    rig.run();
    EXPECT_EQ(rig.peer.lines(), (std::vector<QString>{"PUT /media/keep", "PUT /media/keep", "DELETE /media/" + hashOf('c'),
                                                      "DELETE /media/" + hashOf('d')}));
    // The 409 ended the first request for c without a retry, so asking again sends a second
    // DELETE.
    rig.link->forget(hashOf('c'));  // done with: may be asked again
    rig.run();
    EXPECT_EQ(rig.peer.count("DELETE /media/" + hashOf('c')), 2);
}

}  // namespace
