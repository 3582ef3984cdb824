/*
 * Pins how show files are read from and written to JSON. The reading tests feed text to readShow
 * and check both the show it returns and the list of paths it dropped, separating keys that fall
 * back when malformed from keys that throw JsonError. The writing tests parse or scan the bytes
 * from writeShow, and the round trip joins both directions. The last test checks that
 * showWithoutStoredLooks empties two lists and changes nothing else.
 */
#include "model/show/ShowFile.h"

#include <cmath>

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "support/SampleShow.h"

using namespace lumora;

namespace {

ShowRead read(const char* text) { return readShow(QByteArray(text)); }

// A fresh cid is made for every default output, so compare shows with the output's cid aligned.
ShowFile withCid(ShowFile show, const QUuid& cid) {
    show.output.cid = cid;
    return show;
}

// The match is on the exact path, so "media" does not match a report for "media[1]".
bool reported(const ShowRead& r, const QString& path) {
    for (const auto& d : r.dropped)
        if (d.path == path) return true;
    return false;
}

// One JSON object rather than a whole document, so a test can splice it into a media array.
const char* goodMedia =
    R"({"sha256": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "name": "Cross",
        "kind": "image", "fileName": "cross.png", "width": 1920, "height": 1080, "bytes": 1000, "added": 700000000})";

}  // namespace

TEST(ShowFileReading, EmptyObjectIsTheEmptyShow) {
    const ShowRead r = read("{}");
    // The expected show borrows the cid just read, since two defaults would never match; the next
    // line checks that cid separately.
    EXPECT_EQ(r.show, withCid(ShowFile::empty(), r.show.output.cid));
    EXPECT_FALSE(r.show.output.cid.isNull());
    EXPECT_TRUE(r.dropped.empty());
    ASSERT_EQ(r.show.housePresets.size(), 4u);
    EXPECT_EQ(r.show.housePresets, HousePreset::standardPresets());
}

TEST(ShowFileReading, ForgivingAndPerElementKeys) {
    // arg() fills both %1 marks, so media holds a good entry, a bad one, then a repeat of the
    // first.
    const QByteArray text = QStringLiteral(R"({
        "housePresets": 5,
        "presets": [{"id": "not a uuid"}],
        "mirroredOrvaneSince": "yesterday",
        "activePresetID": "nope",
        "media": [%1, {"sha256": "../../etc"}, %1],
        "version": 7
    })").arg(goodMedia).toUtf8();
    const ShowRead r = readShow(text);
    EXPECT_EQ(r.show.housePresets, HousePreset::standardPresets());
    EXPECT_TRUE(r.show.presets.empty());
    EXPECT_FALSE(r.show.mirroredOrvaneSince);
    EXPECT_FALSE(r.show.activePresetID);
    // Only the bad element goes and the repeat stays, giving 2. The presets list behaves
    // differently: one bad entry empties it and is reported as "presets", without an index.
    EXPECT_EQ(r.show.media.size(), 2u);
    EXPECT_EQ(r.show.version, 7);
    for (const char* path : {"housePresets", "presets", "mirroredOrvaneSince", "activePresetID", "media[1]"})
        EXPECT_TRUE(reported(r, path)) << path;
    EXPECT_EQ(QJsonDocument::fromJson(writeShow(r.show)).object().value("version").toInt(), 7);
}

TEST(ShowFileReading, EmptyHousePresetListMeansNone) {
    EXPECT_TRUE(read(R"({"housePresets": []})").show.housePresets.empty());
}

