/*
 * Edits one cell shape through a form whose rows depend on the shape. A plan computed from the
 * shape and the cell count says which rows to show; build makes a widget for each and refresh
 * fills them with values. A commit in a field copies the current shape, changes one aspect and
 * passes the copy to write, which shows it first and then hands it to the owner. If the planned
 * rows stay the same, the widgets are kept and only refilled; otherwise the form is rebuilt.
 */
#include "ui/shapes/CellShapeFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/CommitFields.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/shapes/RunsField.h"

namespace lumora {

using namespace shapes;

namespace {

constexpr int kShapeLabelWidth = 150;

// Compares which rows there are and their order, not their labels or help. Across then hole
// differs from hole then across, while a row that merely changed its label counts as the same.
bool sameRowsInOrder(const std::vector<ShapeRowPlan>& a, const std::vector<ShapeRowPlan>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].row != b[i].row) return false;
    return true;
}

QString shapeRowObjectName(ShapeRow row) {
    switch (row) {
    case ShapeRow::runs: return QStringLiteral("shapeRuns");
    case ShapeRow::across: return QStringLiteral("shapeAcross");
    case ShapeRow::hole: return QStringLiteral("shapeHole");
    case ShapeRow::acrossBase: return QStringLiteral("shapeAcrossBase");
    case ShapeRow::acrossTop: return QStringLiteral("shapeAcrossTop");
    case ShapeRow::height: return QStringLiteral("shapeHeight");
    case ShapeRow::around: return QStringLiteral("shapeAround");
    case ShapeRow::cellsRunAs: return QStringLiteral("shapeWiring");
    case ShapeRow::turns: return QStringLiteral("shapeTurns");
    case ShapeRow::strings: return QStringLiteral("shapeStrings");
    case ShapeRow::cellsOnEach: return QStringLiteral("shapeCellsOnEach");
    case ShapeRow::zigzag: return QStringLiteral("shapeZigzag");
    case ShapeRow::cellOneIs: return QStringLiteral("shapeCellOne");
    case ShapeRow::theyGo: return QStringLiteral("shapeDirection");
    case ShapeRow::start: return QStringLiteral("shapeStart");
    }
    return {};
}

}  // namespace

// The cell count is fixed here for the life of the widget, while the channel count can change
// later. The count may be absent, which makes the cells on each string editable.
CellShapeFields::CellShapeFields(CellShape shape, std::optional<int> cells, std::optional<int> channelsPerCell, LengthUnit unit,
                                 std::function<void(const CellShape&)> set, QWidget* parent)
    : QWidget(parent), shown(std::move(shape)), cells(cells), channelsPerCell(channelsPerCell), unit(unit), set(std::move(set)) {
    setObjectName(QStringLiteral("shapeFields"));
    setFont(Fonts::system(13.75));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(6);
    column->addLayout(form);
    footer = Kit::text(QString(), Fonts::system(12.5), Color::textSecondary(), this);
    footer->setObjectName(QStringLiteral("shapeFooter"));
    footer->setWordWrap(true);
    column->addWidget(footer);
    build();
}

void CellShapeFields::setShape(const CellShape& shape) {
    shown = shape;
    // plan still describes the widgets on screen, while shown is already the new shape. Equal rows
    // need only new values, which keeps the field being edited alive; different rows need other
    // widgets.
    if (sameRowsInOrder(plan, shapeFieldRows(shown, cells))) refresh();
    else build();
}

void CellShapeFields::setChannelsPerCell(std::optional<int> channels) {
    channelsPerCell = channels;
    // A refresh is enough: the rows are planned from the shape and the cell count alone, so
    // channels affect only the footer.
    refresh();
}

// The one way out for an edit. An example of the first case: the stored value is already at its
// limit, a larger one is typed and clamped back to it, so the shapes are equal. The owner is not
// called, but the field must drop what was typed.
void CellShapeFields::write(const CellShape& edited) {
    if (edited == shown) {
        refresh();  // a clamped value that changes nothing still shows what is stored
        return;
    }
    // Shown at once, so the field that committed reads the clamped value; the owner's stored shape
    // comes back through setShape.
    setShape(edited);
    if (set) set(edited);
}

