// The screens look pictures' own drawings and records: the sunrise, the video's strip, its item.
#include <cmath>

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/BackdropMediaShots.h"
#include "app/ScreensLookShots.h"
#include "media/clips/ClipFrames.h"
#include "model/screens/Backdrop.h"
#include "model/screens/ScreenTemplate.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"

namespace lumora::screenslookshots {

// Up from the bottom edge, as the pictures are described.
QColor fromBottom(const QImage& image, int x, int y) { return image.pixelColor(x, image.height() - 1 - y); }

// Points count up from the bottom edge. In a 1280 by 720 picture the sun's centre is at 640,240, a
// third of the way up. The sample 20 across and 60 up lies about 63 from it, inside the radius of
// 70, while 75 straight up is outside. The outline starts at 0.28 * 720 = 201.6 and ends at about
// 263, so the last hill sample is taken at 259.
TEST(SunrisePicture, SunCentredAndHillsThroughTheirPoints) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Sunrise over the hills.png"));
    ASSERT_EQ(writeSunrisePicture(path, 1280, 720), std::optional(path));
    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(1280, 720));
    const QColor sun = QColor::fromRgbF(1, 0.92f, 0.7f);
    const QColor hill = QColor::fromRgbF(0.1f, 0.08f, 0.16f);
    struct Case {
        int x, y;
        QColor color;
    } cases[] = {
        {640, 240 + 65, sun}, {640 - 62, 240, sun}, {640 + 20, 240 + 60, sun},  // inside the radius of 70, over the hills
        {2, 2, hill},                                                  // under the outline at x = 0
        {1277, int((0.28 + 0.1 * std::sin(13.6)) * 720) - 4, hill},    // just under the last point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(fromBottom(image, c.x, c.y).rgb(), c.color.rgb());
    }
    // Just outside the sun and above the hills: the sky.
    EXPECT_NE(fromBottom(image, 640, 240 + 75).rgb(), sun.rgb());
    EXPECT_NE(fromBottom(image, 2, int(0.28 * 720) + 4).rgb(), hill.rgb());
    // A folder that doesn't exist and a width of zero both give nullopt, where success returns the
    // path.
    EXPECT_EQ(writeSunrisePicture(folder.filePath(QStringLiteral("no/such/folder/x.png")), 1280, 720), std::nullopt);
    EXPECT_EQ(writeSunrisePicture(path, 0, 720), std::nullopt);
}

// The bars take 132 of 1080 lines, which is 44 of the 360 rows here. The band therefore runs from
// row 44 to row 315, and rows 42 and 318 sit just inside the bars. Index -1 must also give a
// full-sized frame.
TEST(SlowCloudsStrip, BlackBarsAndAGradientHeldToFullBrightness) {
    for (int i : {-1, 0, 3, 11}) {
        SCOPED_TRACE(i);
        const QImage frame = slowCloudsFrame(i);
        ASSERT_EQ(frame.size(), QSize(640, 360));
        for (int y : {0, 42, 318, 359}) EXPECT_EQ(frame.pixelColor(320, y).rgb(), QColor(Qt::black).rgb()) << y;
        EXPECT_NE(frame.pixelColor(320, 180).rgb(), QColor(Qt::black).rgb());
    }
    // The first colour sits at the band's top; picture 3 asks for brightness 1.05 and gets 1.
    const QColor top0 = slowCloudsFrame(0).pixelColor(320, 44);
    // Stored channels are rounded, so hue and brightness are compared with a tolerance.
    EXPECT_NEAR(top0.hsvHueF(), 0.55, 0.02);
    EXPECT_NEAR(top0.valueF(), 0.55, 0.02);
    EXPECT_NEAR(slowCloudsFrame(3).pixelColor(320, 44).valueF(), 1.0, 0.01);
    const QColor bottom0 = slowCloudsFrame(0).pixelColor(320, 315);
    EXPECT_NEAR(bottom0.hsvHueF(), 0.60, 0.02);
    EXPECT_NEAR(bottom0.hsvSaturationF(), 0.3, 0.03);
}

