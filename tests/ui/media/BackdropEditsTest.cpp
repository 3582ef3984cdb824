/*
 * Checks the functions behind the backdrop editor against literal tables: which kind a medium
 * counts as, what picking another kind does to a backdrop, and which texts and choices are shown.
 * chooseKind, removingStop and addingStop return an optional, and an empty one means the edit
 * changes nothing. The text functions turn a number or a whole backdrop into a label, with a dash
 * for numbers that can't be shown. The helpers at the top build backdrops on one screen and
 * library items whose hash is one repeated digit, so a test can write the matching asset by hand.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "model/show/ShowFile.h"
#include "ui/media/BackdropEdits.h"

namespace lumora::backdrops {
namespace {

// The second field is the area: empty means the whole screen, "left" a part of the same screen.
// nothingText and chooseKind are tested with both.
const BackdropTarget editsCanvas{QStringLiteral("wall"), std::nullopt};
const BackdropTarget editsArea{QStringLiteral("wall"), QStringLiteral("left")};
// These must equal the colours chooseKind falls back on: plain blue for a colour, blue to purple
// for a gradient. A change to those defaults has to be made here too.
constexpr ScreenColor editsBlue{0.08, 0.12, 0.55, 1};
constexpr ScreenColor editsPurple{0.5, 0, 0.6, 1};

// Starts from the default for editsCanvas, so fields a test leaves alone match what chooseKind is
// compared with when there is no current backdrop.
Backdrop editsBackdrop(ScreenMedia media) {
    Backdrop b = defaultBackdrop(editsCanvas);
    b.media = std::move(media);
    return b;
}

// The digit is repeated 64 times as the item's hash; 'a' therefore gives the item that an asset of
// QString(64, 'a') refers to.
MediaItem editsItem(const char* name, MediaItem::Kind kind, QChar digit) {
    MediaItem m;
    m.name = QString::fromUtf8(name);
    m.kind = kind;
    m.sha256 = QString(64, digit);
    return m;
}

TEST(BackdropKinds, MediaKindsMapOntoTheEditorsKinds) {
    using M = ScreenMedia::Kind;
    using K = Backdrop::Kind;
    // Images and videos share one editor kind. Text and canvas media have no editor kind of their
    // own and count as a colour.
    const std::vector<std::pair<M, K>> table{{M::color, K::color}, {M::gradient, K::gradient}, {M::image, K::media},
                                             {M::video, K::media}, {M::input, K::input},       {M::text, K::color},
                                             {M::canvas, K::color}};
    for (const auto& [media, kind] : table) EXPECT_EQ(kindOf(media), kind) << int(media);
    // The list comparison also fixes the order. "None" comes first although no medium maps onto
    // it.
    QStringList labels;
    for (const KindChoice& c : kindChoices()) labels << c.label;
    EXPECT_EQ(labels, (QStringList{"None", "Colour", "Gradient", "Media", "Camera"}));
}

TEST(BackdropKinds, ChoosingAKindWorksOutTheNewMedia) {
    ShowFile show;
    show.media = {editsItem("Sunrise", MediaItem::Kind::video, 'a'), editsItem("Cross", MediaItem::Kind::image, 'b')};
    show.screens.inputs = {ScreenInput{QStringLiteral("cam1"), QStringLiteral("Font camera")}};
    const ScreenColor c{0.2, 0.4, 0.6, 1};
    // Half transparent, so the "colour on a gradient" case shows that the first stop is taken over
    // with its alpha, not made opaque.
    const ScreenColor halfGreen{0, 1, 0, 0.5};
    Backdrop gradient = editsBackdrop(ScreenMedia::gradientMedia({halfGreen, c}, 90));
    Backdrop picture = editsBackdrop(ScreenMedia::imageMedia(QString(64, 'c')));
    // These four settings have nothing to do with the kind. They are given values so the loop
    // below can see that they survive the change from picture to gradient.
    picture.opacity = 0.3;
    picture.fit = ScreenFit::stretch;
    picture.effects = {ScreenEffect::defaults(ScreenEffect::Kind::blur)};
    picture.blend = ScreenLayer::Blend::screen;
    Backdrop followed = editsBackdrop(ScreenMedia::colorMedia(c));
    followed.follow = BackdropFollow{BackdropFollow::Mode::color, std::nullopt, 0.5};
    // The copy is made after the picture's settings are filled in. The group id is random, which
    // does no harm because the result is compared with this same object.
    Backdrop tinted = picture;
    tinted.follow = BackdropFollow{BackdropFollow::Mode::tint, QUuid::createUuid(), 0.7};
    const Backdrop camera = editsBackdrop(ScreenMedia::inputMedia(QStringLiteral("cam1")));
    const Backdrop colour = editsBackdrop(ScreenMedia::colorMedia(c));

    struct Case {
        const char* what;
        const Backdrop* current;
        Backdrop::Kind kind;
        std::optional<ScreenMedia> media;  // none: nothing changes
    };
    // The expected result of picking media while "Sunrise" is first in the library. Playback is
    // part of the comparison, so a newly chosen video has to come out looping.
    ScreenMedia video;
    video.kind = ScreenMedia::Kind::video;
    video.asset = QString(64, 'a');
    video.playback = ScreenMedia::Playback::loop;
    // A colour already there is kept where the new kind can use it: c becomes the first stop of
    // {c, purple}, and a gradient gives back its first stop. A picture, a camera or no backdrop
    // has no colour to give, so the fallback colours apply.
    const std::vector<Case> cases{
        {"the kind it has", &colour, Backdrop::Kind::color, std::nullopt},
        {"gradient on a colour", &colour, Backdrop::Kind::gradient, ScreenMedia::gradientMedia({c, editsPurple}, 0)},
        {"gradient on a picture", &picture, Backdrop::Kind::gradient, ScreenMedia::gradientMedia({editsBlue, editsPurple}, 0)},
        {"gradient on nothing", nullptr, Backdrop::Kind::gradient, ScreenMedia::gradientMedia({editsBlue, editsPurple}, 0)},
        {"colour on a gradient", &gradient, Backdrop::Kind::color, ScreenMedia::colorMedia(halfGreen)},
        {"colour on a camera", &camera, Backdrop::Kind::color, ScreenMedia::colorMedia(editsBlue)},
        {"colour on nothing", nullptr, Backdrop::Kind::color, ScreenMedia::colorMedia(editsBlue)},
        {"media takes the first item", &colour, Backdrop::Kind::media, video},
        {"camera takes the first input", &colour, Backdrop::Kind::input, ScreenMedia::inputMedia(QStringLiteral("cam1"))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto next = chooseKind(k.current, k.kind, editsCanvas, show);
        // An assertion, not an expectation, because the lines below read both optionals. When both
        // are empty the case has passed and there is nothing left to compare.
        ASSERT_EQ(next.has_value(), k.media.has_value());
        if (!next) continue;
        EXPECT_EQ(next->media, *k.media);
        // Without a current backdrop the other settings must be those of the target's default.
        const Backdrop before = k.current ? *k.current : defaultBackdrop(editsCanvas);
        EXPECT_EQ(next->opacity, before.opacity);
        EXPECT_EQ(next->fit, before.fit);
        EXPECT_EQ(next->blend, before.blend);
        EXPECT_EQ(next->effects, before.effects);
        EXPECT_EQ(next->target(), editsCanvas);
    }

    // A follow in colour mode is dropped when a gradient is picked, while a tint, group and amount
    // included, outlives the change from picture to colour.
    EXPECT_FALSE(chooseKind(&followed, Backdrop::Kind::gradient, editsCanvas, show)->follow) << "a colour follow goes";
    EXPECT_EQ(chooseKind(&tinted, Backdrop::Kind::color, editsCanvas, show)->follow, tinted.follow) << "a tint stays";

    // With no items and no inputs there is nothing to take first, so the result is empty even
    // though a colour is set.
    ShowFile bare;
    EXPECT_FALSE(chooseKind(&colour, Backdrop::Kind::media, editsCanvas, bare)) << "no media: nothing changes";
    EXPECT_FALSE(chooseKind(&colour, Backdrop::Kind::input, editsCanvas, bare)) << "no inputs: nothing changes";
    // With the video gone the picture is first, and the result is image media: the item's own kind
    // decides between image and video. This also covers an area target with no current backdrop.
    show.media = {editsItem("Cross", MediaItem::Kind::image, 'b')};
    EXPECT_EQ(chooseKind(nullptr, Backdrop::Kind::media, editsArea, show)->media, ScreenMedia::imageMedia(QString(64, 'b')));
}

TEST(BackdropKinds, TheBodyBelowTheRowAndItsTexts) {
    const Backdrop colour = editsBackdrop(ScreenMedia::colorMedia(editsBlue));
    const Backdrop picture = editsBackdrop(ScreenMedia::imageMedia(QString(64, 'c')));
    using K = Backdrop::Kind;
    // The first argument is the stored backdrop, the second the kind picked in the row. Controls
    // show when the two agree. When they don't, the picked kind decides: a gradient shows nothing,
    // a camera the missing inputs, media the empty library.
    EXPECT_EQ(editorBody(&colour, K::color), EditorBody::controls);
    EXPECT_EQ(editorBody(&picture, K::gradient), EditorBody::nothing) << "a gradient picked, then a picture dropped";
    EXPECT_EQ(editorBody(&colour, K::input), EditorBody::noInputs);
    EXPECT_EQ(editorBody(nullptr, K::media), EditorBody::emptyLibrary);
    EXPECT_EQ(editorBody(nullptr, std::nullopt), EditorBody::nothing);
    EXPECT_EQ(nothingText(editsCanvas), "Nothing on this screen in this look.");
    EXPECT_EQ(nothingText(editsArea), "Nothing of its own here: the screen's backdrop shows through.");
    // The flag decides whether the text offers a search of the media folders; the other wording
    // offers only an import.
    EXPECT_EQ(emptyLibraryText(true), "The media library is empty. Search the media folders, or import pictures or videos below.");
    EXPECT_EQ(emptyLibraryText(false), "The media library is empty. Import pictures or videos below, then drag one here.");
}

TEST(BackdropKinds, ColouringTheLightsIsOfferedForOwnColoursAndFiles) {
    Backdrop colour = editsBackdrop(ScreenMedia::colorMedia(editsBlue));
    Backdrop gradient = editsBackdrop(ScreenMedia::gradientMedia({editsBlue, editsPurple}, 0));
    Backdrop picture = editsBackdrop(ScreenMedia::imageMedia(QString(64, 'c')));
    const Backdrop camera = editsBackdrop(ScreenMedia::inputMedia(QStringLiteral("cam1")));
    EXPECT_TRUE(offersColouring(colour));
    EXPECT_TRUE(offersColouring(gradient));
    EXPECT_TRUE(offersColouring(picture));
    EXPECT_FALSE(offersColouring(camera));
    // The medium is the same gradient that was accepted above, so the follow alone turns the offer
    // off. Colouring the lights from colours that come from the lights would go round in a circle.
    gradient.follow = BackdropFollow{BackdropFollow::Mode::gradient, std::nullopt, 0.5};
    EXPECT_FALSE(offersColouring(gradient)) << "its colours come from the lights";
    EXPECT_TRUE(coloursFromLights(gradient));
    // A tint leaves the picture as the source of its colours, so the offer stays.
    picture.follow = BackdropFollow{BackdropFollow::Mode::tint, std::nullopt, 0.5};
    EXPECT_TRUE(offersColouring(picture));
    EXPECT_FALSE(coloursFromLights(picture));
    // Only the mode changes here, and the same picture is now refused.
    picture.follow->mode = BackdropFollow::Mode::color;
    EXPECT_FALSE(offersColouring(picture));
}

TEST(BackdropFollowing, TurningOnPicksTheModeByTheMedia) {
    using M = ScreenMedia::Kind;
    // A gradient also starts in colour mode, although a gradient mode exists and is used in the
    // test above. No group is set, and the amount starts at one half.
    for (M kind : {M::color, M::gradient, M::text, M::canvas}) {
        const BackdropFollow f = followTurnedOn(kind);
        EXPECT_EQ(f.mode, BackdropFollow::Mode::color);
        EXPECT_EQ(f.amount, 0.5);
        EXPECT_FALSE(f.group);
    }
    // Media with pictures of their own are tinted, not replaced by a colour.
    for (M kind : {M::image, M::video, M::input}) EXPECT_EQ(followTurnedOn(kind).mode, BackdropFollow::Mode::tint);
}

TEST(BackdropTexts, WholePercentsAndDirectionNames) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Halves round up: 0.125 is 12.5 and reads 13%, 0.005 is 0.5 and reads 1%. Rounding to even
    // would give 12% and 0%. The value 1e300 is finite but far too large for an integer, so a test
    // for NaN and infinity alone would not be enough to get the dash.
    const std::vector<std::pair<double, const char*>> percents{
        {0.125, "13%"}, {0.5, "50%"}, {0.4, "40%"}, {0, "0%"}, {1, "100%"}, {0.005, "1%"}, {nan, "—"}, {inf, "—"}, {1e300, "—"}};
    for (const auto& [v, text] : percents) EXPECT_EQ(wholePercent(v), QString::fromUtf8(text)) << v;
    // The angle is rounded before it is looked up, so 89.6 becomes 90 and gets that name. Angles
    // are not wrapped: 360 reads as degrees, not as the name for 0, and -30 keeps its sign.
    const std::vector<std::pair<double, const char*>> angles{
        {0, "Left → right"}, {90, "Top → bottom"}, {89.6, "Top → bottom"}, {180, "Right → left"}, {270, "Bottom → top"},
        {45, "45°"}, {-30, "-30°"}, {360, "360°"}, {nan, "—"}, {-inf, "—"}};
    for (const auto& [v, text] : angles) EXPECT_EQ(directionName(v), QString::fromUtf8(text)) << v;
    // The menu has a fifth entry, "Diagonal", which none of the angles above reads as.
    QStringList menu;
    for (const Direction& d : directions()) menu << d.title;
    EXPECT_EQ(menu, (QStringList{"Left → right", "Right → left", "Top → bottom", "Bottom → top", "Diagonal"}));
}

TEST(GradientStopEdits, RemoveAddAndRecolourThePickedStop) {
    // Only c has an alpha below 1, which lets the recolouring check below see it change.
    const ScreenColor a{1, 0, 0, 1}, b{0, 1, 0, 1}, c{0, 0, 1, 0.5}, d{1, 1, 1, 1};
    EXPECT_FALSE(removingStop({a, b}, 0)) << "two stops stay two";
    // A StopsEdit holds the new stops and the stop picked afterwards. The pick moves to the stop
    // before the removed one, so removing 2 picks 1, but it can't go below 0.
    EXPECT_EQ(removingStop({a, b, c}, 0), (StopsEdit{{b, c}, 0}));
    EXPECT_EQ(removingStop({a, b, c, d}, 2), (StopsEdit{{a, b, d}, 1}));
    EXPECT_EQ(removingStop({a, b, c}, 4), (StopsEdit{{a, b}, 1})) << "a pick past the end acts on the last stop";
    // Adding puts a copy of the picked stop right after it and picks the copy: with 1 picked, b is
    // doubled and 2 is picked. A pick of 4 among three stops is first pulled back to 2, so c is
    // doubled and 3 is picked.
    EXPECT_EQ(addingStop({a, b, c}, 1), (StopsEdit{{a, b, b, c}, 2}));
    EXPECT_EQ(addingStop({a, b, c}, 4), (StopsEdit{{a, b, c, c}, 3}));
    EXPECT_FALSE(addingStop({a, b, c, d, a, b}, 0)) << "six is the most";
    EXPECT_EQ(addingStop({a, a}, 0), (StopsEdit{{a, a, a}, 1}));
    EXPECT_EQ(recoloured({a, c}, 1, RGB{0.2, 0.3, 0.4}), (std::vector<ScreenColor>{a, {0.2, 0.3, 0.4, 1}})) << "alpha becomes 1";
    // Picks are held between 0 and the count less one, which is what makes the out-of-range picks
    // above work.
    EXPECT_EQ(pickedStop(4, 3), 2);
    EXPECT_EQ(pickedStop(-1, 3), 0);
}

TEST(BackdropEffectTexts, AmountsReadByKind) {
    using K = ScreenEffect::Kind;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        K kind;
        double amount;
        const char* text;
    };
    // Saturation and brightness are signed, and the sign is settled before rounding: 0 reads "+0",
    // while -0.001 rounds to zero and reads "0" with neither sign. Hue rounds halves away from
    // zero, so -179.5 reads -180°. Tint and the beat effects are plain percentages, and blur is in
    // pixels. As with the percentages, a finite but huge amount gets the dash.
    const std::vector<Case> cases{
        {K::hue, 30, "30°"},          {K::hue, -179.5, "-180°"},   {K::saturation, -0.3, "-30"}, {K::saturation, 0.25, "+25"},
        {K::saturation, 0, "+0"},     {K::saturation, -0.001, "0"}, {K::saturation, -1, "-100"},  {K::brightness, 1, "+100"},
        {K::tint, 0.4, "40%"},        {K::blur, 12, "12 px"},      {K::beatPulse, 0.4, "40%"},   {K::beatFlash, 0.6, "60%"},
        {K::hue, nan, "—"},           {K::blur, 1e30, "—"},         {K::tint, -std::numeric_limits<double>::infinity(), "—"},
    };
    for (const Case& c : cases) EXPECT_EQ(effectValueText(c.kind, c.amount), QString::fromUtf8(c.text)) << c.text;
    QStringList labels;
    for (const EffectRow& r : effectRows()) labels << r.label;
    EXPECT_EQ(labels, (QStringList{"Hue", "Saturation", "Brightness", "Tint", "Blur", "Pulse on the beat", "Flash on the beat"}));
    EXPECT_EQ(effectRow(K::hue).lo, -180);
    EXPECT_EQ(effectRow(K::blur).hi, 100);
}

TEST(BackdropEffectTexts, BeatsLabelsAndChoices) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // No stored value counts as one beat, and 0.25 reads as the half beat. Here 2.5 reads as 2, so
    // a half is not rounded up as it is in wholePercent.
    const std::vector<std::pair<std::optional<double>, const char*>> labels{
        {std::nullopt, "1 beat"}, {1.0, "1 beat"}, {0.5, "½ beat"}, {0.25, "½ beat"}, {4.0, "4 beats"},
        {2.5, "2 beats"},         {8.0, "8 beats"}, {nan, "—"},      {1e300, "—"}};
    for (const auto& [beats, text] : labels) EXPECT_EQ(beatsLabel(beats), QString::fromUtf8(text)) << text;
    QStringList menu;
    std::vector<double> values;
    // Titles and values are gathered in one pass, so equal positions in the two lists below belong
    // to the same choice.
    for (const BeatChoice& c : beatChoices()) {
        menu << c.title;
        values.push_back(c.beats);
    }
    EXPECT_EQ(menu, (QStringList{"Every half beat", "Every beat", "Every 2 beats", "Every 4 beats", "Every 8 beats"}));
    EXPECT_EQ(values, (std::vector<double>{0.5, 1, 2, 4, 8}));
}

TEST(BackdropMediaChoices, PlaybackAndFitsWithTheirHelp) {
    QStringList plays;
    for (const PlaybackChoice& c : playbackChoices()) plays << c.label;
    EXPECT_EQ(plays, (QStringList{"Loop", "Once", "Hold last"}));
    QStringList fits;
    for (const FitChoice& c : fitChoices()) fits << c.label;
    EXPECT_EQ(fits, (QStringList{"Fit", "Fill", "Stretch", "1:1"}));
    // The row is looked up by its fit, so these two checks don't depend on the order tested above.
    EXPECT_EQ(fitChoice(ScreenFit::fill).help, "It covers the space, cropped");
    EXPECT_EQ(fitChoice(ScreenFit::none).help, "Its own pixel size, centered");
}

TEST(BackdropSummary, OneLineAScreen) {
    ShowFile show;
    show.media = {editsItem("Sunrise", MediaItem::Kind::video, 'a'), editsItem("Cross", MediaItem::Kind::image, 'b')};
    show.screens.inputs = {ScreenInput{QStringLiteral("cam1"), QStringLiteral("Font camera")}};
    // The screen that the mirror below points at; its name, not its id, has to appear in the
    // summary.
    ScreenCanvas side;
    side.id = QStringLiteral("side");
    side.name = QStringLiteral("Side wall");
    show.screens.canvases = {side};
    // The base for the three playback variants, which differ from it in playback alone.
    ScreenMedia video;
    video.kind = ScreenMedia::Kind::video;
    video.asset = QString(64, 'a');
    ScreenMedia once = video;
    once.playback = ScreenMedia::Playback::once;
    ScreenMedia held = video;
    held.playback = ScreenMedia::Playback::holdLast;
    ScreenMedia looped = video;
    looped.playback = ScreenMedia::Playback::loop;
    // A colour medium with no colour set must read as black.
    ScreenMedia bareColour;
    bareColour.kind = ScreenMedia::Kind::color;
    ScreenMedia mirror;
    mirror.kind = ScreenMedia::Kind::canvas;
    mirror.canvas = QStringLiteral("side");
    // Points at a screen the show doesn't have, so the summary falls back to the plain word
    // "Screen".
    ScreenMedia lostMirror = mirror;
    lostMirror.canvas = QStringLiteral("gone");
    // An input medium that names no input falls back to "Camera" in the same way.
    ScreenMedia camera;
    camera.kind = ScreenMedia::Kind::input;
    // A tint keeps the picture's name after the lights mark. The colour follow below replaces the
    // description of its medium altogether, so blue's hex code must not appear.
    Backdrop tinted = editsBackdrop(ScreenMedia::imageMedia(QString(64, 'b')));
    tinted.follow = BackdropFollow{BackdropFollow::Mode::tint, std::nullopt, 0.5};
    Backdrop followed = editsBackdrop(ScreenMedia::colorMedia(editsBlue));
    followed.follow = BackdropFollow{BackdropFollow::Mode::color, std::nullopt, 0.5};
    followed.effects = {ScreenEffect::defaults(ScreenEffect::Kind::hue), ScreenEffect::defaults(ScreenEffect::Kind::blur),
                        ScreenEffect::defaults(ScreenEffect::Kind::tint)};
    Backdrop gradient = editsBackdrop(ScreenMedia::gradientMedia({editsBlue, editsPurple}, 0));
    gradient.effects = {ScreenEffect::defaults(ScreenEffect::Kind::hue), ScreenEffect::defaults(ScreenEffect::Kind::blur)};

    struct Case {
        std::optional<Backdrop> backdrop;
        bool sameAsScreen;
        const char* text;
    };
    // sameAsScreen is tried both ways only where there is no backdrop. In "#ff8000" the middle
    // pair comes from 0.5 × 255 = 127.5, rounded up to 128, or hex 80. Looping adds no note to a
    // video's name, the other two playbacks do, and effects are added as a count.
    const std::vector<Case> cases{
        {std::nullopt, true, "as the screen"},
        {std::nullopt, false, "—"},
        {editsBackdrop(ScreenMedia::colorMedia({1, 0.5, 0, 1})), false, "#ff8000"},
        {editsBackdrop(bareColour), false, "#000000"},
        {editsBackdrop(once), false, "Sunrise · play once"},
        {editsBackdrop(held), false, "Sunrise · hold the last frame"},
        {editsBackdrop(looped), false, "Sunrise"},
        {editsBackdrop(ScreenMedia::imageMedia(QString(64, 'f'))), false, "Missing media"},
        {editsBackdrop(ScreenMedia::inputMedia(QStringLiteral("cam1"))), false, "Font camera"},
        {editsBackdrop(camera), false, "Camera"},
        {editsBackdrop(mirror), false, "Side wall"},
        {editsBackdrop(lostMirror), false, "Screen"},
        {tinted, false, "↔ lights, Cross"},
        {followed, false, "↔ lights +3"},
        {gradient, false, "Gradient +2"},
    };
    for (const Case& c : cases) EXPECT_EQ(backdropSummary(c.backdrop, show, c.sameAsScreen), QString::fromUtf8(c.text)) << c.text;
}

}  // namespace
}  // namespace lumora::backdrops
