/*
 * Checks the text rules behind an area's row: turning a typed name into an id, offering and adding
 * uses, and describing a fit. The id test builds a small canvas from bare ids, because a new id
 * depends on those already taken.
 */
#include <gtest/gtest.h>

#include "ui/screens/editor/AreaRow.h"

using namespace lumora;

namespace {

namespace AR = AreaRowRules;

ScreenCanvas areaRulesCanvas(std::initializer_list<const char*> ids) {
    ScreenCanvas c;
    c.id = "wall";
    for (const char* id : ids) {
        ScreenArea a;
        a.id = id;
        c.areas.push_back(a);
    }
    return c;
}

}  // namespace

TEST(AreaRowRules, ATypedIDIsMadeUniqueAmongTheOtherAreas) {
    struct Case {
        const char* typed;
        // This list only views its array. Initializing the aggregate directly keeps that array
        // alive as long as cases; giving Case a constructor that takes the list would leave it
        // dangling.
        std::initializer_list<const char*> ids;
        const char* own;
        QString id;
    };
    const Case cases[] = {
        {"Photos & Video", {"main", "left"}, "left", "photos-video"},
        {"Photos & Video", {"main", "photos-video", "left"}, "left", "photos-video-2"},
        {"", {"main", "left"}, "left", "screen"},
        {"", {"screen", "left"}, "left", "screen-2"},
        {"left", {"main", "left"}, "left", "left"},  // its own id is not taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(AR::newID(c.typed, areaRulesCanvas(c.ids), c.own), c.id);
    }
}

TEST(AreaRowRules, UsesAreOfferedAndTypedOnce) {
    EXPECT_EQ(AR::offeredUses({}).size(), 6);
    // Uses the area already has are left out, so two of the six disappear and the others keep
    // their order.
    EXPECT_EQ(AR::offeredUses({"lyrics", "photos"}),
              (QStringList{"scripture", "announcements", "confidence", "lowerThird"}));
    struct Case {
        QString typed;
        QStringList uses;
    };
    // Typed text is trimmed before it is compared, so padded "lyrics" adds no duplicate and blanks
    // add nothing. A new use goes at the end with its inner space and capital intact.
    const Case cases[] = {
        {"lyrics", {"lyrics"}},
        {"  \tlyrics ", {"lyrics"}},
        {"   ", {"lyrics"}},
        {"  Kids slides ", {"lyrics", "Kids slides"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(AR::withOwnUse({"lyrics"}, c.typed), c.uses);
    }
    EXPECT_EQ(ScreenArea::title("Kids slides"), "Kids slides");
    EXPECT_EQ(AR::fitTip(ScreenFit::none), "How Kestrune fits its pictures here. Its own pixel size, centered.");
}
