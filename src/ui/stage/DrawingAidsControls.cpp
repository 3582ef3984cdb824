/*
 * Offers the drawing-aid settings as a row of checkable toggles and a menu button. A click writes
 * through the aids object to the settings, and the store's changed signal then makes refresh read
 * the values back into the toggles and their tooltips. The updating flag breaks the loop this
 * would otherwise make. The menu is refilled each time it is about to open, so its check marks
 * needn't follow changes made while it is closed.
 */
#include "ui/stage/DrawingAidsControls.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include "model/show/SettingsStore.h"
#include "ui/kit/CompactLabel.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"

namespace lumora {

namespace {

// In compact form the label gets no titles and shows its symbol alone. The accessible name is set
// in both forms, so a screen reader can still tell the toggles apart.
CompactLabel* aidToggle(const QString& title, const char* symbol, bool compact, QWidget* parent) {
    auto* t = new CompactLabel(compact ? QStringList{} : QStringList{title}, QString::fromLatin1(symbol), parent);
    t->setCheckable(true);
    t->setBordered(true);
    t->setAccessibleName(title);
    return t;
}

}  // namespace

DrawingAidsControls::DrawingAidsControls(SettingsStore& store, bool angle, bool compact, QWidget* parent)
    : QWidget(parent), settings(store), aids(store), angleShown(angle) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    grid_ = aidToggle(QStringLiteral("Grid"), "grid", compact, this);
    connect(grid_, &QAbstractButton::toggled, this, [this](bool on) {
        // setChecked in refresh also emits toggled. Without this test, reading a setting would
        // write it again.
        if (!updating) aids.setSnapsGrid(on);
    });
    row->addWidget(grid_, 0, Qt::AlignVCenter);
    // Without the angle option angle_ stays null, which is why refresh tests it before use.
    if (angle) {
        angle_ = aidToggle(QStringLiteral("Angle"), "angle", compact, this);
        connect(angle_, &QAbstractButton::toggled, this, [this](bool on) {
            if (!updating) aids.setSnapsAngle(on);
        });
        row->addWidget(angle_, 0, Qt::AlignVCenter);
    }
    mirror_ = aidToggle(QStringLiteral("Mirror"), "arrow.left.and.right.righttriangle.left.righttriangle.right", compact, this);
    connect(mirror_, &QAbstractButton::toggled, this, [this](bool on) {
        if (!updating) aids.setMirrors(on);
    });
    row->addWidget(mirror_, 0, Qt::AlignVCenter);
    options_ = new QToolButton(this);
    options_->setAutoRaise(true);
    options_->setPopupMode(QToolButton::InstantPopup);
    options_->setIcon(QIcon(Icons::pixmap(QStringLiteral("slider.horizontal.3"), Color::textPrimary(), 32)));
    options_->setToolTip(plainToolTip(QStringLiteral("The grid's spacing, the angle's steps and the mirror's line")));
    options_->setAccessibleName(QStringLiteral("Drawing aids"));
    menu_ = new QMenu(options_);
    menu_->setToolTipsVisible(true);
    options_->setMenu(menu_);
    // Built as it opens, so it always lists the steps of the unit in force.
    connect(menu_, &QMenu::aboutToShow, this, &DrawingAidsControls::rebuildMenu);
    row->addWidget(options_, 0, Qt::AlignVCenter);
    // The key of the changed setting is ignored: the tooltips depend on the unit as well as on the
    // aids, and reading everything again is simple.
    connect(&settings, &SettingsStore::changed, this, [this](const QString&) { refresh(); });
    rebuildMenu();
    refresh();
}

void DrawingAidsControls::rebuildMenu() {
    menu_->clear();
    const LengthUnit units = aids.units();
    const double step = aids.gridStep();
    menu_->addSection(QStringLiteral("Grid"));
    // An action group is exclusive by default, so checking one step unchecks the others.
    auto* grids = new QActionGroup(menu_);
    for (const GridChoice& c : gridChoices(step, units)) {
        QAction* a = menu_->addAction(c.label, this, [this, metres = c.metres] { aids.setGridStep(metres); });
        a->setCheckable(true);
        // Steps are compared with a tiny tolerance, since a length that went through a unit
        // conversion may differ in its last bits and would then show no check mark.
        a->setChecked(std::abs(c.metres - step) <= 1e-9);
        grids->addAction(a);
    }
    if (angleShown) {
        menu_->addSection(QStringLiteral("Angle"));
        auto* angles = new QActionGroup(menu_);
        for (double degrees : angleStepChoices()) {
            QAction* a = menu_->addAction(QString::number(degrees) + QStringLiteral("°"), this,
                                          [this, degrees] { aids.setAngleStep(degrees); });
            a->setCheckable(true);
            a->setChecked(std::abs(aids.angleStep() - degrees) <= 1e-9);
            angles->addAction(a);
        }
    }
    menu_->addSection(QStringLiteral("Mirror across"));
    auto* lines = new QActionGroup(menu_);
    for (MirrorLine::Axis axis : {MirrorLine::Axis::centerLine, MirrorLine::Axis::acrossStage}) {
        QAction* a = menu_->addAction(mirrorAxisTitle(axis), this, [this, axis] { aids.setMirrorAxis(axis); });
        a->setCheckable(true);
        a->setChecked(aids.mirrorAxis() == axis);
        lines->addAction(a);
    }
}

void DrawingAidsControls::refresh() {
    // Set before the first setChecked and cleared after the last: left on, it would make the
    // toggles ignore real clicks.
    updating = true;
    grid_->setChecked(aids.snapsGrid());
    grid_->setToolTip(plainToolTip(gridHelp(aids.gridStep(), aids.units())));
    if (angle_) {
        angle_->setChecked(aids.snapsAngle());
        angle_->setToolTip(plainToolTip(angleHelp(aids.angleStep())));
    }
    mirror_->setChecked(aids.mirrors());
    mirror_->setToolTip(plainToolTip(mirrorHelp(aids.mirrorAxis(), angleShown)));
    updating = false;
}

}  // namespace lumora
