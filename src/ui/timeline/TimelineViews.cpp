/*
 * Draws the run-of-show timeline as custom-painted Qt widgets: rows, badges, the next and hold
 * buttons, and a footer card. Phases, metrics, texts and most colours come from functions in
 * Timeline, and the code here turns them into layout and painting. TimelineRow assembles a rail, a
 * tile, a number and a name column, then adds whatever widgets its caller passes in and takes them
 * over as children. The live clock, live bar and footer each run a one-second timer whose tick
 * pulls fresh values through the callbacks they were given. The other widgets keep what their
 * constructor received, so a changed item needs a new widget.
 */
#include "ui/timeline/TimelineViews.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

namespace {

// Asks for the icon at twice its rounded size and scales it down into the target square, which
// keeps it sharp. A size of 8.75 rounds to 9, so an 18 by 18 pixmap is drawn into 8.75 by 8.75.
// The source rectangle must match the pixmap's pixel size, or the icon is cropped or misplaced.
// The floor of 1 avoids an empty request for tiny sizes.
void drawSymbol(QPainter& p, const QString& symbol, const QColor& color, const QPointF& centre, double size) {
    const int px = std::max(1, int(std::lround(size)));
    p.drawPixmap(QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size),
                 Icons::pixmap(symbol, color, px * 2), QRectF(0, 0, px * 2, px * 2));
}

// A name that shrinks to 0.85 of its size before it is cut with an ellipsis.
class FittingName : public QWidget {
public:
    FittingName(QString text, QFont font, QWidget* parent) : QWidget(parent), text_(std::move(text)), font_(std::move(font)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The height follows the unshrunk font, so a row keeps its height when the name is drawn
        // smaller.
        setFixedHeight(QFontMetrics(font_).height());
        setMinimumWidth(0);
    }
    QSize sizeHint() const override { return {QFontMetrics(font_).horizontalAdvance(text_), QFontMetrics(font_).height()}; }
    // A minimum width of 0 lets the layout squeeze the name below its text width; otherwise a long
    // name would force the row wider and nothing would ever shrink.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont f = font_;
        // pixelSize() is -1 for a font set in points, so the font passed in must carry a pixel
        // size for the scaling below to mean anything.
        const double full = font_.pixelSize();
        // Tries 1.0, 0.95, 0.90 and 0.85 and stops at the first that fits: a 20 px font goes
        // through 20, 19, 18 and 17. Repeated subtraction of 0.05 drifts slightly, so the 1e-9
        // makes sure the 0.85 step is still tried. If none fits, f is left at the smallest size.
        for (double scale = 1.0; scale >= 0.85 - 1e-9; scale -= 0.05) {
            f.setPixelSize(std::max(1, int(std::lround(full * scale))));
            if (QFontMetrics(f).horizontalAdvance(text_) <= width()) break;
        }
        p.setFont(f);
        p.setPen(Color::textPrimary());
        // elidedText returns the text unchanged when it fits, so the ellipsis appears only after
        // shrinking was not enough.
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(text_, Qt::ElideRight, width()));
    }

private:
    QString text_;
    QFont font_;
};

class TimelineTile : public QWidget {
public:
    TimelineTile(QString symbol, QColor color, bool isSub, bool emphasised, QWidget* parent)
        : QWidget(parent), symbol_(std::move(symbol)), color_(color), metrics_(Timeline::rowMetrics(isSub)),
          emphasised_(emphasised) {
        // Widgets have whole-pixel sizes while the metric may be fractional, so the side is
        // rounded up and the tile is never clipped. The painting below still uses the exact
        // metric.
        const int side = int(std::ceil(metrics_.tile));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Color::withOpacity(color_, Timeline::tileFillOpacity(emphasised_)));
        p.drawRoundedRect(QRectF(0, 0, metrics_.tile, metrics_.tile), metrics_.tileRadius, metrics_.tileRadius);
        drawSymbol(p, symbol_, color_, QPointF(metrics_.tile / 2, metrics_.tile / 2), metrics_.tileSymbol);
    }

