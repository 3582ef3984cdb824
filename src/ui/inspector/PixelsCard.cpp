/*
 * Builds the card on which single cells of the selected fixtures are grabbed and a few
 * whole-fixture settings are edited. Fixtures with a usable cell shape are drawn as dots, the
 * others as a grid strip. In both views a press opens a gesture and remembers the starting point
 * and the earlier picks, each move recomputes the picks from those, and the release closes the
 * gesture. The picks live in the store, whose change signal repaints the other views. The buttons
 * below write to the same selection, while roll and flat write changed fixture copies back to the
 * store.
 */
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/show/SettingsStore.h"
#include "fixtures/CellPlaces.h"
#include "fixtures/CellShapePreview.h"
#include "store/ShowStore.h"
#include "ui/inspector/CellLayoutButton.h"
#include "ui/kit/CommitFields.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorCards.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/rules/PixelGrid.h"
#include "ui/inspector/rules/SelectionTexts.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

namespace {

// Settings key for the Alike box; a missing value counts as on.
const QString kAlikeKey = QStringLiteral("pixelsAlike");

// Fill of one cell, as the strip and the shape draw it: its own colour or the fixture's, at the
// fixture's intensity times its own.
QColor pixelFill(const FixtureState& state, int n) {
    // Colour and intensity fall back separately, so a cell with only its own colour still follows
    // the fixture's intensity at full share. Opacity runs from 0.12 to 1, which keeps a dark cell
    // visible: a fixture at 0.5 with a cell at 0.5 gives 0.25 × 0.88 + 0.12 = 0.34.
    const auto cell = state.cells.find(n);
    const RGB c = cell != state.cells.end() && cell->second.color ? *cell->second.color : state.color;
    const double own = cell != state.cells.end() && cell->second.intensity ? *cell->second.intensity : 1;
    QColor fill = QColor::fromRgbF(float(c.r), float(c.g), float(c.b));
    fill.setAlphaF(float(std::clamp(state.intensity * own, 0.0, 1.0) * 0.88 + 0.12));
    return fill;
}

// The gesture's picks on top of what was picked when it began: added, or taken away with Shift.
std::set<CellRef> pixelPicks(std::set<CellRef> base, const std::set<CellRef>& gesture, bool removing) {
    // The base is a copy of the picks from the start of the gesture, so a drag that shrinks gives
    // back the cells it leaves. With a base of 1 and 2 and a run from 2 to 4, adding gives 1 to 4
    // and removing gives just 1.
    for (const CellRef& r : gesture) {
        if (removing)
            base.erase(r);
        else
            base.insert(r);
    }
    return base;
}

// One fixture's cells as a grid; a click grabs a cell, a drag a run, Shift adds or takes away.
class PixelStripView : public QWidget {
public:
    PixelStripView(InspectorContext& context, PatchedFixture fixture, PixelGrid grid, bool alike,
                   std::vector<std::pair<QUuid, int>> counts, QWidget* parent)
        : QWidget(parent), context(context), store(context.store), fixture(std::move(fixture)), grid(grid), alike(alike),
          counts(std::move(counts)) {
        // The alike twins on other rows light up as the drag goes.
        connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            if (f == ShowStore::Field::cellSelection) update();
        });
        // Read through this, because the parameter of the same name has already been moved from.
        setObjectName(QStringLiteral("pixelStrip:%1").arg(this->fixture.number));
        setFixedHeight(int(grid.height()));
        setToolTip(this->fixture.name + QStringLiteral(": %1 pixels").arg(grid.count));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const FixtureState state = store.state(fixture.id);
        // The 2 pixel gaps come off before the width is shared out: 10 cells in 218 pixels are
        // (218 − 18) / 10 = 20 wide. Rows repeat every 20 pixels, made of an 18 pixel cell and a
        // gap of 2.
        const double cellWidth = (width() - (grid.perRow - 1) * 2.0) / grid.perRow;
        for (int n = 1; n <= grid.count; ++n) {
            // Cell numbers start at 1, so 1 is taken off before dividing. With 10 per row, cell 11
            // lands in row 1, column 0.
            const int row = (n - 1) / grid.perRow, column = (n - 1) % grid.perRow;
            const QRectF r(column * (cellWidth + 2), row * 20.0, cellWidth, 18);
            const bool picked = store.cellSelection().contains(CellRef{fixture.id, n});
            p.setBrush(pixelFill(state, n));
            p.setPen(picked ? QPen(Color::accent(), 2) : QPen(Color::hairline(), 1));
            // The half pixel inset keeps the hairline inside the cell's own rectangle.
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        // A drag is one gesture: the column is not built afresh under the pointer until it ends.
        context.beginGesture();
        start = e->position();
        const int cell = grid.cellAt(*start, QSizeF(size()));
        if (e->modifiers() & Qt::ShiftModifier) {
            // With Shift, the cell under the press sets the direction for the whole drag: starting
            // on a picked cell takes cells away, starting on a free one adds them.
            base = store.cellSelection();
            removing = base.contains(CellRef{fixture.id, cell});
        } else {
            // Without Shift the base is empty, so the new run replaces whatever was picked before.
            base.clear();
            removing = false;
        }
        // A plain click is a drag that ends where it began, so it goes through the same path. The
        // start, the base and the direction must be set before this call.
        dragTo(e->position());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Without a remembered start there is no drag to extend.
        if (start) dragTo(e->position());
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        start.reset();
        context.endGesture(QStringLiteral("Grab Pixels"));
    }

private:
    // The run is worked out anew from the starting point on each move, not added to the last one.
    // With alike on, the counts let the run be carried over to the other fixtures.
    void dragTo(QPointF at) {
        const int from = grid.cellAt(*start, QSizeF(size())), through = grid.cellAt(at, QSizeF(size()));
        const std::set<CellRef> run = PixelGrid::run(from, through, fixture.id, alike, counts);
        store.setCellSelection(pixelPicks(base, run, removing));
        update();
    }
    InspectorContext& context;
    ShowStore& store;
    PatchedFixture fixture;
    PixelGrid grid;
    bool alike;
    std::vector<std::pair<QUuid, int>> counts;
    // Holds a value only between press and release; dragTo() reads it unchecked and relies on
    // that.
    std::optional<QPointF> start;
    // Picks as they stood at the press, or empty without Shift; unchanged while the drag goes on.
    std::set<CellRef> base;
    bool removing = false;
};


