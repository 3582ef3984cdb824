/*
 * Builds the inspector's colour controls: a hue wheel with swatches, a white-temperature slider
 * with presets, a gradient editor and a painted swatch of a gradient. Each is made from a value
 * plus callbacks, and user input flows out through those callbacks while the value handed in is
 * left alone. The builder functions copy value and callbacks into their button, slider and menu
 * handlers, so what a handler starts from is what was current at build time. Painting of gradients
 * goes through one helper, so the stop bar and the swatch show the same colours for the same fill.
 */
#include "ui/inspector/controls/ColorControls.h"

#include <algorithm>

#include <QConicalGradient>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/busking/BuskTexts.h"
#include "ui/inspector/rules/ColorPickerMath.h"
#include "ui/inspector/rules/GradientStops.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {

// fromRgbF takes 0 to 1 as the full range of a channel, so 0.5 here is half intensity.
QColor qColorOf(const RGB& c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b)); }

// Plain text in a colour; the window kit's label helper lives above this library.
QLabel* colorControlsText(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Without this a QLabel guesses the format, and text that looks like markup would be rendered
    // as such.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    label->setPalette(pal);
    return label;
}

// Qt keeps one colour a position: a band's end goes a hair before the next band's start.
void setSwatchStops(QGradient& g, const GradientFill& fill) {
    const auto stops = inspector::GradientStops::swatch(fill);
    for (size_t i = 0; i < stops.size(); ++i) {
        double at = stops[i].first;
        // For neighbours that share a position the earlier one moves back: two stops at 0.5 become
        // 0.4999 and 0.5, which reads as a hard edge. Left equal, the second setColorAt would
        // replace the first. The max keeps a pair at 0 from going negative, which QGradient
        // rejects.
        if (i + 1 < stops.size() && stops[i + 1].first == at) at = std::max(0.0, at - 1e-4);
        g.setColorAt(at, qColorOf(stops[i].second));
    }
}

