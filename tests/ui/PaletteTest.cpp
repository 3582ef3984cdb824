/*
 * Checks the console's dark look both as values and as drawn: colours from hex numbers, status
 * colours, the opacity and focus ring of quiet buttons, the palette, and two pictures read back
 * pixel by pixel. The palette test compares against the running application, so the dark palette
 * must be installed there before it runs. The picture tests compare grey levels with a margin or a
 * threshold, which leaves room for smoothed edges.
 */
#include <algorithm>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <gtest/gtest.h>

#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/QuietButton.h"
#include "ui/kit/StatusLevel.h"

using namespace lumora;

TEST(Palette, HexIgnoresHighBitsAndKeepsOpacity) {
    EXPECT_EQ(Color::fromHex(0x22D3EE), Color::accent());
    // The top eight bits are dropped, not read as alpha; opacity comes only from the second
    // argument.
    EXPECT_EQ(Color::fromHex(0xFF22D3EE), Color::accent());
    EXPECT_EQ(Color::fromHex(0), QColor(0, 0, 0));
    // QColor rounds alpha when storing it, so 0.16 is compared with another stored 0.16 and not
    // with the literal.
    EXPECT_EQ(Color::fromHex(0x34D399, 0.16).alphaF(), Color::withOpacity(Color::ok(), 0.16).alphaF());
    // An opacity above 1 is clamped to fully opaque.
    EXPECT_EQ(Color::fromHex(0x34D399, 7).alpha(), 255);
}

TEST(Palette, EachLevelHasItsColour) {
    struct Case {
        StatusLevel level;
        QColor color;
    };
    for (const Case& c : {Case{StatusLevel::ok, QColor(0x34, 0xD3, 0x99)}, Case{StatusLevel::warning, QColor(0xFB, 0xBF, 0x24)},
                          Case{StatusLevel::alert, QColor(0xF8, 0x71, 0x71)}, Case{StatusLevel::idle, QColor(0x6B, 0x72, 0x80)}}) {
        SCOPED_TRACE(int(c.level));
        EXPECT_EQ(statusColor(c.level), c.color);
    }
}

TEST(QuietLook, DisabledIsHalfWhetherPressedOrNotAndTheRingFollowsFocusAlone) {
    struct Case {
        bool enabled, pressed, focused;
        QuietLook look;
    };
    // Disabled is decided before pressed: a disabled, pressed button stays at 0.5 and isn't dimmed
    // further. The ring is 0.55 with focus and 0 without, even when disabled.
    const Case cases[] = {
        {true, false, false, {1.0, 0}},   {true, true, false, {0.75, 0}},   {false, false, false, {0.5, 0}},
        {false, true, false, {0.5, 0}},   {false, true, true, {0.5, 0.55}}, {true, true, true, {0.75, 0.55}},
        {true, false, true, {1.0, 0.55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.pressed << c.focused);
        EXPECT_EQ(quietLook(c.enabled, c.pressed, c.focused), c.look);
    }
}

TEST(Palette, EveryRoleOfEveryGroupIsTheConsolesOwn) {
    // A role left unset falls back to the style's light palette.
    const QPalette dark = darkPalette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            // NoRole lies inside the counted range but stands for no role, so it has no brush to
            // check.
            if (r == QPalette::NoRole) continue;
            SCOPED_TRACE(testing::Message() << "group " << group << " role " << r);
            // Asks whether the brush was set explicitly; reading the colour alone would give an
            // answer either way.
            EXPECT_TRUE(dark.isBrushSet(group, QPalette::ColorRole(r)));
            EXPECT_EQ(QApplication::palette().color(group, QPalette::ColorRole(r)), dark.color(group, QPalette::ColorRole(r)));
        }
}

namespace {
// The lightest pixel in a part of a picture.
int brightestIn(const QImage& image, const QRect& area) {
    int most = 0;
    // QRect's bottom and right are the last pixels inside it, hence the inclusive bounds.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) most = std::max(most, qGray(image.pixel(x, y)));
    return most;
}
}  // namespace

TEST(Palette, DisabledMenuItemsDrawDimmerThanEnabledOnes) {
    QMenu menu;
    QAction* enabled = menu.addAction("Busking…");
    // Both items have the same text, so a difference in brightness can only come from their state.
    QAction* disabled = menu.addAction("Busking…");
    disabled->setEnabled(false);
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    const QImage picture = menu.grab().toImage();
    // The picture is in device pixels but item geometry is in widget pixels. At a ratio of 2, an
    // item at (4, 30) is read from (8, 60).
    const qreal ratio = picture.devicePixelRatio();
    const auto area = [&](QAction* a) {
        const QRect r = menu.actionGeometry(a);
        return QRect((r.topLeft() * ratio), r.size() * ratio);
    };
    const int on = brightestIn(picture, area(enabled));
    const int off = brightestIn(picture, area(disabled));
    EXPECT_GT(on, qGray(Color::panel().rgb()) + 100);  // the enabled text is there to compare with
    EXPECT_LT(off, on - 40);
}

TEST(Icons, TheBlindOnSymbolShowsItsSlashApartFromTheEye) {
    // Drawn dark on Blind's amber at the size the button asks for, then read across the slash,
    // corner to corner: eye, gap, slash, gap, eye.
    const int size = 32;
    QImage face(size, size, QImage::Format_ARGB32);
    face.fill(Color::warning());
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&face);
        p.drawPixmap(0, 0, Icons::pixmap("eye.slash.fill", Color::appBackground(), size));
    }
    // Halfway between the two greys, so each smoothed edge pixel falls to one side and adds no run
    // of its own.
    const int middle = (qGray(Color::warning().rgb()) + qGray(Color::appBackground().rgb())) / 2;
    std::vector<bool> runs;  // dark or not, one entry per run
    for (int i = 0; i < size; ++i) {
        const bool dark = qGray(face.pixel(i, size - 1 - i)) < middle;
        if (runs.empty() || runs.back() != dark) runs.push_back(dark);
    }
    // Seven runs from bottom left to top right, with amber outside the eye at both ends. A slash
    // that touched the eye would merge runs and shorten the list.
    const std::vector<bool> expected{false, true, false, true, false, true, false};
    EXPECT_EQ(runs, expected);
}
