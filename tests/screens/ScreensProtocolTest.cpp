/*
 * Checks the functions that build the screens app's addresses and turn its replies into records,
 * lists or failures, without a socket or an event loop. Lenient readers fall back to defaults or
 * an empty list when a body is wrong, while strict ones fail and name the record they wanted.
 * Refusals are made from a status and, where there is one, the body, and the peer's text is
 * cleaned and cut before it is shown.
 */
#include "screens/ScreensProtocol.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::vistrel;

TEST(ScreensProtocol, EndpointUrlsHaveOneSlashBeforeThePath) {
    struct Case {
        const char* base;
        const char* path;
        const char* want;  // nullptr: no URL
    };
    const Case cases[] = {
        {"http://h:51771", "/health", "http://h:51771/health"},
        {"http://h:51771/", "/health", "http://h:51771/health"},
        {"http://h:51771//", "/health", "http://h:51771/health"},
        {"http://h:51771///", "/info", "http://h:51771/info"},
        {"https://10.0.0.5:8080", "/update/check", "https://10.0.0.5:8080/update/check"},
        {"http://[fe80::1]:51771", "/events", "http://[fe80::1]:51771/events"},
        {"", "/health", nullptr},
        {"http://h:51771", "/media/a b", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + c.path);
        const auto url = endpointUrl(QUrl(QString::fromUtf8(c.base)), QString::fromUtf8(c.path));
        if (!c.want) {
            EXPECT_FALSE(url.has_value());
            continue;
        }
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toString(), QString::fromUtf8(c.want));
    }
    EXPECT_EQ(thisMac().toString(), QStringLiteral("http://127.0.0.1:51771"));
}