// A round or cone fixture's cells as dots on its flat drawing: a click grabs the nearest dot, a
// drag a box of them, a double click the whole ring, string or turn; Shift adds or takes away.
class PixelShapeView : public QWidget {
public:
    PixelShapeView(InspectorContext& context, PatchedFixture fixture, CellShape shape, int height, bool alike,
                   std::vector<std::pair<QUuid, int>> counts, QWidget* parent)
        : QWidget(parent), context(context), store(context.store), fixture(std::move(fixture)), shape(std::move(shape)),
          alike(alike), counts(std::move(counts)) {
        connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            if (f == ShowStore::Field::cellSelection) update();
        });
        setObjectName(QStringLiteral("pixelShape:%1").arg(this->fixture.number));
        setFixedHeight(height);
        // The tooltip's cell count is the sum of the shape's runs: runs of 8 and 16 make 24.
        int cells = 0;
        for (int run : this->shape.runs) cells += run;
        setToolTip(inspector::pixelShapeHelp(this->fixture.name, cells, groupWord(this->shape)));
    }

    // Worked out from the current size on each call, so that painting and hit testing use the same
    // dot positions after a resize.
    FittedCells fitted() const { return flatPoints(shape, QRectF(rect())); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const FixtureState state = store.state(fixture.id);
        const FittedCells cells = fitted();
        for (size_t i = 0; i < cells.points.size(); ++i) {
            // The order of the points is the cell numbering, shifted by one: point 0 is cell 1.
            const int n = int(i) + 1;
            const bool picked = store.cellSelection().contains(CellRef{fixture.id, n});
            p.setBrush(pixelFill(state, n));
            p.setPen(picked ? QPen(Color::accent(), 2) : QPen(Color::hairline(), 0.8));
            p.drawEllipse(cells.points[i], cells.radius, cells.radius);
        }
        // Drawn last, so that the drag box lies over the dots.
        if (box) {
            p.setBrush(Color::withOpacity(Color::accent(), 0.1));
            p.setPen(QPen(Color::withOpacity(Color::accent(), 0.7), 1));
            p.drawRect(*box);
        }
    }
    void mousePressEvent(QMouseEvent* e) override { begin(e, false); }
    // Qt sends a double click in place of the second press, so it has to open a gesture of its
    // own, which the release that follows will close.
    void mouseDoubleClickEvent(QMouseEvent* e) override { begin(e, true); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (start) dragTo(e->position(), false);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Where the button comes up counts as the drag's last place.
        if (start && e->position() != *start) dragTo(e->position(), false);
        start.reset();
        box.reset();
        update();
        context.endGesture(QStringLiteral("Grab Pixels"));
    }

