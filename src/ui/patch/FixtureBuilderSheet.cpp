/*
 * A dialog in which the operator types a fixture's channel table and gets a profile from it. The
 * one source of truth is form_: fields write into it, adding, removing or moving a line changes it
 * and has the rows made again, and refresh() works out sizes, visible parts and the Save button
 * from it. Rows find their line by id, since positions change. Save passes the finished profile to
 * the caller's function and closes the dialog only when that agrees.
 */
#include "ui/patch/FixtureBuilderSheet.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/inspector/CellLayoutEditor.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

namespace {

constexpr int kBuilderLineIdRole = Qt::UserRole + 7;

QString builderNumberText(double value) { return QLocale().toString(value, 'g', 6); }

// A number in the user's locale; anything else keeps the value it had.
QLineEdit* builderNumberField(double value, int width, std::function<void(double)> set, QWidget* parent) {
    auto* field = new QLineEdit(builderNumberText(value), parent);
    field->setFixedWidth(width);
    // Written when editing ends, with Enter or on leaving the field, so a half typed number is not
    // taken. The field is also the context object, so the connection ends with it.
    QObject::connect(field, &QLineEdit::editingFinished, field, [field, set = std::move(set)] {
        bool ok = false;
        const double v = QLocale().toDouble(field->text().trimmed(), &ok);
        if (ok) set(v);
    });
    return field;
}

}  // namespace