TEST(ShowFileReading, StrictKeysFailTheShow) {
    // The last three texts fail at the root: an array instead of an object, an unclosed object,
    // and no text.
    for (const char* text : {R"({"activeSceneID": "not a uuid"})", R"({"fixtures": [{"id": 1}]})",
                             R"({"houseFade": "slow"})", "[]", "{", ""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(read(text), JsonError);
    }
}

TEST(ShowFileReading, FixturesAndProfilesAloneOpenWithDefaults) {
    const ShowFile sample = test::sampleShow(3, 0);
    QJsonObject o;
    const QJsonObject full = toJson(sample).toObject();
    o.insert("fixtures", full.value("fixtures"));
    o.insert("profiles", full.value("profiles"));
    const ShowRead r = readShow(QJsonDocument(o).toJson());
    EXPECT_EQ(r.show.fixtures, sample.fixtures);
    EXPECT_EQ(r.show.profiles, sample.profiles);
    EXPECT_EQ(r.show.stage, Stage{});
    EXPECT_EQ(r.show.housePresets.size(), 4u);
    EXPECT_EQ(r.show.atmosphere, AtmosphereSettings{});
    EXPECT_EQ(r.show.screens, ScreenLayout{});
}

TEST(ShowFileWriting, LeavesAbsentOptionalsOutAndWritesEmptyLists) {
    const QJsonObject o = QJsonDocument::fromJson(writeShow(ShowFile::empty())).object();
    for (const char* key : {"mirroredOrvaneSince", "mirrorCopies", "activeSceneID", "activePresetID"})
        EXPECT_FALSE(o.contains(key)) << key;
    EXPECT_TRUE(o.value("scenes").isArray());
    EXPECT_TRUE(o.value("control").isObject());
    // Counts the root keys of a show whose four optionals are absent. A new key that is always
    // written changes this number and the one in the sorting test.
    EXPECT_EQ(o.size(), 22);
}

TEST(ShowFileWriting, KeysAreSortedAndPrettyPrinted) {
    const QByteArray bytes = writeShow(ShowFile::empty());
    QStringList rootKeys;
    // Root keys are indented by four spaces and nested ones by more, so the quote at index 4 picks
    // out the root. For "control" the closing quote is at 12, and mid(5, 7) yields the name.
    for (const QByteArray& line : bytes.split('\n'))
        if (line.startsWith("    \"")) rootKeys << QString::fromUtf8(line.mid(5, line.indexOf('"', 5) - 5));
    ASSERT_EQ(rootKeys.size(), 22);
    QStringList sorted = rootKeys;
    sorted.sort();
    EXPECT_EQ(rootKeys, sorted);
}

TEST(ShowFileWriting, RefusesNumbersJsonCannotHold) {
    ShowFile show = test::sampleShow(2, 1);
    show.fixtures[1].yaw = std::nan("");
    try {
        writeShow(show);
        FAIL() << "a NaN was written";
    } catch (const JsonError& e) {
        // The path must name the element and field, not just the list.
        EXPECT_EQ(e.path, "fixtures[1].yaw");
    }
}

TEST(ShowFileRoundTrip, WhatIsWrittenReadsBackEqual) {
    ShowFile show = test::sampleShow(40, 5);
    show.activePresetID = show.presets.front().id;
    const ShowRead r = readShow(writeShow(show));
    EXPECT_TRUE(r.dropped.empty());
    EXPECT_EQ(r.show, show);
    // Comparing bytes as well shows that equal shows are written identically.
    EXPECT_EQ(writeShow(r.show), writeShow(show));
}

TEST(ShowFileParts, TheRigPartIsTheWholeShowButItsScenesAndPresets) {
    ShowFile show = test::sampleShow(12, 3);
    show.activePresetID = show.presets.front().id;
    show.houseFade = 7;
    show.version = 3;
    // One entry in each list makes a lost list visible, as an empty one would compare equal.
    show.groups.push_back(FixtureGroup{});
    show.midiTriggers.push_back(MidiTrigger{});
    show.buskMappings.push_back(BuskMapping{});
    show.midiFeedback.push_back(MidiFeedbackOutput{});
    ASSERT_FALSE(show.scenes.empty());

    const ShowFile part = showWithoutStoredLooks(show);
    EXPECT_TRUE(part.scenes.empty());
    EXPECT_TRUE(part.presets.empty());
    // activePresetID stays set in the expected part, although the preset it names is cleared.
    ShowFile expected = show;
    expected.scenes.clear();
    expected.presets.clear();
    EXPECT_EQ(part, expected);
    // Every key the file has, but the two lists, written the same.
    QJsonObject whole = toJson(show).toObject(), rig = toJson(part).toObject();
    for (const char* key : {"scenes", "presets"}) {
        whole.remove(key);
        rig.remove(key);
    }
    EXPECT_EQ(rig, whole);
}