void CellShapeFields::build() {
    // Later, not now: the field whose commit asked for the new rows may still be on the stack.
    while (form->rowCount() > 0) {
        // takeRow gives up the row without deleting its widgets, so the items and the widgets both
        // have to be disposed of here.
        const QFormLayout::TakeRowResult taken = form->takeRow(0);
        for (QLayoutItem* item : {taken.labelItem, taken.fieldItem}) {
            if (!item) continue;
            if (QWidget* w = item->widget()) {
                // Hidden at once, because the old widget is still a child of this one until the
                // event loop deletes it and would otherwise be drawn among the new rows.
                w->hide();
                w->deleteLater();
            }
            // Deletes the layout item only; the widget it held is not owned by it.
            delete item;
        }
    }
    fields.clear();
    labels.clear();
    // plan, fields and labels must describe the same rows, so all three are renewed together
    // before refresh reads them.
    plan = shapeFieldRows(shown, cells);
    for (const ShapeRowPlan& row : plan) {
        QWidget* field = makeField(row.row);
        field->setObjectName(shapeRowObjectName(row.row));
        field->setToolTip(row.help);
        auto* label = new QLabel(row.label, this);
        label->setToolTip(row.help);
        // Long labels ("Rings, from the inside out") take two lines in a narrow popover.
        label->setWordWrap(true);
        label->setFixedWidth(kShapeLabelWidth);
        form->addRow(label, field);
        fields[row.row] = field;
        labels[row.row] = label;
    }
    // Needed even for new widgets: the pickers, the check box and the read-only text are made
    // without a value.
    refresh();
}

// Makes the editor for a row. The type chosen here must match the cast for the same row in
// refresh. Each callback copies shown at the moment of the commit, not when the field is made, so
// edits made meanwhile in other rows are kept.
QWidget* CellShapeFields::makeField(ShapeRow row) {
    // Serves every length row: the value is clamped here, and assign says which member takes it.
    // assign is captured by value because the callback outlives this call.
    const auto lengthField = [this](double metres, auto assign) {
        auto* field = new LengthField(metres, 2, unit, [this, assign](double v) {
            CellShape edited = shown;
            assign(edited, clampShapeLength(v));
            write(edited);
        }, this);
        field->setFixedWidth(76);
        return field;
    };
    // Unlike lengths, angles are not clamped here: sweep and start have different clamps, so each
    // assign applies its own.
    const auto angleField = [this](double degrees, auto assign) {
        auto* field = new NumberField(degrees, QStringLiteral("\u00B0"), 0, [this, assign](double v) {
            CellShape edited = shown;
            assign(edited, v);
            write(edited);
        }, this);
        field->setFixedWidth(66);
        return field;
    };
    const auto picker = [this](const QStringList& choices, auto choose) {
        auto* box = new QComboBox(this);
        box->addItems(choices);
        // activated fires only when the user picks an entry, so setCurrentIndex in refresh does
        // not come back as an edit.
        connect(box, &QComboBox::activated, this, [this, choose](int i) {
            CellShape edited = shown;
            choose(edited, i);
            write(edited);
        });
        return box;
    };
    switch (row) {
    case ShapeRow::runs: {
        auto* field = new RunsField(shown.runs, [this](const std::vector<int>& runs) {
            CellShape edited = shown;
            edited.runs = runs;
            write(edited);
        }, this);
        field->setFixedWidth(130);
        return field;
    }
    // Two rows can edit one member under different labels: across and acrossBase both set
    // diameter, hole and acrossTop both set inner.
    case ShapeRow::across:
    case ShapeRow::acrossBase: return lengthField(shown.diameter, [](CellShape& s, double v) { s.diameter = v; });
    case ShapeRow::hole:
    case ShapeRow::acrossTop: return lengthField(shown.inner, [](CellShape& s, double v) { s.inner = v; });
    case ShapeRow::height: return lengthField(shown.height, [](CellShape& s, double v) { s.height = v; });
    case ShapeRow::around: return angleField(shown.sweep, [](CellShape& s, double v) { s.sweep = clampSweep(v); });
    case ShapeRow::start: return angleField(shown.start, [](CellShape& s, double v) { s.start = clampStart(v); });
    case ShapeRow::turns: {
        auto* field = new NumberField(shown.turns, QString(), 1, [this](double v) {
            CellShape edited = shown;
            edited.turns = clampTurns(v);
            write(edited);
        }, this);
        field->setFixedWidth(60);
        return field;
    }
    case ShapeRow::strings: {
        auto* field = new NumberField(double(shown.runs.size()), QString(), 0, [this](double v) {
            // The count is not stored by itself; it is the size of runs. A shape with three runs
            // shows 3, and a new number yields a shape with its runs worked out again from the
            // known cells or the cells now on each.
            write(withStringCount(shown, v, cells, cellsOnEachShown(shown)));
        }, this);
        field->setFixedWidth(60);
        return field;
    }
    case ShapeRow::cellsOnEach: {
        // With a known cell count this row is only text, filled in by refresh. Without one it is a
        // number to edit.
        if (cells) return Kit::text(QString(), Fonts::system(13.75), Color::textSecondary(), this);
        auto* field = new NumberField(cellsOnEachShown(shown), QString(), 0, [this](double v) {
            write(withCellsOnEach(shown, v));
        }, this);
        field->setFixedWidth(60);
        return field;
    }
    case ShapeRow::zigzag: {
        auto* box = new QCheckBox(this);
        // clicked, unlike toggled, stays silent when refresh calls setChecked, so filling the box
        // writes nothing back.
        connect(box, &QCheckBox::clicked, this, [this](bool on) {
            CellShape edited = shown;
            edited.zigzag = on;
            write(edited);
        });
        return box;
    }
    case ShapeRow::cellsRunAs:
        // The index is used as the enum value, here and in refresh, so the choices must be listed
        // in the order of CellShape::Wiring.
        return picker(wiringChoices(), [](CellShape& s, int i) { s = withWiring(s, CellShape::Wiring(i)); });
    // The second choice, index 1, means true, and the first means false; refresh maps them back
    // the same way. The next row does so for reversed.
    case ShapeRow::cellOneIs: return picker(cellOneIsChoices(shown.kind), [](CellShape& s, int i) { s.fromFarEnd = i == 1; });
    case ShapeRow::theyGo: return picker(theyGoChoices(shown.kind), [](CellShape& s, int i) { s.reversed = i == 1; });
    }
    // build uses the result without a null test, so a value outside the cases above still gets a
    // widget.
    return new QWidget(this);
}

