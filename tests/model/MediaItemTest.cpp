/*
 * Checks how media items, holds, crops and found bars are read from JSON and written back, and how
 * an item describes itself in text. Reading has two levels of strictness: members that identify a
 * file throw when they are bad, while descriptive ones fall back to a default and leave an entry
 * in the read report. Small builders supply a valid item, and each test changes one or two members
 * of it to show which rule applies. Round trips then confirm that writing loses nothing.
 */
#include "model/media/MediaItem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <gtest/gtest.h>

#include "model/screens/ScreensLenient.h"

using namespace lumora;

namespace {
// Both hashes are 64 hex digits long, the length the reader insists on.
const QString hashA = QString(64, u'a');
const QString hashB = QStringLiteral("0123456789abcdef").repeated(4);

QJsonObject itemJson(MediaItem::Kind kind = MediaItem::Kind::video) {
    return QJsonObject{{"sha256", hashA}, {"kind", kind == MediaItem::Kind::video ? "video" : "image"},
                       {"fileName", hashA + ".mov"}};
}

// The object is taken by value, so the caller's copy stays unchanged and calls can be nested to
// alter several members.
QJsonObject with(QJsonObject o, const QString& key, const QJsonValue& v) {
    o.insert(key, v);
    return o;
}

MediaItem video() {
    MediaItem m;
    m.sha256 = hashA;
    m.name = "Clip";
    m.kind = MediaItem::Kind::video;
    m.fileName = hashA + ".mov";
    m.width = 1920;
    m.height = 1080;
    m.duration = 95.4;
    return m;
}
}  // namespace

// With no name given, the hash stands in for it. Sizes become 0, while the optional members stay
// empty.
TEST(MediaItemJson, MissingMembersTakeTheirDefaults) {
    const MediaItem m = mediaItemFromJson(itemJson());
    EXPECT_EQ(m.name, hashA);
    EXPECT_EQ(m.added, Date{-978307200});
    EXPECT_EQ(m.width, 0);
    EXPECT_EQ(m.duration, std::nullopt);
    EXPECT_EQ(m.origin, std::nullopt);

    // The report is not passed to the reader, so it has to exist before the read in order to
    // collect what is dropped.
    json::ReadReport report;
    const MediaItem odd = mediaItemFromJson(with(with(itemJson(), "width", "wide"), "height", 720));
    EXPECT_EQ(odd.width, 0);
    EXPECT_EQ(odd.height, 720);
    EXPECT_EQ(report.dropped().size(), 1u);
}

