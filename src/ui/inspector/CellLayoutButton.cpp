#include "ui/inspector/CellLayoutButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "fixtures/CellShapePreview.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/inspector/CommitFields.h"
#include "ui/inspector/rules/CellLayoutTexts.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/stage/StageToolbar.h"

namespace lumora {

namespace {

constexpr double kShortestCellLength = 0.05;

// The shape as it will be drawn: refitted to the type's cells.
class CellShapePreviewView : public QWidget {
public:
    CellShapePreviewView(CellShape shape, QWidget* parent) : QWidget(parent), shape(std::move(shape)) {
        setFixedHeight(150);
        setToolTip(cellShapePreviewHelp);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintCellShapePreview(p, shape, QSizeF(size()));
    }

private:
    CellShape shape;
};

}  // namespace

CellLayoutButton::CellLayoutButton(ShowStore& store, QString profileID, int count, QWidget* parent)
    : QPushButton(parent), store(store), profileID(std::move(profileID)), count(count) {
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
    auto* popover = new CellLayoutPopover(store, profileID, count, window());
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->adjustSize();
    popover->move(mapToGlobal(QPoint(width() - popover->width(), height())));
    popover->show();
    return popover;
}

CellLayoutPopover::CellLayoutPopover(ShowStore& store, QString profileID, int count, QWidget* parent)
    : QFrame(parent, Qt::Popup), store(store), profileID(std::move(profileID)), count(count) {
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
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->setContentsMargins(0, 0, 0, 0);
    if (body) body->deleteLater();
    body = new QWidget(this);
    outer->addWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    const auto found = store.show().profiles.find(profileID);
    if (found == store.show().profiles.end()) return;
    const FixtureProfile& profile = found->second;
    ShowStore* s = &store;
    const QString id = profileID;
    const int cells = count;
    const CellLayout current = inspector::currentCellLayout(profile.physical);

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
    connect(choice, &SegmentedPicker::chosen, this, [s, id, cells](int index) {
        // A fresh layout from the count alone: nothing of the one chosen before is carried over.
        if (index == 0) s->setCellLayout(CellLayout::row(), std::nullopt, id);
        if (index == 1) s->setCellLayout(CellLayout::grid(inspector::freshGridColumns(cells)), std::nullopt, id);
        if (index >= 2)
            s->setCellLayout(CellLayout::shape(CellShape::standard(CellShape::Kind(index - 2), cells)), std::nullopt, id);
    });
    column->addWidget(choice);

    const LengthUnit unit = currentLengthUnit(store.settings());
    const auto lengthRow = [&](const QString& label) {
        auto* row = new QHBoxLayout;
        row->addWidget(Kit::text(label, Fonts::system(13.75), Color::textPrimary(), body));
        auto* field = new LengthField(inspector::shownCellLength(profile.physical, cells), 2, unit, [s, id](double v) {
            const auto now = s->show().profiles.find(id);
            if (now == s->show().profiles.end()) return;
            s->setCellLayout(inspector::currentCellLayout(now->second.physical), std::max(v, kShortestCellLength), id);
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
        connect(across, &QSpinBox::valueChanged, this, [s, id](int columns) { s->setCellLayout(CellLayout::grid(columns), std::nullopt, id); });
        row->addWidget(label);
        row->addStretch(1);
        row->addWidget(across);
        column->addLayout(row);
        lengthRow(QStringLiteral("Width"));
    }
    if (const CellShape* shape = current.asShape()) column->addWidget(new CellShapePreviewView(shape->fitted(cells), body));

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
