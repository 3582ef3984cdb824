/*
 * Checks the unpacker's decisions without opening a zip: the wording of failures, size ceilings,
 * package names, sort order, and how files in a pack are matched to the items on its page and
 * described from them. Most tests run a table of inputs and expected values through one static
 * function, and the tables sit on the edges of each rule, so a changed threshold shows up as one
 * failing row. The tests share no state except the default locale, which EnglishLocale sets and
 * puts back.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "media/sites/MediaZipUnpacker.h"

namespace lumora {
namespace {

using Unpacker = MediaZipUnpacker;
using FailureKind = Unpacker::Failure::Kind;

// Holds the default locale at US English for the length of a scope. The destructor puts the old
// one back even when a fatal assertion leaves the test early.
class EnglishLocale {
public:
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(saved); }

private:
    // A default-constructed QLocale is a copy of the current default. Members are initialised
    // before the constructor's body runs, so this captures the old locale before setDefault
    // replaces it.
    QLocale saved;
};

TEST(MediaZipUnpacker, FailureSentences) {
    EnglishLocale english;
    using F = Unpacker::Failure;
    // Sizes use decimal units: 4,000,000,000 + 2,147,483,648 bytes is 6,147,483,648, shown as 6.15
    // GB. UINT64_MAX is shown as 9.22 EB, the largest signed 64-bit value, rather than wrapping to
    // a negative size.
    struct Case {
        F failure;
        const char* sentence;
    } cases[] = {
        {F::withText(FailureKind::unreadable, "truncated"), "it couldn\u2019t be read as a zip (truncated)"},
        {F::withText(FailureKind::unsafeName, "../x"), "it names a place outside its folder (\u201C../x\u201D)"},
        {F::withText(FailureKind::link, "l"), "it holds a link (\u201Cl\u201D)"},
        {F::withText(FailureKind::encrypted, "e.mp4"), "\u201Ce.mp4\u201D in it is locked with a password"},
        {F::withNumbers(FailureKind::tooMany, 10001), "it holds 10,001 files, more than a media pack would"},
        {F::withNumbers(FailureKind::tooBig, 2150000000), "it unpacks to 2.15 GB, more than a media pack would"},
        {F::withNumbers(FailureKind::noRoom, 4000000000ull + 2147483648ull, 5000000000ull), "it needs 6.15 GB and the disk has 5 GB free"},
        {F::withNumbers(FailureKind::tooBig, UINT64_MAX), "it unpacks to 9.22 EB, more than a media pack would"},
        {F::withText(FailureKind::bomb, "b"), "\u201Cb\u201D in it unpacks to far more than its size"},
        {F::withText(FailureKind::ditto, "status 2"), "unpacking it failed (status 2)"},
        {F::plain(FailureKind::grewPastItsSize), "it unpacked to more than it said it held"},
        {F::plain(FailureKind::empty), "there was nothing in it but folders and hidden files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(c.failure.description(), QString::fromUtf8(c.sentence));
    }
}

TEST(MediaZipUnpacker, CeilingsAndPackages) {
    // The ceiling is the declared size plus the larger of 16,777,216 bytes and one percent, capped
    // at maxBytes. For 3,000,000,000 the percent wins and gives 3,030,000,000. The two allowances
    // meet at 1,677,721,600, hence the rows on either side of it. In the fifth row 26,777,216 is
    // cut to 20,000,000, and in the last the sum must stop at UINT64_MAX instead of wrapping
    // round.
    struct Case {
        uint64_t declared, maxBytes, ceiling;
    } cases[] = {
        {10000000, 1ull << 40, 10000000 + 16777216},
        {3000000000ull, 1ull << 40, 3030000000ull},
        {1677721599ull, 1ull << 40, 1677721599ull + 16777216},
        {1677721600ull, 1ull << 40, 1677721600ull + 16777216},
        {10000000, 20000000, 20000000},
        {UINT64_MAX - 5, UINT64_MAX, UINT64_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(Unpacker::ceiling(c.declared, c.maxBytes), c.ceiling) << c.declared;
    // What follows the last dot decides: letters only, and "LongerLetter" with 12 of them still
    // passes.
    for (const char* yes : {"Intro.motn", "Show.pages", "A.b.LongerLetter"}) EXPECT_TRUE(Unpacker::looksLikePackage(yes)) << yes;
    // Refused for a digit (3d, mp4), a missing or empty extension, and one of 13 letters.
    for (const char* no : {"Scene.3d", "Loop", "Clip.mp4", "x.", "a.thirteenchars"}) EXPECT_FALSE(Unpacker::looksLikePackage(no)) << no;
}

TEST(MediaZipUnpacker, FileBrowserOrder) {
    // Digits compare by value, case is ignored, and an earlier folder decides before a later name
    // does, so b2/x comes before b10/a. "Clip 02" and "Clip 2" have equal numbers but still get a
    // fixed order.
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"Clip 2.mp4", "Clip 10.mp4", -1}, {"clip 2", "Clip 3", -1}, {"a/b2/x", "a/b10/a", -1}, {"Clip 02", "Clip 2", -1},
        {"x", "x", 0},                     {"x1", "x", 1},           {"Intro", "intro 1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(Unpacker::fileBrowserOrder(c.a, c.b), c.order);
        // Swapping the arguments must flip the sign, which a sort needs from its comparison.
        // Results are exactly -1, 0 or 1.
        EXPECT_EQ(Unpacker::fileBrowserOrder(c.b, c.a), -c.order);
    }
}

TEST(MediaZipUnpacker, MatchingNamesToItems) {
    // match is an index into titles. The fullest match wins, but two equal ones give none, since
    // either could be wrong. "Easter Sunrise Morning" shares two of four distinct words with its
    // title and matches; "Easter Sunrise" shares one of five and does not. A file name or title
    // made up of version words such as 4K matches nothing.
    struct Case {
        const char* file;
        QStringList titles;
        std::optional<size_t> match;
    } cases[] = {
        {"Ocean_Waves_Sunset_4K.mp4", {"Ocean Waves", "Ocean Waves Sunset"}, 1},
        {"Ocean_Waves.mp4", {"Ocean Waves", "Ocean Waves"}, std::nullopt},
        {"Hope-1080p-h264.mov", {"Hope"}, 0},
        {"OceanWaves.mp4", {"Ocean Waves"}, 0},
        {"Sunrise.mp4", {"Ocean Waves"}, std::nullopt},
        {"Easter Sunrise Morning.mp4", {"Sunrise Morning Glory"}, 0},
        {"Easter Sunrise.mp4", {"Sunrise Morning Glory Light"}, std::nullopt},
        {"4K.mp4", {"Anything"}, std::nullopt},
        {"Grace.mp4", {"4K HD", "Grace"}, 1},
        {"Grace.mp4", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Unpacker::matchItem(c.file, c.titles), c.match);
    }
    // Case, small words and version words are dropped before names are compared.
    EXPECT_EQ(Unpacker::nameWords("The Lamb of God and a King 4K HEVC"), (QStringList{"lamb", "god", "king"}));
}

TEST(MediaZipUnpacker, ItemDescriptions) {
    MediaDownloadDetails page;  // a product page: no pack, items listed
    page.provider = "Z";
    page.providerID = "ziveredida";
    page.title = "Easter Pack";
    page.description = "Page text";
    page.tags = {"easter"};
    page.categories = {"Holidays"};
    page.sourceURL = QUrl("https://z.test/p");
    page.ids = {{"asset", "A1"}, {"file", "F1"}, {"pack", "old"}};
    page.kind = "pack";
    page.readBy = "ziveredida";
    page.contents = {MediaDownloadItem{"Sunrise", "Item text", {"dawn"}, {"Loops"}, "video", QUrl("https://z.test/i"), {{"asset", "I1"}}, QUrl("https://z.test/t.jpg")}};

    // The item's own values come first. Its tag "dawn" is kept once although a folder repeats it,
    // and the page's "easter" is not passed on, while the page's category is added after the
    // item's.
    const auto matched = Unpacker::itemDetails(page, &page.contents[0], "Sunrise_4K.mp4", {"Backgrounds", "dawn"}, QString("Easter Pack"), false);
    EXPECT_EQ(matched.title, "Sunrise");
    EXPECT_EQ(matched.description, "Item text");
    EXPECT_EQ(matched.tags, (QStringList{"dawn", "Backgrounds"}));
    EXPECT_EQ(matched.categories, (QStringList{"Loops", "Holidays"}));
    EXPECT_EQ(matched.pack, "Easter Pack");
    EXPECT_EQ(matched.packDescription, "Page text");
    EXPECT_EQ(matched.variant->resolution, "4K");
    EXPECT_EQ(matched.sourceURL, QUrl("https://z.test/i"));
    EXPECT_EQ(matched.packURL, QUrl("https://z.test/p"));
    // The page's ids are renamed so that they cannot collide with the item's: asset becomes pack
    // and file becomes packFile. The page's older "pack" value gives way to A1.
    EXPECT_EQ(matched.ids, (std::map<QString, QString>{{"asset", "I1"}, {"pack", "A1"}, {"packFile", "F1"}}));
    EXPECT_EQ(matched.kind, "video");
    EXPECT_EQ(matched.thumbnailURL, QUrl("https://z.test/t.jpg"));
    EXPECT_EQ(matched.readBy, "ziveredida+zip");
    EXPECT_TRUE(matched.contents.empty());

    // With no item matched, the page's title, address and kind are withheld even though the last
    // argument is true, because they describe the whole pack and not this file.
    const auto unmatched = Unpacker::itemDetails(page, nullptr, "Other.mp4", {}, QString("Easter Pack"), true);
    EXPECT_FALSE(unmatched.title) << "the page lists items";
    EXPECT_FALSE(unmatched.sourceURL);
    EXPECT_FALSE(unmatched.kind);
    EXPECT_EQ(unmatched.packURL, QUrl("https://z.test/p"));
    EXPECT_EQ(unmatched.ids, (std::map<QString, QString>{{"pack", "A1"}, {"packFile", "F1"}}));
    EXPECT_EQ(unmatched.description, "Page text");

    MediaDownloadDetails single;  // one download described by its page, no items
    single.provider = "M";
    single.providerID = "m";
    single.title = "Hope";
    single.pack = "Hope Pack";
    single.packDescription = "Pack text";
    single.sourceURL = QUrl("https://m.test/hope");
    single.ids = {{"post", "7"}, {"pack", "P"}};
    single.kind = "video";
    single.variant = MediaVariant{"HD", QString("HD"), std::nullopt, std::nullopt, std::nullopt, false};
    // A page without items describes this one file, so its title, address and ids carry over
    // unrenamed and packURL stays empty. The description is missing, so the pack's text fills in.
    const auto one = Unpacker::itemDetails(single, nullptr, "Hope.mp4", {"x"}, QString("Hope Pack"), true);
    EXPECT_EQ(one.title, "Hope");
    EXPECT_EQ(one.description, "Pack text");
    EXPECT_EQ(one.sourceURL, single.sourceURL);
    EXPECT_FALSE(one.packURL);
    EXPECT_EQ(one.ids, single.ids);
    EXPECT_EQ(one.variant, single.variant) << "the name states no version";
    // The same call with the last argument false: the page's title is no longer lent to the file.
    EXPECT_FALSE(Unpacker::itemDetails(single, nullptr, "Hope.mp4", {}, QString("Hope Pack"), false).title);
}

TEST(MediaZipUnpacker, Notes) {
    EXPECT_EQ(Unpacker::note(3, 0, 0), "Unpacked 3 files.");
    EXPECT_EQ(Unpacker::note(1, 1, 1), QString::fromUtf8("Unpacked 1 file; 1 of the pack\u2019s 1 item matched by name."));
    // Counts in notes are not grouped, unlike those in failure sentences, so this test does not
    // need EnglishLocale.
    EXPECT_EQ(Unpacker::note(12000, 2, 5), QString::fromUtf8("Unpacked 12000 files; 2 of the pack\u2019s 5 items matched by name."));
    EXPECT_TRUE(Unpacker::mediaExtensions().contains("png"));
    // Pins the size of the set; adding or removing an extension means changing this number too.
    EXPECT_EQ(Unpacker::mediaExtensions().size(), 21);
}

}  // namespace
}  // namespace lumora