// Puts the stored values into the existing widgets and works out the footer. The rows must be the
// ones build made: the casts below are unchecked, and a row missing from the map would yield a
// null widget.
void CellShapeFields::refresh() {
    plan = shapeFieldRows(shown, cells);
    for (const ShapeRowPlan& row : plan) {
        // The label is set again because a kept row can be worded differently for the new shape.
        if (QLabel* l = labels[row.row]) l->setText(row.label);
        QWidget* w = fields[row.row];
        switch (row.row) {
        case ShapeRow::runs: static_cast<RunsField*>(w)->setRuns(shown.runs); break;
        case ShapeRow::across:
        case ShapeRow::acrossBase: static_cast<LengthField*>(w)->setMeters(shown.diameter); break;
        case ShapeRow::hole:
        case ShapeRow::acrossTop: static_cast<LengthField*>(w)->setMeters(shown.inner); break;
        case ShapeRow::height: static_cast<LengthField*>(w)->setMeters(shown.height); break;
        case ShapeRow::around: static_cast<NumberField*>(w)->setValue(shown.sweep); break;
        case ShapeRow::start: static_cast<NumberField*>(w)->setValue(shown.start); break;
        case ShapeRow::turns: static_cast<NumberField*>(w)->setValue(shown.turns); break;
        case ShapeRow::strings: static_cast<NumberField*>(w)->setValue(double(shown.runs.size())); break;
        case ShapeRow::cellsOnEach:
            // cellsOnEach has two widget types, and the cast tells them apart: a label takes text,
            // otherwise it is the number field.
            if (auto* text = qobject_cast<QLabel*>(w)) text->setText(cellsOnEachText(shown));
            else static_cast<NumberField*>(w)->setValue(cellsOnEachShown(shown));
            break;
        case ShapeRow::zigzag: static_cast<QCheckBox*>(w)->setChecked(shown.zigzag); break;
        case ShapeRow::cellsRunAs: static_cast<QComboBox*>(w)->setCurrentIndex(int(shown.wiring)); break;
        case ShapeRow::cellOneIs: static_cast<QComboBox*>(w)->setCurrentIndex(shown.fromFarEnd ? 1 : 0); break;
        case ShapeRow::theyGo: static_cast<QComboBox*>(w)->setCurrentIndex(shown.reversed ? 1 : 0); break;
        }
    }
    const std::optional<ShapeFooter> said = shapeFieldsFooter(shown, cells, channelsPerCell);
    footer->setVisible(said.has_value());
    footer->setText(said ? said->text : QString());
    // Kept for footerWarns; no footer means no warning.
    warns = said && said->warning;
    Kit::setTextColor(footer, warns ? Color::warning() : Color::textSecondary());
}

std::vector<ShapeRow> CellShapeFields::rowsShown() const {
    std::vector<ShapeRow> rows;
    for (const ShapeRowPlan& row : plan) rows.push_back(row.row);
    return rows;
}

QString CellShapeFields::label(ShapeRow row) const {
    const auto found = labels.find(row);
    return found == labels.end() ? QString() : found->second->text();
}

QWidget* CellShapeFields::field(ShapeRow row) const {
    const auto found = fields.find(row);
    return found == fields.end() ? nullptr : found->second;
}

// isHidden looks at the footer's own flag, so the text is reported even before the window is
// shown.
QString CellShapeFields::footerText() const { return footer->isHidden() ? QString() : footer->text(); }
bool CellShapeFields::footerWarns() const { return warns; }

}  // namespace lumora
