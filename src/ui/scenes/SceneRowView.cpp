/*
 * Lays out one scene as a row: swatch, then a column with the name and its marks above a line of
 * facts. The marks and facts are worked out from the store when the row is built, and the row
 * doesn't follow later changes. Clicks and menu requests go out through two callbacks, which may
 * be left empty.
 */
#include "ui/scenes/SceneRowView.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/WidgetKit.h"
#include "ui/scenes/LookSwatchView.h"
#include "ui/scenes/model/SceneSwatch.h"
#include "ui/scenes/ChangedDot.h"
#include "ui/scenes/model/ScenesColors.h"

namespace lumora {

namespace {

// Makes the widget for one mark. A dot brings its own look, so size and colours don't apply to it;
// otherwise symbol and text share one colour, and either may be empty.
QWidget* sceneRowMark(const SceneRowMark& mark, double size, const QColor& plain, const QColor& accent, QWidget* parent) {
    if (mark.symbol == QLatin1String("dot")) {
        return new ChangedDot(mark.tooltip, parent);
    }
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    const QColor colour = mark.accent ? accent : plain;
    if (!mark.symbol.isEmpty()) row->addWidget(Kit::symbol(mark.symbol, colour, size, box));
    if (!mark.text.isEmpty()) row->addWidget(Kit::text(mark.text, Fonts::system(size), colour, box));
    box->setToolTip(mark.tooltip);
    return box;
}

}  // namespace

SceneRowView::SceneRowView(const ShowStore& store, const VazarIcene& scene, const SceneRowFlags& flags, QWidget* parent)
    : QWidget(parent), id_(scene.id), flags_(flags) {
    // A sub-scene is drawn smaller and set in behind a thin rule: its swatch is 22 high instead of
    // 28, its name 13.75 instead of 15.
    const bool sub = scene.hasParent();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, sub ? 1 : 3, 0, sub ? 1 : 3);
    row->setSpacing(8);
    if (sub) {
        row->addSpacing(6);
        auto* rule = new QWidget(this);
        rule->setFixedSize(1, 28);
        rule->setAutoFillBackground(true);
        QPalette pal = rule->palette();
        pal.setColor(QPalette::Window, ScenesColor::line());
        rule->setPalette(pal);
        row->addWidget(rule);
    }
    row->addWidget(new LookSwatchView(lookSwatch(scene.look, store.show().fixtures), LookSwatchView::Shape::bar,
                                      QSize(6, sub ? 22 : 28), this));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(4);
    nameLine->addWidget(Kit::text(scene.name, Fonts::system(sub ? 13.75 : 15, flags.active ? QFont::DemiBold : QFont::Normal),
                                  flags.active ? ScenesColor::cyan() : ScenesColor::text(), this));
    for (const SceneRowMark& m : sceneRowNameMarks(store, scene, flags)) {
        // This mark is known by its text alone, so a new wording must change here too. It skips
        // sceneRowMark, hence the tooltip set separately below.
        const bool live = m.text == QLatin1String("LIVE");
        QWidget* w = live ? Kit::text(m.text, Fonts::system(10, QFont::Black), ScenesColor::green(), this)
                          : sceneRowMark(m, 11.25, ScenesColor::secondary(), ScenesColor::cyan(), this);
        if (live) w->setToolTip(m.tooltip);
        nameLine->addWidget(w, 0, Qt::AlignVCenter);
    }
    nameLine->addStretch(1);
    column->addLayout(nameLine);
    auto* factsLine = new QHBoxLayout;
    factsLine->setSpacing(6);
    for (const SceneRowMark& m : sceneRowFacts(store, scene, flags))
        factsLine->addWidget(sceneRowMark(m, 12.5, ScenesColor::secondary(), ScenesColor::cyan(), this));
    factsLine->addStretch(1);
    column->addLayout(factsLine);
    row->addLayout(column, 1);
}

// Acts on release, and only inside the row, so dragging off before letting go cancels the click.
void SceneRowView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked) clicked();
}

// The position is global because a popup menu is placed in screen coordinates.
void SceneRowView::contextMenuEvent(QContextMenuEvent* event) {
    if (menuRequested) menuRequested(event->globalPos());
}

}  // namespace lumora
