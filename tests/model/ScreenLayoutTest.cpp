/*
 * Covers the screen layout as it is read from JSON, written back and queried. A layout holds
 * canvases with areas, outputs with slices, and inputs, and the reader is lenient: a bad field
 * takes its default, an entry without what it needs is left out, and a ReadReport notes what was
 * dropped. Later tests look things up by id, make new ids and find the output that shows one whole
 * canvas.
 */
#include "model/screens/ScreenLayout.h"

#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "model/show/ShowFile.h"
#include "support/Expect.h"

using namespace lumora;

namespace {
// Parses the text first, so each test can state its layout as JSON.
ScreenLayout readLayout(const char* text) { return screenLayoutFromJson(test::jsonObject(text)); }
}  // namespace

TEST(ScreenLayoutJson, EmptyObjectIsTheEmptyLayoutAndBadTopKeysTakeDefaults) {
    EXPECT_EQ(readLayout("{}"), ScreenLayout{});
    // The report is not passed to the reader; it collects drops while it exists, so it has to be
    // declared before the read.
    json::ReadReport report;
    const ScreenLayout l = readLayout(R"({"version": "2", "revision": null, "canvases": {"id": "main"},
        "outputs": [{"id": "o"}], "inputs": [{"id": "i"}]})");
    EXPECT_EQ(l.version, 1);
    EXPECT_EQ(l.revision, 0);
    EXPECT_TRUE(l.canvases.empty());
    EXPECT_EQ(l.outputs.size(), 1u);
    EXPECT_EQ(l.inputs.size(), 1u);
    // Three values above are unusable but two are reported, so not each fall back to a default
    // counts as a drop.
    EXPECT_EQ(report.dropped().size(), 2u);
    // Leniency ends at the top: a layout that is not an object throws.
    EXPECT_THROW(screenLayoutFromJson(QJsonArray()), JsonError);
}

TEST(ScreenLayoutJson, ACanvasWithOnlyAnIdTakesEveryDefault) {
    // A canvas needs an id that is text. The second, third and fourth entries have none and are
    // left out, so "side" ends up at index 1.
    const ScreenLayout l = readLayout(R"({"canvases": [{"id": "main"}, {"name": "x"}, {"id": 3}, 7, {"id": "side", "name": ""}]})");
    ASSERT_EQ(l.canvases.size(), 2u);
    const ScreenCanvas& c = l.canvases[0];
    // A missing name is taken from the id.
    EXPECT_EQ(c.name, "main");
    EXPECT_EQ(c.size, (ScreenSize{1920, 1080}));
    EXPECT_TRUE(c.areas.empty());
    EXPECT_TRUE(c.backdrop);
    EXPECT_EQ(c.background, (ScreenColor{0, 0, 0, 1}));
    EXPECT_EQ(c.placement, std::nullopt);
    EXPECT_EQ(l.canvases[1].name, "");  // an empty name stays empty
    // A placement that is not set is not written at all. QJsonObject returns its keys sorted, so
    // this order says nothing about the order of writing.
    EXPECT_EQ(toJson(c).toObject().keys(), (QStringList{"areas", "backdrop", "background", "id", "name", "size"}));
}