private:
    QString symbol_;
    QColor color_;
    Timeline::RowMetrics metrics_;
    bool emphasised_;
};

}  // namespace

LiveBadge::LiveBadge(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    QFont f = Fonts::system(13.75, QFont::Black);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    // The font is set on the widget, letter spacing included, because sizeHint measures with
    // font(); the painter starts out with the same font.
    setFont(f);
    setAccessibleName(Timeline::liveBadgeLabel());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LiveBadge::sizeHint() const {
    const QFontMetrics fm(font());
    // Leaves 9 px on each side of the text and 3 px above and below it.
    return {fm.horizontalAdvance(text_) + 18, fm.height() + 6};
}

void LiveBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so moving in by half its 1 px width keeps the whole stroke
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Color::withOpacity(Color::accent(), 0.7), 1));
    p.setBrush(Color::withOpacity(Color::accent(), 0.32));
    // A corner radius of half the height turns the rectangle into a capsule at whatever height the
    // font gives.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(Color::textPrimary());
    p.drawText(rect(), Qt::AlignCenter, text_);
}

TimelineRail::TimelineRail(const TimelineRowRecord& row, QWidget* parent) : QWidget(parent), row_(row) {
    setFixedWidth(23);
    setAccessibleName(Timeline::railLabel(row.phase));
}

// The dot sits at the centre of the widget, and each line runs from an outer edge to half the gap
// away from that centre. With a height of 44 and a gap of 20, the upper line covers 0 to 12 and
// the lower one 32 to 44. A line whose colour comes back empty is left out.
void TimelineRail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = Timeline::rowMetrics(row_.isSub).dot;
    const double g = Timeline::railGap(row_.phase, row_.isSub);
    const double cx = width() / 2.0;
    const double cy = height() / 2.0;
    p.setPen(Qt::NoPen);
    if (auto c = Timeline::upperLine(row_.phase, row_.isFirst)) p.fillRect(QRectF(cx - 1, 0, 2, cy - g / 2), *c);
    if (auto c = Timeline::lowerLine(row_.isLast, row_.litBelow))
        p.fillRect(QRectF(cx - 1, cy + g / 2, 2, height() - cy - g / 2), *c);
    const QRectF dot(cx - d / 2, cy - d / 2, d, d);
    switch (row_.phase) {
    case Timeline::Phase::done:
        p.setBrush(Color::accent());
        p.drawEllipse(dot);
        if (Timeline::dotHasCheckmark(row_.phase, row_.isSub))
            drawSymbol(p, "checkmark", Color::appBackground(), dot.center(), 8.75);
        break;
    case Timeline::Phase::live:
        p.setPen(QPen(Color::withOpacity(Color::accent(), 0.35), 4));
        p.setBrush(Qt::NoBrush);
        // The halo's 4 px stroke runs 3 px outside the dot, so it covers 1 to 5 px beyond the edge
        // and leaves a thin gap. In the 23 px rail this fits for dots up to 13 px across; a larger
        // dot would have its halo clipped.
        p.drawEllipse(dot.adjusted(-3, -3, 3, 3));
        p.setPen(Qt::NoPen);
        p.setBrush(Color::accent());
        p.drawEllipse(dot);
        if (Timeline::dotHasCentre(row_.phase, row_.isSub)) {
            p.setBrush(Color::appBackground());
            // These are radii, so the hole spans 36% of the dot's diameter.
            p.drawEllipse(dot.center(), 0.18 * d, 0.18 * d);
        }
        break;
    case Timeline::Phase::upcoming:
        p.setBrush(Color::panel());
        p.setPen(QPen(Color::withOpacity(Color::textSecondary(), 0.6), 1.5));
        // Moving in by half the 1.5 px pen makes the ring's outer edge match the diameter of a
        // filled dot.
        p.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
        break;
    }
}

