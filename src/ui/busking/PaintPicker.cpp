/*
 * Edits the colour part of a BuskDraft owned elsewhere, in one of three modes: white, colour or
 * gradient. The handlers write the draft, then go through changed(), which tells the owner and
 * rebuilds the controls from the draft. While the mouse holds the wheel or slider, a rebuild would
 * take the control away from under it, so it is noted in dueOnRelease and made up on release.
 * Keyboard focus is noted before a rebuild and given to the new copy of the control.
 */
#include "ui/busking/PaintPicker.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "model/busking/BuskTexts.h"
#include "ui/busking/BuskWidgets.h"
#include "ui/busking/BuskingTexts.h"
#include "ui/inspector/controls/ColorControls.h"
#include "ui/inspector/rules/GradientStops.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {

// The editors of the three modes share this width; the value row may run wider.
constexpr int paintEditorWidth = 316;

}  // namespace

PaintPicker::PaintPicker(BuskDraft* draft, std::function<void()> edited, QWidget* parent)
    : QWidget(parent), draft(draft), edited(std::move(edited)), column(new QVBoxLayout(this)) {
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    setMaximumWidth(460);
    rebuild();
}

void PaintPicker::changed() {
    if (edited) edited();
    redrawUnlessHeld();
}

void PaintPicker::redrawUnlessHeld() {
    if (held) {
        dueOnRelease = true;
        return;
    }
    rebuild();
}

void PaintPicker::pick(const RGB& color) {
    if (draft->mode == BuskDraft::ColorMode::gradient) {
        // activeStop_ goes through picked() before it indexes the stops, because the gradient may
        // have changed since the stop was chosen.
        GradientFill& g = draft->gradient;
        // A gradient without stops (from a show edited elsewhere) starts with the first colour picked.
        if (g.stops.empty()) g.stops.push_back(color);
        else g.stops[size_t(inspector::GradientStops::picked(activeStop_, g))] = color;
    } else {
        if (draft->color == color) return;
        draft->color = color;
        // Mid-drag the name under the pad keeps up; the rest follows when the wheel lets go.
        if (auto* name = findChild<QLabel*>(QStringLiteral("paintColorName")); name && held)
            name->setText(busk::colorName(color));
    }
    changed();
}

void PaintPicker::setKelvin(double kelvin) {
    if (draft->kelvin == kelvin) return;
    draft->kelvin = kelvin;
    changed();
}

void PaintPicker::setGradient(const GradientFill& fill, int active) {
    // Compared before the draft is overwritten: with an equal fill the draft does not change, so
    // the controls are redrawn for the active stop and the owner is not told.
    const bool same = fill == draft->gradient;
    activeStop_ = active;
    // Picking a stop hands the arrow keys to the wheel, for that stop.
    wheelFocused_ = true;
    if (same) {
        rebuild();
        return;
    }
    draft->gradient = fill;
    changed();
}

