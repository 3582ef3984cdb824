/*
 * Drives the widgets for trimming, fading and cropping a clip through synthetic mouse events,
 * slider values and typed text, then checks the signals they emit and what they display. Lambdas
 * collect the emitted values in a vector, which shows both the value and how often it came.
 * Positions in pixels are worked out from the size given to the widget, so changing a resize
 * changes the expected numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <QApplication>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include "UiTestSupport.h"
#include "ui/media/ClipPlayerView.h"
#include "ui/media/CropPicture.h"
#include "ui/media/EdgeField.h"
#include "ui/media/FadeSlider.h"
#include "ui/media/FoundBarsBanner.h"
#include "ui/media/FrameCard.h"
#include "ui/media/TrimTimeline.h"

namespace lumora {
namespace {

// Sends the event straight to the widget and returns once it is handled. A release reports no
// button as held, since Qt's `buttons()` gives the state after the event.
void mouse(QWidget* w, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The press has to land on a handle to grab it; one move covers the whole distance.
void drag(QWidget* w, QPointF from, QPointF to) {
    mouse(w, QEvent::MouseButtonPress, from);
    mouse(w, QEvent::MouseMove, to);
    mouse(w, QEvent::MouseButtonRelease, to);
}

QList<QImage> stripOfColours() {
    QList<QImage> strip;
    for (int i = 0; i < 12; ++i) {
        QImage frame(160, 90, QImage::Format_RGB32);
        frame.fill(QColor::fromHsvF(i / 12.0, 0.5, 0.45 + i * 0.03));
        QPainter p(&frame);
        // The light box moves 8 px a frame, from x 20 to 108, and the hue goes round in twelfths,
        // so neighbouring frames can be told apart in the strip.
        p.fillRect(QRectF(20 + i * 8, 30, 40, 30), QColor(240, 230, 200));
        strip.append(frame);
    }
    return strip;
}

TEST(TrimTimelineWidget, HandlesMoveTheEndsAndElsewhereScrubs) {
    TrimTimeline timeline;
    timeline.resize(500, 56);
    timeline.setGrid(FrameGrid(0.04, 10));
    std::vector<ScreenVideoTrim> edits;
    std::vector<double> scrubs;
    QObject::connect(&timeline, &TrimTimeline::trimEdited, [&](const ScreenVideoTrim& t) { edits.push_back(t); });
    QObject::connect(&timeline, &TrimTimeline::playheadDragged, [&](double t) { scrubs.push_back(t); });

    // 500 px stand for 10 s, so a pixel is 0.02 s and a frame 2 px. Dropping at 100.5 px means
    // 2.01 s, which snaps to the frame at 2.00 s.
    drag(&timeline, {1, 28}, {100.5, 28});
    ASSERT_FALSE(edits.empty());
    EXPECT_NEAR(edits.back().start, 2.0, 1e-9);
    EXPECT_FALSE(edits.back().end);
    EXPECT_TRUE(scrubs.empty()) << "a handle's drag is no scrub";

    // Back to an untrimmed clip, so the end handle is again at the right edge; edits are cleared
    // afterwards to count the next drag alone.
    timeline.setTrim({});
    edits.clear();
    drag(&timeline, {499, 28}, {102, 28});
    ASSERT_FALSE(edits.empty());
    EXPECT_NEAR(*edits.back().end, 2.04, 1e-9);

    // The end handle now sits near 102 px, so 250 px is clear of both. The press gives 5.0 s and
    // the move 5.2 s; the release adds none, and neither did the two handle drags, as `scrubs` is
    // never cleared.
    drag(&timeline, {250, 28}, {260, 28});
    EXPECT_EQ(scrubs, (std::vector<double>{5.0, 5.2}));
}

TEST(CropPictureWidget, DraggingTheTopHandleCropsWholeRowsOfTheFile) {
    CropPicture crop;
    crop.resize(960, 960);
    crop.setImage(QImage(192, 108, QImage::Format_RGB32));
    crop.setFileSize(1920, 1080);
    std::vector<CropEdges> edits;
    QObject::connect(&crop, &CropPicture::cropEdited, [&](const CropEdges& c) { edits.push_back(c); });
    // The picture is fitted to the 960 px width, so it is 540 px high and starts at y 210.
    // Dropping at 264 is 54 px down: 54 / 540 = 0.1, or 108 of the file's 1080 rows.
    drag(&crop, {480, 211}, {480, 264});
    ASSERT_FALSE(edits.empty());
    EXPECT_NEAR(edits.back().top, 0.1, 1e-12);
    EXPECT_EQ(crop.crop(), edits.back());

    edits.clear();
    drag(&crop, {300, 600}, {200, 500});
    EXPECT_TRUE(edits.empty()) << "off the handles nothing moves";
}

TEST(FadeSliderWidget, StoresQuarterSecondsAndReadsThem) {
    FadeSlider fade(QStringLiteral("Fade in"));
    std::vector<double> edits;
    QObject::connect(&fade, &FadeSlider::secondsEdited, [&](double s) { edits.push_back(s); });
    EXPECT_EQ(fade.readout(), QStringLiteral("None"));
    // Five steps of a quarter second. The edit keeps 1.25 while the readout has one decimal.
    fade.findChild<QSlider*>()->setValue(5);
    EXPECT_EQ(edits, (std::vector<double>{1.25}));
    EXPECT_EQ(fade.readout(), QStringLiteral("1.2 s"));
    fade.setSeconds(2);
    EXPECT_EQ(edits.size(), 1u) << "a value from outside is no edit";
    EXPECT_EQ(fade.readout(), QStringLiteral("2 s"));
}

TEST(EdgeFieldWidget, TakesTypedPixelsAndSnapsBackFromWords) {
    EdgeField edge(QStringLiteral("Left"));
    edge.setPixels(1920);
    edge.setShare(0.1);
    std::vector<double> edits;
    QObject::connect(&edge, &EdgeField::shareEdited, [&](double s) { edits.push_back(s); });
    EXPECT_EQ(edge.field()->text(), QStringLiteral("192"));
    EXPECT_EQ(edge.unit(), QStringLiteral("px"));
    // An edge may take at most half of the side: 2000 of 1920 px is cut to a share of 0.5, and the
    // field then shows 960. `setText` doesn't emit `editingFinished`, so the test does.
    edge.field()->setText(QStringLiteral("2000"));
    emit edge.field()->editingFinished();
    EXPECT_EQ(edits, (std::vector<double>{0.5}));
    EXPECT_EQ(edge.field()->text(), QStringLiteral("960"));
    edge.field()->setText(QStringLiteral("lots"));
    emit edge.field()->editingFinished();
    EXPECT_EQ(edits.size(), 1u);
    EXPECT_EQ(edge.field()->text(), QStringLiteral("960")) << "words snap back";
    // Without a size in pixels the same share is shown as a percentage.
    edge.setPixels(0);
    EXPECT_EQ(edge.field()->text(), QStringLiteral("50.0"));
    EXPECT_EQ(edge.unit(), QStringLiteral("%"));
}

TEST(FoundBarsBannerWidget, OffersTheBarsAndCallsEachAction) {
    FoundBars found;
    found.edges.top = found.edges.bottom = 0.1;
    FoundBarsBanner banner(found, 1920, 1080);
    EXPECT_EQ(banner.text(), QStringLiteral("Black bars in the file: top and bottom 108 px."));
    int used = 0, dismissed = 0;
    QObject::connect(&banner, &FoundBarsBanner::used, [&] { ++used; });
    QObject::connect(&banner, &FoundBarsBanner::dismissed, [&] { ++dismissed; });
    banner.useButton()->click();
    EXPECT_EQ(std::pair(used, dismissed), std::pair(1, 0));
    banner.dismissButton()->click();
    EXPECT_EQ(std::pair(used, dismissed), std::pair(1, 1));
    EXPECT_EQ(banner.useButton()->text(), QStringLiteral("Crop Them"));
    EXPECT_EQ(banner.dismissButton()->text(), QStringLiteral("Not Now"));
}

TEST(TrimWidgetsSnapshot, DrawsTheTimelineAndTheCropPicture) {
    QTemporaryDir temp;
    const QString folder = uitest::keptPictures(temp);
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, QColor(21, 32, 42));
    host.setPalette(pal);
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto* crop = new CropPicture;
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        QPainter p(&picture);
        QLinearGradient sky(0, 45, 0, 315);
        sky.setColorAt(0, QColor(40, 70, 140));
        sky.setColorAt(1, QColor(230, 150, 80));
        p.fillRect(QRect(0, 45, 640, 270), sky);
    }
    crop->setImage(picture);
    crop->setFileSize(1920, 1080);
    CropEdges bars;
    // 0.125 of 360 rows is 45, just where the gradient starts below the top and stops above the
    // bottom of the picture.
    bars.top = bars.bottom = 0.125;
    crop->setCrop(bars);
    crop->setMinimumSize(520, 300);
    column->addWidget(crop);
    auto* timeline = new TrimTimeline;
    timeline->setGrid(FrameGrid(0.04, 10));
    timeline->setStrip(stripOfColours());
    timeline->setTrim({2, 7.5, 0.5, 1});
    timeline->setPlayhead(4.2);
    timeline->setFixedHeight(56);
    column->addWidget(timeline);
    auto* fadeIn = new FadeSlider(QStringLiteral("Fade in"));
    fadeIn->setSeconds(0.5);
    auto* fadeOut = new FadeSlider(QStringLiteral("Fade out"));
    fadeOut->setSeconds(1.25);
    column->addWidget(fadeIn);
    column->addWidget(fadeOut);
    auto* edges = new QHBoxLayout;
    for (const char* name : {"Top", "Bottom", "Left", "Right"}) {
        auto* edge = new EdgeField(QString::fromLatin1(name));
        edge->setPixels(name[0] == 'T' || name[0] == 'B' ? 1080 : 1920);
        edge->setShare(name[0] == 'T' || name[0] == 'B' ? 0.125 : 0);
        edges->addWidget(edge);
    }
    // The edge fields get `host` as parent here, once their row joins its layout; the host then
    // deletes them with the rest.
    column->addLayout(edges);
    FoundBars found;
    found.edges.top = found.edges.bottom = 0.125;
    column->addWidget(new FoundBarsBanner(found, 1920, 1080));
    host.resize(552, 640);
    const QString path = folder + "/trim-crop-pieces.png";
    // Only the saving is checked; no pixel is compared.
    ASSERT_TRUE(host.grab().save(path));
}

TEST(FrameCardWidget, ShowsItsFrameFittedOnBlackWithTitleTimeAndControls) {
    FrameCard card(QStringLiteral("First frame"));
    card.setTime(QStringLiteral("0:02:00"));
    auto* set = new QPushButton(QStringLiteral("Set Start"));
    card.addControl(set);
    EXPECT_EQ(set->parentWidget(), &card);
    EXPECT_EQ(card.title(), QStringLiteral("First frame"));
    EXPECT_EQ(card.time(), QStringLiteral("0:02:00"));
    QImage tall(40, 160, QImage::Format_RGB32);
    tall.fill(Qt::white);
    // 40 × 160 scaled to a height of 72 is 18 px wide, so it covers about x 55 to 73: 64 is inside
    // it and 20 is on the black.
    card.setImage(tall);
    card.adjustSize();
    const QImage drawn = card.grab().toImage();
    // The box is 128 × 72: a tall frame is fitted in its middle, black on either side.
    EXPECT_EQ(drawn.pixelColor(64, 36), QColor(Qt::white));
    EXPECT_EQ(drawn.pixelColor(20, 36), QColor(Qt::black));
}

TEST(ClipPlayerViewWidget, DrawsFramesLetterboxedAtTheFadeOpacity) {
    ClipPlayerView view;
    // The square frame sent below is drawn 100 × 100 in this size, from x 50 to 150, so x 100 is
    // picture and x 10 is a bar.
    view.resize(200, 100);
    EXPECT_EQ(view.grab().toImage().pixelColor(100, 50), QColor(Qt::black)) << "black before any frame";
    // A white square frame, as the player's sink would hand it over.
    QVideoFrame frame(QVideoFrameFormat(QSize(50, 50), QVideoFrameFormat::Format_BGRX8888));
    // `bits` is valid only while the frame is mapped; `mappedBytes` counts the padding of the rows
    // too.
    ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
    std::memset(frame.bits(0), 0xff, size_t(frame.mappedBytes(0)));
    frame.unmap();
    emit view.sink()->videoFrameChanged(frame);
    struct Case {
        double opacity;
        int grey;
    };
    // NaN draws as fully opaque and a negative opacity as 0. Half of 255 is 127.5, which the
    // tolerance of 2 allows for. The frame was sent once, so each case redraws the one the view
    // has kept.
    for (const Case c : {Case{1, 255}, Case{0.5, 128}, Case{std::nan(""), 255}, Case{-1, 0}}) {
        SCOPED_TRACE(c.opacity);
        view.setOpacity(c.opacity);
        const QImage drawn = view.grab().toImage();
        EXPECT_NEAR(drawn.pixelColor(100, 50).red(), c.grey, 2);
        EXPECT_EQ(drawn.pixelColor(10, 50), QColor(Qt::black)) << "letterboxed";
    }
}

}  // namespace
}  // namespace lumora