TEST(ScreensProtocol, RefusalsTakeTheBodysWordsElseOurOwnTable) {
    struct Case {
        int status;
        QByteArray body;
        ScreensFailure want;
    };
    // needsPairing follows the body if that reads, and otherwise the status: true for 401, false
    // for the rest. So a 401 whose body says false stays false, and a 500 whose body says true is
    // true. With an error of 5 that same 500 falls back to false, since the body no longer counts.
    // A status without words of its own, such as 418, gets general ones.
    const Case cases[] = {
        {503, R"({"error":"Busy"})", {503, "Busy", false}},
        {401, R"({"error":"Busy"})", {401, "Busy", true}},
        {401, R"({"needsPairing":false})", {401, "Unauthorized", false}},
        {401, "", {401, "Unauthorized", true}},
        {403, R"({"error":"No control header"})", {403, "No control header", false}},
        {500, R"({"needsPairing":true})", {500, "Internal server error", true}},
        {404, "not json", {404, "Not found", false}},
        {404, "[1,2]", {404, "Not found", false}},
        // A key of the wrong type spoils the whole reply.
        {401, R"({"error":"x","needsPairing":"yes"})", {401, "Unauthorized", true}},
        {500, R"({"error":5,"needsPairing":true})", {500, "Internal server error", false}},
        {302, "", {302, "Found", false}},
        {418, "", {418, "Client error", false}},
        // The peer's text reaches the operator without control characters.
        {400, "{\"error\":\"bad\\u0007 \\u001b[31mred\\nline\"}", {400, "bad [31mredline", false}},
        // An error that cleans away to nothing gives our own words for the status.
        {400, "{\"error\":\"\\u0010\\u0000\"}", {400, "Bad request", false}},
        {503, R"({"error":"  "})", {503, "Service unavailable", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Several rows share a status, so the body is traced too, to tell which one failed.
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(refusal(c.status, c.body), c.want);
    }
}

TEST(ScreensProtocol, PeerTextsAreCutToThreeHundredCharacters) {
    const QString hostile = QString(100'000, u'é');
    const QString shown = peerText(hostile);
    // The limit counts the ellipsis: 299 characters of the text are kept and the mark is the
    // 300th.
    EXPECT_EQ(shown.size(), 300);
    EXPECT_TRUE(shown.endsWith(u'…'));
    // A character outside the basic plane is never split.
    const QString emoji = QString(298, u'a') + QStringLiteral("😀😀");
    // Size is counted in UTF-16 units, and each emoji takes two, so this text has 298 + 4 = 302. A
    // plain cut after 299 would leave half an emoji before the ellipsis; the unit at size - 2 is
    // the one just before that mark.
    EXPECT_FALSE(peerText(emoji).at(peerText(emoji).size() - 2).isHighSurrogate());
}

TEST(ScreensProtocol, HealthExtrasReadKeyByKey) {
    struct Case {
        QByteArray body;
        bool authorized, local;
        std::optional<double> clock;
        bool messages;
    };
    // A key of the wrong type loses only itself: with the clock as "noon", authorized, local and
    // messages still read. Nothing is converted, so "yes" and 1 are not true. A body that is no
    // object gives every default.
    const Case cases[] = {
        {R"({"app":"Vistrel"})", false, false, std::nullopt, false},
        {R"({"authorized":true,"local":true,"clock":12.5,"messages":{}})", true, true, 12.5, true},
        {R"({"authorized":true,"local":true,"clock":"noon","messages":{}})", true, true, std::nullopt, true},
        {R"({"authorized":"yes","local":1,"clock":3})", false, false, 3.0, false},
        {"[true]", false, false, std::nullopt, false},
        {"", false, false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const HealthExtra x = readHealthExtra(c.body);
        EXPECT_EQ(x.authorized, c.authorized);
        EXPECT_EQ(x.local, c.local);
        EXPECT_EQ(x.clock, c.clock);
        EXPECT_EQ(x.messages.has_value(), c.messages);
    }
}

TEST(ScreensProtocol, StringListsReadWholeOrEmpty) {
    struct Case {
        QByteArray body;
        std::vector<QString> want;
    };
    const Case cases[] = {
        {R"({"missingMedia":["a","b"]})", {"a", "b"}},
        {R"({"missingMedia":["a",2]})", {}},
        {R"({"missingMedia":"a"})", {}},
        {R"({})", {}},
        {"garbage", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // One wrong element empties the list: ["a",2] gives nothing, not "a", so a caller never
        // takes a part for the whole. It also can't tell an unreadable reply from an empty list.
        EXPECT_EQ(readStringList(c.body, QStringLiteral("missingMedia")), c.want);
    }
}

TEST(ScreensProtocol, StrictReadersNameTheRecordTheyMissed) {
    const QByteArray health = R"({"app":"Vistrel","version":"1.0","host":"Stage","layoutRevision":3,"outputs":[],"looks":{}})";
    ASSERT_TRUE(readHealth(health).ok());
    EXPECT_EQ(readHealth(health).value().layoutRevision, 3);

    struct Case {
        QByteArray body;
        const char* prefix;
    };
    // The second body names the right app but lacks the other fields, and the strict reader
    // refuses it; the lenient one above accepts the same bytes.
    const Case cases[] = {
        {"", "Vistrel’s reply didn’t read as VistrelHealth: "},
        {R"({"app":"Vistrel"})", "Vistrel’s reply didn’t read as VistrelHealth: "},
        {"[]", "Vistrel’s reply didn’t read as VistrelHealth: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const auto r = readHealth(c.body);
        ASSERT_FALSE(r.ok());
        // No refusal came from the peer, so there is no status to report and no reason to ask for
        // pairing.
        EXPECT_EQ(r.failure().status, 0);
        EXPECT_FALSE(r.failure().needsPairing);
        EXPECT_TRUE(r.failure().message.startsWith(QString::fromUtf8(c.prefix))) << r.failure().message.toStdString();
    }

    EXPECT_EQ(readPairToken(R"({"token":"t0k"})").value(), QStringLiteral("t0k"));
    // A missing token, one of the wrong type and a body that isn't JSON all end in the same
    // failure.
    for (const QByteArray body : {QByteArray("{}"), QByteArray(R"({"token":7})"), QByteArray("x")}) {
        const auto r = readPairToken(body);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.failure().message.startsWith(QStringLiteral("Vistrel’s reply didn’t read as Reply: ")));
    }

    // The colour comes without an alpha and must still read.
    const auto samples = readSamples(R"([{"id":"p1","color":{"r":1,"g":0,"b":0}}])");
    ASSERT_TRUE(samples.ok()) << samples.failure().message.toStdString();
    EXPECT_EQ(samples.value().size(), 1u);
    // One element that is no sample fails the whole array, even though the first is good.
    const auto bad = readSamples(R"([{"id":"p1","color":{"r":1,"g":0,"b":0}}, 5])");
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(bad.failure().message.startsWith(QStringLiteral("Vistrel’s reply didn’t read as Array<ScreenSample>: ")));
}

TEST(ScreensProtocol, MediaTypesByExtensionInAnyCase) {
    struct Case {
        const char* extension;
        const char* type;  // nullptr: none
    };
    // Case is ignored but nothing is trimmed: "MOV" has a type, while "mov " with a space at its
    // end has none.
    const Case cases[] = {
        {"png", "image/png"}, {"JPG", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
        {"heic", "image/heic"}, {"heif", "image/heif"}, {"tif", "image/tiff"}, {"TIFF", "image/tiff"},
        {"webp", "image/webp"}, {"bmp", "image/bmp"}, {"mp4", "video/mp4"}, {"m4v", "video/x-m4v"},
        {"MOV", "video/quicktime"}, {"txt", nullptr}, {"", nullptr}, {"mov ", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const auto t = mediaTypeForExtension(QString::fromUtf8(c.extension));
        if (c.type) EXPECT_EQ(t, QString::fromUtf8(c.type));
        else EXPECT_FALSE(t.has_value());
    }
}

TEST(ScreensProtocol, RefusedEventsUpgradesReadRowByRow) {
    const ScreensFailure unreachable{0, "Can’t reach Vistrel’s events.", false};
    struct Case {
        int status;
        ScreensFailure want;
    };
    // 401 and 404 have words of their own here, unlike in an ordinary refusal; 500 and 200 use the
    // general ones. 101 is HTTP's code for an accepted upgrade, so it can't explain a refusal.
    // Like 0 and -1 it is reported as unreachable, with status 0.
    const Case cases[] = {
        {401, {401, "Not paired. Pair with Vistrel first.", true}},
        {404, {404, "This Vistrel is from before its events channel.", false}},
        {500, {500, "Internal server error", false}},
        {200, {200, "OK", false}},
        {101, unreachable},
        {0, unreachable},
        {-1, unreachable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(eventsFailure(c.status), c.want);
    }
}
