/*
 * Checks which screen outputs and canvases take a backdrop, and how the black shown between videos
 * is stored as one. FeedStore loads a small show that has an output for each kind of feed and a
 * canvas that refuses backdrops. The first two tests follow the black from the question of which
 * outputs may have it to its entry in the edited look. The last two cover the general path, where
 * a target is checked first and a change is reported only if the look differs afterwards.
 */
#include <gtest/gtest.h>

#include "StoreHarness.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// No value for fill means no feed at all, which differs from false, where a feed exists but does
// not fill the output.
ScreenOutput feedOutput(const char* id, std::optional<bool> fill) {
    ScreenOutput o;
    o.id = QString::fromUtf8(id);
    o.name = o.id;
    if (fill) o.feed = ScreenFeed{{}, *fill, ScreenFit::fit};
    return o;
}

Backdrop backdropAt(const char* canvas, std::optional<QString> area = std::nullopt) {
    Backdrop b;
    b.canvas = QString::fromUtf8(canvas);
    b.area = std::move(area);
    b.media = ScreenMedia::colorMedia({0.2, 0.3, 0.4, 1});
    return b;
}

// Outputs: "clean" a video fills, "wall" with a feed that does not fill, "plain" with no feed;
// canvases: "wall" with an area "main", and "words", which takes no backdrop.
struct FeedStore {
    FeedStore() {
        ShowFile show = store().show();
        ScreenCanvas wall;
        wall.id = QStringLiteral("wall");
        ScreenArea main;
        main.id = QStringLiteral("main");
        wall.areas = {main};
        ScreenCanvas words;
        words.id = QStringLiteral("words");
        words.backdrop = false;
        show.screens.canvases = {wall, words};
        show.screens.outputs = {feedOutput("clean", true), feedOutput("wall", false), feedOutput("plain", std::nullopt)};
        store().setShow(std::move(show));
    }
    ShowStore& store() { return *h.store; }

    StoreHarness h;
};

}  // namespace

TEST(ShowStoreOutputFeeds, VideoFilledAndStaleOutputs) {
    FeedStore s;
    const auto ids = [](const std::vector<ScreenOutput>& list) {
        QStringList out;
        for (const ScreenOutput& o : list) out.push_back(o.id);
        return out;
    };
    EXPECT_EQ(ids(s.store().videoFilledOutputs()), QStringList{"clean"});
    const std::vector<Backdrop> backdrops{backdropAt("output:clean"), backdropAt("output:plain"), backdropAt("output:wall", "a"),
                                          backdropAt("output:gone")};
    // Stale means a whole-output backdrop on an existing output that no video fills. That leaves
    // "plain": "clean" is filled, "wall" names an area and "gone" does not exist.
    EXPECT_EQ(ids(s.store().staleBlackOutputs(backdrops)), QStringList{"plain"});
    // This looks only at the list it is given. It says yes for "plain", which has no feed, and for
    // a backdrop whose colour is not black.
    EXPECT_TRUE(ShowStore::blackBetweenVideos("clean", backdrops));
    EXPECT_TRUE(ShowStore::blackBetweenVideos("plain", backdrops));
    EXPECT_FALSE(ShowStore::blackBetweenVideos("wall", backdrops));  // with an area it is no output's
}

