/*
 * Builds the card that aims the selected movers, and gives it two ways to write. The pad sends
 * differences through nudgePosition, while the Center button and the two sliders send absolute
 * angles through setSelectionPanTilt. A drag on the pad is one gesture, opened on press and closed
 * on release; an arrow key is a gesture by itself. The pad and the sliders share the same pan and
 * tilt ranges, worked out once before the card's body is built.
 */
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorCards.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/LevelSlider.h"
#include "ui/inspector/rules/CardPlan.h"
#include "ui/inspector/rules/InspectorTexts.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

namespace {

// The pan/tilt pad: relative, so the movers keep their differences and move by what the pointer moved.
class PanTiltPad : public QWidget {
public:
    // The angles given here only seed the dot. From then on the pad keeps its own running sum in
    // nudge and doesn't read the store back. The context is held by reference, so it must outlive
    // the pad.
    PanTiltPad(InspectorContext& context, double pan, double tilt, double panRange, double tiltRange, QWidget* parent)
        : QWidget(parent), context(context), pan(pan), tilt(tilt), panRange(panRange), tiltRange(tiltRange) {
        setObjectName(QStringLiteral("panTiltPad"));
        setFixedSize(120, 120);
        // Without a focus policy the pad couldn't be reached with Tab, and the arrow keys would go
        // elsewhere.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 89));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.setPen(QPen(QColor(255, 255, 255, 26), 1));
        p.drawLine(QPointF(0, height() / 2.0), QPointF(width(), height() / 2.0));
        p.drawLine(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, height()));
        // Zero degrees sits in the middle and half the range reaches the edge. With a range of
        // 540, pan 135 gives 135 / 540 + 0.5 = 0.75, so x is 90 of 120. Tilt is subtracted because
        // y grows downwards. A range of zero puts the dot in the centre instead of dividing by it.
        const double x = panRange > 0 ? (pan / panRange + 0.5) * width() : width() / 2.0;
        const double y = tiltRange > 0 ? (0.5 - tilt / tiltRange) * height() : height() / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(Color::accent());
        p.drawEllipse(QPointF(x, y), 5, 5);
        if (hasFocus()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Color::withOpacity(Color::accent(), 0.55), 1.2));
            // The inset is half the pen width, which keeps the whole stroke inside the widget.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 8, 8);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        setFocus(Qt::MouseFocusReason);
        last = e->position();
        context.beginGesture();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!last) return;
        const QPointF now = e->position();
        // The pad's full width stands for the full pan range: 12 of 120 pixels at a range of 540
        // is 54 degrees. The vertical part is negated so that dragging up raises the tilt.
        nudge((now.x() - last->x()) / width() * panRange, -(now.y() - last->y()) / height() * tiltRange);
        // Moves on with every event, as nudge adds what it is given; measuring from the press
        // point would count earlier movement again.
        last = now;
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        last.reset();
        context.endGesture(QStringLiteral("Position"));
    }
    void keyPressEvent(QKeyEvent* e) override {
        const double step = e->modifiers() & Qt::ShiftModifier ? 5 : 1;
        switch (e->key()) {
        case Qt::Key_Left: context.gesture(QStringLiteral("Position"), [&] { nudge(-step, 0); }); break;
        case Qt::Key_Right: context.gesture(QStringLiteral("Position"), [&] { nudge(step, 0); }); break;
        case Qt::Key_Up: context.gesture(QStringLiteral("Position"), [&] { nudge(0, step); }); break;
        case Qt::Key_Down: context.gesture(QStringLiteral("Position"), [&] { nudge(0, -step); }); break;
        // Other keys go to the base class, and the return skips accept() so that a parent widget
        // can still use them.
        default: QWidget::keyPressEvent(e); return;
        }
        e->accept();
    }

private:
    void nudge(double dPan, double dTilt) {
        // Once added, a NaN or infinity would stay in the running sums, and no later nudge could
        // bring the dot back.
        if (!std::isfinite(dPan) || !std::isfinite(dTilt)) return;
        pan += dPan;
        tilt += dTilt;
        context.store.nudgePosition(std::nullopt, dPan, dTilt);
        update();
    }
    InspectorContext& context;
    double pan, tilt, panRange, tiltRange;
    // Set only between press and release, so it also tells whether a drag is running.
    std::optional<QPointF> last;
};

