/*
 * Draws small pictures of what the current look's backdrops put on the enabled outputs while Blind
 * is on. LookOutputPictures throws its cells away and builds new ones when the show or the blind
 * state changes. Each LookOutputView keeps its own copy of the output and the backdrops, but reads
 * canvases and thumbnails from the store as it paints, so the store must outlive it. The drawing
 * has two steps: layers decides which backdrop layers apply, then paint lays them into the output
 * slice by slice.
 */
#include "ui/screens/LookOutputPictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "screens/ScreenLookBuilder.h"
#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PictureCache.h"
#include "ui/screens/SlicePlacement.h"

namespace lumora {

namespace {

QColor lookPictureColor(const ScreenColor& c) {
    // Clamping keeps each channel in the range an ordinary QColor takes: 1.2 is drawn as 1.0 and
    // -0.1 as 0.
    return QColor::fromRgbF(float(std::clamp(c.r, 0.0, 1.0)), float(std::clamp(c.g, 0.0, 1.0)),
                            float(std::clamp(c.b, 0.0, 1.0)), float(std::clamp(c.a, 0.0, 1.0)));
}

// One factor serves both axes and the origin, so positions and proportions hold when output pixels
// become picture pixels.
QRectF lookPictureRect(const ScreenRect& r, double s) { return {r.x * s, r.y * s, r.width * s, r.height * s}; }

void paintLookLayer(QPainter& p, const ScreenLayer& layer, const QRectF& r, const LookThumbnails& thumbnails) {
    p.save();
    // Narrows the clip that paint has set for the slice. Replacing it would let a layer spill over
    // the slice's edge.
    p.setClipRect(r, Qt::IntersectClip);
    // A clamp alone would let NaN through, so an opacity that is not finite hides the layer.
    p.setOpacity(std::isfinite(layer.opacity) ? std::clamp(layer.opacity, 0.0, 1.0) : 0.0);
    const ScreenMedia& m = layer.media;
    switch (m.kind) {
    case ScreenMedia::Kind::color:
        p.fillRect(r, m.color ? lookPictureColor(*m.color) : QColor(Qt::black));
        break;
    case ScreenMedia::Kind::gradient: {
        const double degrees = m.angle && std::isfinite(*m.angle) ? *m.angle : 0.0;
        const double a = degrees * std::numbers::pi / 180.0;
        // The gradient's line passes through the centre and is stretched by the rectangle's sides.
        // At 0 degrees it runs left to right, at 90 degrees top to bottom since y grows downwards;
        // at 45 degrees in 100 by 60 it ends about 35.4 across and 21.2 down from the centre.
        const double dx = r.width() * std::cos(a) / 2;
        const double dy = r.height() * std::sin(a) / 2;
        QLinearGradient g(r.center() - QPointF(dx, dy), r.center() + QPointF(dx, dy));
        const std::vector<ScreenColor> stops =
            m.colors && !m.colors->empty() ? *m.colors : std::vector<ScreenColor>{ScreenColor{0, 0, 0, 1}};
        // One colour is set at both ends, because the even spread below divides by the count less
        // one. Three colours land at 0, 0.5 and 1.
        if (stops.size() == 1) {
            g.setColorAt(0, lookPictureColor(stops[0]));
            g.setColorAt(1, lookPictureColor(stops[0]));
        } else {
            for (size_t i = 0; i < stops.size(); ++i) g.setColorAt(double(i) / double(stops.size() - 1), lookPictureColor(stops[i]));
        }
        p.fillRect(r, g);
        break;
    }
    case ScreenMedia::Kind::input: p.fillRect(r, Color::fromHex(0x141C24)); break;
    // These kinds add nothing to the picture, so what lies beneath stays visible.
    case ScreenMedia::Kind::text:
    case ScreenMedia::Kind::canvas: break;
    case ScreenMedia::Kind::image:
    case ScreenMedia::Kind::video: {
        // An empty thumbnail function is allowed and ends like a missing asset or thumbnail, in a
        // flat fill.
        const std::optional<LookThumbnail> thumb = m.asset && thumbnails ? thumbnails(*m.asset) : std::nullopt;
        if (!thumb) {
            p.fillRect(r, Color::fromHex(0x24303D));
            break;
        }
        // Fitted by the item's own size rather than the thumbnail's, so a reduced thumbnail lands
        // where the full picture would. The clip above cuts off whatever reaches past the layer's
        // rectangle.
        const ScreenRect f = frame(layer.fit, thumb->size.width(), thumb->size.height(),
                                   ScreenRect{r.x(), r.y(), r.width(), r.height()});
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(f.x, f.y, f.width, f.height), thumb->image);
        break;
    }
    }
    p.restore();
}

}  // namespace

