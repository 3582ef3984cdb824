/*
 * Checks how an item's paths, labels and sidecar texts become four strings of words and one
 * passage of sentences, where that passage is cut and what its hash covers. MediaItemText::make()
 * does the work, and the table of cases gives its results in full.
 */
#include <gtest/gtest.h>

#include "media/index/MediaItemText.h"
#include "model/media/Sha256.h"

namespace lumora {
namespace {

MediaPath at(const char* path, QStringList folders, std::vector<MediaProviderText> provided = {}) {
    return MediaPath{QString::fromUtf8(path), "s", std::nullopt, std::move(folders), std::move(provided)};
}

TEST(MediaItemText, TextsAndPassagesOfTheWorkedCases) {
    struct Case {
        const char* name;
        std::vector<MediaPath> paths;
        std::vector<MediaLabel> labels;
        MediaItemText texts;
    } cases[] = {
        {"nothing", {}, {}, {}},
        {"one path with labels",
         {at("Media/Easter/Sunrise_Loop.mov", {"Easter"})},
         {{"sky", 0.9}, {"water_body", 0.5}},
         {"Sunrise_Loop sunrise loop", "", "easter", "sky water body", "sunrise loop. In Easter. Shows sky, water body."}},
        {"two copies",
         {at("A/Intro.mp4", {"A"}), at("B/intro.mp4", {"B"})},
         {},
         {"Intro", "", "a b", "", "intro. In A; B."}},
        {"a sidecar",
         {at("Loops/easter_sunrise.mov", {"Loops"},
             {{"sidecar", QStringLiteral("Easter Sunrise"), QStringLiteral("Sunrise over hills."), {"Easter", "Worship"},
               {"Holy Week"}, std::nullopt}})},
         {},
         {"easter_sunrise easter sunrise", "Easter easter Worship worship Holy Week holy week", "loops Sunrise over hills.", "",
          "Easter Sunrise. easter sunrise. Easter, Worship, Holy Week. Sunrise over hills. In Loops."}},
        {"a name of no words", {at("x/---.mov", {})}, {}, {"---", "", "", "", ""}},
    };
    // File names lose their suffix and are followed by their lower-case words; underscores in
    // labels become spaces. Copies add their folders, but a name that differs only in case is kept
    // once: Intro.mp4 and intro.mp4 give "Intro".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MediaItemText::make(c.paths, c.labels), c.texts);
    }
}

TEST(MediaItemText, PassagesAreCutAt1200Characters) {
    const QString long1500(1500 - 1, u'a');  // the sentence gets a full stop
    MediaProviderText t{"sidecar", long1500, std::nullopt, {}, {}, std::nullopt};
    EXPECT_EQ(MediaItemText::make({at("x/1.mov", {}, {t})}, {}).passage.size(), 1200);
    // With the full stop added, 1199 letters fill the 1200 exactly.
    t.title = QString(1199, u'b');
    const QString exactly = MediaItemText::make({at("x/1.mov", {}, {t})}, {}).passage;
    // "bbb…b." then " 1." would follow: only a name of no words keeps it at 1200.
    EXPECT_EQ(exactly.left(1200), QString(1199, u'b') + u'.');
    // Characters, not UTF-16 units: an emoji counts once.
    t.title = QString(1300, QChar(0x00E9));
    // This character takes two UTF-16 units, so 1300 of them are 2600 units, and the 1200 kept are
    // 2400.
    t.title = QString::fromUtf8("\xF0\x9F\x8C\x85").repeated(1300);
    const QString emoji = MediaItemText::make({at("x/---.mov", {}, {t})}, {}).passage;
    EXPECT_EQ(emoji.size(), 2400);
}

TEST(MediaItemText, PassageHashIsTheDigestOfItsUtf8) {
    // An empty passage has a hash too, that of no bytes.
    EXPECT_EQ(MediaItemText{}.passageHash(), Sha256::hexOf({}));
    MediaItemText t;
    t.passage = QStringLiteral("é");
    // One character, but the digest runs over its two UTF-8 bytes.
    EXPECT_EQ(t.passageHash(), Sha256::hexOf("\xC3\xA9"));
}

}  // namespace
}  // namespace lumora