private:
    void begin(QMouseEvent* e, bool doubleClick) {
        // Without a nearest cell nothing begins: the start stays empty and later moves are
        // ignored.
        const std::optional<int> hit = nearestCell(e->position(), fitted().points);
        if (!hit) return;
        const CellRef under{fixture.id, hit.value()};
        context.beginGesture();
        // Must come before dragTo(), which measures the drag from it.
        start = e->position();
        if (e->modifiers() & Qt::ShiftModifier) {
            base = store.cellSelection();
            removing = base.contains(under);
        } else {
            base.clear();
            removing = false;
        }
        dragTo(e->position(), doubleClick);
    }
    void dragTo(QPointF at, bool doubleClick) {
        const FittedCells cells = fitted();
        const std::optional<int> hit = nearestCell(*start, cells.points);
        if (!hit) return;
        std::set<int> numbers{*hit};
        const QPointF moved = at - *start;
        // Small hand movements still count as a click; only beyond this distance does a box
        // appear. The distance is straight-line, so a move of 3 across and 4 down counts as 5.
        // Coming back within it during the same drag drops the box again.
        if (std::hypot(moved.x(), moved.y()) > PixelGrid::boxAfter) {
            // Takes the smaller coordinates as the corner so that drags in any direction work:
            // from (50, 40) to (20, 60) the box starts at (20, 40) and measures 30 by 20.
            box = QRectF(QPointF(std::min(start->x(), at.x()), std::min(start->y(), at.y())),
                         QSizeF(std::abs(moved.x()), std::abs(moved.y())));
            // Replaces the starting dot instead of adding to it, so with a box the picks follow
            // from the box alone.
            numbers = cellsInside(*box, cells.points);
        } else {
            box.reset();
            if (doubleClick) numbers = group(shape, *hit);
        }
        store.setCellSelection(pixelPicks(base, PixelGrid::refs(numbers, fixture.id, alike, counts), removing));
        update();
    }
    InspectorContext& context;
    ShowStore& store;
    PatchedFixture fixture;
    CellShape shape;
    bool alike;
    std::vector<std::pair<QUuid, int>> counts;
    std::optional<QPointF> start;
    std::optional<QRectF> box;
    std::set<CellRef> base;
    bool removing = false;
};

}  // namespace