std::vector<ScreenLayer> LookOutputDrawing::layers(const ScreenOutput& output, const std::vector<Backdrop>& backdrops,
                                                   const std::vector<ScreenCanvas>& canvases) {
    if (output.feed && std::ranges::find(output.feed->leaveOut, ScreenPart::backdrop) != output.feed->leaveOut.end())
        return {};
    // The look's black counts only while the output is filled with video; one left over from
    // earlier changes nothing here.
    if (output.isFilledWithVideo() && ShowStore::blackBetweenVideos(output.id, backdrops)) return {};
    return ScreenLookBuilder::look(backdrops, canvases, nullptr);
}

// Works inwards from the scaled output to each slice, a clipped window on its canvas, and then to
// that canvas's layers in list order, later ones on top. A layer whose canvas has no slice on this
// output does not appear.
void LookOutputDrawing::paint(QPainter& p, const QSizeF& area, const ScreenOutput& output,
                              const std::vector<ScreenLayer>& layers, const std::vector<ScreenCanvas>& canvases,
                              const LookThumbnails& thumbnails) {
    const double s = pictureScale(area.width(), area.height(), output.size);
    const QRectF picture(0, 0, double(output.size.width) * s, double(output.size.height) * s);
    p.save();
    p.fillRect(picture, Qt::black);
    for (const ScreenSlice& slice : output.slices) {
        const auto canvas = std::ranges::find(canvases, slice.canvas, &ScreenCanvas::id);
        // A slice naming a canvas that is not in the list adds nothing over the black.
        if (canvas == canvases.end()) continue;
        const SlicePlacement place = SlicePlacement::of(slice, *canvas, output.size);
        const QRectF placed = lookPictureRect(place.placed, s);
        p.save();
        // The canvas may be placed larger than the slice's target, and the target may reach past
        // the output, so only the part common to all three is painted. The restore after the
        // layers lifts this clip for the next slice.
        p.setClipRect(lookPictureRect(place.dst, s).intersected(placed).intersected(picture));
        p.fillRect(placed, lookPictureColor(canvas->background));
        for (const ScreenLayer& layer : layers) {
            if (layer.canvas != canvas->id) continue;
            const ScreenArea* a = layer.area ? canvas->area(*layer.area) : nullptr;
            // A layer without an area, or with one its canvas does not have, covers the whole
            // canvas.
            const ScreenRect onCanvas =
                a ? a->rect : ScreenRect{0, 0, double(canvas->size.width), double(canvas->size.height)};
            paintLookLayer(p, layer, lookPictureRect(place.map(onCanvas), s), thumbnails);
        }
        p.restore();
    }
    if (output.isFilledWithVideo()) {
        QFont font = Fonts::system(8, QFont::DemiBold);
        p.setFont(font);
        p.setPen(Color::withOpacity(Qt::white, 0.8));
        const QRectF corner(0, 0, picture.width() - 3, picture.height() - 3);
        p.drawText(corner, Qt::AlignRight | Qt::AlignBottom, kVideosFill);
    }
    p.setPen(QPen(Color::fromHex(0x6A7C8E), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(picture.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

LookThumbnails LookOutputDrawing::storeThumbnails(const ShowStore& store) {
    // The function holds the store by reference and must not be called after the store is gone.
    return [&store](const QString& sha) -> std::optional<LookThumbnail> {
        const std::optional<MediaItem> item = store.mediaOrHeld(sha);
        if (!item || store.mediaFolder().isEmpty()) return std::nullopt;
        const QString path = store.mediaFolder() + QStringLiteral("/Thumbnails/") + item->sha256 + QStringLiteral(".jpg");
        std::optional<QImage> image = cachedImage(path);
        if (!image || image->isNull()) return std::nullopt;
        // Each side falls back by itself to the thumbnail's own pixels when the item's is zero or
        // negative.
        const double w = item->width > 0 ? double(item->width) : double(image->width());
        const double h = item->height > 0 ? double(item->height) : double(image->height());
        return LookThumbnail{std::move(*image), QSizeF(w, h)};
    };
}

LookOutputView::LookOutputView(const ShowStore& store, ScreenOutput output, std::vector<Backdrop> backdrops, QWidget* parent)
    : QWidget(parent), store(store), output(std::move(output)), backdrops(std::move(backdrops)) {
    // The members are already set here, which sizeHint needs. The size is not worked out again
    // later; a changed output gets a new view through refresh.
    setFixedSize(sizeHint());
}

QSize LookOutputView::sizeHint() const {
    const int h = LookOutputPictures::kPictureHeight;
    // At an aspect of 16 to 9 the height of 44 gives a width of 78.2, rounded to 78. A very narrow
    // output still gets one pixel.
    return {std::max(1, int(std::lround(h * pictureAspect(output.size)))), h};
}

void LookOutputView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ScreenLayout& layout = store.show().screens;
    const QSizeF area = size();
    // Fitted into the space at the output's own aspect, as the drawing surface is.
    const double aspect = pictureAspect(output.size);
    // With an aspect of 1.5, a space of 100 by 44 is bound by its height and gives 66 by 44, while
    // 60 by 44 is bound by its width and gives 60 by 40.
    const QSizeF fitted = area.width() / area.height() > aspect ? QSizeF(area.height() * aspect, area.height())
                                                                : QSizeF(area.width(), area.width() / aspect);
    LookOutputDrawing::paint(p, fitted, output, LookOutputDrawing::layers(output, backdrops, layout.canvases),
                             layout.canvases, LookOutputDrawing::storeThumbnails(store));
}

LookOutputPictures::LookOutputPictures(ShowStore& store, QWidget* parent) : QWidget(parent), store(store) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything visible sits in this inner widget, so refresh can hide it while the outer one
    // stays in the layout.
    body_ = new QWidget(this);
    outer->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title = new QLabel(heading(), body_);
    title->setFont(Fonts::system(12.5, QFont::DemiBold));
    // Wraps in the inspector's narrow column rather than widening it.
    title->setWordWrap(true);
    QPalette dim = title->palette();
    dim.setColor(QPalette::WindowText, Color::textSecondary());
    title->setPalette(dim);
    column->addWidget(title);
    auto* scroll = new QScrollArea(body_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // The extra 22 is for the gap and the output's name under each picture; the scroll bars are
    // off and take no room.
    scroll->setFixedHeight(kPictureHeight + 22);
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    cells_ = new QHBoxLayout(strip);
    cells_->setContentsMargins(0, 0, 0, 0);
    cells_->setSpacing(8);
    cells_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(strip);
    column->addWidget(scroll);
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show || f == ShowStore::Field::blind) refresh();
    });
    refresh();
}

