/*
 * Covers versions of one media item: guessing resolution and codec from file names and folders,
 * turning size words into pixels, picking a preferred version and ranking versions by how they
 * fill a screen. The parts build on each other, since a fit needs a pixel size and the ranking
 * puts the preferred version ahead of the scores. The variant and screen helpers build the inputs,
 * and the closing test checks the JSON form.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "media/sites/MediaVariant.h"
#include "model/json/Json.h"

namespace lumora {
namespace {

// A null resolution leaves the field unset, while "" sets it to an empty string. The detail test
// needs both, as an empty resolution and an unset one are separate inputs.
MediaVariant variant(const char* resolution, std::optional<const char*> codec = std::nullopt, bool isDefault = false,
                     const char* name = "v") {
    MediaVariant v;
    v.name = name;
    if (resolution) v.resolution = QString(resolution);
    if (codec) v.codec = QString(*codec);
    v.isDefault = isDefault;
    return v;
}

MediaScreenTarget screen(qint64 w, qint64 h) { return {"s", "Screen", {w, h}}; }

TEST(MediaVariant, PixelSizesFromSizeWords) {
    // Wide words win over a resolution, so "Double Wide 4K" is 3840 by 1080. Words are also found
    // inside others: HDR counts as HD, and "wisdom" as SD because it contains "sd". With two
    // numbers in "720 1080" the result is the 720 size, and 4096x2160 is mapped to 3840 by 2160.
    struct Case {
        const char* text;
        std::optional<MediaPixelSize> size;
    } cases[] = {
        {"Triple-Wide", MediaPixelSize{5760, 1080}}, {"Double Wide 4K", MediaPixelSize{3840, 1080}},
        {"doublewide", MediaPixelSize{3840, 1080}},  {"8K", MediaPixelSize{7680, 4320}},
        {"1080p HD", MediaPixelSize{1920, 1080}},   {"HDR", MediaPixelSize{1920, 1080}},
        {"UHD", MediaPixelSize{3840, 2160}},         {"4096x2160", MediaPixelSize{3840, 2160}},
        {"1280x720", MediaPixelSize{1280, 720}},     {"720 1080", MediaPixelSize{1280, 720}},
        {"Full HD", MediaPixelSize{1920, 1080}},     {"wisdom", MediaPixelSize{854, 480}},
        {"480", MediaPixelSize{854, 480}},           {"ProRes", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MediaVariant::pixelSize(QString(c.text)), c.size);
    }
}

TEST(MediaVariant, GuessesFromNamesAndFolders) {
    // Resolution comes from the file name, and the codec from the name first and then from the
    // link's folders. So HEVC/Loop_4K_H264.mp4 is H.264, and in a/HEVC the last part is the file,
    // not a folder, and gives no codec. Spellings are unified: 1080p becomes HD and 2160p becomes
    // 4K, while 720p stays.
    struct Case {
        std::optional<QUrl> link;
        const char* name;
        std::optional<const char*> resolution;
        std::optional<const char*> codec;
        const char* variantName;
    } cases[] = {
        {std::nullopt, "Worship_Loop_4K_HEVC.mp4", "4K", "H.265", "4K, H.265"},
        {std::nullopt, "Loop 1080p.mov", "HD", std::nullopt, "HD"},
        {std::nullopt, "Loop H264.mp4", std::nullopt, "H.264", "H.264"},
        {std::nullopt, "Opener TW.mov", "Triple Wide", std::nullopt, "Triple Wide"},
        {std::nullopt, "Opener_DoubleWide.mov", "Double Wide", std::nullopt, "Double Wide"},
        {std::nullopt, "Intro 2160p.mp4", "4K", std::nullopt, "4K"},
        {std::nullopt, "Intro 720p h.265.mp4", "720p", "H.265", "720p, H.265"},
        {std::nullopt, "Still SD.jpg", "SD", std::nullopt, "SD"},
        {QUrl("https://cdn.test/files/HEVC/Loop.mp4"), "Loop.mp4", std::nullopt, "H.265", "H.265"},
        {QUrl("https://cdn.test/H.264/x/Loop.mp4"), "Loop.mp4", std::nullopt, "H.264", "H.264"},
        {QUrl("https://cdn.test/avc/x265/Loop.mp4"), "Loop.mp4", std::nullopt, "H.265", "H.265"},
        {QUrl("https://cdn.test/HEVC/Loop_4K_H264.mp4"), "Loop_4K_H264.mp4", "4K", "H.264", "4K, H.264"},
        {QUrl("https://cdn.test/a/HEVC"), "HD.mp4", "HD", std::nullopt, "HD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = MediaVariant::fromFile(c.link, c.name);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->resolution, c.resolution ? std::optional<QString>(*c.resolution) : std::nullopt);
        EXPECT_EQ(v->codec, c.codec ? std::optional<QString>(*c.codec) : std::nullopt);
        EXPECT_EQ(v->name, c.variantName);
        // A guess is just a description: it isn't marked as default and takes neither an id nor
        // the link it was read from.
        EXPECT_FALSE(v->isDefault);
        EXPECT_FALSE(v->id);
        EXPECT_FALSE(v->downloadURL);
    }
    // x265 counts as a folder but not inside a file name, and HDR isn't taken for HD here, unlike
    // in pixelSize. With nothing recognised there is no variant, rather than an empty one.
    for (const char* none : {"Loop x265.mp4", "Loop.mp4", "", "HDR.mp4"}) {
        SCOPED_TRACE(none);
        EXPECT_FALSE(MediaVariant::fromName(none));
        EXPECT_FALSE(MediaVariant::fromFile(std::nullopt, none));
    }
}

TEST(MediaVariant, DetailTierAndCodecKind) {
    // An empty resolution is skipped, so no stray comma appears. With neither resolution nor codec
    // the name stands in, as the next line shows.
    EXPECT_EQ(variant("", "H.264").detail(), "H.264");
    EXPECT_EQ(variant(nullptr, std::nullopt, false, "Original").detail(), "Original");
    EXPECT_EQ(variant("4K", "H.265").detail(), "4K, H.265");
    EXPECT_EQ(variant("4K").tier(), MediaVariant::Tier::uhd);
    EXPECT_EQ(variant("1080p").tier(), MediaVariant::Tier::hd);
    // Double Wide has a pixel size but no tier, which also keeps it from being preferred.
    EXPECT_FALSE(variant("Double Wide").tier());
    EXPECT_FALSE(variant("Original", std::nullopt, false, "4K").tier()) << "a resolution wins over the name";
    EXPECT_EQ(variant(nullptr, std::nullopt, false, "4K loop").tier(), MediaVariant::Tier::uhd);
    // Spaces inside a codec text are ignored, so "H E V C" is read as HEVC. An unknown codec such
    // as ProRes gives no kind, just as an unset one does.
    EXPECT_EQ(variant("4K", "H E V C").codecKind(), MediaVariant::Codec::h265);
    EXPECT_EQ(variant("4K", "x 264").codecKind(), MediaVariant::Codec::h264);
    EXPECT_EQ(variant("4K", "AVC").codecKind(), MediaVariant::Codec::h264);
    EXPECT_FALSE(variant("4K", "ProRes").codecKind());
    EXPECT_FALSE(variant("4K").codecKind());
    EXPECT_EQ(variant("HD").aspect(), 1920.0 / 1080.0);
    EXPECT_FALSE(variant("Original").aspect());
}

TEST(MediaVariant, PreferredVersion) {
    // chosen is an index into list, or none where nothing qualifies. The tier decides before the
    // codec, so 4K without a codec beats HD in H.264. H.265 is passed over, even as the sole 4K
    // version, while an unknown codec such as ProRes is accepted.
    struct Case {
        const char* what;
        std::vector<MediaVariant> list;
        std::optional<size_t> chosen;
    } cases[] = {
        {"4K H.264 over 4K H.265 and HD", {variant("4K", "H.265"), variant("4K", "H.264"), variant("HD", "H.264")}, 1},
        {"4K without codec over HD H.264", {variant("HD", "H.264"), variant("4K")}, 1},
        {"default among equals", {variant("HD", std::nullopt, false, "a"), variant("HD", std::nullopt, true, "b")}, 1},
        {"first among equals", {variant("HD", std::nullopt, false, "a"), variant("HD", std::nullopt, false, "b")}, 0},
        {"only H.265 and 720p", {variant("4K", "HEVC"), variant("720p", "H.264")}, std::nullopt},
        {"nothing", {}, std::nullopt},
        {"not double wide", {variant("Double Wide", "H.264"), variant("HD", "ProRes")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The result is compared by value, so the rows with equal versions give them different
        // names to tell them apart.
        const auto p = MediaVariant::preferred(c.list);
        if (c.chosen)
            EXPECT_EQ(p, c.list[*c.chosen]);
        else
            EXPECT_FALSE(p);
    }
}

TEST(MediaVariantFit, WorkedFits) {
    // The picture is scaled until it covers the screen, so scale is the larger of the width and
    // height ratios: 1024/1920 is 0.5333 and 768/1080 is 0.7111, giving 0.7111. The expected
    // scores equal the log of the aspect ratio between picture and screen, plus half the log of an
    // enlargement or a twentieth of the log of a reduction. HD on 3840 by 1080 gives 0.6931 +
    // 0.3466 = 1.0397, and 4K on HD gives 0.05 × 0.6931 = 0.0347. Lower is better.
    struct Case {
        const char* resolution;
        MediaPixelSize picture;
        MediaPixelSize screenSize;
        double score, cropped;
        bool cropsWidth;
        double scale;
        const char* text;
        const char* detail;
    } cases[] = {
        {"4K", {3840, 2160}, {1920, 1080}, 0.0347, 0, false, 0.5, "fills it exactly", "fills it exactly"},
        {"720p", {1280, 720}, {1920, 1080}, 0.2027, 0, false, 1.5, "fills it exactly, a little soft",
         "fills it exactly, stretched 1.5×, so a little soft"},
        {"HD", {1920, 1080}, {3840, 1080}, 1.0397, 0.5, false, 2.0, "fills it, cropped top and bottom (50%), a little soft",
         "trims 50% of the height to fill it, stretched 2.0×, so a little soft"},
        {"Triple Wide", {5760, 1080}, {1920, 1080}, 1.0986, 0.6667, true, 1.0, "fills it, cropped at the sides (67%)",
         "trims 67% of the width to fill it"},
        {"1080p", {1920, 1080}, {1024, 768}, 0.3047, 0.25, true, 0.7111, "fills it, cropped at the sides (25%)",
         "trims 25% of the width to fill it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MediaVariant v = variant(c.resolution);
        ASSERT_EQ(v.pixelSize(), c.picture);
        const auto f = MediaVariantFit::fit(v, screen(c.screenSize.width, c.screenSize.height));
        ASSERT_TRUE(f);
        EXPECT_NEAR(f->score, c.score, 0.00005);
        EXPECT_NEAR(f->cropped, c.cropped, 0.00005);
        EXPECT_EQ(f->cropsWidth, c.cropsWidth);
        EXPECT_NEAR(f->scale, c.scale, 0.00005);
        EXPECT_EQ(f->fitText(), QString::fromUtf8(c.text));
        EXPECT_EQ(f->fitDetail(), QString::fromUtf8(c.detail));
        // Up to 5% enlargement still counts as sharp. Of these rows the ones at 1.5 and 2.0 are
        // soft, and their texts say so.
        EXPECT_EQ(f->isSharp(), c.scale <= 1.05);
    }
    // A screen with a zero or negative side fits nothing, which keeps such sizes out of the
    // divisions and logs.
    EXPECT_TRUE(MediaVariantFit::fits({variant("4K"), variant("HD")}, screen(0, 0)).empty());
    EXPECT_FALSE(MediaVariantFit::fit(variant("4K"), screen(1920, -1)));
    // "Original" has no pixel size, so it is left out of the list instead of being ranked last.
    const auto fits = MediaVariantFit::fits({variant("Original"), variant("HD")}, screen(1920, 1080));
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0].variant.resolution, "HD");
}

TEST(MediaVariantFit, OrderPutsThePreferredFirstThenScoreCodecDefaultPosition) {
    // The 4K H.264 is preferred even though HD fits an HD screen better.
    const auto fits = MediaVariantFit::fits({variant("HD", "H.265"), variant("4K", "H.264"), variant("HD", "ProRes", true)},
                                            screen(1920, 1080));
    // HD fits this screen with a score of 0 and 4K with 0.0347, so the score alone would put 4K
    // last. The two HD versions tie, and the codec parts them although H.265 comes first in the
    // list.
    ASSERT_EQ(fits.size(), 3u);
    EXPECT_EQ(fits[0].variant.resolution, "4K");
    EXPECT_EQ(fits[1].variant.codec, "ProRes") << "not H.265 before H.265 at an equal score";
    EXPECT_EQ(fits[2].variant.codec, "H.265");

    // No preferred variant: equal scores fall to default, then list order.
    const auto wide = MediaVariantFit::fits(
        {variant("Double Wide", "x", false, "a"), variant("Double Wide", "y", true, "b"), variant("Double Wide", "z", false, "c")},
        screen(3840, 1080));
    // Each picture matches the screen exactly, so the scores are equal and no codec is H.265. The
    // default b comes first, then a and c in the order given.
    ASSERT_EQ(wide.size(), 3u);
    EXPECT_EQ(wide[0].variant.name, "b");
    EXPECT_EQ(wide[1].variant.name, "a");
    EXPECT_EQ(wide[2].variant.name, "c");

    // The 4K version is H.265 and so can't be preferred, which leaves HD. When H.265 is all there
    // is, the result is empty instead of a fallback.
    EXPECT_EQ(MediaVariantFit::preferredFit({variant("HD", "H.264"), variant("4K", "HEVC")}, screen(1920, 1080))->variant,
              variant("HD", "H.264"));
    EXPECT_FALSE(MediaVariantFit::preferredFit({variant("4K", "HEVC")}, screen(1920, 1080)));
}

TEST(MediaVariantFit, AspectTexts) {
    // A ratio close to a small whole-number pair is shown as that pair, so 854/480 = 1.779 reads
    // 16:9 and 3840/1080 = 3.556 reads 25:7, which is 3.571. Others get two decimals to 1,
    // including the upright 1080/1920. Zero, negative, infinite and NaN ratios give "?".
    struct Case {
        double ratio;
        const char* text;
    } cases[] = {
        {1920.0 / 1080, "16:9"}, {1024.0 / 768, "4:3"}, {1.0, "1:1"},       {1920.0 / 1200, "8:5"},
        {854.0 / 480, "16:9"},   {3840.0 / 1080, "25:7"}, {5760.0 / 1080, "16:3"}, {2560.0 / 1080, "19:8"},
        {2048.0 / 858, "2.39:1"}, {1080.0 / 1920, "0.56:1"}, {0, "?"},      {-1.5, "?"},
        {std::numeric_limits<double>::infinity(), "?"}, {std::numeric_limits<double>::quiet_NaN(), "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(aspectText(c.ratio), c.text);
    }
    EXPECT_EQ(screen(1920, 1080).aspectText(), "16:9");
    // A height of 0 has no ratio, and the text is "?" as for the other unusable values.
    EXPECT_EQ(screen(1920, 0).aspectText(), "?");
}

TEST(MediaVariant, JsonForm) {
    MediaVariant full = variant("4K", "H.264", true, "4K, H.264");
    full.id = "v1";
    // The %20 checks that the escaped space survives writing and reading.
    full.downloadURL = QUrl("https://cdn.test/a%20b.mp4");
    for (const MediaVariant& v : {full, variant(nullptr, std::nullopt, false, "Original")}) EXPECT_EQ(mediaVariantFromJson(toJson(v)), v);
    // Unset fields are left out of the object instead of being written as null, though the next
    // read shows that null is accepted for an unset codec.
    EXPECT_EQ(toJson(variant(nullptr, std::nullopt, false, "O")).toObject().keys(), (QStringList{"isDefault", "name"}));
    const auto read = [](const char* text) { return mediaVariantFromJson(QJsonDocument::fromJson(text).object()); };
    EXPECT_EQ(read(R"({"name":"n","isDefault":false,"codec":null})").codec, std::nullopt);
    // name and isDefault must both be present, and isDefault must be a real boolean: the text
    // "yes" isn't converted.
    EXPECT_THROW(read(R"({"name":"n"})"), JsonError);
    EXPECT_THROW(read(R"({"isDefault":true})"), JsonError);
    EXPECT_THROW(read(R"({"name":"n","isDefault":"yes"})"), JsonError);
    const MediaScreenTarget t{"id", "Left", {1920, 1080}};
    EXPECT_EQ(mediaScreenTargetFromJson(toJson(t)), t);
    // A size needs its height too; a missing side is an error, not 0.
    EXPECT_THROW(mediaScreenTargetFromJson(QJsonDocument::fromJson(R"({"id":"a","name":"b","size":{"width":1}})").object()),
                 JsonError);
}

}  // namespace
}  // namespace lumora
