/*
 * Builds the layout a template stands for, fitted to the stage's depth, and tells whether a
 * placement sits at the guessed height and depth. Canvases come first and outputs then refer to
 * them by id, so an id changed in one place must be changed in the other. The wall and the test
 * share the same inset, and the wall's height is chosen to match the test, so a fresh template
 * wall counts as guessed.
 */
#include "model/screens/ScreenTemplate.h"

#include <cmath>

#include "model/geometry/Stage.h"

namespace lumora {

namespace {

constexpr double guessedLift = 0.6;   // the bottom edge above the deck
constexpr double guessedInset = 0.15;  // in front of the back of the stage

ScreenOutput templateOutput(const char* id, const char* name, ScreenDevice device, ScreenSize size, double rate,
                               const char* canvas, ScreenFit fit) {
    ScreenOutput o;
    o.id = QString::fromUtf8(id);
    o.name = QString::fromUtf8(name);
    o.device = std::move(device);
    o.size = size;
    o.frameRate = rate;
    // One slice ties the output to its canvas, by id alone; nothing here checks that such a canvas
    // exists.
    o.slices = {ScreenSlice{QString::fromUtf8(canvas), std::nullopt, std::nullopt, fit}};
    return o;
}

ScreenArea templateArea(const char* id, const char* name, ScreenRect rect, const char* use) {
    ScreenArea a;
    a.id = QString::fromUtf8(id);
    a.name = QString::fromUtf8(name);
    a.rect = rect;
    a.uses = {QString::fromUtf8(use)};
    return a;
}

ScreenCanvas wallCanvas(const Stage& stage) {
    ScreenCanvas wall;
    wall.id = QStringLiteral("wall");
    wall.name = QStringLiteral("Video wall");
    wall.size = {2304, 768};
    // The 2.1 is worked out by hand: 9 wide at 2304 × 768 is 3 high, half of that is 1.5, and
    // guessedLift adds 0.6. Change the size, width or lift and this number must follow, or
    // isGuessedSpot stops recognising the wall. On a stage 8 deep, the depth comes to 0.15 − 4 =
    // −3.85.
    wall.placement = ScreenPlacement{{0, 2.1, guessedInset - stage.depth / 2}, 9, 0};
    wall.areas = edgeColumnAreas(wall.size.width, wall.size.height, 3, std::nullopt, 128, 0);
    for (ScreenArea& a : wall.areas)
        if (a.id == QLatin1String("main"))
            a.uses = {QStringLiteral("lyrics"), QStringLiteral("scripture"), QStringLiteral("photos"), QStringLiteral("announcements")};
    // Asked of the wall as it stands, so its size, placement and areas are set beforehand.
    const auto angled = wall.angledEdgeColumns({3, 1.22, 1.22, 30, EdgeColumnAngling::Turn::inward});
    for (ScreenArea& a : wall.areas) {
        // Clearing first means that an area missing from the result, or every area when there is
        // no result, ends up without a placement of its own.
        a.placement.reset();
        if (!angled) continue;
        if (const auto it = angled->find(a.id); it != angled->end()) a.placement = it->second;
    }
    return wall;
}

}  // namespace

ScreenLayout screenTemplateLayout(ScreenTemplate which, const Stage& stage) {
    ScreenLayout layout;
    if (which == ScreenTemplate::empty) return layout;

    // The size is not set here and stays at the ScreenCanvas default; the area's rect is written
    // for 1920 × 1080.
    ScreenCanvas confidence;
    confidence.id = QStringLiteral("confidence");
    confidence.name = QStringLiteral("Confidence");
    confidence.backdrop = false;
    confidence.areas = {templateArea("confidence", "Confidence", {0, 0, 1920, 1080}, "confidence")};

    ScreenCanvas lowerThirds;
    lowerThirds.id = QStringLiteral("lower-thirds");
    lowerThirds.name = QStringLiteral("Lower thirds");
    lowerThirds.backdrop = false;
    lowerThirds.background = {0, 0, 1, 1};
    // In a 1920 × 1080 picture this leaves 96 pixels at either side (96 + 1728 = 1824) and 60
    // below (720 + 300 = 1020).
    lowerThirds.areas = {templateArea("lower-third", "Lower third", {96, 720, 1728, 300}, "lowerThird")};

    layout.canvases = {wallCanvas(stage), confidence, lowerThirds};

    using Kind = ScreenDevice::Kind;
    const ScreenSize hd{1920, 1080};
    // Shows the same canvas as the wall output. The wall output has exactly the canvas's 2304 ×
    // 768 and needs no fitting, while this one is 16:9 against the canvas's 3:1 and therefore asks
    // for a fit.
    ScreenOutput clean = templateOutput("clean-feed", "Clean feed", {Kind::deckLink, std::nullopt, 1}, hd, 30, "wall", ScreenFit::fit);
    clean.feed = ScreenFeed{{}, true, ScreenFit::fit};
    layout.outputs = {
        templateOutput("wall", "Wall", {Kind::display, QStringLiteral("NovaStar"), std::nullopt}, {2304, 768}, 60, "wall", ScreenFit::none),
        clean,
        templateOutput("confidence", "Confidence", {Kind::deckLink, std::nullopt, 2}, hd, 30, "confidence", ScreenFit::fit),
        templateOutput("lower-thirds", "Lower thirds", {Kind::deckLink, std::nullopt, 3}, hd, 30, "lower-thirds", ScreenFit::fit),
    };
    layout.inputs = {ScreenInput{QStringLiteral("cameras"), QStringLiteral("Cameras"), {Kind::deckLink, std::nullopt, std::nullopt}}};
    return layout;
}

bool ScreenPlacement::isGuessedSpot(const ScreenSize& size, const Stage& stage) const {
    // Half the screen's height goes on top of the lift, since the centre is compared and not the
    // bottom edge. A width of 0 pixels gives no proportion to work with, so the lift alone is used
    // and nothing is divided by zero.
    const double y0 = size.width > 0 ? guessedLift + (width * double(size.height) / double(size.width)) / 2 : guessedLift;
    const double z0 = guessedInset - stage.depth / 2;
    // The sideways position is not looked at: a screen moved only left or right still counts as
    // guessed. The tolerance of 0.005 absorbs rounding.
    return std::abs(center.y - y0) < 0.005 && std::abs(center.z - z0) < 0.005;
}

}  // namespace lumora
