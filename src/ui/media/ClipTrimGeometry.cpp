/*
 * Converts between what the editor stores (clip times in seconds, crop edges as shares of the
 * picture) and what it shows or receives: widget coordinates and typed text. The functions hold no
 * state and return new values, so a refused trim leaves the caller's copy as it was. A crop share
 * is measured inwards from its own side, which cropRect and cropDraggedTo must agree on.
 */
#include "ui/media/ClipTrimGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/core/Numbers.h"

namespace lumora::cliptrim {

// A missing end counts as the clip's length, and a later one is cut to it. For a 10 s clip 500
// wide, trimmed from 2 s with the playhead at 5 s, startX is 100, endX 500 and playheadX 249,
// which centres the 2-wide bar on 250.
TimelineLayout timelineLayout(const FrameGrid& grid, const ScreenVideoTrim& trim, double playhead, double width) {
    TimelineLayout l;
    const double length = grid.length();
    const double shownLength = std::max(length, 0.001);
    l.width = std::max(width, 1.0);
    const double end = trim.end.value_or(length);
    l.startX = trim.start / shownLength * l.width;
    l.endX = std::min(length, end) / shownLength * l.width;
    l.playheadX = l.width * playhead / shownLength - 1;
    return l;
}

double timeAt(double x, double width, double length) {
    const double w = std::max(width, 1.0);
    return num::clamp(x, 0, w) / w * length;
}

std::optional<ScreenVideoTrim> trimWithStartAt(const FrameGrid& grid, const ScreenVideoTrim& trim, double t) {
    const double d = grid.frameDuration();
    const double s = grid.frameStart(grid.frameIndex(t));
    const double keptEnd = std::min(grid.length(), trim.end.value_or(grid.length()));
    // Half a frame of slack absorbs rounding: with 0.04 s frames and an end at 2.00, a start at
    // 1.96 passes (the limit is 1.98) and 2.00 is refused.
    if (!(s < keptEnd - d / 2)) return std::nullopt;
    ScreenVideoTrim moved = trim;
    moved.start = s;
    return moved;
}

std::optional<ScreenVideoTrim> trimWithEndAt(const FrameGrid& grid, const ScreenVideoTrim& trim, double t) {
    // Stepping back half a frame finds the nearest boundary: with 0.04 s frames, 1.03 becomes
    // 1.01, inside the frame from 1.00, so the end is 1.04; 1.01 becomes 0.99 and ends at 1.00.
    const qint64 i = grid.frameIndex(t - grid.frameDuration() / 2);
    if (!(grid.frameStart(i) >= trim.start)) return std::nullopt;
    ScreenVideoTrim moved = trim;
    moved.end = grid.frameAfter(i);
    return moved;
}

// 1.3 s makes 5.2 quarters, rounded to 5, so 1.25 s.
double fadeStep(double seconds) { return std::round(num::clamp(seconds, 0, longestFade) * 4) / 4; }

QString fadeText(double seconds) {
    if (seconds == 0) return QStringLiteral("None");
    if (!std::isfinite(seconds)) return QStringLiteral("—");
    // Qt rounds halves up; C rounds them to even, so 1.25 reads 1.2.
    char text[32];
    std::snprintf(text, sizeof text, "%.2g s", seconds);
    return QString::fromLatin1(text);
}

QString edgeText(double share, qint64 pixels, const QLocale& locale) {
    if (pixels >= 1) {
        const std::optional<int64_t> n = num::roundedInt(share * double(pixels), INT32_MIN, INT32_MAX);
        return n ? locale.toString(qlonglong(*n)) : QStringLiteral("—");
    }
    const std::optional<int64_t> tenths = num::roundedInt(share * 1000, INT32_MIN, INT32_MAX);
    return tenths ? locale.toString(double(*tenths) / 10, 'f', 1) : QStringLiteral("—");
}

QString edgeUnit(qint64 pixels) { return pixels >= 1 ? QStringLiteral("px") : QStringLiteral("%"); }

std::optional<double> edgeShareFromText(const QString& typed, qint64 pixels, const QLocale& locale) {
    bool ok = false;
    const QString text = typed.trimmed();
    double value = 0;
    if (pixels >= 1) {
        value = double(locale.toLongLong(text, &ok));
        if (!ok) {
            // Whole-number parsing refuses decimals, so they are read here and rounded: 107.6
            // becomes 108 px, a share of 0.1 when the file has 1080.
            const double decimal = locale.toDouble(text, &ok);
            if (ok) value = std::round(decimal);
        }
    } else {
        value = locale.toDouble(text, &ok);
    }
    if (!ok || !std::isfinite(value)) return std::nullopt;
    const double share = pixels >= 1 ? value / double(pixels) : value / 100;
    return num::clamp(share, 0, CropEdges::largestEdge);
}

QRectF pictureRect(double imageWidth, double imageHeight, const QRectF& space) {
    if (!(imageWidth > 0 && imageHeight > 0 && space.width() > 0 && space.height() > 0)) return space;
    // The smaller scale fits both sides: 1920 by 1080 in 800 by 600 becomes 800 by 450, with 75
    // left above and below.
    const double scale = std::min(space.width() / imageWidth, space.height() / imageHeight);
    const QSizeF size(imageWidth * scale, imageHeight * scale);
    return QRectF(space.x() + (space.width() - size.width()) / 2, space.y() + (space.height() - size.height()) / 2,
                  size.width(), size.height());
}

QRectF cropRect(const QRectF& p, const CropEdges& crop) {
    return QRectF(p.x() + p.width() * crop.left, p.y() + p.height() * crop.top,
                  p.width() * (1 - crop.left - crop.right), p.height() * (1 - crop.top - crop.bottom));
}

CropEdges cropDraggedTo(const CropEdges& crop, CropHandle handle, QPointF p, const QRectF& picture, qint64 width,
                        qint64 height) {
    const double w = std::max(picture.width(), 1e-9), h = std::max(picture.height(), 1e-9);
    CropEdges moved = crop;
    switch (handle) {
    // A point 45 below the top of a 450-high picture gives 0.1, which is 108 px of a 1080-high
    // file.
    case CropHandle::top: moved.top = num::clamp((p.y() - picture.top()) / h, 0, 0.5); break;
    case CropHandle::bottom: moved.bottom = num::clamp((picture.bottom() - p.y()) / h, 0, 0.5); break;
    case CropHandle::left: moved.left = num::clamp((p.x() - picture.left()) / w, 0, 0.5); break;
    case CropHandle::right: moved.right = num::clamp((picture.right() - p.x()) / w, 0, 0.5); break;
    }
    moved.clamp();
    if (width > 0 && height > 0) moved = moved.snapped(width, height);
    return moved;
}

QString handleHelp(CropHandle handle) {
    return handle == CropHandle::top || handle == CropHandle::bottom ? QStringLiteral("Drag up or down")
                                                                     : QStringLiteral("Drag left or right");
}

QString foundBarsText(const FoundBars& found, qint64 width, qint64 height) {
    QString d = found.edges.description(width, height);
    // The description continues a sentence here, and indexing it needs the check for empty text.
    if (!d.isEmpty()) d[0] = d[0].toLower();
    return QStringLiteral("Black bars in the file: ") + d + QStringLiteral(".");
}

}  // namespace lumora::cliptrim
