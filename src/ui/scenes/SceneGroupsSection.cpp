/*
 * Builds a column with up to two groups of scene rows: the store's own scenes, then the looks kept
 * for other services behind a header that folds. Everything is read from the store and the panel
 * once, in the constructor, so the section shows the state of that moment. The rows come from the
 * panel, which also keeps the fold state; a click on the header only tells the panel the new
 * value.
 */
#include "ui/scenes/SceneGroupsSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/WidgetKit.h"
#include "ui/scenes/ScenesPanelHost.h"
#include "ui/scenes/model/ScenesColors.h"

namespace lumora {

namespace {

// Adds one row for each scene, followed by its sub-scenes. It goes one level deep: sub-scenes of a
// sub-scene get no row.
void addGroupRows(ScenesPanelHost* panel, bool locked, const std::vector<const VazarIcene*>& scenes, QVBoxLayout* column,
                  QWidget* parent) {
    for (const VazarIcene* s : scenes) {
        column->addWidget(panel->sceneRow(*s, locked, std::nullopt, parent));
        for (const VazarIcene* sub : panel->store().subScenes(s->id))
            column->addWidget(panel->sceneRow(*sub, locked, std::nullopt, parent));
    }
}

}  // namespace

SceneGroupsSection::SceneGroupsSection(ScenesPanelHost* panel, bool locked, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(2);
    const std::vector<const VazarIcene*> own = panel->store().ownScenes();
    if (!own.empty()) {
        auto* title = Kit::text(QStringLiteral("Lumora’s own scenes"), Fonts::system(12.5, QFont::DemiBold),
                                ScenesColor::secondary(), this);
        title->setToolTip(QStringLiteral(
            "Not one of Orvane's scenes' looks. Recall them by hand or MIDI; one linked to an Orvane scene by name "
            "still answers it. When this show first mirrored Orvane, each was made into a preset too; once a service "
            "has gone well on Orvane's list, Lumora offers to clear those copies."));
        column->addWidget(title);
        addGroupRows(panel, locked, own, column, this);
    }
    const std::vector<const VazarIcene*> others = panel->store().otherServiceLooks();
    if (!others.empty()) {
        const bool open = panel->showingOtherServices();
        auto* header = new QPushButton(this);
        header->setFlat(true);
        // The number is the size of the looks list, so sub-scene rows are not counted: three looks
        // with two sub-scenes each read (3).
        header->setText((open ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) +
                        QStringLiteral("Looks for other services (%1)").arg(others.size()));
        header->setFont(Fonts::system(12.5, QFont::DemiBold));
        Kit::setTextColor(header, ScenesColor::secondary());
        header->setToolTip(QStringLiteral("Looks made for Orvane scenes that aren't in this service. Each comes back "
                                          "when a scene of its name does."));
        // The handler keeps the fold state the section was built with, so a later click sends the
        // same value again until a new section replaces this one.
        QObject::connect(header, &QPushButton::clicked, header, [panel, open] { panel->setShowingOtherServices(!open); });
        column->addWidget(header, 0, Qt::AlignLeft);
        if (open) addGroupRows(panel, locked, others, column, this);
    }
    column->addStretch(1);
}

}  // namespace lumora