TEST(ScreenLayoutJson, AreaFieldsReadOnTheirOwn) {
    // Content is matched with its case, so "EXCLUDED" falls back to allowed. A single entry in
    // uses that is not text empties the whole list, while an unknown word such as "baptism" is
    // kept as it stands.
    struct Case { const char* area; ScreenRect rect; ScreenArea::Content content; QStringList uses; } cases[] = {
        {R"({"id": "a", "rect": {"x": 10}})", {10, 0, 0, 0}, ScreenArea::Content::allowed, {}},
        {R"({"id": "a", "rect": [1, 2, 3, 4], "content": "EXCLUDED"})", {}, ScreenArea::Content::allowed, {}},
        {R"({"id": "a", "content": 1, "uses": ["lyrics", 3]})", {}, ScreenArea::Content::allowed, {}},
        {R"({"id": "a", "content": "excluded", "uses": ["lyrics", "baptism"]})", {}, ScreenArea::Content::excluded, {"lyrics", "baptism"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        const ScreenArea a = screenAreaFromJson(QJsonDocument::fromJson(c.area).object());
        EXPECT_EQ(a.rect, c.rect);
        EXPECT_EQ(a.content, c.content);
        EXPECT_EQ(a.uses, c.uses);
        EXPECT_EQ(a.fit, ScreenFit::fit);
    }
}

TEST(ScreenLayoutJson, PlacementCentresNeedExactlyThreeNumbers) {
    // A wrong count or one bad entry rejects the whole centre: [1, "2", 3] gives the default (0,
    // 3, -4), not a mix of read and default numbers.
    struct Case { const char* center; Vec3 want; } cases[] = {
        {"[1, 2]", {0, 3, -4}}, {"[1, 2, 3, 4]", {0, 3, -4}}, {"[1, \"2\", 3]", {0, 3, -4}}, {"[1, 2, 3]", {1, 2, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.center);
        // Both placement kinds read the same text, so they are held to the same rule and the same
        // default centre.
        const QByteArray text = QByteArray(R"({"center": )") + c.center + "}";
        const QJsonObject o = QJsonDocument::fromJson(text).object();
        EXPECT_EQ(screenPlacementFromJson(o).center, c.want);
        EXPECT_EQ(screenAreaPlacementFromJson(o).center, c.want);
    }
    EXPECT_EQ(screenPlacementFromJson(QJsonObject()), (ScreenPlacement{{0, 3, -4}, 6, 0}));
    EXPECT_EQ(screenAreaPlacementFromJson(QJsonObject()), (ScreenAreaPlacement{{0, 3, -4}, 1, 1, 0, 0, 0}));
}

TEST(ScreenLayoutJson, OutputsInputsAndDevices) {
    const ScreenLayout l = readLayout(R"({
        "outputs": [{"id": "o"}, {"id": "p", "device": {"kind": "decklink", "port": 2}, "slices": [{"fit": "fill"}, {"canvas": "main"}]}],
        "inputs": [{"id": "i"}, {"id": "j", "device": 5}, {"id": "k", "device": {"kind": "sdi"}}]})");
    ASSERT_EQ(l.outputs.size(), 2u);
    const ScreenOutput& o = l.outputs[0];
    EXPECT_EQ(o.name, "o");
    // An output without a device gets the preview kind; an input without one gets deckLink, as
    // checked below.
    EXPECT_EQ(o.device, (ScreenDevice{ScreenDevice::Kind::preview, std::nullopt, std::nullopt}));
    EXPECT_EQ(o.size, ScreenSize{});
    EXPECT_EQ(o.frameRate, 60);
    EXPECT_TRUE(o.slices.empty());
    EXPECT_TRUE(o.enabled);
    EXPECT_EQ(o.feed, std::nullopt);
    // "decklink" in lower case is not a known kind and becomes preview, but the port beside it is
    // still read.
    EXPECT_EQ(l.outputs[1].device, (ScreenDevice{ScreenDevice::Kind::preview, std::nullopt, 2}));
    // A slice must name its canvas, so the one with only a fit is left out.
    ASSERT_EQ(l.outputs[1].slices.size(), 1u);
    EXPECT_EQ(l.outputs[1].slices[0], (ScreenSlice{"main", std::nullopt, std::nullopt, ScreenFit::fit}));
    EXPECT_EQ(toJson(l.outputs[1].slices[0]).toObject().keys(), (QStringList{"canvas", "fit"}));

    ASSERT_EQ(l.inputs.size(), 3u);
    EXPECT_EQ(l.inputs[0].device, (ScreenDevice{ScreenDevice::Kind::deckLink, std::nullopt, std::nullopt}));
    EXPECT_EQ(l.inputs[1].device.kind, ScreenDevice::Kind::deckLink);  // unreadable device: the input's default
    EXPECT_EQ(l.inputs[2].device.kind, ScreenDevice::Kind::preview);    // unknown kind inside a device
    // A name or port that is not set leaves no key behind.
    EXPECT_EQ(toJson(ScreenDevice{}).toObject().keys(), QStringList{"kind"});
}

TEST(ScreenLayoutJson, FeedLeavesOutEachKnownPartOnce) {
    json::ReadReport report;
    const ScreenFeed f = screenFeedFromJson(test::jsonObject(R"({"leaveOut": ["words", "lowerThird", "words", "backdrop"]})"));
    // The parts keep the order in which they first appear.
    EXPECT_EQ(f.leaveOut, (std::vector<ScreenPart>{ScreenPart::words, ScreenPart::backdrop}));
    EXPECT_FALSE(f.fillWithVideo);
    EXPECT_EQ(f.videoFit, ScreenFit::fit);
    EXPECT_EQ(report.dropped().size(), 2u);  // the unknown part and the repeat
}

TEST(ScreenLayoutJson, FullLayoutRoundTripsAndRevisionCounts) {
    ScreenLayout l;
    l.revision = 4;
    // Values such as a backdrop of false here, and the frame rate of 50 below, differ from the
    // defaults, so a field lost in writing or reading makes the comparison fail.
    ScreenCanvas c{"main", "Main Wall", {3840, 1080}, {}, false, {0, 0, 1, 1}, ScreenPlacement{{1, 2, 3}, 8, 15}};
    c.areas.push_back({"left", "Left", {0, 0, 960, 1080}, ScreenArea::Content::excluded, ScreenFit::fill, {"lyrics"},
                       ScreenAreaPlacement{{-3, 2, -4}, 2, 3, 20, -5, 1}});
    l.canvases.push_back(c);
    ScreenOutput o;
    o.id = "sdi1";
    o.name = "SDI 1";
    o.device.kind = ScreenDevice::Kind::deckLink;
    o.device.name = "DeckLink Duo";
    o.device.port = 1;
    o.frameRate = 50;
    o.enabled = false;
    o.feed = ScreenFeed{{ScreenPart::words}, true, ScreenFit::stretch};
    o.slices.push_back({"main", ScreenRect{0, 0, 1920, 1080}, ScreenRect{0, 0, 960, 540}, ScreenFit::none});
    l.outputs.push_back(o);
    l.inputs.push_back({"cam", "Camera", {ScreenDevice::Kind::ndi, "CAM (1)", std::nullopt}});
    EXPECT_EQ(screenLayoutFromJson(toJson(l)), l);

    ScreenLayout other = l;
    // Revision is part of equality, so two layouts with the same content but different revisions
    // are not equal.
    other.revision = 5;
    EXPECT_NE(other, l);
}

TEST(ScreenLayout, LookUpsReturnTheFirstMatch) {
    // Canvas, area, output and input share no base type here, so a templated lambda fills in the
    // id and name they have in common. It takes its argument by value and returns the changed
    // copy.
    const auto named = []<class T>(T x, const char* id, const char* name) {
        x.id = id;
        x.name = name;
        return x;
    };
    ScreenLayout l;
    // Two canvases share an id on purpose: the look-up has to settle on the earlier one.
    l.canvases = {named(ScreenCanvas{}, "main", "first"), named(ScreenCanvas{}, "main", "second")};
    l.canvases[0].areas = {named(ScreenArea{}, "a", "x")};
    l.outputs = {named(ScreenOutput{}, "o", "out")};
    l.inputs = {named(ScreenInput{}, "main", "in")};
    EXPECT_EQ(l.canvas("main")->name, "first");
    EXPECT_EQ(l.canvas("side"), nullptr);
    EXPECT_EQ(l.output("o")->name, "out");
    // Each look-up searches its own list. "main" names a canvas and an input, but no output, so
    // this returns null.
    EXPECT_EQ(l.output("main"), nullptr);
    EXPECT_EQ(l.input("main")->name, "in");
    EXPECT_EQ(l.canvases[0].area("a")->name, "x");
    // Areas belong to their canvas; the second canvas does not see the first one's.
    EXPECT_EQ(l.canvases[1].area("a"), nullptr);
}

TEST(ScreenLayout, UniqueIdsFromNames) {
    // The name is lower-cased, each run of other characters becomes one hyphen, and none stays at
    // the ends. If nothing is left the id is "screen". A taken id gets the first free number from
    // 2 up, so with "main" and "main-2" in use the next is "main-3". Letters beyond ASCII are
    // kept.
    struct Case { const char* name; QSet<QString> existing; const char* want; } cases[] = {
        {"Main Wall", {}, "main-wall"},
        {"  LED -- Wall!  ", {}, "led-wall"},
        {"?!", {}, "screen"},
        {"", {"screen"}, "screen-2"},
        {"Main", {"main", "main-2"}, "main-3"},
        {"Écran 1", {}, "écran-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenLayout::uniqueID(QString::fromUtf8(c.name), c.existing), QString::fromUtf8(c.want));
    }
}

TEST(ScreenArea, TitlesOfUses) {
    EXPECT_EQ(ScreenArea::title("lowerThird"), "Lower third");
    EXPECT_EQ(ScreenArea::title("lyrics"), "Lyrics");
    // A use without a title of its own is shown as written.
    EXPECT_EQ(ScreenArea::title("baptism"), "baptism");
    // Checked by index, so inserting a choice before this one changes the result.
    EXPECT_STREQ(ScreenArea::contentChoices[3].use, "announcements");
}

TEST(ScreenLayoutJson, IntegersReadFromWholeNumbersInRangeOnly) {
    // Through the show reader, as a saved show is read: what does not read is reported, the show reads.
    const QByteArray text = R"({"screens": {"version": 1.5, "revision": 1e300, "canvases": [
        {"id": "wall", "size": {"width": 2304.0, "height": 7.68e2}}, {"id": "huge", "size": {"width": 1e300, "height": -2.5}}],
        "outputs": [{"id": "sdi", "device": {"kind": "deckLink", "port": 1e300}}, {"id": "sdi2", "device": {"kind": "deckLink", "port": 2.0}},
                    {"id": "sdi3", "device": {"kind": "deckLink", "port": 1.5}}]}})";
    // Both readers must give the same layout and the same drops for one text.
    for (const auto& read : {readShow(text), readShowThroughDocument(text)}) {
        const ScreenLayout& l = read.show.screens;
        EXPECT_EQ(l.version, 1);
        EXPECT_EQ(l.revision, 0);
        ASSERT_EQ(l.canvases.size(), 2u);
        // 2304.0 and 7.68e2 count as whole numbers because the value decides, not the spelling:
        // 7.68e2 is 768.
        EXPECT_EQ(l.canvases[0].size, (ScreenSize{2304, 768}));
        // Each side falls back by itself, as the separate paths for width and height below show.
        EXPECT_EQ(l.canvases[1].size, (ScreenSize{1920, 1080}));
        ASSERT_EQ(l.outputs.size(), 3u);
        // An optional port has no default number, so a value that cannot be read leaves it unset.
        EXPECT_EQ(l.outputs[0].device.port, std::nullopt);
        EXPECT_EQ(l.outputs[1].device.port, 2);
        EXPECT_EQ(l.outputs[2].device.port, std::nullopt);
        QStringList paths;
        for (const json::Dropped& d : read.dropped) paths.push_back(d.path);
        // The comparison covers order as well as content: drops come in the order the layout's
        // parts are read, with indexes counted from 0.
        EXPECT_EQ(paths, (QStringList{"screens.version", "screens.revision", "screens.canvases[1].size.width",
                                      "screens.canvases[1].size.height", "screens.outputs[0].device.port",
                                      "screens.outputs[2].device.port"}));
    }
}