FixtureBuilder::FixtureBuilder(LengthUnit unit, Save save, QWidget* parent)
    : QDialog(parent), unit_(unit), saveAction_(std::move(save)) {
    setWindowTitle(QStringLiteral("Build a Fixture Profile"));
    setObjectName(QStringLiteral("fixtureBuilder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(Kit::text(QStringLiteral("Build a fixture profile"), Fonts::system(18.75, QFont::DemiBold), Color::textPrimary(), this));
    auto* explanation = Kit::text(QStringLiteral("Type the channel table from the fixture's manual, in order. Strobe channels are treated "
                                                 "as 0 = open, higher = faster; wheels and macros can be set by raw value later."),
                                  Fonts::system(13.75), Color::textSecondary(), this);
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    auto* identity = new QHBoxLayout;
    maker_ = new QLineEdit(form_.manufacturer, this);
    maker_->setPlaceholderText(QStringLiteral("Maker"));
    maker_->setFixedWidth(140);
    model_ = new QLineEdit(this);
    model_->setPlaceholderText(QStringLiteral("Model"));
    kind_ = new QComboBox(this);
    kind_->setFixedWidth(140);
    for (const auto& entry : fixtureKindNames) kind_->addItem(label(entry.value), int(entry.value));
    // Looked up by the stored enum value, not by position. The connection below uses activated,
    // which only the operator's choice sends, so filling the box does not write back into the
    // form.
    kind_->setCurrentIndex(kind_->findData(int(form_.kind)));
    identity->addWidget(maker_);
    identity->addWidget(model_, 1);
    identity->addWidget(kind_);
    column->addLayout(identity);
    connect(maker_, &QLineEdit::textChanged, this, [this](const QString& t) { form_.manufacturer = t; });
    connect(model_, &QLineEdit::textChanged, this, [this](const QString& t) {
        form_.model = t;
        refresh();
    });
    connect(kind_, &QComboBox::activated, this, [this] { form_.kind = FixtureKind(kind_->currentData().toInt()); });

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("builderChannels"));
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSpacing(1);
    // A drag moves the line in the form; the rows are made again from it.
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this, [this](const QModelIndex&, int from, int, const QModelIndex&, int to) {
        // Qt counts the target before the moved row is taken out: dragging row 0 below row 2
        // reports to = 3, which is position 2 afterwards, while moving up needs no correction. The
        // zero timer lets the list finish its own move first, as moveChannel() clears the list.
        QTimer::singleShot(0, this, [this, from, to] { moveChannel(from, to > from ? to - 1 : to); });
    });
    column->addWidget(list_, 1);

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("pixelCells"));
    QColor plate = Color::panel();
    plate.setAlphaF(0.4);
    // HexArgb keeps the alpha, which plain name() would drop: 0.4 becomes 66 in front of the
    // color. The selector names this box because QLabel is a QFrame too, and the labels inside
    // would otherwise get the plate as well.
    box->setStyleSheet(QStringLiteral("QFrame#pixelCells { background: %1; border-radius: 8px; }").arg(plate.name(QColor::HexArgb)));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(8, 8, 8, 8);
    boxColumn->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    cellsLabel_ = Kit::text(QString(), Fonts::system(15), Color::textPrimary(), box);
    cells_ = new QSpinBox(box);
    cells_->setObjectName(QStringLiteral("cellsStepper"));
    // Range before value: a spin box clamps to the range it has at that moment. Both are set
    // before valueChanged is connected, since refresh() reaches for widgets that are made further
    // down.
    cells_->setRange(1, FixtureBuildForm::kMaxCells);
    cells_->setValue(form_.cells);
    cells_->setToolTip(QStringLiteral("A bar whose LEDs are colored separately: the manual's per-cell channels, typed once below"));
    cellsFirst_ = new QCheckBox(QStringLiteral("Cells first"), box);
    cellsFirst_->setToolTip(QStringLiteral("The cells' channels come before the ones above (some bars put a master dimmer or strobe last)"));
    layoutButton_ = new QPushButton(box);
    layoutButton_->setObjectName(QStringLiteral("builderLayout"));
    layoutButton_->setToolTip(QStringLiteral("How the cells are laid out, and how big it is"));
    header->addWidget(cells_);
    header->addWidget(cellsLabel_);
    header->addWidget(cellsFirst_);
    header->addStretch(1);
    header->addWidget(layoutButton_);
    boxColumn->addLayout(header);
    count_ = Kit::text(QString(), Fonts::system(12.5), Color::textSecondary(), box);
    count_->setWordWrap(true);
    boxColumn->addWidget(count_);
    cellLines_ = new QWidget(box);
    // A container of its own, so refresh() can show or hide the cell lines together and
    // rebuildCellLines() can empty the layout without touching its neighbors.
    cellColumn_ = new QVBoxLayout(cellLines_);
    cellColumn_->setContentsMargins(0, 0, 0, 0);
    cellColumn_->setSpacing(4);
    boxColumn->addWidget(cellLines_);
    addCellChannel_ = Kit::button(QStringLiteral("Add a cell channel"), QStringLiteral("plus"), box);
    addCellChannel_->setFont(Fonts::system(12.5));
    boxColumn->addWidget(addCellChannel_, 0, Qt::AlignLeft);
    column->addWidget(box);
    connect(cells_, &QSpinBox::valueChanged, this, [this](int n) {
        form_.cells = n;
        refresh();
    });
    connect(cellsFirst_, &QCheckBox::toggled, this, [this](bool on) { form_.cellsFirst = on; });
    connect(layoutButton_, &QPushButton::clicked, this, [this] { openLayoutPopover(); });
    connect(addCellChannel_, &QPushButton::clicked, this, [this] {
        form_.addCellChannel();
        rebuildCellLines();
        refresh();
    });

    auto* tools = new QHBoxLayout;
    addChannel_ = Kit::button(QStringLiteral("Add channel"), QStringLiteral("plus"), this);
    connect(addChannel_, &QPushButton::clicked, this, [this] {
        form_.addChannel();
        rebuildChannels();
        refresh();
    });
    tools->addWidget(addChannel_);
    tools->addStretch(1);
    panTilt_ = new QWidget(this);
    auto* panTiltRow = new QHBoxLayout(panTilt_);
    panTiltRow->setContentsMargins(0, 0, 0, 0);
    panTiltRow->addWidget(Kit::text(QStringLiteral("Pan"), Fonts::system(13.75), Color::textPrimary(), panTilt_));
    pan_ = builderNumberField(form_.panRange, 50, [this](double v) { form_.panRange = v; }, panTilt_);
    panTiltRow->addWidget(pan_);
    panTiltRow->addWidget(Kit::text(QStringLiteral("Tilt"), Fonts::system(13.75), Color::textPrimary(), panTilt_));
    tilt_ = builderNumberField(form_.tiltRange, 50, [this](double v) { form_.tiltRange = v; }, panTilt_);
    panTiltRow->addWidget(tilt_);
    tools->addWidget(panTilt_);
    tools->addWidget(Kit::text(QStringLiteral("Beam \u00B0"), Fonts::system(13.75), Color::textPrimary(), this));
    beam_ = builderNumberField(form_.beam, 44, [this](double v) { form_.beam = v; }, this);
    tools->addWidget(beam_);
    column->addLayout(tools);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    save_ = new QPushButton(QStringLiteral("Save Profile"), this);
    save_->setDefault(true);
    Kit::setTint(save_, Color::accent(), Color::appBackground());
    save_->setStyleSheet(save_->styleSheet() + QStringLiteral("QPushButton:disabled { background: %1; color: %2; border-color: %1; }")
                                                   .arg(Color::raised().name(), Color::textSecondary().name()));
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] { saveProfile(); });

    rebuildChannels();
    rebuildCellLines();
    refresh();
}

