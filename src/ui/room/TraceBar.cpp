/*
 * Puts the traced picture's name, page and settings on a row of widgets and passes clicks and
 * slider moves on to the room view. TraceBarState::of works out the texts and flags without
 * touching a widget, and refresh copies them over. The bar keeps no picture: an edit goes to the
 * view, and the widgets catch up when refresh is next called. The constructor builds the widgets
 * and connections once, so refresh only sets values.
 */
#include "ui/room/TraceBar.h"

#include <algorithm>
#include <cmath>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QToolButton>

#include "ui/kit/CompactLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/room/RoomDrawingView.h"

namespace lumora {

namespace {

const QColor traceBarDim(0x98, 0xA6, 0xB3);
const QColor traceBarBright(0xE8, 0xEE, 0xF3);

// The slider counts hundredths of full strength.
constexpr int kSliderSteps = 100;

// The icon is asked for at 32 and shown at 16, which keeps it sharp on a double-density screen.
// The button has no text, so the help sentence also serves as the name a screen reader speaks.
QToolButton* traceIconButton(const char* symbol, const QString& help, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(QIcon(Icons::pixmap(QString::fromLatin1(symbol), traceBarBright, 32)));
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    b->setToolTip(help);
    b->setAccessibleName(help);
    return b;
}

QFrame* traceBarDivider(QWidget* parent) {
    auto* d = new QFrame(parent);
    d->setFixedSize(1, 16);
    d->setStyleSheet(QStringLiteral("background: #2A3846;"));
    return d;
}

// The picture's name: as wide as it is up to 220, narrower when the window is, cut in the middle
// (a plan's sheet number is at the end of its name), the whole name in the tooltip.
class TraceTitle : public QWidget {
public:
    // The Preferred policy lets the layout squeeze the title below its size hint, down to
    // minimumSizeHint, when the row is short of room.
    explicit TraceTitle(QWidget* parent) : QWidget(parent) {
        setFont(Fonts::system(13.75));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void setName(const QString& name) {
        // An unchanged name stops here, so refreshing the bar over and over causes no new layout
        // or repaint.
        if (name == name_) return;
        name_ = name;
        setToolTip(name);
        // The size hint depends on the name; without this call the layout would keep the width of
        // the name before.
        updateGeometry();
        update();
    }
    const QString& name() const { return name_; }
    // Cut to the current width each time it is asked for, so a resize needs no bookkeeping.
    QString shown() const { return fontMetrics().elidedText(name_, Qt::ElideMiddle, width()); }
    QSize sizeHint() const override {
        // A name 150 pixels wide asks for 152, one 400 wide asks for 220.
        return {std::min(fontMetrics().horizontalAdvance(name_) + 2, 220), fontMetrics().height()};
    }
    // A short name never demands more than it needs: a hint of 40 gives a minimum of 40, a hint of
    // 152 gives 60.
    QSize minimumSizeHint() const override { return {std::min(sizeHint().width(), 60), fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(traceBarDim);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown());
    }

private:
    QString name_;
};

}  // namespace

// With no picture the struct's defaults come back, with an empty title and symbol and the page
// controls hidden. Otherwise the flags follow from the picture alone, so equal pictures give equal
// states.
TraceBarState TraceBarState::of(const std::optional<TracingImage>& trace) {
    TraceBarState s;
    if (!trace) return s;
    s.title = trace->name;
    s.symbol = trace->pdf ? QStringLiteral("doc.richtext") : QStringLiteral("photo");
    // A PDF of one page counts as having nothing to turn: the page text stays empty and both
    // arrows stay off.
    s.showsPages = trace->pdf && trace->pageCount > 1;
    if (s.showsPages) {
        // Pages count from 0 but are shown from 1: page 1 of 3 reads "Page 2 of 3" with both
        // arrows on, and page 2 reads "Page 3 of 3" with forward off, as 3 < 3 fails. The page is
        // widened to 64 bits before the 1 is added, so the largest int can't overflow.
        s.pageText = QStringLiteral("Page %1 of %2").arg(qint64(trace->page) + 1).arg(trace->pageCount);
        s.canPageBack = trace->page > 0;
        s.canPageForward = qint64(trace->page) + 1 < trace->pageCount;
    }
    s.inverted = trace->inverted;
    s.opacity = trace->opacity;
    return s;
}

TraceBar::TraceBar(RoomDrawingView* view_, QWidget* parent) : QWidget(parent), view(view_) {
    setObjectName(QStringLiteral("traceBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 7, 18, 7);
    row->setSpacing(10);
    const QString dimStyle = QStringLiteral("color: %1;").arg(traceBarDim.name());

    auto* named = new QHBoxLayout;
    named->setSpacing(6);
    symbol = new QLabel(this);
    title = new TraceTitle(this);
    title->setObjectName(QStringLiteral("traceTitle"));
    named->addWidget(symbol);
    named->addWidget(title);
    row->addLayout(named);

    // The arrows and the page text share one parent, so refresh hides or shows all three with a
    // single call.
    pages = new QWidget(this);
    auto* pageRow = new QHBoxLayout(pages);
    pageRow->setContentsMargins(0, 0, 0, 0);
    pageRow->setSpacing(2);
    pageBack = traceIconButton("chevron.left", QStringLiteral("The page before"), pages);
    pageBack->setObjectName(QStringLiteral("tracePageBack"));
    pageText = new QLabel(pages);
    pageText->setObjectName(QStringLiteral("tracePageText"));
    pageText->setFont(Fonts::system(13.75));
    pageText->setStyleSheet(dimStyle);
    pageForward = traceIconButton("chevron.right", QStringLiteral("The page after"), pages);
    pageForward->setObjectName(QStringLiteral("tracePageForward"));
    pageRow->addWidget(pageBack);
    pageRow->addWidget(pageText);
    pageRow->addWidget(pageForward);
    connect(pageBack, &QToolButton::clicked, this, [this] { view->turnPage(-1); });
    connect(pageForward, &QToolButton::clicked, this, [this] { view->turnPage(+1); });
    row->addWidget(pages);
    row->addSpacing(8);
    row->addStretch(1);

    moveAndSize = new CompactLabel({QStringLiteral("Move & Size"), QStringLiteral("Move")},
                                   QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"), this);
    moveAndSize->setObjectName(QStringLiteral("traceMoveAndSize"));
    moveAndSize->setCheckable(true);
    moveAndSize->setToolTip(QStringLiteral("Drag the picture to move it, pinch to size it. Turn it off to draw again."));
    connect(moveAndSize, &CompactLabel::clicked, this, [this](bool on) { view->setMovingTrace(on); });
    row->addWidget(moveAndSize);

    auto* smaller = traceIconButton("minus.magnifyingglass", QStringLiteral("Smaller"), this);
    smaller->setObjectName(QStringLiteral("traceSmaller"));
    // The reciprocal of Bigger's 1.1, about 0.909, so the factors of one step each way multiply to
    // 1.
    connect(smaller, &QToolButton::clicked, this, [this] { view->zoomTrace(1 / 1.1); });
    auto* bigger = traceIconButton("plus.magnifyingglass", QStringLiteral("Bigger"), this);
    bigger->setObjectName(QStringLiteral("traceBigger"));
    connect(bigger, &QToolButton::clicked, this, [this] { view->zoomTrace(1.1); });
    auto* turn = traceIconButton("rotate.right", QStringLiteral("A quarter turn clockwise: for a sheet drawn with the stage at its side"), this);
    turn->setObjectName(QStringLiteral("traceTurn"));
    connect(turn, &QToolButton::clicked, this, [this] { view->turnTrace(); });
    auto* fit = new QToolButton(this);
    fit->setObjectName(QStringLiteral("traceFit"));
    fit->setText(QStringLiteral("Fit"));
    fit->setAutoRaise(true);
    fit->setToolTip(QStringLiteral("As big as fits the drawing, in its middle"));
    connect(fit, &QToolButton::clicked, this, [this] { view->fitTrace(); });
    // The casts give the braced list a single element type; the loop could not deduce one from a
    // mix of button pointers.
    for (QWidget* w : {static_cast<QWidget*>(smaller), static_cast<QWidget*>(bigger), static_cast<QWidget*>(turn),
                       static_cast<QWidget*>(fit)})
        row->addWidget(w);
    row->addWidget(traceBarDivider(this));

    invert = new QToolButton(this);
    invert->setObjectName(QStringLiteral("traceInvert"));
    invert->setText(QStringLiteral("Invert"));
    invert->setCheckable(true);
    invert->setAutoRaise(true);
    invert->setToolTip(QStringLiteral("A plan’s black lines shown light on the dark drawing, without its paper"));
    // Listens to clicked, not toggled: setChecked in refresh emits toggled only, so showing a
    // state doesn't send it back to the view as an edit.
    connect(invert, &QToolButton::clicked, this, [this](bool on) { view->setTraceInverted(on); });
    row->addWidget(invert);
    auto* strength = new QLabel(this);
    strength->setPixmap(Icons::pixmap(QStringLiteral("circle.lefthalf.filled"), traceBarDim, 32).scaled(
        16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    strength->setToolTip(QStringLiteral("How strongly the picture shows"));
    row->addWidget(strength);
    opacity = new QSlider(Qt::Horizontal, this);
    opacity->setObjectName(QStringLiteral("traceOpacity"));
    // The lowest stop is 10, a strength of 0.1, so the slider can't make the picture vanish
    // altogether.
    opacity->setRange(kSliderSteps / 10, kSliderSteps);
    opacity->setFixedWidth(90);
    opacity->setToolTip(QStringLiteral("How strongly the picture shows"));
    // Connected after setRange, which lifts the slider's initial 0 to 10 and signals that change;
    // connected earlier, building the bar would set the picture's strength to 0.1. A value of 45
    // is passed on as 0.45.
    connect(opacity, &QSlider::valueChanged, this, [this](int v) { view->setTraceOpacity(double(v) / kSliderSteps); });
    row->addWidget(opacity);
    row->addWidget(traceBarDivider(this));
    auto* takeAway = traceIconButton("xmark", QStringLiteral("Take the picture away"), this);
    takeAway->setObjectName(QStringLiteral("traceTakeAway"));
    connect(takeAway, &QToolButton::clicked, this, [this] { view->takeTraceAway(); });
    row->addWidget(takeAway);
}

// Overwrites every changing widget from the arguments, including toggles that a click has already
// flipped, so the bar ends up showing what the view and store really hold.
void TraceBar::refresh(const std::optional<TracingImage>& trace, bool moving) {
    const TraceBarState s = TraceBarState::of(trace);
    // The icon is drawn again only when its kind changes, say from a photo to a PDF page.
    if (s.symbol != shownSymbol) {
        shownSymbol = s.symbol;
        const QPixmap icon = Icons::pixmap(s.symbol, traceBarDim, 32);
        // A symbol without an icon gives a null pixmap, which Qt warns about when it is scaled, so
        // it is passed on as it is.
        symbol->setPixmap(icon.isNull() ? icon : icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // The header holds the title as a plain QWidget because its class is local to this source; the
    // constructor puts nothing else there, which makes the cast valid.
    static_cast<TraceTitle*>(title)->setName(s.title);
    pages->setVisible(s.showsPages);
    pageText->setText(s.pageText);
    pageBack->setEnabled(s.canPageBack);
    pageForward->setEnabled(s.canPageForward);
    moveAndSize->setChecked(moving);
    invert->setChecked(s.inverted);
    // Setting the slider would otherwise call setTraceOpacity and write the rounded value back:
    // 0.454 would become 0.45. The blocker lasts until the end of the function, so setValue has to
    // stay below it.
    const QSignalBlocker quiet(opacity);
    // Rounded, not cut off: 0.29 * 100 comes out just under 29 in floating point, and a bare cast
    // would give 28.
    opacity->setValue(int(std::lround(s.opacity * kSliderSteps)));
}

}  // namespace lumora
