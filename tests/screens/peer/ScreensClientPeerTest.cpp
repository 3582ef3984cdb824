/*
 * Drives a real ScreensClient over HTTP against a fake screens app in three tests, checking both
 * the replies the client hands back and the requests the app logged. A client first gets its token
 * by pairing, or starts with one, or talks to an app started with --local that needs none. Calls
 * run one at a time through await, so the app's log keeps their order and can be compared by
 * index. Faults are set in the app through control() before the call that is to meet them. The
 * last test watches this process's peak memory while a large file goes up.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include "FakeVistrel.h"
#include "model/screens/ScreenSample.h"
#include "screens/ScreensProtocol.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Kilobytes of the process's peak resident memory.
qint64 peakResidentKiB() {
    // This is a Linux file. VmHWM is a high-water mark that does not fall, so the difference of
    // two readings is how far the peak rose between them. The result is -1 if the file can't be
    // opened or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // The 6 skips "VmHWM:" itself. From "VmHWM:   5120 kB" that leaves "5120 kB" after trimming,
    // and the part before the space gives 5120.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Runs both halves of pairing and returns the token, or an empty string if either half fails, so a
// caller needs just one check. The app shows its code to a person and not in its reply, so the
// code is read from the app's log; the last one logged wins.
QString pairedToken(FakeVistrel& app, ScreensClient& client) {
    const auto asked = await<ScreensDone>([&](auto done) { client.requestPairing(QStringLiteral("Lumora on Desk"), done); });
    if (!asked || !asked->ok()) return {};
    QString code;
    for (const auto& line : app.log())
        if (line.contains(QStringLiteral("code"))) code = line.value(QStringLiteral("code")).toString();
    const auto token = await<QString>([&](auto done) { client.pair(code, QStringLiteral("CLIENT-ID"), QStringLiteral("Lumora on Desk"), done); });
    return token && token->ok() ? token->value() : QString();
}

}  // namespace

TEST(ScreensClientPeer, EachRequestReachesTheAppAsItLoggedIt) {
    FakeVistrel app;
    ASSERT_TRUE(app.started()) << "the fake screens app needs /usr/bin/python3 with python3-aiohttp";
    ScreensClient client(app.url());
    // Pairing has to be the first thing sent: its two requests are rows 0 and 1 of the table
    // below, the ones without a token.
    const QString token = pairedToken(app, client);
    ASSERT_FALSE(token.isEmpty());
    // The client keeps the token it was given, which is why the calls below carry it without being
    // told.
    EXPECT_EQ(client.token(), token);

    QTemporaryDir dir;
    // The extension is in capitals on purpose of the check below: the upload must still be sent as
    // image/png.
    const QString picture = dir.filePath(QStringLiteral("Cross.PNG"));
    QImage image(32, 18, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture, "PNG"));
    const QString hash = ScreensClient::mediaHash(picture);

    const auto health = await<ScreensClient::HealthReply>([&](auto done) { client.health(done); });
    ASSERT_TRUE(health && health->ok());
    EXPECT_TRUE(health->value().authorized);
    // The app was started without --local, so this client is let in by its token alone.
    EXPECT_FALSE(health->value().local);
    EXPECT_EQ(health->value().health.outputs.size(), 2u);

    ScreenLook look;
    const auto lookReply = await<ScreensClient::LookReply>([&](auto done) { client.sendLook(look, done); });
    ASSERT_TRUE(lookReply && lookReply->ok()) << lookReply->failure().message.toStdString();
    EXPECT_TRUE(lookReply->value().missingMedia.empty());

    // Asking for a file the app lacks is a successful call with the value false, not a failure.
    const auto absent = await<bool>([&](auto done) { client.hasMedia(hash, done); });
    ASSERT_TRUE(absent && absent->ok());
    EXPECT_FALSE(absent->value());
    std::vector<double> heard;
    const auto uploaded = await<QString>([&](auto done) {
        client.upload(picture, hash, std::nullopt, [&](double p) { heard.push_back(p); }, done);
    });
    ASSERT_TRUE(uploaded && uploaded->ok()) << uploaded->failure().message.toStdString();
    EXPECT_EQ(uploaded->value(), hash);
    // Progress is a fraction of the whole, so no report may pass 1.
    for (double p : heard) EXPECT_LE(p, 1.0);
    const auto present = await<bool>([&](auto done) { client.hasMedia(hash, done); });
    ASSERT_TRUE(present && present->ok());
    EXPECT_TRUE(present->value());

    // The list names the file just uploaded and one name of 64 zeros that was not, so the app must
    // report just the second as missing.
    const QJsonObject keep{{"source", "lumora"}, {"hashes", QJsonArray{hash, QString(64, u'0')}}};
    const auto kept = await<ScreensClient::Reply>([&](auto done) { client.sendJSON("PUT", QStringLiteral("/media/keep"), keep, done); });
    ASSERT_TRUE(kept && kept->ok());
    EXPECT_EQ(vistrel::readStringList(kept->value().body, QStringLiteral("missing")), std::vector<QString>{QString(64, u'0')});

    const auto samples = await<ScreensClient::Reply>([&](auto done) { client.send("GET", QStringLiteral("/samples"), done); });
    ASSERT_TRUE(samples && samples->ok());
    const auto read = vistrel::readSamples(samples->value().body);
    ASSERT_TRUE(read.ok()) << read.failure().message.toStdString();
    EXPECT_EQ(read.value().at(0).id, QStringLiteral("fixture-1"));

    ScreenInfoUpdate info;
    info.source = QStringLiteral("lumora");
    info.replace = true;
    EXPECT_TRUE(await<ScreensDone>([&](auto done) { client.sendInfo(info, done); })->ok());
    EXPECT_TRUE(await<ScreensDone>([&](auto done) { client.requestUpdateCheck(done); })->ok());
    // The output's name and the number after it stay two path segments: the slash must arrive as
    // /preview/right/2. The bytes FF D8 open a JPEG.
    const auto jpeg = await<QByteArray>([&](auto done) { client.preview(QStringLiteral("right/2"), done); });
    ASSERT_TRUE(jpeg && jpeg->ok()) << jpeg->failure().message.toStdString();
    EXPECT_TRUE(jpeg->value().startsWith("\xff\xd8"));
    const auto removed = await<ScreensClient::Reply>([&](auto done) { client.send("DELETE", QStringLiteral("/media/") + hash, done); });
    EXPECT_TRUE(removed && removed->ok());

    struct Want {
        const char* method;
        QString path;
        const char* contentType;  // nullptr: none
        bool bearer;
    };
    // One row for each request above, in the order sent. HEAD stands twice because hasMedia is
    // asked before and after the upload. A call added above needs its row at the same place here.
    const std::vector<Want> wants = {
        {"POST", "/pair/request", "application/json", false},
        {"POST", "/pair", "application/json", false},
        {"GET", "/health", nullptr, true},
        {"PUT", "/look", "application/json", true},
        {"HEAD", "/media/" + hash, nullptr, true},
        {"PUT", "/media/" + hash, "image/png", true},
        {"HEAD", "/media/" + hash, nullptr, true},
        {"PUT", "/media/keep", "application/json", true},
        {"GET", "/samples", nullptr, true},
        {"PUT", "/info", "application/json", true},
        {"POST", "/update/check", nullptr, true},
        {"GET", "/preview/right/2", nullptr, true},
        {"DELETE", "/media/" + hash, nullptr, true},
    };
    const auto logged = app.requests();
    // The loop and the fixed indexes below read logged by position, so a wrong count has to end
    // the test here.
    ASSERT_EQ(logged.size(), wants.size());
    for (size_t i = 0; i < wants.size(); ++i) {
        SCOPED_TRACE(wants[i].path.toStdString());
        const QJsonObject headers = logged[i].value(QStringLiteral("headers")).toObject();
        EXPECT_EQ(logged[i].value(QStringLiteral("method")).toString(), QString::fromLatin1(wants[i].method));
        EXPECT_EQ(logged[i].value(QStringLiteral("path")).toString(), wants[i].path);
        EXPECT_EQ(headers.value(QStringLiteral("x-vistrel-control")).toString(), QStringLiteral("1"));
        // A header the app did not log reads as an empty string, so comparing with QString()
        // checks that it was not sent.
        EXPECT_EQ(headers.value(QStringLiteral("content-type")).toString(),
                  wants[i].contentType ? QString::fromLatin1(wants[i].contentType) : QString());
        EXPECT_EQ(headers.value(QStringLiteral("authorization")).toString(), wants[i].bearer ? "Bearer " + token : QString());
    }
    // The code differs from run to run and is copied from the log itself; the comparison still
    // proves that the body has these three keys and no others.
    EXPECT_EQ(logged[1].value(QStringLiteral("json")).toObject(),
              (QJsonObject{{"code", logged[1].value("json")["code"]}, {"id", "CLIENT-ID"}, {"name", "Lumora on Desk"}}));
    // Row 5 is the upload and row 7 the keep list.
    EXPECT_EQ(logged[5].value(QStringLiteral("sha256")).toString(), hash);
    EXPECT_EQ(logged[7].value(QStringLiteral("json")).toObject(), keep);
    EXPECT_TRUE(app.alive());
}

TEST(ScreensClientPeer, EachFaultEndsInItsFailure) {
    FakeVistrel app;
    ASSERT_TRUE(app.started());
    // With prefix set, want.message is only the beginning of the expected text, for messages that
    // end in details or were cut short.
    struct Case {
        const char* name;
        QJsonObject fault;
        ScreensFailure want;
        bool prefix = false;
    };
    // Status 0 marks failures that are not the app's own refusal: bytes that aren't HTTP, a lost
    // connection, a body too large, or a 200 that doesn't read. Otherwise each field falls back by
    // itself: in "wrong types" the number 3 gives way to "Unauthorized" and the string "no" to
    // true, as for a plain 401, while a real false in "only needsPairing" is kept.
    const std::vector<Case> cases = {
        {"empty 500", {{"status", 500}, {"body", ""}}, {500, "Internal server error", false}},
        {"not JSON", {{"status", 502}, {"body", "<html>oops</html>"}}, {502, "Bad gateway", false}},
        {"wrong types", {{"status", 401}, {"body", QJsonObject{{"error", 3}, {"needsPairing", "no"}}}}, {401, "Unauthorized", true}},
        {"only error", {{"status", 503}, {"body", QJsonObject{{"error", "Busy"}}}}, {503, "Busy", false}},
        {"only needsPairing", {{"status", 401}, {"body", QJsonObject{{"needsPairing", false}}}}, {401, "Unauthorized", false}},
        {"hostile text", {{"status", 400}, {"body", QJsonObject{{"error", "<b>\x1b[2J" + QString(100'000, u'x') + "</b>"}}}},
         {400, "<b>[2J", false}, true},
        {"a 200 without the record", {{"status", 200}, {"body", QJsonObject{{"app", 5}}}},
         {0, "Vistrel’s reply didn’t read as VistrelHealth: ", false}, true},
        {"non-HTTP bytes", {{"raw", "nonhttp"}}, {0, "Vistrel didn’t answer in HTTP.", false}},
        {"closed mid-reply", {{"raw", "close-mid"}}, {0, "Can’t reach Vistrel: ", false}, true},
        {"redirect", {{"raw", "redirect"}}, {302, "Found", false}},
        {"64 MiB body", {{"raw", "huge"}}, {0, "Vistrel’s reply was too large.", false}},
    };
    ScreensClient client(app.url(), QStringLiteral("t"));
    // One client serves all cases, so each also shows that the fault before it, even a broken
    // connection, left the client usable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.control({{"faults", QJsonObject{{"/health", c.fault}}}});
        const auto r = await<ScreensClient::HealthReply>([&](auto done) { client.health(done); });
        // An empty optional means that no answer came in time, which is different from an answer
        // that is a failure.
        ASSERT_TRUE(r.has_value());
        ASSERT_FALSE(r->ok());
        EXPECT_EQ(r->failure().status, c.want.status);
        EXPECT_EQ(r->failure().needsPairing, c.want.needsPairing);
        if (c.prefix) EXPECT_TRUE(r->failure().message.startsWith(c.want.message)) << r->failure().message.toStdString();
        else EXPECT_EQ(r->failure().message, c.want.message);
        // The hostile case sends over 100,000 characters, so this bound shows that the text is cut
        // before it can reach a window.
        EXPECT_LE(r->failure().message.size(), 330);
    }
    // The app's own refusal of a request without a token, and the redirect never followed.
    ScreensClient stranger(app.url());
    const auto refused = await<ScreensDone>([&](auto done) { stranger.requestUpdateCheck(done); });
    ASSERT_TRUE(refused && !refused->ok());
    EXPECT_EQ(refused->failure(), (ScreensFailure{401, "Unauthorized", true}));
    for (const auto& line : app.requests()) EXPECT_NE(line.value(QStringLiteral("path")).toString(), QStringLiteral("/elsewhere"));
    EXPECT_TRUE(app.alive());
}

TEST(ScreensClientPeer, AQuarterGibibyteUploadStreamsFromTheFile) {
    // With --local the app takes the upload from a client that has no token.
    FakeVistrel app({QStringLiteral("--local")});
    ASSERT_TRUE(app.started());
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("long.mov"));
    {
        QFile f(video);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(256LL << 20));  // sparse: the page cache, not this process, holds it
    }
    // Hashing comes before the first memory reading, so whatever it needs is already in that peak
    // and the difference covers the upload alone.
    const QString hash = ScreensClient::mediaHash(video);
    const qint64 before = peakResidentKiB();
    ScreensClient client(app.url());
    double last = 0;
    // The last argument gives this call 60 seconds, for the large body.
    const auto r = await<QString>([&](auto done) {
        client.upload(video, hash, std::nullopt, [&](double p) { last = p; }, done);
    }, 60);
    ASSERT_TRUE(r && r->ok()) << (r ? r->failure().message.toStdString() : "no answer");
    // Both readings are in KiB, so the limit is 32 MiB, an eighth of the file. Holding the whole
    // file in memory would add 262,144 KiB.
    EXPECT_LT(peakResidentKiB() - before, 32 * 1024);
    EXPECT_DOUBLE_EQ(last, 1.0);
    const auto logged = app.requests();
    ASSERT_FALSE(logged.empty());
    // JSON numbers are doubles; 268,435,456 is held exactly, so plain equality is enough.
    EXPECT_EQ(logged.back().value(QStringLiteral("size")).toDouble(), double(256LL << 20));
    EXPECT_EQ(logged.back().value(QStringLiteral("sha256")).toString(), hash);
    EXPECT_EQ(logged.back().value(QStringLiteral("headers")).toObject().value("content-type").toString(), QStringLiteral("video/quicktime"));
    EXPECT_TRUE(app.alive());
}