// The hash must be exactly 64 hex digits, and the file name must be a single path component, so
// separators, dot names, empty text and a null character all throw. Upper-case hex is accepted,
// and so is "..mov", which only begins with dots.
TEST(MediaItemJson, IdentityMembersMustReadAndBeSafe) {
    struct Case { const char* key; QJsonValue value; } cases[] = {
        {"kind", "audio"}, {"kind", QJsonValue()}, {"sha256", QString(63, u'a')}, {"sha256", QString(64, u'g')},
        {"sha256", "../" + QString(61, u'a')}, {"sha256", 5}, {"fileName", "../show.json"}, {"fileName", "a/b.mov"},
        {"fileName", ".."}, {"fileName", "."}, {"fileName", ""}, {"fileName", QString("a") + QChar(0) + "b"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_THROW(mediaItemFromJson(with(itemJson(), c.key, c.value)), JsonError);
    }
    EXPECT_NO_THROW(mediaItemFromJson(with(itemJson(), "sha256", hashA.toUpper())));
    EXPECT_NO_THROW(mediaItemFromJson(with(itemJson(), "fileName", "..mov")));
}

// One unreadable item must not cost the show its other media. The reported path uses the index in
// the source array, so it says media[1] although the result holds hashB at that index.
TEST(MediaItemJson, ABadItemIsDroppedFromTheShowsList) {
    json::ReadReport report;
    const QJsonObject show{{"media", QJsonArray{itemJson(), with(itemJson(), "kind", "audio"),
                                                with(itemJson(), "sha256", hashB)}}};
    const auto media = decodeLenientList(show, "media", mediaItemFromJson);
    ASSERT_EQ(media.size(), 2u);
    EXPECT_EQ(media[1].sha256, hashB);
    ASSERT_EQ(report.dropped().size(), 1u);
    EXPECT_EQ(report.dropped()[0].path, "media[1]");
}

// A trim or crop that changes nothing is stored as no value, so an untouched item has one form
// only. Negative zero counts as zero here, and an image never keeps a trim.
TEST(MediaItemJson, TrimsAndCropsKeepTheirInvariants) {
    const QJsonObject wholeClip{{"start", 0}, {"fadeIn", 0}, {"fadeOut", -0.0}};
    const QJsonObject fadedIn{{"start", 0}, {"fadeIn", 0.5}, {"fadeOut", 0}};
    EXPECT_EQ(mediaItemFromJson(with(itemJson(MediaItem::Kind::image), "trim", fadedIn)).trim, std::nullopt);
    EXPECT_EQ(mediaItemFromJson(with(itemJson(), "trim", wholeClip)).trim, std::nullopt);
    EXPECT_EQ(mediaItemFromJson(with(itemJson(), "trim", fadedIn)).trim, (ScreenVideoTrim{0, std::nullopt, 0.5, 0}));
    EXPECT_EQ(mediaItemFromJson(with(itemJson(), "crop", QJsonObject{{"left", 0}, {"top", -0.0}})).crop, std::nullopt);
    EXPECT_EQ(mediaItemFromJson(with(itemJson(), "crop", QJsonObject{{"bottom", 0.1}})).crop, (CropEdges{0, 0, 0, 0.1}));
}

TEST(MediaItemJson, WritesOnlyPresentOptionalsAndRoundTrips) {
    MediaItem m = video();
    m.duration.reset();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical; duration is
    // missing because it was reset.
    EXPECT_EQ(toJson(m).toObject().keys(),
              (QStringList{"added", "bytes", "fileName", "height", "kind", "name", "sha256", "width"}));

    MediaItem full = video();
    // This byte count does not fit in 32 bits, so the round trip also proves that the wider value
    // survives.
    full.bytes = 123456789012;
    full.added = Date{700000000.25};
    full.origin = QStringList{"/Volumes/Share/a.mov", "/Volumes/Other/a.mov"};
    full.updated = Date{700000100.5};
    full.trim = ScreenVideoTrim{1, 20, 0.5, 1};
    full.crop = CropEdges{0.1, 0, 0.1, 0};
    full.bars = FoundBars{{0, 0.1, 0, 0.1}, hashA, true};
    EXPECT_EQ(mediaItemFromJson(toJson(full)), full);
}

// A hold without a valid old item and new hash throws. Only the time may be missing, and then the
// time passed by the caller is used.
TEST(MediaHoldJson, OldAndNewAreRequiredAndSinceDefaultsToTheReadingTime) {
    const QJsonObject hold{{"old", itemJson()}, {"new", hashB}};
    const MediaHold read = mediaHoldFromJsonAt(hold, Date{1234});
    EXPECT_EQ(read.newHash, hashB);
    EXPECT_EQ(read.since, Date{1234});
    EXPECT_THROW(mediaHoldFromJsonAt(with(hold, "new", "../x"), Date{}), JsonError);
    EXPECT_THROW(mediaHoldFromJsonAt(with(hold, "old", with(itemJson(), "kind", "audio")), Date{}), JsonError);
    EXPECT_THROW(mediaHoldFromJsonAt(QJsonObject{{"new", hashB}}, Date{}), JsonError);

    const MediaHold full{video(), hashB, Date{99.5}};
    EXPECT_EQ(toJson(full).toObject().keys(), (QStringList{"new", "old", "since"}));
    EXPECT_EQ(mediaHoldFromJson(toJson(full)), full);
}

// Each edge is first clamped to 0..0.5, with unreadable ones taken as 0. Opposite edges may then
// add up to at most 0.9: 0.5 and 0.5 come down to 0.45 each, while 0.5 and 0.4 stay as they are.
TEST(CropEdgesJson, ReadsClampedAndFailsOnlyForNonObjects) {
    struct Case { const char* json; CropEdges want; } cases[] = {
        {R"({"left": 0.7, "top": -1, "right": "x"})", {0.5, 0, 0, 0}},
        {R"({"left": 0.5, "right": 0.5})", {0.45, 0, 0.45, 0}},
        {R"({"top": 0.5, "bottom": 0.4})", {0, 0.5, 0, 0.4}},
        {R"({})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const CropEdges e = cropEdgesFromJson(QJsonDocument::fromJson(c.json).object());
        EXPECT_DOUBLE_EQ(e.left, c.want.left);
        EXPECT_DOUBLE_EQ(e.top, c.want.top);
        EXPECT_DOUBLE_EQ(e.right, c.want.right);
        EXPECT_DOUBLE_EQ(e.bottom, c.want.bottom);
    }
    EXPECT_THROW(cropEdgesFromJson(QJsonArray()), JsonError);
    EXPECT_THROW(cropEdgesFromJson(QJsonValue(0.1)), JsonError);
    EXPECT_EQ(foundBarsFromJson(QJsonObject()), FoundBars{});
    // Unlike the optionals of an item, these keys are written even when they hold defaults.
    EXPECT_EQ(toJson(FoundBars{}).toObject().keys(), (QStringList{"dismissed", "edges", "sha256"}));
}

// Case is ignored, and only the last path component counts, so a folder called x.mov does not make
// its content a video.
TEST(MediaItem, KindFromTheFileExtension) {
    struct Case { const char* url; std::optional<MediaItem::Kind> kind; } cases[] = {
        {"file:///x/Clip.MOV", MediaItem::Kind::video}, {"file:///x/photo.JPG", MediaItem::Kind::image},
        {"file:///x/a.webp", MediaItem::Kind::image},   {"file:///x/a.m4v", MediaItem::Kind::video},
        {"file:///x/song.mp3", std::nullopt},           {"file:///x/notes.txt", std::nullopt},
        {"file:///x/noextension", std::nullopt},        {"file:///x.mov/plain", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(MediaItem::kindFromUrl(QUrl(c.url)), c.kind) << c.url;
}

TEST(MediaItem, DetailText) {
    MediaItem m = video();
    EXPECT_EQ(m.detailText(), "Video · 1920×1080 · 1:35");
    // The trimmed length replaces the full one: 40 - 10 = 30 seconds.
    m.trim = ScreenVideoTrim{10, 40, 0, 0};
    m.crop = CropEdges{0.1, 0, 0, 0};
    EXPECT_EQ(m.detailText(), "Video · 1920×1080 · 0:30 · trimmed · cropped");
    // This start lies beyond the 95.4 second clip, so the length is held at 0 and does not go
    // negative.
    m.trim = ScreenVideoTrim{200, std::nullopt, 0, 0};
    m.crop.reset();
    EXPECT_EQ(m.detailText(), "Video · 1920×1080 · 0:00 · trimmed");

    // The height is still 0, and a size is shown only when both sides are known.
    MediaItem picture;
    picture.width = 1920;
    EXPECT_EQ(picture.detailText(), "Picture");
}

// Seconds are rounded before they are split into units, so 59.5 carries over to 1:00 and 3599.5 to
// 1:00:00, never to 0:60.
TEST(MediaItem, DurationText) {
    struct Case { double seconds; const char* text; } cases[] = {
        {0, "0:00"}, {59.5, "1:00"}, {3599.4, "59:59"}, {3599.5, "1:00:00"}, {7322, "2:02:02"}, {754, "12:34"}};
    for (const auto& c : cases) EXPECT_EQ(mediaDurationText(c.seconds), c.text) << c.seconds;
}

// Ages are cut down to whole units: 86399 seconds is 23.99 hours and reads as 23 hr. A time in the
// future reads as just now, and an item that was never updated has no text.
TEST(MediaItem, UpdatedText) {
    MediaItem m = video();
    EXPECT_EQ(m.updatedText(Date{1000}), std::nullopt);
    m.updated = Date{1000000};
    struct Case { double ago; const char* age; } cases[] = {
        {59, "just now"}, {60, "1 min ago"}, {3600, "1 hr ago"}, {86399, "23 hr ago"},
        {86400, "1 day ago"}, {172800, "2 days ago"}, {-500, "just now"}};
    for (const auto& c : cases)
        EXPECT_EQ(m.updatedText(Date{1000000 + c.ago}), QStringLiteral("Updated from the share ") + c.age) << c.ago;
}
