/*
 * Paints a small rounded preview of a backdrop into a given rectangle. The drawing is in the
 * static paint(), which works on a painter without needing a widget; the widget only remembers a
 * backdrop and calls it from paintEvent(). Pictures come through a Thumbnails function, which
 * showThumbnails() builds on the show's store and the picture cache. When that function gives no
 * picture, a symbol is drawn instead.
 */
#include "ui/media/BackdropSwatch.h"

#include <cmath>
#include <numbers>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "model/media/MediaThumbnail.h"
#include "store/ShowStore.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PictureCache.h"

namespace lumora {
namespace {

QColor swatchColour(const ScreenColor& c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)); }

void swatchSymbol(QPainter& p, const QRectF& box, const QString& symbol) {
    // About a 9-point symbol, never above the swatch's height.
    const qreal side = std::min<qreal>(12, box.height() - 4);
    if (side <= 0) return;
    // The symbol is rendered in device pixels to stay sharp on dense screens: a side of 12 at a
    // ratio of 1.5 asks for 18 pixels, still drawn 12 wide.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1;
    QPixmap drawn = Icons::pixmap(symbol, Color::fromHex(0x98A6B3), int(std::ceil(side * ratio)));
    drawn.setDevicePixelRatio(ratio);
    p.drawPixmap(QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), drawn, drawn.rect());
}

}  // namespace

// The returned function refers to the store, so it must not be called after the store is gone.
BackdropSwatch::Thumbnails BackdropSwatch::showThumbnails(const ShowStore& store) {
    return [&store](const QString& sha256) -> std::optional<QImage> {
        // A hash the show does not list gives no picture, even if a thumbnail file for it exists.
        if (!store.mediaItem(sha256)) return std::nullopt;
        const std::optional<QString> path = mediaThumbnailPath(store.mediaFolder(), sha256);
        return path ? cachedImage(*path) : std::nullopt;
    };
}

// Draws the dark ground, then the content, then the outline, each over the one before. Without a
// backdrop only the ground and the outline appear.
void BackdropSwatch::paint(QPainter& p, const QRectF& box, const std::optional<Backdrop>& backdrop,
                           const Thumbnails& thumbnails) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath rounded;
    rounded.addRoundedRect(box, 3, 3);
    p.setClipPath(rounded);
    p.fillRect(box, Color::fromHex(0x1C2633));
    if (backdrop) {
        const ScreenMedia& media = backdrop->media;
        switch (media.kind) {
        case ScreenMedia::Kind::color:
        case ScreenMedia::Kind::text:
            p.fillRect(box, media.color ? swatchColour(*media.color) : QColor(Qt::black));
            break;
        case ScreenMedia::Kind::gradient: {
            const double a = media.angle.value_or(0) * std::numbers::pi / 180;
            const double c = std::isfinite(a) ? std::cos(a) : 1;
            const double s = std::isfinite(a) ? std::sin(a) : 0;
            const auto at = [&](double u, double v) { return QPointF(box.left() + u * box.width(), box.top() + v * box.height()); };
            // The ends lie opposite each other around the centre: 0 degrees runs from the middle
            // of the left edge to the middle of the right one, 90 degrees from top to bottom. An
            // angle that is not finite is drawn like 0.
            QLinearGradient fill(at(0.5 - 0.5 * c, 0.5 - 0.5 * s), at(0.5 + 0.5 * c, 0.5 + 0.5 * s));
            const std::vector<ScreenColor> stops = media.colors.value_or(std::vector<ScreenColor>{});
            // The colours are spread evenly, so three sit at 0, 0.5 and 1. A single one goes to 0,
            // which avoids dividing by zero.
            for (size_t i = 0; i < stops.size(); ++i)
                fill.setColorAt(stops.size() == 1 ? 0 : double(i) / double(stops.size() - 1), swatchColour(stops[i]));
            // A gradient without stops would paint Qt's default of black to white, so the ground
            // is left showing instead.
            if (!stops.empty()) p.fillRect(box, fill);
            break;
        }
        case ScreenMedia::Kind::image:
        case ScreenMedia::Kind::video: {
            const std::optional<QImage> picture =
                media.asset && thumbnails ? thumbnails(*media.asset) : std::optional<QImage>();
            if (picture && !picture->isNull()) {
                // Filling the swatch, the overflow cut off by the clip.
                const QSizeF filled = QSizeF(picture->size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
                // A square picture in a box of 34 by 18 is drawn 34 by 34, centred, and loses 8 at
                // the top and at the bottom.
                p.drawImage(QRectF(box.center() - QPointF(filled.width() / 2, filled.height() / 2), filled), *picture);
            } else {
                swatchSymbol(p, box, media.kind == ScreenMedia::Kind::video ? QStringLiteral("film") : QStringLiteral("photo"));
            }
            break;
        }
        case ScreenMedia::Kind::input:
        case ScreenMedia::Kind::canvas:
            swatchSymbol(p, box, QStringLiteral("video.fill"));
            break;
        }
    }
    // The clip is lifted so that its edge can't trim the outline, which is drawn half a pixel in
    // to keep its pen within the box.
    p.setClipping(false);
    p.setPen(QPen(QColor(255, 255, 255, 31), 1));
    p.setBrush(Qt::NoBrush);
    QPainterPath outline;
    outline.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.drawPath(outline);
    p.restore();
}

BackdropSwatch::BackdropSwatch(Thumbnails thumbnails, QWidget* parent)
    : QWidget(parent), thumbnails(std::move(thumbnails)) {}

void BackdropSwatch::setBackdrop(const std::optional<Backdrop>& backdrop) {
    // An equal backdrop causes no repaint, so callers can pass the current one as often as they
    // like.
    if (shown == backdrop) return;
    shown = backdrop;
    update();
}

// The thumbnail is asked for again on each repaint, so the function given should answer quickly.
void BackdropSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), shown, thumbnails);
}

}  // namespace lumora