TEST(SlowCloudsStrip, ThumbnailsOnTheTrimsFramesOnlyForALongStrip) {
    QList<QImage> strip;
    for (int i = 0; i < ClipFrames::stripCount; ++i) strip << slowCloudsFrame(i);
    // The keys are frame numbers that fit the item's trim at 30000/1001 frames a second: 12.012 s
    // is frame 360, and 41.708 s comes to 1249.99, still within frame 1249.
    const std::map<qint64, QImage> thumbnails = slowCloudsThumbnails(strip);
    ASSERT_EQ(thumbnails.size(), 2u);
    EXPECT_EQ(thumbnails.at(360), strip[2]);
    EXPECT_EQ(thumbnails.at(1249), strip[5]);
    // Five pictures hold no strip[5] for the end of the trim, and the result is then empty rather
    // than half filled.
    EXPECT_TRUE(slowCloudsThumbnails(strip.mid(0, 5)).empty());
}

TEST(SlowCloudsItem, AVideoWithItsTrimAndBarsButNoFile) {
    const MediaItem item = slowCloudsItem();
    // The hash is sixty-four sevens, a fixed text and not the digest of a file, and the file name
    // is built from it.
    EXPECT_EQ(item.sha256, QString(64, QLatin1Char('7')));
    EXPECT_EQ(item.fileName, item.sha256 + QStringLiteral(".mp4"));
    EXPECT_EQ(item.kind, MediaItem::Kind::video);
    EXPECT_EQ(item.trim, (ScreenVideoTrim{12.012, 41.708, 0.5, 0.5}));
    ASSERT_TRUE(item.bars);
    // Edges are fractions of the picture's height, so the same bars fit any size of frame.
    EXPECT_DOUBLE_EQ(item.bars->edges.top, 132.0 / 1080);
    EXPECT_DOUBLE_EQ(item.bars->edges.bottom, 132.0 / 1080);
    EXPECT_EQ(item.bars->sha256, item.sha256);
    EXPECT_FALSE(item.crop);
}

TEST(WallLook, AGradientFollowingTheGroupAndPulsingColumns) {
    test::QuietStore quiet;
    ShowStore& store = *quiet.store;
    const ScreenLayout layout = screenTemplateLayout(ScreenTemplate::videoWall, store.show().stage);
    // The template's canvases go into the store first, so the look is set on a show that has its
    // wall.
    store.setScreens(layout.canvases, layout.outputs, layout.inputs);
    const FixtureGroup washes{QUuid::createUuid(), QStringLiteral("Washes"), {}, std::nullopt};
    // Both rounds use the same store, so the second also proves that setting the look again
    // replaces the first: the group must be gone and the columns must still number six.
    for (const std::optional<FixtureGroup>& group : {std::optional(washes), std::optional<FixtureGroup>()}) {
        SCOPED_TRACE(group ? "with a group" : "without");
        setWallLookBackdrops(store, BackdropTarget{QStringLiteral("wall"), std::nullopt}, group);
        const std::vector<Backdrop>& backdrops = store.currentLook().backdrops;
        // Without an area, the target means the backdrop of the whole canvas, not one of its
        // columns.
        const Backdrop* wall = Backdrop::find(backdrops, {QStringLiteral("wall"), std::nullopt});
        ASSERT_TRUE(wall);
        EXPECT_EQ(wall->gradientColors(), (std::vector<ScreenColor>{{1, 0, 0.5, 1}, {0, 0.6, 1, 1}}));
        // The backdrop follows even when no group is given; only the group's id is left empty.
        ASSERT_TRUE(wall->follow);
        EXPECT_EQ(wall->follow->mode, BackdropFollow::Mode::gradient);
        EXPECT_EQ(wall->follow->group, group ? std::optional(washes.id) : std::nullopt);
        int columns = 0;
        for (const Backdrop& b : backdrops) {
            // Skips other canvases and the whole-wall backdrop, which has no area.
            if (b.canvas != QStringLiteral("wall") || !b.area || !b.area->contains(QStringLiteral("column"))) continue;
            ++columns;
            ASSERT_EQ(b.effects.size(), 1u);
            EXPECT_EQ(b.effects[0].kind, ScreenEffect::Kind::beatPulse);
            EXPECT_DOUBLE_EQ(b.effects[0].amount, 0.35);
        }
        EXPECT_EQ(columns, 6) << "left-column-1 … right-column-3";
    }
}

}  // namespace lumora::screenslookshots
