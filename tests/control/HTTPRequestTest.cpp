/*
 * Checks the bytes the control server reads and writes, along with its test for local peers.
 * HTTPRequest::parse gives nothing until the head is whole and readable, and after that a request
 * whose isComplete tells whether the body has reached its stated length. ControlResponse goes the
 * other way, from a JSON object to the full reply. No socket is opened: all input is literal text.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "control/ControlResponse.h"
#include "control/ControlServer.h"
#include "control/HTTPRequest.h"

using namespace lumora;

TEST(HTTPRequestParse, ReadsHeadAndBodyOrNothing) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool parses;
        QString method, path;
        QByteArray body;
        bool complete;
    };
    // Parsing and completeness are separate answers: a length of 10 with 5 bytes present parses
    // but is not complete. A length of 7.5, -4 or one beyond 64 bits counts as no length, so the
    // request is complete at once, while +3 is read as 3 and "ab" is still one byte short. Bytes
    // past the stated length stay in the body.
    const Case cases[] = {
        {"plain GET", "get /status?x=1 HTTP/1.1\r\nHost: a\r\n\r\n", true, "GET", "/status?x=1", "", true},
        {"head not ended", "GET /status HTTP/1.1\r\nHost: a\r\n\r", false, {}, {}, {}, false},
        {"one word request line", "GET\r\n\r\n", false, {}, {}, {}, false},
        {"version ignored, two words enough", "POST /look\r\n\r\n", true, "POST", "/look", "", true},
        {"head not UTF-8", "GET /\xff HTTP/1.1\r\n\r\n", false, {}, {}, {}, false},
        {"body not yet whole", "POST /bpm HTTP/1.1\r\ncontent-length: 10\r\n\r\n12345", true, "POST", "/bpm", "12345", false},
        {"body longer than its length passed whole", "POST /bpm HTTP/1.1\r\nContent-Length: 2\r\n\r\n12345", true, "POST", "/bpm", "12345", true},
        {"mixed-case length with spaces", "POST / HTTP/1.1\r\nCoNtEnT-LeNgTh :   7  \r\n\r\nabc", true, "POST", "/", "abc", false},
        {"length not a whole number", "POST / HTTP/1.1\r\nContent-Length: 7.5\r\n\r\nabc", true, "POST", "/", "abc", true},
        {"negative length", "POST / HTTP/1.1\r\nContent-Length: -4\r\n\r\n", true, "POST", "/", "", true},
        {"signed length", "POST / HTTP/1.1\r\nContent-Length: +3\r\n\r\nab", true, "POST", "/", "ab", false},
        {"length beyond 64 bits", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", true, "POST", "/", "", true},
        {"line without colon skipped", "GET / HTTP/1.1\r\ngarbage\r\n\r\n", true, "GET", "/", "", true},
        {"double space keeps an empty path", "GET  /x HTTP/1.1\r\n\r\n", true, "GET", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = HTTPRequest::parse(c.bytes);
        ASSERT_EQ(request.has_value(), c.parses);
        // Cases that expect no request end here, as there is nothing to compare.
        if (!request) continue;
        EXPECT_EQ(request->method, c.method);
        EXPECT_EQ(request->path, c.path);
        EXPECT_EQ(request->body, c.body);
        EXPECT_EQ(request->isComplete, c.complete);
    }
}

TEST(HTTPRequestParse, HeaderNamesLowerCasedValuesTrimmedLastWins) {
    const auto request = HTTPRequest::parse("GET / HTTP/1.1\r\nAUTHORIZATION:  Bearer abc \r\nX-A: 1\r\nx-a: 2\r\nX-Time: 10:20\r\n\r\n");
    ASSERT_TRUE(request);
    ASSERT_TRUE(request->header("authorization"));
    EXPECT_EQ(*request->header("authorization"), "Bearer abc");
    EXPECT_EQ(*request->header("x-a"), "2");
    // Only the first colon divides name from value, so the time keeps its own.
    EXPECT_EQ(*request->header("x-time"), "10:20");
}

TEST(HTTPRequestParse, SplitInsideTheBlankLineParsesOnlyOnceWhole) {
    const QByteArray whole = "GET /status HTTP/1.1\r\nX-Lumora-Control: 1\r\n\r\n";
    // Cutting two bytes removes the last line break, leaving the header line ended but no blank
    // line after it. That is the state when a read stops in the middle of the separator.
    const qsizetype split = whole.size() - 2;
    EXPECT_FALSE(HTTPRequest::parse(whole.left(split)));
    EXPECT_FALSE(HTTPRequest::hasEndOfHead(whole.left(split)));
    EXPECT_TRUE(HTTPRequest::parse(whole));
}

TEST(ControlResponseWire, HeadCarriesLengthAndCloses) {
    const ControlResponse r = ControlResponse::json(404, "Not Found", {{"error", "no route for GET /é"}});
    const QByteArray wire = r.wireBytes();
    // The slash is escaped and é stands as its two UTF-8 bytes. Content-Length counts bytes, so it
    // is one more than the number of characters; counting characters would cut the reply short.
    const QByteArray body = "{\"error\":\"no route for GET \\/\xc3\xa9\"}";
    EXPECT_EQ(wire, "HTTP/1.1 404 Not Found\r\nContent-Type: application/json\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

TEST(ControlResponseWire, CompactWithSortedKeysAndNulls) {
    const QJsonObject o{{"zeta", 1}, {"alpha", QJsonValue::Null}, {"mid", QJsonArray{1.5, true}}, {"Upper", "a/b"}};
    // Upper-case keys sort before lower-case ones, which puts "Upper" ahead of "alpha", and a null
    // value is written out, not dropped.
    EXPECT_EQ(compactJson(o), "{\"Upper\":\"a\\/b\",\"alpha\":null,\"mid\":[1.5,true],\"zeta\":1}");
}

TEST(ControlServerPeers, LoopbackTextsAreLocal) {
    struct Case {
        const char* host;
        bool local;
    };
    // The whole 127 block is local, also when written as a mapped IPv6 address or when ::1 carries
    // a zone. 1127.0.0.1 contains "127." but does not begin with it, and a mapped address is
    // judged by the IPv4 part inside.
    const Case cases[] = {{"127.0.0.1", true},     {"127.8.9.1", true},   {"::1", true},           {"::1%lo", true},
                          {"::ffff:127.0.0.1", true}, {"localhost", true}, {"10.0.0.5", false},      {"::ffff:10.0.0.5", false},
                          {"fe80::1%eth0", false}, {"1127.0.0.1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(ControlServer::isLocalPeer(c.host), c.local);
    }
}
