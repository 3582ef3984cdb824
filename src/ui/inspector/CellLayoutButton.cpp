/*
 * A button names the cell layout of one fixture profile and opens a popup that edits it. The popup
 * hands the layout to a CellLayoutEditor, writes what comes back to the store, and hears of its
 * own writes through the store's signal like any other change. Both classes keep the profile's id,
 * not a pointer, and look it up each time they need it, since it can leave the show while they are
 * open.
 */
#include "ui/inspector/CellLayoutButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/inspector/rules/CellLayoutTexts.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/inspector/CellLayoutEditor.h"

namespace lumora {

// For an unknown profile the button hides itself before it gets a title or a click handler. The
// title is read once and the button does not listen to the store, so a changed layout shows only
// on a newly built button.
CellLayoutButton::CellLayoutButton(ShowStore& store, QString profileID, int count, QWidget* parent,
                                   std::shared_ptr<UndoRegistrar> undo)
    : QPushButton(parent), store(store), profileID(std::move(profileID)), count(count), undo(std::move(undo)) {
    setObjectName(QStringLiteral("cellLayout"));
    setFont(Fonts::system(12.5));
    // `this->` matters: the parameter of the same name was moved from in the initialiser list.
    const auto found = store.show().profiles.find(this->profileID);
    if (found == store.show().profiles.end()) {
        hide();
        return;
    }
    setText(inspector::cellLayoutTitle(inspector::currentCellLayout(found->second.physical)));
    setToolTip(QStringLiteral("How ") + found->second.model + QStringLiteral("’s cells are laid out"));
    connect(this, &QPushButton::clicked, this, [this] { openPopover(); });
}

QFrame* CellLayoutButton::openPopover() {
    // Parented to the window, not the button: the inspector rebuilds its cards after every change.
    auto* popover = new CellLayoutPopover(store, profileID, count, window(), undo);
    // Closing the popover deletes it, so the pointer returned is good only while it is open.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->adjustSize();
    // Lines up the right edges, just below the button: with a button 120 wide and a popover 330
    // wide, x is -210 in the button's coordinates. It needs the final size, so adjustSize() comes
    // first.
    popover->move(mapToGlobal(QPoint(width() - popover->width(), height())));
    popover->show();
    return popover;
}

CellLayoutPopover::CellLayoutPopover(ShowStore& store, QString profileID, int count, QWidget* parent,
                                     std::shared_ptr<UndoRegistrar> undo)
    : QFrame(parent, Qt::Popup), store(store), profileID(std::move(profileID)), count(count), undo(std::move(undo)) {
    setObjectName(QStringLiteral("cellLayoutPopover"));
    setFixedWidth(330);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Color::panel());
    setPalette(pal);
    setFrameShape(QFrame::StyledPanel);
    // rebuild() casts layout() to a QVBoxLayout, so this has to be installed before the first
    // call.
    new QVBoxLayout(this);
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f != ShowStore::Field::show || pending) return;
        pending = true;
        // Waits for the next turn of the loop, so several changes of the show in one turn lead to
        // one rebuild, and a control that has just written is not replaced during its own signal.
        QTimer::singleShot(0, this, [this] { rebuild(); });
    });
    rebuild();
}

// Has three outcomes. With the profile present and an editor already built, the editor only takes
// the new values and its widgets are kept. With the profile gone, the body is left empty.
// Otherwise everything is built anew.
void CellLayoutPopover::rebuild() {
    pending = false;
    const auto found = store.show().profiles.find(profileID);
    const std::optional<CellLayout> now =
        found == store.show().profiles.end() ? std::nullopt : std::optional(inspector::currentCellLayout(found->second.physical));
    if (now && editor) {
        editor->display(*now, inspector::shownCellLength(found->second.physical, count));
        adjustSize();
        return;
    }
    // The editor is a child of the body about to go, so the pointer is cleared first and
    // shapeFields() answers null from here on.
    editor = nullptr;
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->setContentsMargins(0, 0, 0, 0);
    if (body) {
        body->hide();
        body->deleteLater();
    }
    body = new QWidget(this);
    outer->addWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    // With no editor set, a later rebuild builds in full if the profile comes back.
    if (!now) return;
    const FixtureProfile& profile = found->second;
    ShowStore* s = &store;
    const QString id = profileID;
    const std::shared_ptr<UndoRegistrar> steps = undo;

    column->addWidget(Kit::text(inspector::cellLayoutPopoverTitle(profile.model, count), Fonts::system(15, QFont::DemiBold),
                                Color::textPrimary(), body));
    editor = new CellLayoutEditor(count, currentLengthUnit(store.settings()), body);
    editor->layoutWritten = [s, id, steps](const CellLayout& layout) { s->setCellLayout(layout, std::nullopt, id, steps); };
    // The store takes a layout along with the length, so the layout is read when the length is
    // typed. One captured at build time would undo a layout chosen since.
    editor->lengthWritten = [s, id, steps](double length) {
        const auto stored = s->show().profiles.find(id);
        if (stored == s->show().profiles.end()) return;
        s->setCellLayout(inspector::currentCellLayout(stored->second.physical), length, id, steps);
    };
    editor->display(*now, inspector::shownCellLength(profile.physical, count));
    column->addWidget(editor);

    auto* leds = new QHBoxLayout;
    leds->addWidget(Kit::text(QStringLiteral("LEDs a cell"), Fonts::system(13.75), Color::textPrimary(), body));
    auto* ledCount = new QSpinBox(body);
    ledCount->setObjectName(QStringLiteral("ledsPerCell"));
    ledCount->setRange(1, FixtureProfile::Physical::maxLedsPerCell);
    // A missing count, 0 or a negative one shows as 1; a stored 3 shows as 3. The range is set
    // before the value, and the signal is connected after both, so filling the box writes nothing
    // to the store.
    ledCount->setValue(std::max(profile.physical.ledsPerCell.value_or(1), 1));
    ledCount->setToolTip(QStringLiteral("How many LEDs light together as each cell: a bar of 24 LEDs on 8 RGB cells is 3. "
                                        "The stage draws every LED, each cell's in its colour."));
    connect(ledCount, &QSpinBox::valueChanged, this, [s, id](int n) { s->setLedsPerCell(n, id); });
    leds->addStretch(1);
    leds->addWidget(ledCount);
    column->addLayout(leds);
    column->addWidget(Kit::text(QStringLiteral("For every one of this type in the show."), Fonts::system(12.5),
                                Color::textSecondary(), body));
    adjustSize();
}

CellShapeFields* CellLayoutPopover::shapeFields() const { return editor ? editor->shapeFields() : nullptr; }

}  // namespace lumora