// The one selected mover that the line-up sheet can match to the real one; none for several.
std::optional<QUuid> lineUpFixture(const InspectorContext& context) {
    if (context.selected.size() != 1) return std::nullopt;
    const FixtureProfile* profile = context.store.profile(context.selected.front());
    // One working axis is enough; a fixture is turned away only when neither range is above zero.
    if (!profile || (profile->physical.panRange <= 0 && profile->physical.tiltRange <= 0)) return std::nullopt;
    return context.selected.front().id;
}

}  // namespace

// Returns null when the plan has no position part, so the caller has to expect that.
QWidget* InspectorCards::position(InspectorContext& context, const CardPlan& plan, QWidget* parent) {
    if (!plan.position) return nullptr;
    std::optional<double> panRange, tiltRange;
    for (const FixtureProfile& p : plan.positionProfiles) {
        // The narrowest positive range wins: profiles with 540 and 360 give 360. Zero and negative
        // ranges are skipped, and value_or makes the first usable one compare with itself.
        if (p.physical.panRange > 0) panRange = std::min(panRange.value_or(p.physical.panRange), p.physical.panRange);
        if (p.physical.tiltRange > 0) tiltRange = std::min(tiltRange.value_or(p.physical.tiltRange), p.physical.tiltRange);
    }
    // Used when no profile gives a positive range, so the pad and sliders still get a span to work
    // with.
    const double pr = panRange.value_or(540), tr = tiltRange.value_or(270);
    InspectorCard::Spec spec{QStringLiteral("Position"), QStringLiteral("move.3d"), std::vector{FixtureAttribute::position},
                             QStringLiteral("position")};
    return new InspectorCard(context, spec, [&context, &plan, pr, tr](QVBoxLayout* body) {
        ShowStore* store = &context.store;
        // The click and slider handlers copy these pointers and run after this function has
        // returned, so the context and its store must outlive the card.
        InspectorContext* ctx = &context;
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new PanTiltPad(context, plan.moverState.pan, plan.moverState.tilt, pr, tr, nullptr), 0, Qt::AlignTop);
        auto* side = new QVBoxLayout;
        side->setSpacing(6);
        auto* help = Kit::text(inspector::positionPadHelp(), Fonts::system(12.5), Color::textSecondary(), nullptr);
        help->setTextFormat(Qt::MarkdownText);
        help->setObjectName(QStringLiteral("positionHelp"));
        help->setWordWrap(true);
        side->addWidget(help);
        auto* center = new QPushButton(QStringLiteral("Center"));
        center->setObjectName(QStringLiteral("center"));
        QObject::connect(center, &QPushButton::clicked, center, [ctx, store] {
            // Sends absolute zeros for both axes, so unlike the pad it doesn't carry the movers'
            // differences along.
            ctx->gesture(QStringLiteral("Center"), [&] { store->setSelectionPanTilt(std::nullopt, 0.0, 0.0); });
        });
        side->addWidget(center, 0, Qt::AlignLeft);
        if (const std::optional<QUuid> one = lineUpFixture(context)) {
            auto* lineUp = new QPushButton(QStringLiteral("Line Up with the Room…"));
            lineUp->setObjectName(QStringLiteral("lineUp"));
            lineUp->setEnabled(bool(context.lineUp));
            lineUp->setToolTip(context.lineUp ? QStringLiteral("Match this fixture's rotation, pan/tilt direction and position to the real one")
                                              : QStringLiteral("The line-up sheet is not available in this window"));
            const QUuid id = *one;
            QObject::connect(lineUp, &QPushButton::clicked, lineUp, [ctx, id] {
                // Tested again on the click, because the callback is read from the context at that
                // moment and not when the button was enabled.
                if (ctx->lineUp) ctx->lineUp(id);
            });
            side->addWidget(lineUp, 0, Qt::AlignLeft);
        }
        side->addStretch(1);
        row->addLayout(side, 1);
        body->addLayout(row);
        // Zero is in the middle here too: a range of 540 runs from -270 to 270. Each slider passes
        // a value for its own axis and std::nullopt for the other.
        body->addWidget(new LevelSlider(context, QStringLiteral("Pan"), plan.moverState.pan, -pr / 2, pr / 2,
                                        inspector::degreesLabel,
                                        [store](double v) { store->setSelectionPanTilt(std::nullopt, v, std::nullopt); }));
        body->addWidget(new LevelSlider(context, QStringLiteral("Tilt"), plan.moverState.tilt, -tr / 2, tr / 2,
                                        inspector::degreesLabel,
                                        [store](double v) { store->setSelectionPanTilt(std::nullopt, std::nullopt, v); }));
    }, parent);
}

}  // namespace lumora