TEST(ScreenLayout, TheWholeCanvasOutputShowsExactlyTheCanvasOnItsWholeFrame) {
    ScreenCanvas wall;
    wall.id = "wall";
    wall.size = {1920, 1080};
    // Enabled comes last with a default so that only the disabled case has to mention it.
    const auto outputOf = [](const char* id, ScreenSize size, std::vector<ScreenSlice> slices, bool enabled = true) {
        ScreenOutput o;
        o.id = QString::fromUtf8(id);
        o.size = size;
        o.slices = std::move(slices);
        o.enabled = enabled;
        return o;
    };
    const ScreenRect whole{0, 0, 1920, 1080};
    // No rectangles at all means the whole canvas on the whole frame, the same as the spelt-out
    // slice below. Their fits differ, yet both are accepted, so the fit plays no part when the
    // sizes agree.
    const ScreenSlice bare{"wall", std::nullopt, std::nullopt, ScreenFit::fit};
    const ScreenSlice spelt{"wall", whole, whole, ScreenFit::fill};
    // NaN is unequal to everything, itself included, so a rectangle holding it cannot pass as the
    // whole canvas.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<ScreenOutput> outputs;
        const char* want;  // null: none
    } cases[] = {
        {"no outputs", {}, nullptr},
        {"the whole canvas with no rectangles", {outputOf("a", {1920, 1080}, {bare})}, "a"},
        {"the whole canvas spelt out", {outputOf("a", {1920, 1080}, {spelt})}, "a"},
        {"disabled", {outputOf("a", {1920, 1080}, {bare}, false)}, nullptr},
        {"a pixel wider", {outputOf("a", {1921, 1080}, {bare})}, nullptr},
        {"a pixel lower", {outputOf("a", {1920, 1079}, {bare})}, nullptr},
        {"two slices of the canvas", {outputOf("a", {1920, 1080}, {bare, bare})}, nullptr},
        {"no slices", {outputOf("a", {1920, 1080}, {})}, nullptr},
        {"another canvas", {outputOf("a", {1920, 1080}, {{"Wall", std::nullopt, std::nullopt, ScreenFit::fit}})}, nullptr},
        {"drawn a pixel off", {outputOf("a", {1920, 1080}, {{"wall", whole, ScreenRect{1, 0, 1920, 1080}, ScreenFit::fit}})}, nullptr},
        {"part of the canvas", {outputOf("a", {1920, 1080}, {{"wall", ScreenRect{0, 0, 960, 1080}, std::nullopt, ScreenFit::fit}})}, nullptr},
        {"a NaN rectangle", {outputOf("a", {1920, 1080}, {{"wall", ScreenRect{nan, 0, 1920, 1080}, std::nullopt, ScreenFit::fit}})}, nullptr},
        {"the first of two", {outputOf("x", {1920, 1079}, {bare}), outputOf("a", {1920, 1080}, {spelt}), outputOf("b", {1920, 1080}, {bare})}, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ScreenOutput> got = ScreenLayout::wholeCanvasOutput(c.outputs, wall);
        // This stops the test if a result and an expected id do not go together, so the next line
        // never builds text from a null want.
        ASSERT_EQ(got.has_value(), c.want != nullptr);
        if (got) EXPECT_EQ(got->id, QString::fromUtf8(c.want));
    }
}
