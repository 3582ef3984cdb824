/*
 * Checks the rules for an output's optional feed: the parts it leaves out, whether video fills it,
 * and how that video fits. An edit takes the old feed and returns the new one, so a table of
 * before, change and after covers them. An empty optional stands for an output that carries
 * everything and is not filled.
 */
#include <functional>

#include <gtest/gtest.h>

#include "ui/screens/editor/OutputFeedSection.h"

using namespace lumora;

namespace {

namespace F = OutputFeedRules;
using Feed = std::optional<ScreenFeed>;

// Wraps the feed in an optional even if it says nothing, so the table writes that state as nullopt
// instead.
Feed feedOf(std::vector<ScreenPart> out, bool fill, ScreenFit fit = ScreenFit::fit) {
    return ScreenFeed{std::move(out), fill, fit};
}

}  // namespace

TEST(OutputFeedRules, StoresAFeedOnlyWhileItSaysSomething) {
    struct Case {
        const char* name;
        Feed before;
        std::function<Feed(const Feed&)> change;
        Feed after;
    };
    // A feed counts as saying something while it leaves out a part or is filled by video. A fit
    // alone does not count, so turning fill off drops stretch when no part is listed but keeps
    // fill beside a left-out backdrop. Leaving out a listed part again moves it to the end, so
    // words, backdrop becomes backdrop, words.
    const Case cases[] = {
        {"backdrop off", std::nullopt, [](const Feed& f) { return F::withPart(f, ScreenPart::backdrop, false); },
         feedOf({ScreenPart::backdrop}, false)},
        {"backdrop on again", feedOf({ScreenPart::backdrop}, false),
         [](const Feed& f) { return F::withPart(f, ScreenPart::backdrop, true); }, std::nullopt},
        {"a second part goes at the end", feedOf({ScreenPart::lowerThirds}, false),
         [](const Feed& f) { return F::withPart(f, ScreenPart::backdrop, false); },
         feedOf({ScreenPart::lowerThirds, ScreenPart::backdrop}, false)},
        {"a part left out twice is listed once", feedOf({ScreenPart::words, ScreenPart::backdrop}, false),
         [](const Feed& f) { return F::withPart(f, ScreenPart::words, false); },
         feedOf({ScreenPart::backdrop, ScreenPart::words}, false)},
        {"video fill on", std::nullopt, [](const Feed& f) { return F::withVideoFill(f, true); }, feedOf({}, true)},
        {"video fill off forgets the fit", feedOf({}, true, ScreenFit::stretch),
         [](const Feed& f) { return F::withVideoFill(f, false); }, std::nullopt},
        {"video fill off keeps a left-out part and its fit", feedOf({ScreenPart::backdrop}, true, ScreenFit::fill),
         [](const Feed& f) { return F::withVideoFill(f, false); }, feedOf({ScreenPart::backdrop}, false, ScreenFit::fill)},
        {"a fit with nothing said stores nothing", std::nullopt,
         [](const Feed& f) { return F::withVideoFit(f, ScreenFit::fill); }, std::nullopt},
        {"a fit of a filled output", feedOf({}, true), [](const Feed& f) { return F::withVideoFit(f, ScreenFit::stretch); },
         feedOf({}, true, ScreenFit::stretch)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.change(c.before), c.after);
    }
}

TEST(OutputFeedRules, CarriedPartsAndTexts) {
    EXPECT_TRUE(F::carries(std::nullopt, ScreenPart::words));
    // The list names what is left out, so a listed part is the one not carried.
    EXPECT_FALSE(F::carries(feedOf({ScreenPart::words}, false), ScreenPart::words));
    EXPECT_TRUE(F::carries(feedOf({ScreenPart::words}, false), ScreenPart::backdrop));
    ASSERT_EQ(F::partToggles().size(), 3u);
    EXPECT_EQ(F::partToggles()[1].title, QStringLiteral("Kestrune\u2019s words"));
    EXPECT_EQ(F::partToggles()[2].part, ScreenPart::lowerThirds);
    const std::pair<ScreenFit, const char*> tips[] = {
        {ScreenFit::fit, "All of it shows, letterboxed or pillarboxed"},
        {ScreenFit::fill, "It covers the space, cropped"},
        {ScreenFit::stretch, "It covers the space, squashed or stretched"},
        {ScreenFit::none, "Its own pixel size, centered"},
    };
    for (const auto& [fit, tip] : tips) EXPECT_EQ(F::videoFitTip(fit), QString::fromUtf8(tip));
}