// The two lists run in parallel: cellCounts[i] belongs to barred[i], so it needs at least as many
// entries. Returns null when there are no fixtures, and the caller must allow for that.
QWidget* InspectorCards::pixels(InspectorContext& context, const std::vector<const PatchedFixture*>& barred,
                                const std::vector<int>& cellCounts, QWidget* parent) {
    if (barred.empty()) return nullptr;
    // The IDs are copied for the roll handler, which runs later and looks the fixtures up again.
    std::vector<QUuid> ids;
    for (const PatchedFixture* f : barred) ids.push_back(f->id);
    InspectorCard::Spec spec{QStringLiteral("Pixels"), QStringLiteral("rectangle.split.3x1"), std::nullopt,
                             QStringLiteral("pixels")};
    return new InspectorCard(context, spec, [&context, &barred, &cellCounts, ids](QVBoxLayout* body) {
        ShowStore* store = &context.store;
        InspectorContext* ctx = &context;
        const QVariant alikeSetting = store->settings().value(kAlikeKey);
        const bool alike = alikeSetting.isValid() ? alikeSetting.toBool() : true;
        std::vector<std::pair<QUuid, int>> counts;
        for (size_t i = 0; i < barred.size(); ++i) counts.emplace_back(barred[i]->id, cellCounts[i]);
        const int picked = int(store->cellSelection().size());
        // The drawn rows' shapes fitted to their cells; the rest only count as shaped or not.
        std::vector<std::optional<CellShape>> shapes;
        long shaped = 0;
        // Counts the shaped fixtures over the whole list but fits shapes only for the 12 that are
        // drawn. An entry is pushed for a plain fixture too, so that shapes[i] stays in step with
        // row i.
        for (size_t i = 0; i < barred.size(); ++i) {
            const FixtureProfile* profile = store->profile(*barred[i]);
            const bool hasShape = profile && profile->physical.shape && counts[i].second > 0;
            shaped += hasShape ? 1 : 0;
            if (i < 12) shapes.push_back(hasShape ? std::optional(profile->physical.shape->fitted(counts[i].second)) : std::nullopt);
        }
        // Three or more shaped fixtures get lower drawings to keep the card short: two are drawn
        // 150 high, three are drawn 92 high. Undrawn rows count as well.
        const int shapeHeight = shaped >= 3 ? 92 : 150;
        // The line turns from instructions into a count in the accent colour as soon as cells are
        // picked.
        auto* hint = Kit::text(picked ? inspector::pixelsGrabbed(picked) : inspector::pixelsHint(shaped > 0), Fonts::system(12.5),
                               picked ? Color::accent() : Color::textSecondary(), nullptr);
        hint->setObjectName(QStringLiteral("pixelsHint"));
        hint->setWordWrap(true);
        body->addWidget(hint);
        // Only 12 rows are drawn, yet each view receives the counts of all the fixtures, so
        // picking alike is not limited to the visible rows.
        for (size_t i = 0; i < barred.size() && i < 12; ++i) {
            const PatchedFixture& f = *barred[i];
            const FixtureProfile* profile = store->profile(f);
            const PixelGrid grid = PixelGrid::of(counts[i].second, profile ? profile->physical.columns : std::nullopt);
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            auto* number = Kit::text(QString::number(f.number), Fonts::monospacedDigits(12.5), Color::textSecondary(), nullptr);
            number->setFixedWidth(22);
            number->setAlignment(Qt::AlignRight | Qt::AlignTop);
            row->addWidget(number, 0, Qt::AlignTop);
            if (shapes[i])
                row->addWidget(new PixelShapeView(context, f, *shapes[i], shapeHeight, alike, counts, nullptr), 1);
            else
                row->addWidget(new PixelStripView(context, f, grid, alike, counts, nullptr), 1);
            body->addLayout(row);
        }
        if (barred.size() > 12)
            body->addWidget(Kit::text(QStringLiteral("and %1 more").arg(barred.size() - 12), Fonts::system(12.5),
                                      Color::textSecondary(), nullptr));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        // Captures by reference, which is fine as long as it is called only while this builder
        // runs; the action passed in outlives it and so must hold its own copies.
        const auto button = [&](const QString& title, const QString& help, std::function<void()> act) {
            auto* b = new QPushButton(title);
            b->setObjectName(QStringLiteral("pixels:") + title);
            b->setToolTip(help);
            // Ignoring the natural width lets the buttons share the row instead of forcing the
            // card wider.
            b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            b->setFont(Fonts::system(12.5));
            QObject::connect(b, &QPushButton::clicked, b, std::move(act));
            buttons->addWidget(b);
        };
        // An empty selection is what stands for whole fixtures.
        button(QStringLiteral("Whole"), QStringLiteral("Let go of the pixels: color and intensity go to whole fixtures again"),
               [store] { store->setCellSelection({}); });
        button(QStringLiteral("All"), QString(), [store, counts] { store->setCellSelection(PixelGrid::pick(PixelGrid::Pick::all, counts)); });
        button(QStringLiteral("Odd"), QString(), [store, counts] { store->setCellSelection(PixelGrid::pick(PixelGrid::Pick::odd, counts)); });
        button(QStringLiteral("Even"), QString(), [store, counts] { store->setCellSelection(PixelGrid::pick(PixelGrid::Pick::even, counts)); });
        if (barred.size() >= 2) {
            auto* same = new QCheckBox(QStringLiteral("Alike"));
            // Set before the signal is connected, so that building the card does not write the
            // setting back.
            same->setChecked(alike);
            same->setToolTip(QStringLiteral("Grabbing a pixel on one fixture grabs the same pixel on every selected one"));
            QObject::connect(same, &QCheckBox::toggled, same, [store](bool on) { store->settings().setValue(kAlikeKey, on); });
            buttons->addWidget(same);
        }
        button(QStringLiteral("Reset"), QStringLiteral("Pixels follow the whole fixture again (the grabbed ones, or all)"),
               [ctx, store] {
                   // Read at the click, not when the card is built, so the reset applies to the
                   // picks of that moment.
                   const auto grabbed = store->pickedCells();
                   ctx->gesture(QStringLiteral("Reset Pixels"), [&] {
                       if (grabbed.empty()) {
                           // With nothing grabbed, no fixture IDs are named; otherwise the reset
                           // is limited to the grabbed cells and the fixtures they belong to.
                           store->resetCells(std::nullopt, {});
                       } else {
                           std::set<QUuid> ids;
                           for (const auto& [id, cells] : grabbed) ids.insert(id);
                           store->resetCells(ids, grabbed);
                       }
                   });
               });
        body->addLayout(buttons);

        auto* bar = new QHBoxLayout;
        bar->setSpacing(6);
        bar->addWidget(Kit::text(QStringLiteral("Roll"), Fonts::system(12.5), Color::textSecondary(), nullptr));
        // Shows the first fixture's roll, but a typed value goes to all of them. Input that folds
        // to no valid angle changes nothing.
        auto* roll = new NumberField(barred.front()->roll, QStringLiteral("°"), 0, [store, ids](double typed) {
            const std::optional<double> r = inspector::foldedRoll(typed);
            if (!r) return;
            std::vector<PatchedFixture> changed;
            // Each fixture is fetched afresh, so edits made since the card was built survive and
            // fixtures that are gone are skipped. The changed copies go to the store in one call.
            for (const QUuid& id : ids)
                if (const PatchedFixture* now = store->fixture(id)) {
                    PatchedFixture f = *now;
                    f.roll = *r;
                    changed.push_back(f);
                }
            store->updateFixtures(changed);
        });
        roll->setObjectName(QStringLiteral("roll"));
        roll->setFixedWidth(56);
        bar->addWidget(roll);
        // A set keeps equal angles once, so more than one entry means mixed rolls: 0, 0 and 90
        // leave two.
        std::set<double> rolls;
        for (const PatchedFixture* f : barred) rolls.insert(f->roll);
        auto* note = Kit::text(inspector::rollNote(rolls.size() > 1, shaped > 0), Fonts::system(12.5),
                               Color::textSecondary(), nullptr);
        note->setObjectName(QStringLiteral("rollNote"));
        note->setWordWrap(true);
        bar->addWidget(note, 1);
        // Round and matrix fixtures can lie flat; bars and cones cannot.
        std::vector<QUuid> flatCapable;
        bool allFlat = true;
        for (const PatchedFixture* f : barred) {
            const FixtureProfile* p = store->profile(*f);
            if (!p) continue;
            const auto shape = p->physical.shape;
            const bool round = shape && (shape->kind == CellShape::Kind::circle || shape->kind == CellShape::Kind::donut);
            // Lets through circles and donuts, and fixtures with columns but no shape. A fixture
            // with any other shape is skipped even if it has columns.
            if (!round && !(!shape && p->physical.columns)) continue;
            flatCapable.push_back(f->id);
            // One capable fixture that is not flat, or has no value, unticks the box; fixtures
            // that cannot lie flat have no say.
            allFlat = allFlat && f->liesFlat.value_or(false);
        }
        if (!flatCapable.empty()) {
            auto* flat = new QCheckBox(QStringLiteral("Flat"));
            flat->setObjectName(QStringLiteral("flat"));
            flat->setToolTip(QStringLiteral("Lies flat: overhead facing down, or on the floor facing up"));
            // Ticked before connecting, so that showing the state does not update the fixtures.
            flat->setChecked(allFlat);
            QObject::connect(flat, &QCheckBox::toggled, flat, [store, flatCapable](bool on) {
                std::vector<PatchedFixture> changed;
                for (const QUuid& id : flatCapable)
                    if (const PatchedFixture* now = store->fixture(id)) {
                        PatchedFixture f = *now;
                        // Unticking clears the value instead of storing false, which the tick
                        // above reads the same way.
                        f.liesFlat = on ? std::optional(true) : std::nullopt;
                        changed.push_back(f);
                    }
                store->updateFixtures(changed);
            });
            bar->addWidget(flat);
        }
        std::set<QString> types;
        for (const PatchedFixture* f : barred) types.insert(f->profileID);
        // The layout button works on one profile, so it appears only when the fixtures share one;
        // the first fixture's cell count stands for the group.
        if (types.size() == 1) bar->addWidget(new CellLayoutButton(*store, *types.begin(), counts.front().second, nullptr, ctx->undo));
        body->addLayout(bar);
    }, parent);
}

}  // namespace lumora
