/*
 * Draws an output's picture as a scaled diagram. paintEvent finds the largest area of the output's
 * aspect that fits the widget, and paint turns it into one scale for everything, working from back
 * to front: black picture, slices in list order, frame, caption. paint is static and takes all it
 * needs as arguments, so it can draw without a widget.
 */
#include "ui/screens/editor/OutputPreview.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/screens/SlicePlacement.h"
#include "ui/screens/editor/OutputDetailRules.h"

namespace lumora {

namespace {

QRectF previewRect(const ScreenRect& r, double s) { return {r.x * s, r.y * s, r.width * s, r.height * s}; }

QColor previewColor(const ScreenColor& c) {
    // fromRgbF gives an invalid colour for an alpha outside 0 to 1, so stored values are clamped
    // first.
    return QColor::fromRgbF(float(std::clamp(c.r, 0.0, 1.0)), float(std::clamp(c.g, 0.0, 1.0)),
                            float(std::clamp(c.b, 0.0, 1.0)), float(std::clamp(c.a, 0.0, 1.0)));
}

}  // namespace

OutputPreview::OutputPreview(ScreenOutput output, std::vector<ScreenCanvas> canvases, QWidget* parent)
    : QWidget(parent), output(std::move(output)), canvases(std::move(canvases)) {
    // sizeHint() reads the member, which is already set; the parameter of the same name has been
    // moved from by now.
    setFixedSize(sizeHint());
}

QString OutputPreview::caption(const ScreenOutput& output) {
    return QStringLiteral("%1\u00D7%2 \u00B7 %3")
        .arg(output.size.width)
        .arg(output.size.height)
        .arg(OutputDetailRules::frameRateText(output.frameRate));
}

QSize OutputPreview::sizeHint() const {
    // At most 360 x 200, at the output's aspect.
    const double aspect = pictureAspect(output.size);
    // An aspect of 3 is limited by the width and gives 360 x 120; 16:9 is limited by the height
    // and gives 356 x 200. The minimums below keep very narrow or flat outputs visible.
    const double w = std::min(360.0, 200.0 * aspect);
    return {std::max(40, int(std::lround(w))), std::max(20, int(std::lround(w / aspect)))};
}

void OutputPreview::paint(QPainter& p, const QSizeF& area, const ScreenOutput& output,
                          const std::vector<ScreenCanvas>& canvases) {
    const double s = pictureScale(area.width(), area.height(), output.size);
    const QRectF picture(0, 0, double(output.size.width) * s, double(output.size.height) * s);
    p.save();
    p.fillRect(picture, Qt::black);
    for (const ScreenSlice& slice : output.slices) {
        const auto canvas = std::ranges::find(canvases, slice.canvas, &ScreenCanvas::id);
        // A slice whose canvas isn't in the list is skipped, and the others are still drawn.
        if (canvas == canvases.end()) continue;
        const SlicePlacement place = SlicePlacement::of(slice, *canvas, output.size);
        const QRectF placed = previewRect(place.placed, s);
        p.save();
        // The placed canvas can reach past the slice's target, so it is cut to that and to the
        // picture. The inner save and restore keep this clip from cutting the next slice.
        p.setClipRect(previewRect(place.dst, s).intersected(picture));
        p.fillRect(placed, previewColor(canvas->background));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Color::withOpacity(Color::textSecondary(), 0.5), 1));
        p.drawRect(placed);
        for (const ScreenArea& a : canvas->areas) {
            const bool kept = a.content == ScreenArea::Content::excluded;
            QPen pen(Color::withOpacity(kept ? Color::warning() : Color::accent(), 0.75), 1, Qt::SolidLine, Qt::FlatCap,
                     Qt::MiterJoin);
            // Dash lengths count in pen widths, here 4 on and 3 off at width 1.
            if (kept) pen.setDashPattern({4, 3});
            p.setPen(pen);
            p.drawRect(previewRect(place.map(a.rect), s));
        }
        p.setFont(Fonts::system(10, QFont::DemiBold));
        p.setPen(Color::withOpacity(Color::textPrimary(), 0.8));
        // The wide box only centres the name on the block; the clip cuts whatever runs over.
        p.drawText(QRectF(placed.center() - QPointF(400, 20), QSizeF(800, 40)), Qt::AlignCenter, canvas->name);
        p.restore();
    }
    p.setPen(QPen(Color::fromHex(0x6A7C8E), 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel inwards, the 1-wide line lies fully inside the picture. Drawn after the slices,
    // it isn't covered by them.
    p.drawRect(picture.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setFont(Fonts::system(9));
    p.setPen(Color::textSecondary());
    const QFontMetricsF metrics(p.font());
    // The point is the text's baseline, so the descent is taken off to leave 4 below the letters.
    p.drawText(QPointF(4, picture.height() - 4 - metrics.descent()), caption(output));
    p.restore();
}

void OutputPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double aspect = pictureAspect(output.size);
    // A 400 x 200 widget with an aspect of 1.5 is too wide, so the height decides: 300 x 200.
    // max() avoids dividing by a zero height.
    const QSizeF area = double(width()) / std::max(1, height()) > aspect ? QSizeF(height() * aspect, height())
                                                                         : QSizeF(width(), width() / aspect);
    paint(p, area, output, canvases);
}

}  // namespace lumora