// A square of colour that picks it when pressed.
class SwatchButton : public QAbstractButton {
public:
    // `close` marks a swatch near the current colour. It is settled at construction and only
    // changes how the border is drawn.
    SwatchButton(RGB color, bool close, QWidget* parent) : QAbstractButton(parent), color(color), close(close) {
        setFixedSize(20, 20);
        // Pressing a swatch must not take the keyboard; makeColorPad hands the focus to the wheel
        // instead, so that the arrow keys work next.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(qColorOf(color));
        p.setPen(close ? QPen(Color::textPrimary(), 2) : QPen(QColor(255, 255, 255, 26), 1));
        // The inset of 1 leaves room for the outer half of the 2 pixel ring, which would otherwise
        // be cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }

private:
    RGB color;
    bool close;
};

// The bar of stops over the fill's swatch; a click picks the stop under it. Given `moveStop`, a
// stop can also be dragged along the bar to another place: it is picked when let go.
class StopBar : public QWidget {
public:
    // An empty `moveStop` turns dragging off, and a press then picks at once. `pickStop` is called
    // untested, so it must hold a function.
    StopBar(GradientFill fill, int active, std::function<void(int)> pickStop, std::function<void(int, int)> moveStop,
            QWidget* parent)
        : QWidget(parent), fill(std::move(fill)), active(active), pickStop(std::move(pickStop)), moveStop(std::move(moveStop)) {
        setObjectName(QStringLiteral("gradientStopBar"));
        setFixedHeight(16);
        setMinimumWidth(120);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The ramp is inset by 7 pixels at both ends, the radius of a marker, so that a marker at
        // either end of the bar is drawn whole.
        QLinearGradient ramp(7, 0, width() - 7, 0);
        setSwatchStops(ramp, fill);
        p.setPen(Qt::NoPen);
        p.setBrush(ramp);
        p.drawRoundedRect(QRectF(7, 2, width() - 14, 12), 4, 4);
        const int n = int(fill.stops.size());
        // During a drag the stop in hand is highlighted whatever `active` says; otherwise
        // GradientStops::picked settles which stop `active` means for this fill.
        const int picked = dragged ? *dragged : inspector::GradientStops::picked(active, fill);
        for (int i = 0; i < n; ++i) {
            // The dragged marker follows the pointer but is held between 7 and width - 7; in a bar
            // 120 wide it stops at 113. The minimum width keeps the lower bound below the upper
            // one, which std::clamp requires.
            const double x = dragged && i == *dragged ? std::clamp(dragX, 7.0, width() - 7.0)
                                                      : inspector::GradientStops::markerX(i, n, width());
            p.setBrush(qColorOf(fill.stops[size_t(i)]));
            p.setPen(i == picked ? QPen(Color::accent(), 2.5) : QPen(QColor(0, 0, 0, 153), 1));
            p.drawEllipse(QPointF(x, 8), 7, 7);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        const int n = int(fill.stops.size());
        int best = -1;
        // A press counts up to 8 pixels from a marker's centre, one more than its radius. Only the
        // horizontal distance is measured.
        double bestDistance = 8;
        for (int i = 0; i < n; ++i) {
            const double d = std::abs(e->position().x() - inspector::GradientStops::markerX(i, n, width()));
            // With equal distances the later stop wins, which matches the paint order, where later
            // markers lie on top.
            if (d <= bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        // A press away from the markers, or on a fill with no stops, does nothing.
        if (best < 0) return;
        if (!moveStop) {
            pickStop(best);
            return;
        }
        // Picked when let go, so that the bar under the hand stays for the drag.
        dragged = best;
        dragX = e->position().x();
        update();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!dragged) return;
        dragX = e->position().x();
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!dragged) return;
        // The index is copied out before the drag is cleared, since the callbacks below still need
        // it.
        const int from = *dragged;
        dragged.reset();
        // slotAt turns the release point into a place among the stops. A plain click usually lands
        // on its own slot and so ends as a pick, and a stop dragged away and back does the same.
        const int to = inspector::GradientStops::slotAt(e->position().x(), int(fill.stops.size()), width());
        update();
        // One of the two callbacks runs per release, and it runs last, once the bar is no longer
        // in its drag state.
        if (to != from) moveStop(from, to);
        else pickStop(from);
    }

private:
    GradientFill fill;
    // The index as the caller gave it; a press on the bar does not change it.
    int active;
    std::function<void(int)> pickStop;
    std::function<void(int, int)> moveStop;
    // Index of the stop in hand, empty when there is no drag. It is set only when `moveStop` holds
    // a function.
    std::optional<int> dragged;
    // Pointer position during the drag, in widget pixels and not yet clamped; it has meaning only
    // while `dragged` is set.
    double dragX = 0;
};

}  // namespace

// StrongFocus accepts both Tab and clicks, which the arrow keys in keyPressEvent depend on.
ColorWheel::ColorWheel(RGB c, std::function<void(const RGB&)> p, QWidget* parent)
    : QWidget(parent), color(c), pick(std::move(p)) {
    setObjectName(QStringLiteral("colorWheel"));
    setFixedSize(96, 96);
    setFocusPolicy(Qt::StrongFocus);
}

void ColorWheel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = std::min(width(), height()), r = d / 2;
    QConicalGradient hues(QPointF(r, r), 0);
    // Thirteen stops lie one twelfth apart. The last sits at 1 but takes hue 0, so the circle
    // closes on the same red it began with and shows no seam.
    for (int i = 0; i <= 12; ++i) {
        // Qt's conical angles run counter-clockwise from the right, as the hues rise.
        hues.setColorAt(i / 12.0, qColorOf(RGB::fromHSV(i / 12.0 >= 1 ? 0 : i / 12.0, 1, 1)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(hues);
    p.drawEllipse(QRectF(0, 0, d, d));
    // White fades from opaque at the centre to clear at the rim, which turns distance into
    // saturation: halfway out, pure red shows as roughly (1, 0.5, 0.5).
    QRadialGradient white(QPointF(r, r), r);
    white.setColorAt(0, QColor(255, 255, 255, 255));
    white.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(white);
    p.drawEllipse(QRectF(0, 0, d, d));
    const QPointF m = inspector::HueWheel::markerAt(color, r);
    p.setBrush(Qt::NoBrush);
    // A wide white ring under a narrower dark one leaves white on both sides of the dark line, so
    // the marker can be seen on light and dark colours alike.
    p.setPen(QPen(Qt::white, 4));
    p.drawEllipse(m, 6, 6);
    p.setPen(QPen(QColor(0, 0, 0, 204), 2));
    p.drawEllipse(m, 6, 6);
    if (hasFocus()) {
        p.setPen(QPen(Color::withOpacity(Color::accent(), 0.55), 1.2));
        p.drawEllipse(QRectF(1, 1, d - 2, d - 2));
    }
}

// Shared by press and drag, so `pick` runs for each move event of a drag as well as for the press.
// The new colour is stored first, because a later arrow key nudges from it.
void ColorWheel::pickAt(QPointF at) {
    setFocus(Qt::MouseFocusReason);
    color = inspector::HueWheel::colorAt(at, std::min(width(), height()) / 2.0);
    update();
    pick(color);
}

void ColorWheel::mousePressEvent(QMouseEvent* e) { pickAt(e->position()); }
void ColorWheel::mouseMoveEvent(QMouseEvent* e) {
    // A move event carries the held buttons in buttons(); its button() is always NoButton, so
    // testing that would end dragging.
    if (e->buttons() & Qt::LeftButton) pickAt(e->position());
}

void ColorWheel::keyPressEvent(QKeyEvent* e) {
    using A = inspector::HueWheel::Arrow;
    std::optional<A> arrow;
    switch (e->key()) {
    case Qt::Key_Left: arrow = A::left; break;
    case Qt::Key_Right: arrow = A::right; break;
    case Qt::Key_Up: arrow = A::up; break;
    case Qt::Key_Down: arrow = A::down; break;
    // Other keys go to the base class, which ignores them so that a parent widget can still handle
    // them.
    default: QWidget::keyPressEvent(e); return;
    }
    // Shift is handed on as a flag and nudged decides what it changes. The result replaces
    // `color`, so held keys build on one another.
    color = inspector::HueWheel::nudged(color, *arrow, e->modifiers() & Qt::ShiftModifier);
    update();
    pick(color);
    e->accept();
}

// `below` may be null; otherwise it becomes a child of the pad when the column joins the row, and
// is destroyed with it. The swatch rings compare against the `color` passed in here.
QWidget* makeColorPad(RGB color, std::function<void(const RGB&)> pick, QWidget* below, QWidget* parent) {
    auto* pad = new QWidget(parent);
    auto* row = new QHBoxLayout(pad);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* wheel = new ColorWheel(color, pick, pad);
    row->addWidget(wheel, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    int i = 0;
    for (const NamedColor& named : busk::colorLibrary()) {
        auto* swatch = new SwatchButton(named.rgb, inspector::HueWheel::isClose(named.rgb, color), pad);
        swatch->setToolTip(named.name);
        swatch->setObjectName(QStringLiteral("swatch:") + named.name);
        // The handler gets its own copy, as it outlives the loop's reference.
        const RGB rgb = named.rgb;
        QObject::connect(swatch, &QAbstractButton::clicked, pad, [wheel, pick, rgb] {
            wheel->setFocus(Qt::OtherFocusReason);
            pick(rgb);
        });
        // Eight swatches fill a row: number 9, counting from 0, lands in row 1, column 1.
        grid->addWidget(swatch, i / 8, i % 8);
        ++i;
    }
    column->addLayout(grid);
    if (below) column->addWidget(below);
    column->addStretch(1);
    row->addLayout(column, 1);
    return pad;
}

// `set` gets temperatures from both the slider and the presets, while `pressed` and `released`
// bracket a mouse drag of the handle. None of the three is tested before use, so each must hold a
// function.
QWidget* makeWhiteControls(std::optional<double> kelvin, std::function<void(double)> set,
                           std::function<void()> pressed, std::function<void()> released, QWidget* parent) {
    namespace W = inspector::WhiteScale;
    // An absent temperature is turned into one that can be shown; the readout, chip, slider and
    // preset highlight all start from this value.
    const double k = W::shown(kelvin);
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* readout = new QHBoxLayout;
    auto* number = colorControlsText(QStringLiteral("%1 K").arg(W::readout(k)), Fonts::monospacedDigits(20, QFont::DemiBold),
                             Color::textPrimary(), box);
    number->setObjectName(QStringLiteral("kelvinReadout"));
    readout->addWidget(number);
    auto* name = colorControlsText(W::temperatureName(k), Fonts::system(12.5), Color::textSecondary(), box);
    name->setObjectName(QStringLiteral("kelvinName"));
    readout->addWidget(name, 0, Qt::AlignBottom);
    readout->addStretch(1);
    auto* chip = new QLabel(box);
    chip->setFixedSize(34, 20);
    chip->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 5px;")
                            .arg(qColorOf(RGB::fromKelvin(k)).name(), Color::hairline().name()));
    readout->addWidget(chip);
    column->addLayout(readout);

    auto* slider = new QSlider(Qt::Horizontal, box);
    slider->setObjectName(QStringLiteral("kelvinSlider"));
    slider->setRange(0, 1000);
    // The slider holds whole steps, so a position of 0.4567 becomes 457 and reads back as 0.457.
    // The value is set before valueChanged is connected, so building the controls does not call
    // `set`.
    slider->setValue(int(std::lround(W::sliderPosition(k) * 1000)));
    QStringList stops;
    const std::vector<RGB> track = W::track();
    for (size_t i = 0; i < track.size(); ++i)
        stops << QStringLiteral("stop:%1 %2").arg(double(i) / double(track.size() - 1)).arg(qColorOf(track[i]).name());
    // The negative margin lets the handle stand 3 pixels above and below the 10 pixel groove, 16
    // in all.
    slider->setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 10px; border-radius: 5px; "
                                         "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, %1); }"
                                         "QSlider::handle:horizontal { background: white; width: 14px; margin: -3px 0; "
                                         "border-radius: 7px; }")
                              .arg(stops.join(QStringLiteral(", "))));
    // Arrow keys move the slider without these two signals, so `set` can also arrive outside a
    // pressed and released pair.
    QObject::connect(slider, &QSlider::sliderPressed, box, pressed);
    QObject::connect(slider, &QSlider::sliderReleased, box, released);
    QObject::connect(slider, &QSlider::valueChanged, box, [set, number, name](int v) {
        // When a position gives no temperature, the texts stay as they are and `set` is not
        // called.
        if (const std::optional<double> kelvin = W::kelvin(v / 1000.0)) {
            number->setText(QStringLiteral("%1 K").arg(W::readout(*kelvin)));
            name->setText(W::temperatureName(*kelvin));
            set(*kelvin);
        }
    });
    column->addWidget(slider);

    auto* presets = new QHBoxLayout;
    presets->setSpacing(4);
    for (const W::Preset& preset : W::presets()) {
        auto* b = new QPushButton(QStringLiteral("%1\n%2").arg(preset.kelvin).arg(preset.name), box);
        b->setObjectName(QStringLiteral("preset:") + preset.name);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(Fonts::monospacedDigits(11.25));
        b->setToolTip(QStringLiteral("%1 K").arg(preset.kelvin));
        const QColor fill = W::marks(k, preset) ? Color::withOpacity(Color::accent(), 0.3) : Color::panel();
        // HexArgb keeps the 0.3 opacity of a marked preset; the plain name() would drop it and
        // paint solid accent.
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 5px; padding: 3px 0; color: %2; }")
                             .arg(fill.name(QColor::HexArgb), Color::textPrimary().name()));
        const double kv = preset.kelvin;
        // The preset's exact kelvin goes straight to `set`, without being rounded to one of the
        // slider's steps. Focus moves to the slider because the button itself refuses it.
        QObject::connect(b, &QPushButton::clicked, box, [set, slider, kv] {
            slider->setFocus(Qt::OtherFocusReason);
            set(kv);
        });
        presets->addWidget(b, 1);
    }
    column->addLayout(presets);
    return box;
}