// Builds one editor line for a channel or a cell channel and wires it to the form. The row is read
// only while building; later edits look it up again by id, as adding, removing or moving lines can
// shift or reallocate the vector and leave a reference dangling.
QWidget* FixtureBuilder::lineRow(FixtureBuildForm::Row& row, int position, bool cell) {
    auto* widget = new QWidget;
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(4, 2, 4, 2);
    auto* number = Kit::text(QString::number(position), Fonts::monospacedDigits(13.75), Color::textSecondary(), widget);
    number->setFixedWidth(24);
    line->addWidget(number);
    auto* name = new QLineEdit(row.name, widget);
    name->setPlaceholderText(QStringLiteral("Name"));
    name->setObjectName(QStringLiteral("lineName"));
    line->addWidget(name, 1);
    auto* function = new QComboBox(widget);
    function->setObjectName(QStringLiteral("lineFunction"));
    function->setFixedWidth(150);
    for (ChannelFunction f : cell ? FixtureBuildForm::cellFunctions() : FixtureBuildForm::rowFunctions()) function->addItem(label(f), int(f));
    function->setCurrentIndex(function->findData(int(row.function)));
    line->addWidget(function);
    const QUuid id = row.id;
    std::vector<FixtureBuildForm::Row>& lines = cell ? form_.cellChannels : form_.channels;
    // The vector can be held by reference because form_ belongs to the dialog, which also owns the
    // rows. The result is null for a line already removed whose row is still waiting to be taken
    // away, so callers test it.
    const auto find = [&lines, id]() -> FixtureBuildForm::Row* {
        for (auto& r : lines)
            if (r.id == id) return &r;
        return nullptr;
    };
    connect(name, &QLineEdit::textChanged, this, [find](const QString& t) {
        if (auto* r = find()) r->name = t;
    });
    connect(function, &QComboBox::activated, this, [this, find, function] {
        if (auto* r = find()) r->function = ChannelFunction(function->currentData().toInt());
        refresh();
    });
    // Cell lines get no Fine box; row.fine is left as it is for them.
    if (!cell) {
        auto* fine = new QCheckBox(QStringLiteral("Fine"), widget);
        fine->setObjectName(QStringLiteral("lineFine"));
        fine->setChecked(row.fine);
        fine->setToolTip(QStringLiteral("The low byte of the channel above it with the same function (16-bit pan, tilt, dimmer)"));
        connect(fine, &QCheckBox::toggled, this, [find](bool on) {
            if (auto* r = find()) r->fine = on;
        });
        line->addWidget(fine);
    }
    auto* remove = new QToolButton(widget);
    remove->setObjectName(QStringLiteral("lineRemove"));
    remove->setAutoRaise(true);
    remove->setIcon(QIcon(Icons::pixmap(QStringLiteral("minus.circle"), Color::textSecondary(), 32)));
    remove->setToolTip(QStringLiteral("Remove this channel"));
    connect(remove, &QToolButton::clicked, this, [this, &lines, id, cell] {
        // The line leaves the form at once, only the widgets wait. A second click before they go
        // finds no such id and removes nothing.
        lines.erase(std::remove_if(lines.begin(), lines.end(), [id](const auto& r) { return r.id == id; }), lines.end());
        // The button goes with its row: the rows are made again once it has returned.
        QTimer::singleShot(0, this, [this, cell] {
            cell ? rebuildCellLines() : rebuildChannels();
            refresh();
        });
    });
    line->addWidget(remove);
    return widget;
}

void FixtureBuilder::rebuildChannels() {
    // Clearing deletes the items along with the row widgets set on them, so anything that should
    // survive has to be in form_ already.
    list_->clear();
    for (size_t i = 0; i < form_.channels.size(); ++i) {
        auto* item = new QListWidgetItem(list_);
        item->setData(kBuilderLineIdRole, form_.channels[i].id);
        QWidget* row = lineRow(form_.channels[i], int(i) + 1, false);
        // The item has no text, so without this hint it would get the height of an empty line and
        // cut off the row's fields.
        item->setSizeHint(row->sizeHint());
        list_->setItemWidget(item, row);
    }
}

