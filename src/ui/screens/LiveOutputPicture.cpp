/*
 * Draws the latest preview of one output centred at the output's shape, and shows a fallback child
 * while there is no image. Signals from the link lead to refresh, which switches the fallback and
 * asks for a repaint; paintEvent then asks the link for the preview again, so the widget itself
 * keeps just a scaled copy. The fallback's visibility and the painting rest on the same test, a
 * preview with a non-null image, and must go on agreeing. The placeholder tile shares the fitting
 * arithmetic.
 */
#include "ui/screens/LiveOutputPicture.h"

#include <QPainter>
#include <QPainterPath>

#include "screens/VistrelLink.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/screens/OutputStates.h"
#include "ui/screens/WatchPreviews.h"

namespace lumora {

QRectF fittedRect(const QRectF& bounds, double ratio) {
    // Written as a negation so that NaN is refused along with zero and negative ratios. Both paint
    // methods stop on the empty rectangle this gives.
    if (!(ratio > 0) || bounds.isEmpty()) return {};
    double width = bounds.width();
    double height = width / ratio;
    // Full width is tried first and given up when it comes out too tall: bounds of 200 by 90 at
    // ratio 1.5 would need a height of 133.3, so the height becomes 90 and the width 135.
    if (height > bounds.height()) {
        height = bounds.height();
        width = height * ratio;
    }
    return {bounds.center().x() - width / 2, bounds.center().y() - height / 2, width, height};
}

LiveOutputPicture::LiveOutputPicture(VistrelLink* link, ScreenOutput output, bool caption, QWidget* fallback, QWidget* parent)
    : QWidget(parent), link_(link), output_(std::move(output)), caption_(caption), fallback_(fallback) {
    if (fallback_) fallback_->setParent(this);
    // Reads the member, because the parameter of the same purpose has already been moved from.
    watcher_ = new WatchPreviews(link, this, {output_.id});
    if (link) {
        connect(link, &VistrelLink::previewsChanged, this, &LiveOutputPicture::refresh);
        connect(link, &VistrelLink::statusChanged, this, &LiveOutputPicture::refresh);
        connect(link, &VistrelLink::eventsOpenChanged, this, &LiveOutputPicture::refresh);
    }
    refresh();
}

void LiveOutputPicture::setOutput(ScreenOutput output) {
    output_ = std::move(output);
    // The watcher has to move to the new id too, or it would go on watching the former output. The
    // size hint depends on the output's ratio, so the layout is told to ask again.
    watcher_->setOutputs({output_.id});
    updateGeometry();
    refresh();
}

bool LiveOutputPicture::showsPicture() const {
    // The link is held by a QPointer, which turns null when the link is destroyed; from then on
    // the fallback counts as shown.
    if (!link_) return false;
    const auto p = link_->preview(output_.id);
    return p && !p->image.isNull();
}

QRectF LiveOutputPicture::pictureRect() const { return fittedRect(QRectF(rect()), output_states::pictureRatio(output_.size)); }

QSize LiveOutputPicture::sizeHint() const {
    const int height = 90;
    return {int(std::lround(height * output_states::pictureRatio(output_.size))), height};
}

int LiveOutputPicture::heightForWidth(int width) const {
    const double ratio = output_states::pictureRatio(output_.size);
    // At a ratio of 16 to 9 a width of 160 asks for a height of 90; a ratio that is not positive
    // asks for none instead of dividing by it.
    return ratio > 0 ? int(std::lround(width / ratio)) : 0;
}

void LiveOutputPicture::resizeEvent(QResizeEvent*) {
    if (fallback_) fallback_->setGeometry(rect());
}

void LiveOutputPicture::refresh() {
    if (fallback_) {
        fallback_->setGeometry(rect());
        fallback_->setVisible(!showsPicture());
    }
    update();
}

const QPixmap& LiveOutputPicture::scaled(const QImage& image, QSize size) {
    // The cache key differs for an image with other contents, so a new preview or a new pixel size
    // scales again, while other repaints reuse the pixmap.
    if (image.cacheKey() != scaledKey_ || size != scaledSize_) {
        scaledKey_ = image.cacheKey();
        scaledSize_ = size;
        // Smooth once per picture and size stands for the medium interpolation of each repaint.
        scaled_ = QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return scaled_;
}

void LiveOutputPicture::paintEvent(QPaintEvent*) {
    if (!link_) return;
    const auto preview = link_->preview(output_.id);
    if (!preview || preview->image.isNull()) return;
    const QRectF at = pictureRect();
    if (at.isEmpty()) return;
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    // Counted in device pixels and at least 1 each way: 160 by 90 on a display with a pixel ratio
    // of 1.5 gives a pixmap of 240 by 135, which is drawn into the 160 by 90 rectangle.
    const QSize pixels(std::max(1, int(std::lround(at.width() * dpr))), std::max(1, int(std::lround(at.height() * dpr))));
    p.drawPixmap(at, scaled(preview->image, pixels), QRectF(0, 0, pixels.width(), pixels.height()));
    if (caption_) {
        const QFont font = Fonts::system(11.25, QFont::DemiBold);
        const QFontMetricsF m(font);
        const QString text = captionText();
        const QSizeF capsule(m.horizontalAdvance(text) + 10, m.height() + 4);
        const QRectF box(at.left() + 4, at.bottom() - 4 - capsule.height(), capsule.width(), capsule.height());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(0.55 * 255)));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setFont(font);
        p.setPen(QColor(255, 255, 255, int(0.85 * 255)));
        p.drawText(box, Qt::AlignCenter, text);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Color::fromHex(0x6A7C8E), 1));
    // The pen is centred on its path, so the half-pixel inset keeps the frame inside the picture.
    p.drawRect(at.adjusted(0.5, 0.5, -0.5, -0.5));
}

PicturePlaceholder::PicturePlaceholder(double ratio, QWidget* parent) : QWidget(parent), ratio_(ratio) {}

void PicturePlaceholder::paintEvent(QPaintEvent*) {
    const QRectF at = fittedRect(QRectF(rect()), ratio_);
    if (at.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Color::fromHex(0x1C2633));
    p.drawRoundedRect(at, 3, 3);
    // The glass keeps its side of 9 whatever the tile's size, centred on the tile.
    const int side = 9;
    const QPixmap glass = Icons::pixmap(QStringLiteral("hourglass"), Color::textSecondary(), side);
    p.drawPixmap(QPointF(at.center().x() - side / 2.0, at.center().y() - side / 2.0), glass);
}

}  // namespace lumora
