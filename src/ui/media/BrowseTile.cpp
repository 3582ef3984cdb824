/*
 * Describes a found file as a tile record, and draws such records as a picture with badges, a
 * title and a few lines of text. foundFileTile() only fills the record; BrowseTileView keeps a
 * copy and paints from it, and setTile() does nothing when the new record is equal. Widgets added
 * as marks are real children, placed again on each resize. sizeHint() and paintEvent() work from
 * the same measures and the same choice of text, so they have to change together. Clicks and menu
 * requests leave as signals carrying the tile's id.
 */
#include "ui/media/BrowseTile.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PictureCache.h"
#include "model/media/MediaItem.h"

namespace lumora {

BrowseTile foundFileTile(const IndexedMedia& item, const QString& detail, const QStringList& reasons,
                         const std::optional<QString>& thumbnail, bool lit, bool veiled) {
    BrowseTile t;
    t.title = item.name;
    // Reasons replace the detail altogether; the two are not shown together.
    t.detail = reasons.isEmpty() ? detail : reasons.join(QStringLiteral(" · "));
    t.symbol = item.kind == IndexedMedia::Kind::video ? QStringLiteral("film") : QStringLiteral("photo");
    t.color = Color::textSecondary();
    // Without a picture, whether no path was given or the cache has none, the tile falls back to
    // its symbol.
    if (thumbnail) t.thumbnail = cachedImage(*thumbnail);
    t.picked = lit;
    t.fitsPicture = true;
    // sizeHint() reserves both lines whenever there is a detail, even one that fits on a single
    // line.
    t.detailLines = 2;
    t.veiled = veiled;
    if (item.kind == IndexedMedia::Kind::video && item.duration) t.durationBadge = mediaDurationText(*item.duration);
    t.loops = item.loops;
    return t;
}

namespace {

constexpr int pictureHeight = 72;
constexpr int pad = 6;

QColor amberColour() { return Color::fromHex(0xFBBF24); }

void drawBadge(QPainter& p, const QString& text, QPoint corner, bool right, bool bottom, QColor fill, QColor ink) {
    const QFont f = Fonts::monospacedDigits(10, QFont::DemiBold);
    const QFontMetrics fm(f);
    const QSize size(fm.horizontalAdvance(text) + 6, fm.height() + 2);
    // The corner is a corner of the picture, and the badge goes 3 inwards from it. With the corner
    // at x 100 and text 24 wide, a right-hand badge is 30 wide and starts at 67.
    const QPoint at(right ? corner.x() - 3 - size.width() : corner.x() + 3, bottom ? corner.y() - 3 - size.height() : corner.y() + 3);
    const QRect r(at, size);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, 2, 2);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter, text);
}

}  // namespace

BrowseTileView::BrowseTileView(QString id, QWidget* parent) : QWidget(parent), id_(std::move(id)) {
    setAttribute(Qt::WA_Hover);
    // Holds until setTile() gets a record that differs from the empty one; from then on the
    // record's width or the grid decides.
    setFixedWidth(tileWidth);
}

void BrowseTileView::setTile(BrowseTile tile) {
    if (tile == tile_) return;
    tile_ = std::move(tile);
    if (tile_.width) {
        setFixedWidth(int(*tile_.width));
    } else {
        // The grid sizes the tile.
        setMinimumWidth(0);
        // setFixedWidth() pins both limits, so both are opened again; otherwise a tile that once
        // had its own width would keep it.
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // The height hint depends on which texts the record has, so the layout has to ask again.
    updateGeometry();
    update();
}

void BrowseTileView::addMark(QWidget* mark, Qt::Alignment corner) {
    mark->setParent(this);
    // The list keeps plain pointers and has no way to remove one, so a mark must live as long as
    // the tile.
    marks.emplace_back(mark, corner);
    // Giving a widget a new parent hides it, so it has to be shown again.
    mark->show();
    placeMarks();
}

void BrowseTileView::placeMarks() {
    // The same rectangle as in paintEvent(); the marks would drift off the picture if only one of
    // them changed.
    const QRect picture(pad, pad, width() - 2 * pad, pictureHeight);
    for (auto& [mark, corner] : marks) {
        const QSize size = mark->sizeHint();
        // QRect's right() is the last pixel inside, hence the 1 added. In a tile 176 wide right()
        // is 169, so a mark 20 wide starts at 147 and ends 3 short of the picture's edge.
        const int x = corner & Qt::AlignRight ? picture.right() + 1 - 3 - size.width() : picture.left() + 3;
        const int y = corner & Qt::AlignBottom ? picture.bottom() + 1 - 3 - size.height() : picture.top() + 3;
        mark->setGeometry(x, y, size.width(), size.height());
    }
}

void BrowseTileView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeMarks();
}