// Watches the colour wheel. Presses and releases are noted and passed on, since the base class
// returns false, so the wheel still handles them itself.
bool PaintPicker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: held = true; break;
    case QEvent::MouseButtonRelease:
        held = false;
        if (dueOnRelease) {
            dueOnRelease = false;
            rebuild();  // the old controls are deleted later: the one letting go is still calling
        }
        break;
    case QEvent::FocusIn:
        if (watched->objectName() == QLatin1String("colorWheel")) wheelFocused_ = true;
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// Makes the controls anew from the draft. The focus must be read before the layout is cleared,
// while the old controls are still there to ask.
void PaintPicker::rebuild() {
    // The keys stay with the control that had them, in its new copy.
    const bool wheelHadFocus = wheelFocused_;
    const QWidget* focused = focusWidget();
    // focusWidget() can name a child that would get the focus in an inactive window, so hasFocus()
    // checks that it has it now.
    const bool sliderHadFocus = focused && focused->objectName() == QLatin1String("kelvinSlider") && focused->hasFocus();
    // The new controls have not been pressed, and this rebuild settles one that was due.
    held = false;
    dueOnRelease = false;
    buskview::clearLayout(column);
    // Put back in case clearing the old controls moved the focus and changed the flag.
    wheelFocused_ = wheelHadFocus;

    // The segment index is cast to ColorMode and back, so these labels must stand in the order of
    // the enum's values.
    modes = new buskview::BuskSegments({label(BuskDraft::ColorMode::white), label(BuskDraft::ColorMode::color),
                                           label(BuskDraft::ColorMode::gradient)},
                                          int(draft->mode), this);
    modes->setMaximumWidth(paintEditorWidth);
    modes->picked = [this](int i) {
        buskview::setDraftMode(*draft, BuskDraft::ColorMode(i));
        changed();
    };
    column->addWidget(modes);

    QWidget* editor = nullptr;
    const auto pickColor = [this](const RGB& c) { pick(c); };
    switch (draft->mode) {
        case BuskDraft::ColorMode::white:
            // The third and fourth arguments mark the start and end of a slider drag, with the
            // same delay and catch-up as in eventFilter().
            editor = makeWhiteControls(
                draft->kelvin, [this](double k) { setKelvin(k); }, [this] { held = true; },
                [this] {
                    held = false;
                    if (dueOnRelease) {
                        dueOnRelease = false;
                        rebuild();
                    }
                },
                this);
            break;
        case BuskDraft::ColorMode::color: {
            auto* name = buskview::label(busk::colorName(draft->color), 12.5, Color::textSecondary(), this);
            name->setObjectName(QStringLiteral("paintColorName"));
            editor = makeColorPad(draft->color, pickColor, name, this);
            break;
        }
        case BuskDraft::ColorMode::gradient: {
            const GradientFill& g = draft->gradient;
            auto* below = new QWidget(this);
            auto* belowColumn = new QVBoxLayout(below);
            belowColumn->setContentsMargins(0, 0, 0, 0);
            belowColumn->setSpacing(6);
            if (g.stops.empty())
                belowColumn->addWidget(buskview::label(QStringLiteral("This gradient has no colors: pick one to start it."),
                                                       12.5, Color::warning(), below, true));
            belowColumn->addWidget(makeGradientControls(
                g, activeStop_, [this](const GradientFill& f, int a) { setGradient(f, a); }, below, true));
            // An empty gradient shows white on the pad; the draft gets no stop until a colour is
            // picked.
            const RGB shown = g.stops.empty() ? RGB{1, 1, 1} : g.stops[size_t(inspector::GradientStops::picked(activeStop_, g))];
            editor = makeColorPad(shown, pickColor, below, this);
            break;
        }
    }
    editor->setFixedWidth(paintEditorWidth);
    column->addWidget(editor);
    if (auto* wheel = editor->findChild<QWidget*>(QStringLiteral("colorWheel"))) {
        wheel->installEventFilter(this);
        if (wheelHadFocus) wheel->setFocus(Qt::OtherFocusReason);
    }
    if (auto* slider = editor->findChild<QSlider*>(QStringLiteral("kelvinSlider")); slider && sliderHadFocus)
        slider->setFocus(Qt::OtherFocusReason);

    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(8);
    valueRow->addWidget(buskview::label(QStringLiteral("Its value"), 13.75, Color::textPrimary(), this));
    const std::vector<BuskValue> offered = buskview::valuesOffered(draft->mode);
    QStringList names{QStringLiteral("Not used")};
    // Segment 0 is "Not used", so the offered values sit one higher: offered[1] is segment 2, and
    // picking segment 2 reads offered[1]. A value the mode does not offer leaves segment 0 marked.
    int current = 0;
    for (size_t i = 0; i < offered.size(); ++i) {
        names << buskview::valueName(offered[i]);
        if (draft->value == offered[i]) current = int(i) + 1;
    }
    values = new buskview::BuskSegments(names, current, this);
    values->setMaximumWidth(340);
    // offered is captured by copy because the handler runs after rebuild() has returned.
    values->picked = [this, offered](int i) {
        draft->value = i == 0 ? std::nullopt : std::optional<BuskValue>(offered[size_t(i - 1)]);
        changed();
    };
    valueRow->addWidget(values);
    valueRow->addStretch(1);
    column->addLayout(valueRow);
    column->addWidget(buskview::label(buskview::valueHelp(draft->value), 12.5, Color::textSecondary(), this, true));
}

}  // namespace lumora