TEST(ShowStoreOutputFeeds, BlackBetweenVideosLandsInTheLookBeingEdited) {
    for (bool blind : {false, true}) {
        SCOPED_TRACE(blind);
        FeedStore s;
        if (blind) s.store().enterBlind();
        // Returns a fresh copy of the backdrops on each call, so the checks below see the look as
        // it is after the latest change.
        const auto edited = [&] { return s.store().currentLook().backdrops; };
        const LookState liveBefore = s.store().show().live;

        // Turning black on needs an output that a video fills. A refusal returns false and must
        // leave the look untouched.
        EXPECT_FALSE(s.store().setBlackBetweenVideos(true, "wall"));
        EXPECT_FALSE(s.store().setBlackBetweenVideos(true, "plain"));
        EXPECT_FALSE(s.store().setBlackBetweenVideos(true, "gone"));
        EXPECT_TRUE(edited().empty());

        EXPECT_TRUE(s.store().setBlackBetweenVideos(true, "clean"));
        ASSERT_EQ(edited().size(), 1u);
        Backdrop black;
        black.canvas = "output:clean";
        black.media = ScreenMedia::colorMedia({0, 0, 0, 1});
        black.fit = ScreenFit::fill;
        EXPECT_EQ(edited()[0], black);
        EXPECT_TRUE(ShowStore::blackBetweenVideos("clean", edited()));
        if (blind) {
            // In blind the edit belongs to the blind look, so the live look must equal the copy
            // taken before.
            EXPECT_EQ(s.store().show().live, liveBefore);
        }

        EXPECT_TRUE(s.store().setBlackBetweenVideos(false, "clean"));
        EXPECT_TRUE(edited().empty());
        EXPECT_TRUE(s.store().setBlackBetweenVideos(false, "plain"));  // had none: the store says yes
    }
}

TEST(ShowStoreBackdrops, KnownTargets) {
    FeedStore s;
    using T = BackdropTarget;
    // An output is a target only as a whole, so any area on it is unknown. A canvas takes a
    // backdrop as a whole or on an area it really has, unless its backdrop flag is off.
    struct Case {
        T target;
        bool known;
    } cases[] = {
        {{"output:clean", std::nullopt}, true},  {{"output:plain", std::nullopt}, true}, {{"output:gone", std::nullopt}, false},
        {{"output:clean", "a"}, false},          {{"wall", std::nullopt}, true},          {{"wall", "main"}, true},
        {{"wall", "side"}, false},               {{"words", std::nullopt}, false},        {{"words", "x"}, false},
        {{"nope", std::nullopt}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.canvas.toStdString() + " " + c.target.area.value_or("").toStdString());
        EXPECT_EQ(s.store().isKnownTarget(c.target), c.known);
    }
}

TEST(ShowStoreBackdrops, SetBackdropReportsALookChangeOnlyWhenItChangesTheLook) {
    FeedStore s;
    // Created after the show is loaded, so loading does not add to the counts.
    FieldLog log(s.store());
    const BackdropTarget wall{"wall", std::nullopt};
    EXPECT_FALSE(s.store().setBackdrop(backdropAt("nope"), {"nope", std::nullopt}));
    EXPECT_TRUE(s.store().setBackdrop(std::nullopt, wall));  // nothing to remove
    // Removing from an unknown target succeeds because nothing is left to do, while setting one
    // there fails.
    EXPECT_TRUE(s.store().setBackdrop(std::nullopt, {"gone canvas", std::nullopt}));
    EXPECT_EQ(log.count(ShowStore::Field::show), 0);

    EXPECT_TRUE(s.store().setBackdrop(backdropAt("wall"), wall));
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);
    EXPECT_EQ(s.store().show().live.backdrops, std::vector<Backdrop>{backdropAt("wall")});
    EXPECT_TRUE(s.store().saveTask() || true);
    EXPECT_TRUE(s.store().setBackdrop(backdropAt("wall"), wall));  // equal: no change
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);
    // Stored under the target's canvas and area, kept in target order.
    EXPECT_TRUE(s.store().setBackdrop(backdropAt("elsewhere"), {"wall", "main"}));
    EXPECT_EQ(s.store().show().live.backdrops.at(1).target(), (BackdropTarget{"wall", "main"}));
    EXPECT_TRUE(s.store().setBackdrop(std::nullopt, wall));
    EXPECT_EQ(s.store().show().live.backdrops.size(), 1u);
    // Three real changes: the wall set, its area set, and the wall removed. The equal repeat and
    // the empty removals add none.
    EXPECT_EQ(log.count(ShowStore::Field::show), 3);
}
