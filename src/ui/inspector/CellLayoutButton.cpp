#include "ui/inspector/CellLayoutButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/inspector/rules/CellLayoutTexts.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/shapes/CellShapeFields.h"
#include "ui/shapes/CellShapePreviewView.h"
#include "ui/stage/StageToolbar.h"

namespace lumora {

namespace {

constexpr double kShortestCellLength = 0.05;

// The same kind of layout: a shape of the same kind counts as the same, whatever its settings.
bool sameLayoutChoice(const CellLayout& a, const CellLayout& b) {
    const CellShape* sa = a.asShape();
    const CellShape* sb = b.asShape();
    if (sa || sb) return sa && sb && sa->kind == sb->kind;
    return a == b;
}

}  // namespace

CellLayoutButton::CellLayoutButton(ShowStore& store, QString profileID, int count, QWidget* parent,
                                   std::shared_ptr<UndoRegistrar> undo)
    : QPushButton(parent), store(store), profileID(std::move(profileID)), count(count), undo(std::move(undo)) {
    setObjectName(QStringLiteral("cellLayout"));
    setFont(Fonts::system(12.5));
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
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->adjustSize();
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
    new QVBoxLayout(this);
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f != ShowStore::Field::show || pending) return;
        pending = true;
        QTimer::singleShot(0, this, [this] { rebuild(); });
    });
    rebuild();
}

void CellLayoutPopover::rebuild() {
    pending = false;
    const auto found = store.show().profiles.find(profileID);
    const std::optional<CellLayout> now =
        found == store.show().profiles.end() ? std::nullopt : std::optional(inspector::currentCellLayout(found->second.physical));
    // The same shape kind as built: its preview and fields catch up in place.
    if (now && builtFor && fields && preview && sameLayoutChoice(*now, *builtFor)) {
        const CellShape* shape = now->asShape();
        preview->setShape(shape->fitted(count));
        fields->setShape(*shape);
        builtFor = now;
        return;
    }
    builtFor = now;
    fields = nullptr;
    preview = nullptr;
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
    if (!now) return;
    const FixtureProfile& profile = found->second;
    ShowStore* s = &store;
    const QString id = profileID;
    const int cells = count;
    const std::shared_ptr<UndoRegistrar> steps = undo;
    const CellLayout current = *now;

    column->addWidget(Kit::text(inspector::cellLayoutPopoverTitle(profile.model, count), Fonts::system(15, QFont::DemiBold),
                                Color::textPrimary(), body));
    auto* choice = new SegmentedPicker({QStringLiteral("Row"), QStringLiteral("Grid"), QStringLiteral("Circle"),
                                        QStringLiteral("Donut"), QStringLiteral("Cone")},
                                       300, body);
    choice->setObjectName(QStringLiteral("cellsAreIn"));
    int chosen = 0;
    if (current.asGrid()) chosen = 1;
    if (const CellShape* shape = current.asShape()) chosen = 2 + int(shape->kind);
    choice->setCurrent(chosen);
    connect(choice, &SegmentedPicker::chosen, this, [s, id, cells, steps](int index) {
        // A fresh layout from the count alone: nothing of the one chosen before is carried over.
        if (index == 0) s->setCellLayout(CellLayout::row(), std::nullopt, id, steps);
        if (index == 1) s->setCellLayout(CellLayout::grid(inspector::freshGridColumns(cells)), std::nullopt, id, steps);
        if (index >= 2)
            s->setCellLayout(CellLayout::shape(CellShape::standard(CellShape::Kind(index - 2), cells)), std::nullopt, id, steps);
    });
    column->addWidget(choice);

    const LengthUnit unit = currentLengthUnit(store.settings());
    const auto lengthRow = [&](const QString& label) {
        auto* row = new QHBoxLayout;
        row->addWidget(Kit::text(label, Fonts::system(13.75), Color::textPrimary(), body));
        auto* field = new LengthField(inspector::shownCellLength(profile.physical, cells), 2, unit, [s, id, steps](double v) {
            const auto stored = s->show().profiles.find(id);
            if (stored == s->show().profiles.end()) return;
            s->setCellLayout(inspector::currentCellLayout(stored->second.physical), std::max(v, kShortestCellLength), id, steps);
        }, body);
        field->setObjectName(QStringLiteral("cellLength"));
        field->setFixedWidth(76);
        row->addWidget(field);
        row->addStretch(1);
        column->addLayout(row);
    };
    if (current.isRow()) lengthRow(QStringLiteral("Length"));
    if (const CellLayout::Grid* grid = current.asGrid()) {
        auto* row = new QHBoxLayout;
        auto* label = Kit::text(inspector::gridStepperLabel(grid->columns, cells), Fonts::system(13.75), Color::textPrimary(), body);
        auto* across = new QSpinBox(body);
        across->setObjectName(QStringLiteral("gridColumns"));
        across->setRange(2, std::max(cells, 2));
        across->setValue(grid->columns);
        connect(across, &QSpinBox::valueChanged, this, [s, id, steps](int columns) {
            s->setCellLayout(CellLayout::grid(columns), std::nullopt, id, steps);
        });
        row->addWidget(label);
        row->addStretch(1);
        row->addWidget(across);
        column->addLayout(row);
        lengthRow(QStringLiteral("Width"));
    }
    if (const CellShape* shape = current.asShape()) {
        // Drawn refitted to the type's cells; the fields show the runs as stored, and warn when they differ.
        preview = new CellShapePreviewView(shape->fitted(cells), body);
        column->addWidget(preview);
        fields = new CellShapeFields(*shape, cells, std::nullopt, unit, [s, id, steps](const CellShape& edited) {
            s->setCellLayout(CellLayout::shape(edited), std::nullopt, id, steps);
        }, body);
        column->addWidget(fields);
    }

    auto* leds = new QHBoxLayout;
    leds->addWidget(Kit::text(QStringLiteral("LEDs a cell"), Fonts::system(13.75), Color::textPrimary(), body));
    auto* ledCount = new QSpinBox(body);
    ledCount->setObjectName(QStringLiteral("ledsPerCell"));
    ledCount->setRange(1, FixtureProfile::Physical::maxLedsPerCell);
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

}  // namespace lumora