// The handlers keep the `fill` and `active` given here, and every edit starts from those copies.
// Two edits therefore add up only when the controls are built again from what `changed` reported
// for the first.
QWidget* makeGradientControls(const GradientFill& fill, int active,
                              std::function<void(const GradientFill&, int)> changed, QWidget* parent, bool movableStops) {
    namespace G = inspector::GradientStops;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("gradientControls"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Left empty unless stops may move, which is how StopBar knows to pick on press rather than on
    // release.
    std::function<void(int, int)> move;
    if (movableStops)
        move = [fill, changed](int from, int to) {
            GradientFill f = fill;
            // The dragged stop counts as the picked one going into the move, whichever stop was
            // active before.
            int a = from;
            G::moveStop(f, a, from, to);
            changed(f, a);
        };
    // Picking reports the fill unchanged with the new index, through the same callback as an edit.
    column->addWidget(new StopBar(fill, active, [fill, changed](int i) { changed(fill, i); }, std::move(move), box));

    auto* direction = new QToolButton(box);
    direction->setObjectName(QStringLiteral("gradientDirection"));
    direction->setText(G::directionText(fill.direction));
    direction->setPopupMode(QToolButton::InstantPopup);
    direction->setAutoRaise(true);
    direction->setToolTip(QStringLiteral("Which way the colors run across the fixtures: “of each” and “around” go by a "
                                         "pixel fixture’s own cells"));
    auto* directions = new QMenu(direction);
    using D = ColorGradient::Direction;
    for (D d : {D::leftToRight, D::frontToBack, D::bottomToTop, D::centerOut, D::middleOut, D::around, D::selectionOrder}) {
        // Choosing the direction that is already ticked still calls `changed`, with an equal fill.
        QAction* a = directions->addAction(G::directionText(d), box, [fill, active, changed, d] {
            GradientFill f = fill;
            f.direction = d;
            changed(f, active);
        });
        a->setCheckable(true);
        a->setChecked(d == fill.direction);
    }
    direction->setMenu(directions);
    column->addWidget(direction, 0, Qt::AlignLeft);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* style = new QToolButton(box);
    style->setText(G::styleText(fill.style));
    style->setPopupMode(QToolButton::InstantPopup);
    style->setAutoRaise(true);
    style->setToolTip(QStringLiteral("Blend smoothly, in bands, or each fixture taking the next color in turn"));
    auto* styles = new QMenu(style);
    using S = ColorGradient::Style;
    for (S s : {S::blend, S::bands, S::alternate}) {
        QAction* a = styles->addAction(G::styleText(s), box, [fill, active, changed, s] {
            GradientFill f = fill;
            f.style = s;
            changed(f, active);
        });
        a->setCheckable(true);
        a->setChecked(s == fill.style);
    }
    style->setMenu(styles);
    row->addWidget(style);
    row->addStretch(1);
    // Reverse, remove and add share this helper, since all three edit a fill and its picked index
    // in place. The helper captures by reference because it runs only during the build; the click
    // handler inside outlives it and so captures copies.
    const auto button = [&](const QString& text, const QString& help, const QString& id, bool enabled,
                            void (*edit)(GradientFill&, int&)) {
        auto* b = new QToolButton(box);
        b->setObjectName(id);
        b->setText(text);
        b->setToolTip(help);
        b->setAutoRaise(true);
        b->setEnabled(enabled);
        QObject::connect(b, &QToolButton::clicked, box, [fill, active, changed, edit] {
            GradientFill f = fill;
            int a = active;
            edit(f, a);
            changed(f, a);
        });
        row->addWidget(b);
    };
    button(QStringLiteral("⇄"), QStringLiteral("Reverse"), QStringLiteral("gradientReverse"), true, G::reverse);
    button(QStringLiteral("−"), QStringLiteral("Remove the picked stop"), QStringLiteral("gradientRemove"),
           G::canRemove(fill), G::removePicked);
    // Whether a stop may be added or removed is asked once, for the fill given here, and sets the
    // button's enabled state.
    button(QStringLiteral("+"), QStringLiteral("Add a stop after the picked one"), QStringLiteral("gradientAdd"),
           G::canAdd(fill), G::addAfterPicked);
    column->addLayout(row);
    return box;
}

GradientSwatch::GradientSwatch(GradientFill f, double r, QWidget* parent) : QWidget(parent), fill(std::move(f)), radius(r) {}

void GradientSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ramp is measured at paint time and spans the full width, so the picture follows a
    // resize. Unlike the stop bar it has no markers to leave room for.
    QLinearGradient ramp(0, 0, width(), 0);
    setSwatchStops(ramp, fill);
    p.setPen(Qt::NoPen);
    p.setBrush(ramp);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
}

}  // namespace lumora
