/*
 * Checks how the hot-media manifest is written to JSON and read back, and the small rules around
 * it. Manifests are built in memory, encoded, decoded and compared with the original; for bad
 * input, a JSON text with one known good entry gets a damaged neighbour, so that the damage can be
 * seen to stay local. The decoder is expected to drop what it cannot accept rather than fail, down
 * to giving an empty manifest. The last tests cover the walk along update records, the comparison
 * of file stamps and the normalising of hashes and extensions.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "MediaTestFiles.h"
#include "media/copies/MediaHotRecords.h"

namespace lumora {
namespace {

using mediatest::fakeSha;

// Sets each optional member, so one that the encoder or decoder forgets makes the compared
// manifests differ. A member added to MediaHotEntry needs a value here too, or the round trip
// passes without testing it.
MediaHotEntry fullEntry(const QString& hash) {
    MediaHotEntry e;
    e.sha256 = hash;
    e.fileExtension = "mov";
    // Above the 32-bit range, so a narrowing on the way would show, yet below 2^53, so a JSON
    // number held as a double keeps it exactly.
    e.bytes = 123456789012;
    e.copiedAt = Date{100.5};
    e.lastUsed = Date{200.25};
    e.sourcePath = "/mnt/share/a b.mov";
    e.sourceSize = 123456789012;
    e.sourceModified = Date{50.125};
    // Present but false: an encoder that left out false values would bring this back as absent,
    // and the comparison would fail.
    e.sourceChanged = false;
    e.followedPath = "/mnt/share/a b.mov";
    e.followedSize = 7;
    e.followedModified = Date{51};
    e.replaces = fakeSha('b');
    e.updatedAt = Date{99};
    e.replacedBy = fakeSha('c');
    return e;
}

TEST(MediaHotManifest, WritesSortedKeysAndLeavesOutAbsentOptionals) {
    MediaHotManifest m;
    MediaHotEntry bare;
    bare.sha256 = fakeSha('a');
    bare.fileExtension = "";
    bare.bytes = 60;
    bare.copiedAt = Date{1};
    bare.lastUsed = Date{2};
    m.entries[bare.sha256] = bare;
    // An update is filed under its old hash. Here 'b' gives way to 'a', so "new" must come out as
    // the hash of 'a' below.
    m.updates[fakeSha('b')] = {fakeSha('b'), fakeSha('a'), "/s/x.jpg", Date{3}, 60};
    const QByteArray text = encodeMediaHotManifest(m);

    EXPECT_LT(text.indexOf("\"entries\""), text.indexOf("\"updates\""));
    for (const char* absent : {"sourcePath", "sourceSize", "sourceModified", "sourceChanged", "followedPath",
                               "followedSize", "followedModified", "replaces", "updatedAt", "replacedBy"})
        EXPECT_EQ(text.indexOf(absent), -1) << absent;
    // Within an entry the keys come in sorted order.
    const QList<QByteArray> order{"\"bytes\"", "\"copiedAt\"", "\"fileExtension\"", "\"lastUsed\"", "\"sha256\""};
    // indexOf gives the first hit, and "bytes" also stands in the update record; the entry's own
    // is found because entries were shown above to come before updates.
    for (qsizetype i = 1; i < order.size(); ++i) EXPECT_LT(text.indexOf(order[i - 1]), text.indexOf(order[i]));
    EXPECT_TRUE(text.contains("\"fileExtension\": \"\"")) << text.constData();
    EXPECT_TRUE(text.contains("\"new\": \"" + fakeSha('a').toLatin1() + "\"")) << text.constData();
    EXPECT_TRUE(text.contains("\n    ")) << "pretty-printed";
    EXPECT_EQ(decodeMediaHotManifest(text), m);
}

TEST(MediaHotManifest, EveryFieldSurvivesTheRoundTrip) {
    MediaHotManifest m;
    m.entries[fakeSha('a')] = fullEntry(fakeSha('a'));
    EXPECT_EQ(decodeMediaHotManifest(encodeMediaHotManifest(m)), m);
}

// Builds a manifest text with one good entry (hash 'a') beside `other` under `key`.
QByteArray withEntry(const QString& key, const QJsonObject& other, const QJsonValue& updates = QJsonObject{}) {
    MediaHotManifest good;
    good.entries[fakeSha('a')] = fullEntry(fakeSha('a'));
    // Going through the real encoder keeps the good entry in step with the format, so only `other`
    // and `updates` are on trial.
    QJsonObject root = QJsonDocument::fromJson(encodeMediaHotManifest(good)).object();
    QJsonObject entries = root["entries"].toObject();
    entries.insert(key, other);
    // toObject() gave a copy, so the changed entries have to be put back into the root.
    root["entries"] = entries;
    root["updates"] = updates;
    return QJsonDocument(root).toJson();
}

// Leaves out the optional members. The hash goes in as given, so callers can pass an upper-case or
// shortened one.
QJsonObject plainEntry(const QString& hash) {
    return {{"sha256", hash}, {"fileExtension", "jpg"}, {"bytes", 10}, {"copiedAt", 1.0}, {"lastUsed", 2.0}};
}

TEST(MediaHotManifest, ABadEntryIsDroppedAloneAndTheGoodOnesSurvive) {
    const QString d = fakeSha('d');
    const auto with = [&](const char* key, const QJsonValue& v) {
        QJsonObject o = plainEntry(d);
        // An undefined value means a missing member, which is how the cases without lastUsed or
        // sha256 are made.
        if (v.isUndefined()) o.remove(key);
        else o[key] = v;
        return o;
    };
    struct Case {
        const char* what;
        QString key;
        QJsonObject entry;
        bool kept;
    };
    const Case cases[] = {
        {"a plain entry", d, plainEntry(d), true},
        {"upper-case hash and key", d.toUpper(), plainEntry(d.toUpper()), true},
        {"unknown members are ignored", d, with("colour", "red"), true},
        {"empty extension", d, with("fileExtension", ""), true},
        {"no lastUsed", d, with("lastUsed", QJsonValue::Undefined), false},
        {"no sha256", d, with("sha256", QJsonValue::Undefined), false},
        {"bytes as text", d, with("bytes", "10"), false},
        {"negative bytes", d, with("bytes", -1), false},
        {"fractional bytes", d, with("bytes", 1.5), false},
        {"sourceChanged as a number", d, with("sourceChanged", 1), false},
        {"a replacedBy that is no hash", d, with("replacedBy", "../../etc"), false},
        {"key differs from its hash", fakeSha('e'), plainEntry(d), false},
        {"hash too short", d.left(63), plainEntry(d.left(63)), false},
        {"extension leaving the folder", d, with("fileExtension", "../x"), false},
        {"extension with a slash", d, with("fileExtension", "a/b"), false},
        {"upper-case extension", d, with("fileExtension", "JPG"), false},
        {"extension too long", d, with("fileExtension", "abcdefghijklmnopq"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MediaHotManifest m = decodeMediaHotManifest(withEntry(c.key, c.entry));
        EXPECT_EQ(m.entries.count(fakeSha('a')), 1u);
        // `d` is lower case, so the upper-case case also proves that the decoder lower-cases the
        // key. The size check below catches an entry kept under some other key, such as 'e' when
        // key and hash differ.
        EXPECT_EQ(m.entries.count(d), c.kept ? 1u : 0u);
        EXPECT_EQ(m.entries.size(), c.kept ? 2u : 1u);
    }
}

TEST(MediaHotManifest, UpdatesDecodeOneByOneAndAMalformedMemberGivesNone) {
    const QString a = fakeSha('a'), b = fakeSha('b');
    const QJsonObject good{{"old", a}, {"new", b}, {"path", "/s/x"}, {"at", 5.0}, {"bytes", 3}};
    QJsonObject noPath = good;
    noPath.remove("path");
    struct Case {
        const char* what;
        QJsonValue updates;
        size_t count;
    };
    const Case cases[] = {
        {"a good record", QJsonObject{{a, good}}, 1},
        {"not an object", QJsonValue("nonsense"), 0},
        {"a record without its path", QJsonObject{{a, noPath}}, 0},
        {"a record under another key", QJsonObject{{b, good}}, 0},
        {"a good record beside a bad one", QJsonObject{{a, good}, {fakeSha('c'), 7}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MediaHotManifest m = decodeMediaHotManifest(withEntry(fakeSha('f'), plainEntry(fakeSha('f')), c.updates));
        // Both entries must remain whatever the updates hold: a bad update costs no entry.
        EXPECT_EQ(m.entries.size(), 2u);
        EXPECT_EQ(m.updates.size(), c.count);
    }
}

TEST(MediaHotManifest, WhatIsNotAManifestGivesAnEmptyOne) {
    for (const QByteArray text : {QByteArray(""), QByteArray("{"), QByteArray("[1,2]"), QByteArray("\"x\""),
                                  QByteArray("{\"entries\": 3}"), QByteArray("{\"updates\": {}}")}) {
        SCOPED_TRACE(text.constData());
        EXPECT_EQ(decodeMediaHotManifest(text), MediaHotManifest{});
    }
}

TEST(MediaHotManifest, UpdateChainsFollowOldToNewAndALoopEndsTheWalk) {
    const QString a = fakeSha('a'), b = fakeSha('b'), c = fakeSha('c');
    MediaHotManifest m;
    m.updates[a] = {a, b, "/p", Date{1}, 1};
    m.updates[b] = {b, c, "/p", Date{2}, 1};
    // From 'a' the records a→b and b→c are followed. This is an ASSERT because the next line
    // indexes the second record.
    ASSERT_EQ(mediaHotUpdateChain(m, a).size(), 2u);
    EXPECT_EQ(mediaHotUpdateChain(m, a)[1].newer, c);
    EXPECT_EQ(mediaHotUpdateChain(m, b).size(), 1u);
    EXPECT_TRUE(mediaHotUpdateChain(m, c).empty());
    // Closes the ring a→b→c→a: the walk gives three records and stops on coming back to 'a'.
    m.updates[c] = {c, a, "/p", Date{3}, 1};
    EXPECT_EQ(mediaHotUpdateChain(m, a).size(), 3u);
    // A record that leads to itself counts once; those for 'b' and 'c' still exist but are no
    // longer reached from 'a'.
    m.updates[a] = {a, a, "/p", Date{1}, 1};
    EXPECT_EQ(mediaHotUpdateChain(m, a).size(), 1u);
}

TEST(MediaHotStamp, MatchesOnSizeAndDatesUnderAMillisecondApart) {
    using S = MediaHotStamp;
    struct Case {
        S a, b;
        bool same;
    };
    const Case cases[] = {
        {S{}, S{}, true},
        {S{5, Date{1}}, S{5, Date{1.0009}}, true},
        {S{5, Date{1}}, S{5, Date{1.0011}}, false},
        {S{5, Date{1}}, S{6, Date{1}}, false},
        {S{std::nullopt, Date{1}}, S{5, Date{1}}, false},
        {S{5, std::nullopt}, S{5, std::nullopt}, true},
        {S{5, std::nullopt}, S{5, Date{1}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.matches(c.b), c.same);
        // Asked both ways round, since a size or date missing on either side must count as
        // different from a present one.
        EXPECT_EQ(c.b.matches(c.a), c.same);
    }
}

TEST(MediaHotWant, LowerCasesItsHashAndExtensionOnly) {
    const MediaHotWant w(fakeSha('A'), {"/Share/B.MOV"}, "MOV", QString("/Share/B.MOV"));
    EXPECT_EQ(w.sha256, fakeSha('a'));
    EXPECT_EQ(w.fileExtension, "mov");
    EXPECT_EQ(w.sources.front(), "/Share/B.MOV");
    EXPECT_EQ(mediaHotHash(fakeSha('F')), fakeSha('f'));
    // 'g' is not a hex digit, and the hash in the next check is one character too long; both must
    // give no hash.
    EXPECT_FALSE(mediaHotHash(fakeSha('g')));
    EXPECT_FALSE(mediaHotHash(fakeSha('a') + "a"));
}

}  // namespace
}  // namespace lumora