void FixtureBuilder::rebuildCellLines() {
    // The layout item handed back by takeAt() does not own its widget, so both are deleted. The
    // widget goes by deleteLater(), so one still handling an event is not destroyed under it.
    while (QLayoutItem* item = cellColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (size_t i = 0; i < form_.cellChannels.size(); ++i) cellColumn_->addWidget(lineRow(form_.cellChannels[i], int(i) + 1, true));
}

void FixtureBuilder::removeChannel(int index) {
    if (index < 0 || index >= int(form_.channels.size())) return;
    form_.channels.erase(form_.channels.begin() + index);
    rebuildChannels();
    refresh();
}

void FixtureBuilder::moveChannel(int from, int to) {
    const int n = int(form_.channels.size());
    if (from < 0 || from >= n) return;
    // A source outside the table is refused, but a target is pulled into it. For four lines the
    // largest target is 3, which is the end of the three left after the erase and still a valid
    // place to insert. With A B C D, moving 0 to 2 gives B C A D.
    to = std::clamp(to, 0, n - 1);
    FixtureBuildForm::Row moved = form_.channels[from];
    form_.channels.erase(form_.channels.begin() + from);
    form_.channels.insert(form_.channels.begin() + to, moved);
    rebuildChannels();
    refresh();
}

// Leaves the rows as they are, so it can run at each keystroke without taking the focus from the
// field being typed in.
void FixtureBuilder::refresh() {
    const bool pixels = form_.isPixelFixture();
    setFixedSize(680, form_.sheetHeight());
    list_->setMinimumHeight(form_.channelListMinimumHeight());
    cellsLabel_->setText(form_.cellsLabel());
    cellsFirst_->setVisible(pixels);
    layoutButton_->setVisible(pixels);
    layoutButton_->setText(FixtureBuildForm::layoutTitle(form_.layout));
    count_->setVisible(pixels);
    count_->setText(form_.cellCountText());
    Kit::setTextColor(count_, form_.isWiderThanAUniverse() ? Color::warning() : Color::textSecondary());
    cellLines_->setVisible(pixels);
    addCellChannel_->setVisible(pixels);
    panTilt_->setVisible(form_.movesHead());
    save_->setEnabled(form_.canSave());
    // Only the width has its reason told here; when canSave() fails for something else the tooltip
    // is empty.
    save_->setToolTip(form_.isWiderThanAUniverse()
                          ? QStringLiteral("%1 channels: more than a universe's 512, so it could never be patched.").arg(form_.slotCount())
                          : QString());
}

QFrame* FixtureBuilder::openLayoutPopover() {
    // One popover at a time. A Qt::Popup closes on a click outside it, and WA_DeleteOnClose then
    // frees it with the editor inside.
    if (popover_) popover_->close();
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("builderLayoutPopover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFixedWidth(330);
    popover->setAutoFillBackground(true);
    QPalette pal = popover->palette();
    pal.setColor(QPalette::Window, Color::panel());
    popover->setPalette(pal);
    popover->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(14, 14, 14, 14);
    auto* editor = new CellLayoutEditor(form_.cells, unit_, popover);
    // The builder's own copy: nothing here reaches the show.
    editor->layoutWritten = [this, editor](const CellLayout& layout) {
        form_.layout = layout;
        editor->display(form_.layout, form_.lengthMeters);
        refresh();
    };
    editor->lengthWritten = [this, editor](double length) {
        form_.lengthMeters = length;
        editor->display(form_.layout, form_.lengthMeters);
    };
    editor->display(form_.layout, form_.lengthMeters);
    column->addWidget(editor);
    popover->adjustSize();
    // Lines up the right edges, just under the button: at a button width of 90 the popover's 330
    // put its left edge 240 to the left of the button's. Global coordinates, since a popup is a
    // window of its own; adjustSize() comes first so that its size is settled.
    popover->move(layoutButton_->mapToGlobal(QPoint(layoutButton_->width() - popover->width(), layoutButton_->height())));
    popover->show();
    popover_ = popover;
    return popover;
}

CellLayoutEditor* FixtureBuilder::layoutEditor() const { return popover_ ? popover_->findChild<CellLayoutEditor*>() : nullptr; }

void FixtureBuilder::saveProfile() {
    if (!form_.canSave()) return;
    // A false answer leaves the dialog open with the table as typed; without a save function the
    // dialog just accepts.
    if (saveAction_ && !saveAction_(form_.makeProfile())) return;
    accept();
}

}  // namespace lumora