QSize BrowseTileView::sizeHint() const {
    const QFontMetrics title(Fonts::system(15, QFont::DemiBold));
    const QFontMetrics small(Fonts::system(12.5));
    int lines = 0;
    // A problem comes before the line, and the line before the detail, in the same order as in
    // paintEvent().
    if (tile_.problem) lines = 2;
    else if (tile_.line) lines = 1;
    else if (!tile_.detail.isEmpty()) lines = std::max(1, tile_.detailLines);
    // With a title 20 high and one small line of 16, this is 6 + 72 + 4 + 20 + 4 + 16 + 6 = 128;
    // with no text below the title it is 108.
    const int h = pad + pictureHeight + 4 + title.height() + (lines ? 4 + lines * small.height() : 0) + pad;
    return {tile_.width ? int(*tile_.width) : tileWidth, h};
}

void BrowseTileView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(tile_.picked ? QPen(Color::accent(), 1.5) : Qt::NoPen);
    p.setBrush(tile_.picked ? Color::withOpacity(Color::accent(), 0.22) : Color::withOpacity(Color::raised(), 0.45));
    p.drawRoundedRect(whole, 10, 10);

    const QRect picture(pad, pad, width() - 2 * pad, pictureHeight);
    QPainterPath clip;
    clip.addRoundedRect(picture, 8, 8);
    p.save();
    p.setClipPath(clip);
    // A fitted picture can leave bars at its sides, so it gets a dark ground; otherwise the ground
    // is a light tint of the tile's colour.
    p.fillRect(picture, tile_.fitsPicture ? QColor(0, 0, 0, int(0.35 * 255)) : Color::withOpacity(tile_.color, 0.14));
    if (tile_.thumbnail && !tile_.thumbnail->isNull()) {
        // A 160 by 90 picture in a space of 164 by 72 becomes 128 by 72 when fitted. When filling,
        // it becomes 164 by 92 and the clip cuts what sticks out.
        const QImage scaled = tile_.thumbnail->scaled(picture.size(), tile_.fitsPicture ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding,
                                                      Qt::SmoothTransformation);
        QRect r(QPoint(), scaled.size());
        r.moveCenter(picture.center());
        p.drawImage(r, scaled);
    } else {
        const QPixmap symbol = Icons::pixmap(tile_.symbol, tile_.problem ? amberColour() : tile_.color, 28);
        QRect r(QPoint(), symbol.deviceIndependentSize().toSize());
        r.moveCenter(picture.center());
        p.drawPixmap(r, symbol);
    }
    // Drawn before the clip is lifted, so the veil keeps the rounded corners; the arc and the
    // badges come later and stay bright above it.
    if (tile_.veiled) p.fillRect(picture, QColor(0, 0, 0, int(0.45 * 255)));
    p.restore();

    if (tile_.veiled) {
        p.setPen(QPen(Color::textPrimary(), 2));
        const QRect spin(picture.center() - QPoint(8, 8), QSize(16, 16));
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one
        // starts at the top and leaves the upper right quarter open.
        p.drawArc(spin, 90 * 16, 270 * 16);
    }
    if (tile_.durationBadge)
        drawBadge(p, *tile_.durationBadge, picture.bottomRight(), true, true, QColor(0, 0, 0, int(0.6 * 255)), Color::textPrimary());
    if (tile_.loops) drawBadge(p, QStringLiteral("↻ loop"), picture.topLeft(), false, false, QColor(0, 0, 0, int(0.6 * 255)), Color::textPrimary());
    if (tile_.badge) drawBadge(p, *tile_.badge, picture.bottomLeft(), false, true, Color::accent(), Color::appBackground());
    if (tile_.hotBadge) {
        const QSize size = hotStateBadgeSize(*tile_.hotBadge);
        paintHotStateBadge(p, QRectF(QPointF(picture.left(), picture.bottom() + 1 - size.height()), QSizeF(size)), *tile_.hotBadge,
                           devicePixelRatioF());
    }
    if (tile_.isUp) {
        p.setPen(Qt::NoPen);
        p.setBrush(Color::fromHex(0xDC2626));
        p.drawEllipse(QRectF(picture.right() - 6 - 9, picture.top() + 6, 9, 9));
    }

    // bottom() is 77, the last row of the picture, so the text starts at 82: the pad, the picture
    // and the gap of 4 that sizeHint() counts.
    int y = picture.bottom() + 1 + 4;
    const int textWidth = width() - 2 * pad;
    const QFont titleFont = Fonts::system(15, QFont::DemiBold);
    const QFontMetrics tm(titleFont);
    p.setFont(titleFont);
    p.setPen(Color::textPrimary());
    p.drawText(QRect(pad, y, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(tile_.title, Qt::ElideRight, textWidth));
    y += tm.height() + 4;

    QFont small = Fonts::system(12.5);
    QString text;
    QColor colour = Color::textSecondary();
    int lines = 1;
    if (tile_.problem) {
        text = *tile_.problem;
        colour = amberColour();
        lines = 2;
    } else if (tile_.line) {
        text = QStringLiteral("“") + *tile_.line + QStringLiteral("”");
        small.setItalic(true);
    } else {
        text = tile_.detail;
        lines = std::max(1, tile_.detailLines);
    }
    if (text.isEmpty()) return;
    const QFontMetrics sm(small);
    p.setFont(small);
    p.setPen(colour);
    // Word-wrapped to its lines, the last one cut with an ellipsis.
    QStringList shown;
    QString rest = text;
    for (int i = 0; i < lines && !rest.isEmpty(); ++i) {
        // The last permitted line takes all that remains, and elidedText() leaves it unchanged if
        // it fits.
        if (i == lines - 1 || sm.horizontalAdvance(rest) <= textWidth) {
            shown << sm.elidedText(rest, Qt::ElideRight, textWidth);
            break;
        }
        int cut = int(rest.size());
        // Steps back one space at a time until the start fits, or one character at a time when no
        // space is left. With room for nine characters of equal width, "red green blue" is cut at
        // 9, giving "red green" and then "blue".
        while (cut > 0 && sm.horizontalAdvance(rest.left(cut)) > textWidth) {
            const qsizetype space = rest.lastIndexOf(QLatin1Char(' '), cut - 1);
            cut = space > 0 ? int(space) : cut - 1;
        }
        // Takes at least one character even when none fits, so that each round shortens the rest.
        if (cut <= 0) cut = 1;
        shown << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    for (const QString& l : shown) {
        p.drawText(QRect(pad, y, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter, l);
        y += sm.height();
    }
}

void BrowseTileView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        pressAt = e->position().toPoint();
        // Sent on the press, not the release, so a drag is also preceded by a click.
        emit clicked(id_);
    }
    QWidget::mousePressEvent(e);
}

void BrowseTileView::mouseMoveEvent(QMouseEvent* e) {
    if (!dragText || !(e->buttons() & Qt::LeftButton)) return;
    // The distance is the sum of both directions: 3 across and 3 down starts a drag, 3 and 2 does
    // not yet.
    if ((e->position().toPoint() - pressAt).manhattanLength() < 6) return;
    auto* mime = new QMimeData;
    mime->setText(*dragText);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // Does not return until the drag has ended.
    drag->exec(Qt::CopyAction);
}

// The base class is not called, because its version passes the event to mousePressEvent(), which
// would send a second click. The first press of the pair has already sent one.
void BrowseTileView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) emit doubleClicked(id_);
}

void BrowseTileView::contextMenuEvent(QContextMenuEvent* e) { emit menuAsked(id_, e->globalPos()); }

}  // namespace lumora
