/*
 * Draws a rounded pill with the count of disabled fixtures and opens a menu to enable or select
 * them. A change to the show or the lock in the store leads to refresh, which takes the new label,
 * tooltip and enabled state and resizes the pill. The menu is filled from the store each time it
 * opens, so it does not depend on the last refresh. The size and the painting share the same icon
 * and padding measures.
 */
#include "ui/inspector/DisabledPill.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include "store/ShowStore.h"
#include "ui/inspector/rules/SelectionTexts.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {
constexpr double kPillIcon = 14;
constexpr double kPillPad = 10;
}  // namespace

DisabledPill::DisabledPill(ShowStore& store, QWidget* parent) : QuietButton(13, parent), store(store), menu_(new QMenu(this)) {
    setObjectName(QStringLiteral("disabledPill"));
    setFont(Fonts::system(12.5, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    // Covers a menu opened through menu() rather than by a click. A click fills it twice, which
    // does no harm because fillMenu clears the menu first.
    connect(menu_, &QMenu::aboutToShow, this, &DisabledPill::fillMenu);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!isEnabled()) return;
        fillMenu();
        menu_->popup(mapToGlobal(QPoint(0, height())));
    });
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show || f == ShowStore::Field::locked) refresh();
    });
    refresh();
}

// This can hide the pill but does not show it again; that is left to the window.
void DisabledPill::refresh() {
    const std::vector<PatchedFixture> disabled = store.disabledFixtures();
    label = inspector::disabledPillLabel(int(disabled.size()));
    setToolTip(disabled.empty() ? QString() : inspector::disabledPillHelp(disabled));
    setEnabled(!store.locked());
    // The window shows it while the layout is edited; with nothing disabled it is never shown.
    if (disabled.empty()) hide();
    updateGeometry();
    adjustSize();
    update();
}

void DisabledPill::fillMenu() {
    menu_->clear();
    ShowStore* s = &store;
    std::set<QUuid> ids;
    const std::vector<PatchedFixture> disabled = store.disabledFixtures();
    for (const PatchedFixture& f : disabled) ids.insert(f.id);
    menu_->addAction(QStringLiteral("Enable All"), menu_, [s] { s->enableAll(); });
    // The list as it was when the menu opened, not whatever is disabled when an item is chosen.
    menu_->addAction(QStringLiteral("Select Them"), menu_, [s, ids] { s->setSelection(ids); });
    menu_->addSeparator();
    for (const PatchedFixture& f : disabled) {
        // Copied for the action, because the list it comes from is gone by the time the item is
        // chosen.
        const QUuid id = f.id;
        menu_->addAction(QStringLiteral("Enable %1 · %2").arg(f.number).arg(f.name), menu_,
                         [s, id] { s->setDisabled(false, {id}); });
    }
}

QSize DisabledPill::faceSize() const {
    const QFontMetricsF metrics(font());
    // Padding, icon, gap and padding come to 39, so a label 80.4 wide gives 119.4, rounded up to
    // 120 to keep its last letter from being cut. paintFace must place things by the same
    // measures.
    return QSize(int(std::ceil(kPillPad + kPillIcon + 5 + metrics.horizontalAdvance(label) + kPillPad)), 26);
}

void DisabledPill::paintFace(QPainter& p, const QRectF& face) {
    p.setPen(QPen(Color::hairline(), 1));
    p.setBrush(Color::withOpacity(Color::appBackground(), 0.85));
    // The half-pixel inset centres the one-wide outline on whole pixels, and a radius of half the
    // height makes the ends round.
    p.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), face.height() / 2, face.height() / 2);
    const QRectF icon(face.left() + kPillPad, face.center().y() - kPillIcon / 2, kPillIcon, kPillIcon);
    // The pixmap is asked for at 28 and drawn into 14, which keeps it sharp on dense screens.
    p.drawPixmap(icon.toRect(), Icons::pixmap(QStringLiteral("lightbulb.slash"), Color::warning(), int(kPillIcon * 2)));
    p.setPen(Color::textPrimary());
    p.setFont(font());
    p.drawText(QRectF(icon.right() + 5, face.top(), face.width(), face.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
}

}  // namespace lumora
