/*
 * Pins down the text exchanged with the subscription pages: which incoming JSON is accepted, how
 * outgoing JSON is spelled, and how text is quoted for a script. Incoming cases go through
 * SubscriptionPageText::inbound, which gives an empty optional for whatever it refuses, so that
 * has to be checked before a field is read. Outgoing cases fill a SubscriptionPageOutbound and
 * compare jsonText with a fixed string, so a changed key name, key order or number format fails
 * here.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "media/subscriptions/SubscriptionPageLogic.h"
#include "media/subscriptions/SubscriptionPageMessages.h"

namespace lumora::pagemessages {

// A message body whose UTF-8 text is exactly `bytes` long.
QString bodyOfSize(qsizetype bytes) {
    const QString head = QStringLiteral("{\"type\":\"debug\",\"message\":\"");
    const QString tail = QStringLiteral("\"}");
    return head + QString(bytes - head.size() - tail.size(), QLatin1Char('a')) + tail;
}

TEST(SubscriptionPageInbound, ReadsUpToTheByteLimitAndNoFurther) {
    const QString atLimit = bodyOfSize(262144);
    ASSERT_EQ(atLimit.toUtf8().size(), 262144);
    ASSERT_TRUE(SubscriptionPageText::inbound(atLimit));
    EXPECT_EQ(SubscriptionPageText::inbound(atLimit)->type, "debug");
    EXPECT_FALSE(SubscriptionPageText::inbound(bodyOfSize(262145)));

    // The limit counts UTF-8 bytes, not characters: 2-byte letters halve what fits.
    const QString wide = QStringLiteral("{\"type\":\"debug\",\"message\":\"") + QString(131060, QChar(0xe9)) + "\"}";
    // 29 bytes of frame plus 131060 letters of 2 bytes make 262149, five over the limit, though
    // the text has only 131089 characters. A limit on characters would let it through.
    EXPECT_GT(wide.toUtf8().size(), 262144);
    EXPECT_LT(wide.size(), 262144);
    EXPECT_FALSE(SubscriptionPageText::inbound(wide));
}

TEST(SubscriptionPageInbound, DropsMalformedMessagesWhole) {
    struct Case {
        const char* body;
        bool reads;
    };
    // Null counts as absent for the optional keys and unknown keys are ignored, but type must be a
    // string. One wrongly typed value, even a single number inside keys, rejects the whole message
    // instead of dropping that field.
    const Case cases[] = {
        {R"({"type":"query","keys":["asset:x"]})", true},
        {R"({"type":"query","keys":null,"url":null})", true},
        {R"({"type":"ready","unknown":{"deep":[1,2]}})", true},
        {R"({"keys":["a"]})", false},
        {R"({"type":7})", false},
        {R"({"type":null})", false},
        {R"({"type":"query","keys":"asset:x"})", false},
        {R"({"type":"query","keys":["a",1]})", false},
        {R"({"type":"use","key":5})", false},
        {R"({"type":"download","asset":true})", false},
        {R"(["type","ready"])", false},
        {R"("ready")", false},
        {R"({"type":"ready")", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(bool(SubscriptionPageText::inbound(QString::fromUtf8(c.body))), c.reads);
    }
}

TEST(SubscriptionPageInbound, RoundTripsEveryField) {
    // The texts all differ, so a field written under one key and read back from another shows up
    // as a mismatch.
    SubscriptionPageInbound m{"useAction", "https://z.test/assets/a?x=1", QStringList{"asset:1", "post:2"},
                              "aa", "bb", "note", "asset:1", "live"};
    const auto back = SubscriptionPageInbound::fromJson(m.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, m);
}

TEST(SubscriptionPageOutbound, TextIsCompactSortedAndLeavesSlashesAlone) {
    SubscriptionPageOutbound m;
    m.type = "page";
    SubscriptionPageOutbound::Page p;
    p.path = "/assets/abc";
    p.asset = "abc";
    p.name = "Dawn";
    p.entries.push_back({"e1", "One", QStringLiteral("https://cdn.test/a/b.jpg")});
    // missing is set but its last member is not: count and total are written even at zero, while
    // the empty member leaves no key.
    p.missing = SubscriptionPageOutbound::Missing{0, 0, std::nullopt};
    m.page = p;
    EXPECT_EQ(SubscriptionPageText::jsonText(m),
              R"({"page":{"asset":"abc","entries":[{"asset":"e1","image":"https://cdn.test/a/b.jpg","name":"One"}],)"
              R"("files":[],"isPack":false,"items":[],"missing":{"count":0,"total":0},"name":"Dawn","path":"/assets/abc"},)"
              R"("type":"page"})");

    // An unset page leaves its key out instead of writing null, unlike files and items above,
    // which appear as empty arrays.
    SubscriptionPageOutbound motion;
    motion.type = "page";
    EXPECT_EQ(SubscriptionPageText::jsonText(motion), R"({"type":"page"})");
}

TEST(SubscriptionPageOutbound, WritesFractionsCountsAndDatesAsPagesReadThem) {
    SubscriptionPageOutbound m;
    m.type = "progress";
    SubscriptionPageOutbound::Progress running;
    running.id = "A";
    running.state = "downloading";
    running.fraction = 0.417;
    running.title = "T";
    SubscriptionPageOutbound::Progress done = running;
    done.id = "B";
    done.state = "finished";
    // A whole fraction has to print as 1, not 1.0.
    done.fraction = 1;
    m.downloads = std::vector{running, done};
    EXPECT_EQ(SubscriptionPageText::jsonText(m),
              R"({"downloads":[{"fraction":0.417,"id":"A","state":"downloading","title":"T"},)"
              R"({"fraction":1,"id":"B","state":"finished","title":"T"}],"type":"progress"})");

    SubscriptionPageOutbound h;
    h.type = "holdings";
    h.answered = QStringList{"asset:x"};
    MediaHoldingSummary s;
    s.count = 2;
    s.variants = {"4K"};
    // The date goes out as UTC text with whole seconds and a Z, not as the number given here.
    s.latest = Date::fromUnix(1700000000);
    h.holdings = std::map<QString, MediaHoldingSummary>{{"asset:x", s}};
    EXPECT_EQ(SubscriptionPageText::jsonText(h),
              R"({"answered":["asset:x"],"holdings":{"asset:x":{"count":2,"items":0,"latest":"2023-11-14T22:13:20Z",)"
              R"("variants":["4K"]}},"type":"holdings"})");
}

TEST(SubscriptionPageText, ScriptLiteralsCannotBreakOutOfTheirString) {
    struct Case {
        QString text;
        QString literal;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {R"(a"b\c)", R"("a\"b\\c")"},
        {"</script><script>x()</script>", R"("</script><script>x()</script>")"},
        {QString("line") + QChar(0x2028) + "para" + QChar(0x2029), R"("line\u2028para\u2029")"},
        {"tab\there\nnew", R"("tab\there\nnew")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SubscriptionPageText::scriptLiteral(c.text), c.literal);
    }
}

}  // namespace lumora::pagemessages
