/*
 * Builds the editor for a position effect and draws its live graph. Most controls copy the effect
 * they were built with, change one field, let the store refit the copy and write it back whole.
 * The aim buttons differ: they pass just an edge and the effect's id. The graph holds its own
 * copy, whose boxes it changes during a drag, and it repaints on a timer to show where the engine
 * has the fixtures. A drag there is one gesture from press to release, with a store update for
 * each change on the way.
 */
#include "ui/inspector/PositionEffectEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/LightingEngine.h"
#include "store/ShowStore.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/LevelSlider.h"
#include "ui/inspector/rules/EffectTexts.h"
#include "ui/inspector/rules/FlowLayout.h"
#include "ui/inspector/rules/InspectorTexts.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

namespace {

// Refit, then hand over: each fixture carries on from where it is now.
void writeEffect(InspectorContext& context, LightEffect copy, const QString& name) {
    // The parameter is taken by value, so the fit leaves the caller's effect alone. It runs before
    // the gesture opens, and only the store update falls inside it.
    context.store.fitPositionEntry(copy);
    context.gesture(name, [&] { context.store.updateEffect(copy); });
}

// One pattern as a tile showing its path.
class PatternTile : public QAbstractButton {
public:
    // The selected look is fixed at construction; a click doesn't change it.
    PatternTile(PositionPattern pattern, bool selected, QWidget* parent)
        : QAbstractButton(parent), pattern(pattern), selected(selected) {
        setFixedSize(34, 26);
        setObjectName(QStringLiteral("pattern:") + label(pattern));
        setToolTip(label(pattern) + QStringLiteral(": ") + summary(pattern));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(selected ? Color::withOpacity(Color::accent(), 0.18) : Color::panel());
        p.setPen(selected ? QPen(Color::accent(), 1) : Qt::NoPen);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        // Leaves 5 pixels free on each side of the 34 by 26 tile.
        const QRectF r(5, 5, 24, 16);
        QPainterPath path;
        // 121 points from 0 to 1, both ends included, so a pattern that ends where it began is
        // drawn closed. A coordinate of 1 reaches the edge of r: x = 1 lands at 17 + 24 * 0.5 =
        // 29, and y = 1 at 13 - 16 * 0.5 = 5, the top.
        for (int i = 0; i <= 120; ++i) {
            const PatternPoint pt = patternPoint(pattern, i / 120.0);
            const QPointF at(r.center().x() + r.width() * pt.x * 0.5, r.center().y() - r.height() * pt.y * 0.5);
            if (i == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(selected ? Color::accent() : Color::textSecondary(), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }

private:
    PositionPattern pattern;
    bool selected;
};

}  // namespace

// The effect is the view's own copy, and a drag changes it without touching the one the editor was
// given.
PositionGraphView::PositionGraphView(InspectorContext& c, LightEffect e, QWidget* parent)
    : QWidget(parent), context(c), effect(std::move(e)) {
    setObjectName(QStringLiteral("positionGraph"));
    setMinimumHeight(150);
    setMaximumHeight(150);
    setToolTip(QStringLiteral("Each fixture's box and path. A dot is where it is now; a ring is where it's aimed, when "
                              "the animation has it elsewhere."));
    // Both maps get an entry for every fixture of the effect. The aimed.at(id) lookups further
    // down rely on that, as at() throws for a missing key. The aims are read once here; the timer
    // doesn't refresh them.
    for (const QUuid& id : effect.fixtureIDs) {
        aimed[id] = PanTilt{context.store.state(id).pan, context.store.state(id).tilt};
        // These are half ranges, measured from the centre: a profile of 540 by 270 gives 270 and
        // 135. The values here stand in for a fixture without a profile.
        PanTilt r{360, 180};
        if (const PatchedFixture* f = context.store.fixture(id))
            if (const FixtureProfile* p = context.store.profile(*f)) r = {p->physical.panRange / 2, p->physical.tiltRange / 2};
        reach[id] = r;
    }
    // The dots follow the engine's frames, at most 20 times a second while shown.
    auto* timer = new QTimer(this);
    timer->setInterval(50);
    // update() has several overloads, and qOverload<>() picks the one without arguments. The timer
    // is a child of the view and ends with it.
    connect(timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    timer->start();
}

// Pairs fixtures with their boxes in the order of fixtureIDs, not of the map. Fixtures without a
// box are left out, and an effect without boxes gives an empty list.
PositionGraph::Boxed PositionGraphView::boxed() const {
    PositionGraph::Boxed out;
    if (!effect.boxes) return out;
    for (const QUuid& id : effect.fixtureIDs)
        if (const auto b = effect.boxes->find(id); b != effect.boxes->end()) out.emplace_back(id, b->second);
    return out;
}

GraphFrame PositionGraphView::frame() const {
    // The frame stays frozen during a drag. If it were fitted anew, growing a box would change the
    // scale under the pointer, and the same distance in pixels would mean a different angle.
    if (drag) return drag->frame;
    std::vector<PanTiltBox> boxes;
    std::vector<PanTilt> points;
    for (const auto& [id, box] : boxed()) {
        boxes.push_back(box);
        points.push_back(aimed.at(id));
    }
    return GraphFrame::fit(boxes, points, QSizeF(size()));
}

void PositionGraphView::paintEvent(QPaintEvent*) {
    std::map<QUuid, DMXRenderer::Emission> emissions;
    {
        // The emissions are copied under the engine's lock, which is released before any drawing,
        // so a slow paint doesn't hold the engine up.
        std::lock_guard guard(context.store.engine().lock);
        for (const auto& [id, box] : boxed())
            if (const auto e = context.store.engine().latest().emissions.find(id); e != context.store.engine().latest().emissions.end())
                emissions.emplace(id, e->second);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(clip, QColor(0, 0, 0, 89));
    p.setClipPath(clip);
    // Taken once, so that axes, boxes, paths and dots share one mapping from degrees to pixels.
    const GraphFrame f = frame();
    QPainterPath axes;
    const QPointF origin = f.point(0, 0);
    // Each zero line is drawn only if it falls inside the view; boxes far from zero may show one
    // line or none.
    if (origin.x() >= 0 && origin.x() <= width()) {
        axes.moveTo(origin.x(), 0);
        axes.lineTo(origin.x(), height());
    }
    if (origin.y() >= 0 && origin.y() <= height()) {
        axes.moveTo(0, origin.y());
        axes.lineTo(width(), origin.y());
    }
    p.strokePath(axes, QPen(QColor(255, 255, 255, 20), 1));
    const PositionPattern pattern = effect.pattern.value_or(PositionPattern::circle);
    std::vector<double> pans, tilts;
    for (const auto& [id, box] : boxed()) {
        // Both ends of every box are gathered for the range text at the bottom.
        pans.insert(pans.end(), {box.panMin, box.panMax});
        tilts.insert(tilts.end(), {box.tiltMin, box.tiltMax});
        const QRectF r = f.rect(box);
        p.setPen(QPen(Color::withOpacity(Color::accent(), 0.4), 1));
        p.setBrush(Color::withOpacity(Color::accent(), 0.05));
        p.drawRect(r);
        p.setPen(Qt::NoPen);
        p.setBrush(Color::withOpacity(Color::accent(), 0.7));
        // Small squares of 5 pixels, centred on the corners, mark them as handles.
        for (const QPointF c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            p.drawRect(QRectF(c.x() - 2.5, c.y() - 2.5, 5, 5));
        QPainterPath path;
        bool first = true;
        for (const PanTilt& pt : PositionGraph::path(pattern, box)) {
            const QPointF at = f.point(pt.pan, pt.tilt);
            if (first)
                path.moveTo(at);
            else
                path.lineTo(at);
            first = false;
        }
        p.strokePath(path, QPen(QColor(255, 255, 255, 71), 1));
    }
    // A second pass, so that no box or path drawn later can cover a dot.
    for (const auto& [id, box] : boxed()) {
        const QPointF a = f.point(aimed.at(id).pan, aimed.at(id).tilt);
        const auto e = emissions.find(id);
        // A fixture the engine reports nothing for gets its dot at its aim, and therefore no ring.
        const QPointF c = e != emissions.end() ? f.point(e->second.pan, e->second.tilt) : a;
        // The ring needs a gap of more than 2 pixels: at 1 pixel there is only the dot, at 3 both
        // appear.
        if (QLineF(a, c).length() > 2) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(255, 255, 255, 140), 1));
            p.drawEllipse(a, 4, 4);
        }
        p.setPen(Qt::NoPen);
        // The dark disc is one pixel wider in radius than the dot and leaves a rim around it.
        p.setBrush(QColor(0, 0, 0, 153));
        p.drawEllipse(c, 4.5, 4.5);
        p.setBrush(Color::accent());
        p.drawEllipse(c, 3.5, 3.5);
    }
    p.setFont(Fonts::monospacedDigits(11.25));
    p.setPen(Color::textSecondary());
    p.drawText(QRectF(rect()).adjusted(5, 5, -5, -5), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Pan ") + PositionGraph::rangeText(pans) + QStringLiteral("   Tilt ") +
                   PositionGraph::rangeText(tilts));
    p.setPen(Color::withOpacity(Color::textSecondary(), 0.7));
    p.drawText(QRectF(rect()).adjusted(5, 5, -5, -5), Qt::AlignRight | Qt::AlignTop, QStringLiteral("pan → · tilt ↑"));
}

void PositionGraphView::mousePressEvent(QMouseEvent* e) {
    // Has to be read before drag is set, since frame() returns the drag's own frame once there is
    // one.
    const GraphFrame f = frame();
    // Keeps the boxes as they were at the press. Every later move starts from these, not from the
    // last result.
    drag = Drag{PositionGraph::grab(e->position(), boxed(), f), effect.boxes.value_or(std::map<QUuid, PanTiltBox>{}),
                f, e->position()};
    context.beginGesture();
}

void PositionGraphView::mouseMoveEvent(QMouseEvent* e) {
    if (!drag) return;
    // Measured from the press point and divided by the scale to get degrees: 30 pixels at 2 pixels
    // per degree is 15. As the start boxes are fixed too, rounding doesn't build up, and returning
    // the pointer to where it began gives a change of zero.
    const double dPan = (e->position().x() - drag->from.x()) / drag->frame.scale;
    const double dTilt = -(e->position().y() - drag->from.y()) / drag->frame.scale;
    // Without a result nothing is written, and the boxes stay as the last move left them.
    if (const auto boxes = PositionGraph::moved(drag->grab, drag->start, dPan, dTilt, reach)) {
        effect.boxes = *boxes;
        // The fit is made on a copy, so the view goes on with the boxes as dragged. The store is
        // called directly because the press has already opened the gesture.
        LightEffect copy = effect;
        context.store.fitPositionEntry(copy);
        context.store.updateEffect(copy);
        update();
    }
}

void PositionGraphView::mouseReleaseEvent(QMouseEvent*) {
    // Clearing the drag unfreezes the frame, and the repaint below fits the view to the new boxes.
    drag.reset();
    context.endGesture(QStringLiteral("Position Boxes"));
    update();
}

// The handlers outlive this call, so they capture the effect by value and the context as a
// pointer. They are connected with box as their context object, which drops the connections when
// box is destroyed.
QWidget* makePositionEffectEditor(InspectorContext& context, const LightEffect& effect, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("positionEditor"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    InspectorContext* ctx = &context;
    // An effect without a pattern counts as a circle, here and in the graph.
    const PositionPattern current = effect.pattern.value_or(PositionPattern::circle);

    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    header->addWidget(Kit::text(QStringLiteral("Pattern"), Fonts::system(12.5), Color::textSecondary(), box));
    header->addWidget(Kit::text(label(current), Fonts::system(12.5, QFont::DemiBold), Color::textPrimary(), box));
    header->addStretch(1);
    column->addLayout(header);
    auto* tiles = new QWidget(box);
    auto* flow = new FlowLayout(4, tiles);
    for (const auto& named : positionPatternNames) {
        auto* tile = new PatternTile(named.value, named.value == current, tiles);
        const PositionPattern pattern = named.value;
        QObject::connect(tile, &QAbstractButton::clicked, box, [ctx, effect, pattern] {
            // The captured effect is const inside the handler, so the change needs a copy of its
            // own.
            LightEffect copy = effect;
            copy.pattern = pattern;
            writeEffect(*ctx, copy, QStringLiteral("Pattern"));
        });
        flow->addWidget(tile);
    }
    column->addWidget(tiles);
    column->addWidget(new PositionGraphView(context, effect, box));
    auto* hint = Kit::text(QStringLiteral("Drag an edge or corner to resize every box; drag inside to move them."),
                           Fonts::system(12.5), Color::textSecondary(), box);
    hint->setWordWrap(true);
    column->addWidget(hint);

    // Counts only the selected fixtures that belong to this effect: with four selected and three
    // of them in it, the count is 3. It is taken once, when the editor is built.
    int count = 0;
    for (const QUuid& id : effect.fixtureIDs)
        if (context.store.selection().contains(id)) ++count;
    column->addWidget(Kit::text(QStringLiteral("Aim to set: Ctrl-click the stage, then press"), Fonts::system(12.5),
                                Color::textSecondary(), box));
    auto* aims = new QHBoxLayout;
    aims->setSpacing(4);
    for (PanTiltBox::Edge edge : {PanTiltBox::Edge::panMin, PanTiltBox::Edge::panMax, PanTiltBox::Edge::tiltMin,
                                  PanTiltBox::Edge::tiltMax}) {
        auto* b = new QPushButton(inspector::edgeTitle(edge), box);
        b->setObjectName(QStringLiteral("aim:") + b->text());
        b->setFont(Fonts::system(11.25));
        b->setEnabled(count > 0);
        // Ignoring the text width lets the four buttons share the row instead of forcing the panel
        // wider.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        b->setToolTip(inspector::edgeHelp(edge, count));
        const QUuid id = effect.id;
        QObject::connect(b, &QPushButton::clicked, box, [ctx, edge, id] {
            ctx->gesture(QStringLiteral("Aim to Set"), [&] { ctx->store.aimToSet(edge, id); });
        });
        aims->addWidget(b);
    }
    column->addLayout(aims);

    auto* timing = new QHBoxLayout;
    timing->setSpacing(6);
    timing->addWidget(Kit::text(QStringLiteral("Every"), Fonts::system(12.5), Color::textSecondary(), box));
    auto* beats = new QComboBox(box);
    beats->setObjectName(QStringLiteral("beats"));
    for (const inspector::BeatChoice& c : inspector::editorBeatChoices(effect.beats)) {
        beats->addItem(c.label, c.value);
        // Exact comparison, so only a choice with the very same value is picked. Without a match
        // the combo box stays on its first item.
        if (c.value == effect.beats) beats->setCurrentIndex(beats->count() - 1);
    }
    // activated fires for a user's choice and not for setCurrentIndex, so selecting the current
    // value in code writes nothing.
    QObject::connect(beats, &QComboBox::activated, box, [ctx, effect, beats](int i) {
        LightEffect copy = effect;
        copy.beats = beats->itemData(i).toDouble();
        writeEffect(*ctx, copy, QStringLiteral("Beats"));
    });
    timing->addWidget(beats);
    timing->addWidget(Kit::text(inspector::beatWord(effect.beats), Fonts::system(12.5), Color::textSecondary(), box));
    timing->addStretch(1);
    auto* reverse = new QPushButton(QStringLiteral("Reverse"), box);
    reverse->setObjectName(QStringLiteral("reverse"));
    reverse->setCheckable(true);
    // Set before the connection below, because toggled also fires for changes made in code; the
    // other way round, opening the editor on a reversed effect would write it back.
    reverse->setChecked(effect.reversed.value_or(false));
    reverse->setToolTip(QStringLiteral("Run the pattern the other way round"));
    QObject::connect(reverse, &QPushButton::toggled, box, [ctx, effect](bool on) {
        LightEffect copy = effect;
        copy.reversed = on;
        writeEffect(*ctx, copy, QStringLiteral("Reverse"));
    });
    timing->addWidget(reverse);
    column->addLayout(timing);
    // Doesn't go through writeEffect, which would open a separate gesture for each value the
    // slider reports; the handler just fits the copy and updates the store.
    auto* spread = new LevelSlider(context, QStringLiteral("Spread"), effect.spread, 0, 1, inspector::spreadText,
                                   [ctx, effect](double v) {
                                       LightEffect copy = effect;
                                       copy.spread = v;
                                       ctx->store.fitPositionEntry(copy);
                                       ctx->store.updateEffect(copy);
                                   });
    spread->setToolTip(QStringLiteral("Together: every fixture at the same point of its path. 100%: spread evenly round "
                                      "it, in order left to right."));
    column->addWidget(spread);
    return box;
}

}  // namespace lumora