// The expanded state is only drawn, not changed, by this class: a click emits the usual button
// signals, and whoever handles them has to build a toggle with the new state.
TimelineGroupToggle::TimelineGroupToggle(int count, bool isExpanded, bool isLive, QColor color, QString noun,
                                         QWidget* parent)
    : QAbstractButton(parent), count_(count), expanded_(isExpanded), live_(isLive), color_(color) {
    setToolTip(plainToolTip(Timeline::groupToggleHelp(count, isExpanded, noun)));
    setFont(Fonts::monospacedDigits(13.75, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TimelineGroupToggle::sizeHint() const {
    // Adds up the digits, a 3 px gap, 11 px for the chevron and 14 px of padding. A count
    // measuring 17 px wide gives 45.
    const int w = fontMetrics().horizontalAdvance(QString::number(count_)) + 3 + 11 + 14;
    return {std::max(30, w), 28};
}

void TimelineGroupToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = live_ ? color_ : Color::textSecondary();
    // The capsule is 24 px high and centred: in a 28 px widget it runs from 2 to 26. The half
    // pixels at the sides keep its outline inside the widget.
    const QRectF capsule(0.5, (height() - 25) / 2.0 + 0.5, width() - 1, 24);
    p.setPen(QPen(Color::hairline(), 1));
    p.drawRoundedRect(capsule, 12, 12);
    p.setPen(c);
    const QString n = QString::number(count_);
    const int tw = fontMetrics().horizontalAdvance(n);
    // Centres number, gap and chevron as one group. With a width of 36 and digits 8 px wide, x is
    // (36 - 22.25) / 2 = 6.875.
    const double x = (width() - (tw + 3 + 11.25)) / 2;
    p.drawText(QRectF(x, 0, tw, height()), Qt::AlignVCenter, n);
    p.save();
    // The origin moves to the chevron's centre so that the rotation turns it in place. A quarter
    // turn clockwise makes the right-pointing chevron point down when the group is open.
    p.translate(x + tw + 3 + 5.6, height() / 2.0);
    if (expanded_) p.rotate(90);
    drawSymbol(p, "chevron.right", c, QPointF(0, 0), 11.25);
    p.restore();
}

QWidget* timelineTimeLabel(bool isLiveRow, const std::optional<QDateTime>& start, bool isEstimate,
                           Timeline::Phase phase, QWidget* parent) {
    // Checked before the start, so a live row gets its badge even when it has no start time.
    if (isLiveRow) return new LiveBadge(Timeline::liveBadgeText(), parent);
    // Callers must be ready for null here.
    if (!start) return nullptr;
    auto* label = Kit::text(Timeline::startText(*start, isEstimate), Fonts::monospacedDigits(13.125),
                            Color::withOpacity(Color::textSecondary(), Timeline::startOpacity(phase)), parent);
    label->setToolTip(plainToolTip(Timeline::startHelp(isEstimate)));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// The widgets passed in become children of the row, which then deletes them. Any of them may be
// null.
TimelineRow::TimelineRow(const TimelineRowRecord& row, QWidget* detail, QWidget* accessories, QWidget* trailing,
                         QWidget* bar, QWidget* parent)
    : QWidget(parent), row_(row), bar_(bar) {
    const Timeline::RowMetrics m = Timeline::rowMetrics(row.isSub);
    auto* outer = new QHBoxLayout(this);
    // With no margin above or below, the rail reaches both edges of the row and the lines of
    // adjoining rows can meet. The vertical inset belongs to the inner layout instead.
    outer->setContentsMargins(6, 0, 6, 0);
    outer->setSpacing(6);
    outer->addWidget(new TimelineRail(row, this));
    auto* inner = new QHBoxLayout;
    inner->setSpacing(int(m.spacing));
    inner->setContentsMargins(int(m.indent), int(m.verticalInset), 0, int(m.verticalInset));
    inner->addWidget(new TimelineTile(row.symbol, row.color, row.isSub, row.isLiveRow, this), 0, Qt::AlignVCenter);
    auto* number = Kit::text(row.number, Fonts::monospacedDigits(m.numberSize, QFont::Medium), Color::textSecondary(), this);
    number->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    inner->addWidget(number, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    column->addWidget(new FittingName(row.name, Fonts::system(m.nameSize, QFont::DemiBold), this));
    // The subtitle stands in only when no detail widget was given; an empty subtitle leaves the
    // name alone in the column.
    if (!detail && !row.subtitle.isEmpty())
        detail = Kit::text(row.subtitle, Fonts::system(m.subtitleSize), Color::textSecondary(), this);
    if (detail) {
        detail->setParent(this);
        column->addWidget(detail);
    }
    // The stretch gives the spare width to the name column, which pushes the accessories and the
    // trailing widget to the right.
    inner->addLayout(column, 1);
    if (accessories) {
        accessories->setParent(this);
        inner->addWidget(accessories, 0, Qt::AlignVCenter);
    }
    // Passing null means the default time label, not an empty space, and the label itself can be
    // null when the row is neither live nor has a start.
    if (!trailing) trailing = timelineTimeLabel(row.isLiveRow, row.start, row.startIsEstimate, row.phase, this);
    if (trailing) {
        trailing->setParent(this);
        inner->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    outer->addLayout(inner, 1);
    // The bar stays out of the layouts so that it can overlap the row's content. It therefore
    // needs its parent set here and its place set in resizeEvent, and it must live as long as the
    // row, which keeps the plain pointer.
    if (bar_) bar_->setParent(this);
}

// Pins the bar to the bottom edge across the full width. A TimelineLiveBar has a fixed height of
// 7, so in a row 50 px high it lands at y = 43. Taking the larger of the two heights covers
// widgets that set just one of them. Raising it keeps it above the row's other children.
void TimelineRow::resizeEvent(QResizeEvent*) {
    if (bar_) {
        const int h = std::max(bar_->minimumHeight(), bar_->sizeHint().height());
        bar_->setGeometry(0, height() - h, width(), h);
        bar_->raise();
    }
}

void TimelineRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    // The fill is painted before the outline so that it does not cover the inner half of the
    // stroke.
    if (auto fill = Timeline::rowFill(row_.isLiveRow, row_.groupIsLive)) {
        p.setPen(Qt::NoPen);
        p.setBrush(*fill);
        p.drawRoundedRect(r, 10, 10);
    }
    if (auto outline = Timeline::rowOutline(row_.isLiveRow)) {
        p.setPen(QPen(*outline, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 10, 10);
    }
}

TimelineLiveClock::TimelineLiveClock(TimingSource timing, std::optional<QString> partName, TimelineClock now,
                                     QWidget* parent)
    : QWidget(parent), timing_(std::move(timing)), partName_(std::move(partName)), now_(std::move(now)),
      label_(Kit::text({}, Fonts::monospacedDigits(13.125, QFont::Medium), Color::textPrimary(), this)),
      timer_(new QTimer(this)) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(label_);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &TimelineLiveClock::tick);
    timer_->start();
    // Ticks once right away, so the label is correct before the timer first fires a second later.
    tick();
}

// An empty timing source counts as nothing on air and hides the label. Once a source returns a
// timing, now_ must be callable, since calling an empty std::function throws.
void TimelineLiveClock::tick() {
    const auto timing = timing_ ? timing_() : std::nullopt;
    label_->setVisible(timing.has_value());
    if (!timing) return;
    // The clock is read once so that text and colour describe the same instant.
    const double now = now_();
    label_->setText(Timeline::liveClockText(*timing, now, partName_));
    Kit::setTextColor(label_, Timeline::liveClockColor(*timing, now));
}

TimelineLiveBar::TimelineLiveBar(TimingSource timing, TimelineClock now, QWidget* parent)
    : QWidget(parent), timing_(std::move(timing)), now_(std::move(now)), timer_(new QTimer(this)) {
    setFixedHeight(7);
    // The bar lies over the bottom of its row, so mouse events have to pass through it to what is
    // underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &TimelineLiveBar::tick);
    timer_->start();
    tick();
}

void TimelineLiveBar::tick() {
    const auto timing = timing_ ? timing_() : std::nullopt;
    // Cleared first, so when the timing goes away the next paint draws nothing instead of the last
    // position.
    fraction_.reset();
    if (timing) {
        fraction_ = Timeline::barFraction(*timing, now_());
        color_ = Timeline::barColor(*timing, now_());
    }
    update();
}

void TimelineLiveBar::paintEvent(QPaintEvent*) {
    if (!fraction_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The track starts at 42.5 and stops 12 px short of the right edge: at a width of 400 it is
    // 345.5 long, and a fraction of 0.25 fills about 86. Below a width of 54.5 the maximum stops
    // the length going negative.
    const QRectF track(42.5, height() - 4 - 3, std::max(0.0, width() - 42.5 - 12), 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Color::hairline());
    p.drawRoundedRect(track, 1.5, 1.5);
    p.setBrush(color_);
    // The fraction is not clamped here, so barFraction has to stay within 0 to 1 for the fill to
    // stay on the track.
    p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * *fraction_, 3)), 1.5, 1.5);
}

TimelineNextButton::TimelineNextButton(QString caption, std::optional<Next> next, std::optional<Due> due, QString help,
                                       QWidget* parent)
    : QAbstractButton(parent), caption_(std::move(caption)), next_(std::move(next)), due_(std::move(due)) {
    // Without a next item the button is disabled, so it cannot be clicked while it shows the
    // end-of-show text.
    setEnabled(next_.has_value());
    setToolTip(plainToolTip(help));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The taller size makes room for the second line of text; the tile is 30 px high either way.
QSize TimelineNextButton::sizeHint() const { return {240, due_ ? 40 : 32}; }

// Lays out from left to right with x as the running position: caption, 10 px gap, 30 px tile, 10
// px gap, then text. The chevron is placed from the right edge instead.
void TimelineNextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont captionFont = Fonts::system(15);
    p.setFont(captionFont);
    p.setPen(Color::textSecondary());
    const int cw = QFontMetrics(captionFont).horizontalAdvance(caption_);
    p.drawText(QRect(0, 0, cw, height()), Qt::AlignVCenter, caption_);
    double x = cw + 10;
    if (next_) {
        const QRectF tile(x, (height() - 30) / 2.0, 30, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(Color::withOpacity(next_->color, 0.16));
        p.drawRoundedRect(tile, 7, 7);
        drawSymbol(p, next_->symbol, next_->color, tile.center(), 15);
        x += 40;
        const QFont nameFont = Fonts::system(16.25, QFont::DemiBold);
        const int nh = QFontMetrics(nameFont).height();
        const QFont dueFont = Fonts::monospacedDigits(13.75);
        // Includes the 1 px between the two lines, so both are centred as a block. With a height
        // of 40, a name 20 high and dh of 17, the name starts at 1.5 and the due line at 22.5.
        const int dh = due_ ? QFontMetrics(dueFont).height() + 1 : 0;
        const double top = (height() - nh - dh) / 2.0;
        // Keeps 15 px for the chevron and 4 px before it. With a width of 300 and a caption 40
        // wide, x is 90 here and the name gets 191.
        const int avail = int(width() - x - 4 - 15);
        p.setFont(nameFont);
        p.setPen(Color::textPrimary());
        p.drawText(QRectF(x, top, avail, nh), Qt::AlignVCenter,
                   QFontMetrics(nameFont).elidedText(next_->name, Qt::ElideRight, avail));
        if (due_) {
            p.setFont(dueFont);
            p.setPen(due_->late ? Color::warning() : Color::textSecondary());
            p.drawText(QRectF(x, top + nh + 1, avail, dh), Qt::AlignVCenter, due_->text);
        }
    } else {
        // The due text is drawn only beside a next item, so it is ignored on this path.
        p.setFont(Fonts::system(16.25));
        p.setPen(Color::textSecondary());
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter, Timeline::endOfShowText());
    }
    drawSymbol(p, "chevron.right", Color::withOpacity(Color::textSecondary(), Timeline::nextChevronOpacity(next_.has_value())),
               QPointF(width() - 8, height() / 2.0), 15);
}

TimelineHoldButton::TimelineHoldButton(bool held, QString help, QWidget* parent) : QAbstractButton(parent), held_(held) {
    setToolTip(plainToolTip(help));
    // The title is also stored as the button's text, because sizeHint measures text(); painting
    // takes it from the look again.
    setText(Timeline::holdLook(held).title);
    setFont(Fonts::system(15, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TimelineHoldButton::sizeHint() const {
    // From the left: 12 px padding, a 13 px slot for the symbol, a 5 px gap, the title and 12 px
    // padding. A title 40 px wide gives 82. paintEvent repeats these numbers, so change both
    // together.
    return {12 + 13 + 5 + fontMetrics().horizontalAdvance(text()) + 12, fontMetrics().height() + 12};
}

void TimelineHoldButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Timeline::HoldLook look = Timeline::holdLook(held_);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(look.outline ? QPen(*look.outline, 1) : Qt::NoPen);
    p.setBrush(look.fill);
    p.drawRoundedRect(r, 8, 8);
    // Centres the 12.5 px symbol in its 13 px slot, at x = 18.5.
    drawSymbol(p, look.symbol, look.text, QPointF(12 + 6.5, height() / 2.0), 12.5);
    p.setPen(look.text);
    p.drawText(QRectF(12 + 13 + 5, 0, width(), height()), Qt::AlignVCenter, look.title);
}

// Builds just the parts asked for: no next widget means no first line, and the second line exists
// only for a leading widget or the elapsed time. Widgets passed in become the footer's children.
TimelineFooter::TimelineFooter(QWidget* next, QWidget* leading, std::function<std::optional<double>()> elapsedSince,
                               QString elapsedLabel, bool showsElapsed, TimelineClock now, QWidget* parent)
    : QWidget(parent), since_(std::move(elapsedSince)), now_(std::move(now)), timer_(new QTimer(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    if (next) {
        next->setParent(this);
        column->addWidget(next);
    }
    if (showsElapsed || leading) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        if (leading) {
            leading->setParent(this);
            row->addWidget(leading, 0, Qt::AlignVCenter);
        }
        // Keeps the elapsed time at the right edge even when there is no leading widget.
        row->addStretch(1);
        if (showsElapsed) {
            row->addWidget(Kit::text(elapsedLabel, Fonts::system(15), Color::textSecondary(), this), 0, Qt::AlignVCenter);
            // Created only on this path; otherwise elapsed_ stays null, elapsedText() returns null
            // and tick does nothing.
            elapsed_ = Kit::text({}, Fonts::monospacedDigits(22.5, QFont::DemiBold), Color::textSecondary(), this);
            row->addWidget(elapsed_, 0, Qt::AlignVCenter);
        }
        column->addLayout(row);
    }
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &TimelineFooter::tick);
    timer_->start();
    tick();
}

void TimelineFooter::tick() {
    if (!elapsed_) return;
    // A missing source and a source without a start are treated alike. The label stays visible in
    // both cases, with elapsedText and elapsedColor deciding how no start looks.
    const std::optional<double> since = since_ ? since_() : std::nullopt;
    elapsed_->setText(Timeline::elapsedText(since, now_()));
    Kit::setTextColor(elapsed_, Timeline::elapsedColor(since));
}

void TimelineFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Color::hairline(), 1));
    p.setBrush(Color::withOpacity(Color::raised(), 0.5));
    p.drawRoundedRect(r, 10, 10);
}

}  // namespace lumora