void LookOutputPictures::refresh() {
    // Taking an item from the layout passes on the item but does not delete its widget, so both
    // are deleted here. The cell takes its view and label with it, which leaves the pointers in
    // views_ dangling until the clear below.
    while (QLayoutItem* item = cells_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    views_.clear();
    std::vector<ScreenOutput> outputs;
    for (const ScreenOutput& o : store.show().screens.outputs)
        if (o.enabled) outputs.push_back(o);
    showing_ = store.blind().has_value() && !outputs.empty();
    body_->setVisible(showing_);
    // The old cells are gone by now, so no views are listed while the row is hidden.
    if (!showing_) return;
    // Resolved once for the whole row, so the views share one result, each in its own copy.
    const std::vector<Backdrop> backdrops = store.resolveFollowingBackdrops(store.currentLook()).backdrops;
    for (const ScreenOutput& o : outputs) {
        auto* cell = new QWidget;
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        auto* view = new LookOutputView(store, o, backdrops, cell);
        stack->addWidget(view);
        auto* name = new QLabel(o.name, cell);
        name->setFont(Fonts::system(11.25, QFont::Normal));
        QPalette dim = name->palette();
        dim.setColor(QPalette::WindowText, Color::textSecondary());
        name->setPalette(dim);
        stack->addWidget(name);
        cells_->addWidget(cell);
        views_.push_back(view);
    }
}

}  // namespace lumora
