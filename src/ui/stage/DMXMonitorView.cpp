/*
 * Shows the slot values of one universe as painted cells, with a universe picker and a status line
 * above and row numbers beside them. A timer pulls bytes through the values source into the grid.
 * Once a read brings nothing new and an engine is set, the timer stops and the frame watch waits
 * for frames to move, which starts the timer again. The show supplies the universe list, the owner
 * of a slot and the output state. Hover goes from the grid's mouse events up to the view, which
 * hands it back to the grid for the outline and rewrites the status line.
 */
#include "ui/stage/DMXMonitorView.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/LightingEngine.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {
// fromRgbF expects components from 0 to 1, so the model's colours must be fractions and not 0 to
// 255 values.
QColor monitorColor(const RGB& c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b)); }
}  // namespace

// Members are initialised in the header's order, so columns_ is already raised to at least 1 when
// the grid and the row numbers are built from it. Both must get the same count, or the numbers
// would stand beside the wrong rows.
DMXMonitorView::DMXMonitorView(int columns, QWidget* parent)
    : QWidget(parent),
      columns_(std::max(columns, 1)),
      picker_(new QComboBox(this)),
      state_(new QLabel(this)),
      grid_(new DMXMonitorGrid(columns_, this)),
      rows_(new DMXMonitorRows(columns_, this)),
      timer_(new QTimer(this)) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Color::panel());
    setPalette(pal);

    auto* title = new QLabel(QStringLiteral("DMX"), this);
    title->setFont(Fonts::system(15, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1").arg(Color::textPrimary().name()));
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Fixture names are the show's own text: never read as markup.
    state_->setTextFormat(Qt::PlainText);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 6, 12, 6);
    header->setSpacing(10);
    header->addWidget(title);
    header->addWidget(picker_);
    header->addStretch();
    header->addWidget(state_);
    auto* gridBox = new QHBoxLayout;
    gridBox->setContentsMargins(4, 0, 8, 8);
    gridBox->setSpacing(4);
    gridBox->addWidget(rows_);
    gridBox->addWidget(grid_, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addLayout(gridBox, 1);

    // activated fires for the operator's choice and not for setCurrentIndex, so rebuildPicker and
    // setUniverse can move the picker without coming back here.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(universes_.size())) setUniverse(universes_[size_t(index)]);
    });
    connect(grid_, &DMXMonitorGrid::hoverChanged, this, &DMXMonitorView::setHover);
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, &DMXMonitorView::poll);
    // The grid starts with an empty owner list, and its paintEvent draws nothing until the list
    // holds kSlots entries.
    updateOwners();
    updateHeader();
}

// The chosen universe stays even when the new list lacks it: the picker then shows no entry, and
// the correction waits for the next showEvent.
void DMXMonitorView::setShow(const ShowFile& show) {
    // Set at every change of the show: the scenes and presets, which it never shows, stay out.
    show_ = showWithoutStoredLooks(show);
    universes_ = DMXMonitorModel::universeList(show_);
    rebuildPicker();
    updateOwners();
    updateHeader();
}

void DMXMonitorView::setValuesSource(std::function<Bytes(int universe)> source) {
    source_ = std::move(source);
    refresh();
}

void DMXMonitorView::refresh() {
    grid_->setValues(source_ ? source_(universe_) : Bytes(DMXMonitorModel::kSlots, 0));
}

// A null engine is allowed. There are then no frames to wait for, so poll leaves the timer running
// while the view is shown.
void DMXMonitorView::setFrameSource(LightingEngine* engine) {
    engine_ = engine;
    framesMoved();
}

bool DMXMonitorView::polling() const { return timer_->isActive(); }

void DMXMonitorView::poll() {
    // Read first: a frame that moves after this rings the watch.
    const uint64_t moves = engine_ ? engine_->frameMoves() : 0;
    const Bytes before = grid_->values();
    refresh();
    // Equal bytes before and after the read mean that nothing moved during the last interval, so
    // reading on would only cost time. The watch calls framesMoved when there is something new.
    if (engine_ && grid_->values() == before) {
        timer_->stop();
        // The count from before the read is passed on. One taken here would miss a frame that
        // moved during the read, and the grid would stand still on old values.
        watch_.armAfter(*engine_, moves);
    }
}

// A ring while hidden can be dropped, because showEvent reads the values and starts the timer
// itself. With the timer running, the next tick picks the change up within 50 ms.
void DMXMonitorView::framesMoved() {
    if (!isVisible() || timer_->isActive()) return;
    refresh();
    timer_->start();
}

void DMXMonitorView::setUniverse(int universe) {
    if (universe == universe_) return;
    universe_ = universe;
    const auto at = std::find(universes_.begin(), universes_.end(), universe_);
    if (at != universes_.end()) picker_->setCurrentIndex(int(at - universes_.begin()));
    // Owners go first and the header last: with a slot under the pointer, updateHeader takes the
    // owner from the grid, which must already hold those of the new universe.
    updateOwners();
    refresh();
    updateHeader();
}

void DMXMonitorView::setHover(std::optional<int> slot) {
    // The grid reports each mouse move, so most calls repeat the slot. Returning here saves a read
    // of the values while the pointer stays inside one cell.
    if (slot == hover_) return;
    hover_ = slot;
    grid_->setHover(slot);
    updateHeader();
}

void DMXMonitorView::showEvent(QShowEvent*) {
    // The universe is corrected once, when the monitor appears.
    setUniverse(DMXMonitorModel::startingUniverse(universes_, universe_));
    // setUniverse returns early when the universe was already right, so the values are read here
    // in either case.
    refresh();
    timer_->start();
}

void DMXMonitorView::hideEvent(QHideEvent*) { timer_->stop(); }

void DMXMonitorView::rebuildPicker() {
    picker_->clear();
    for (int u : universes_) picker_->addItem(DMXMonitorModel::routeLabel(show_.output, u));
    const auto at = std::find(universes_.begin(), universes_.end(), universe_);
    // Adding to an empty combo box selects its first entry by itself, so the index is set even
    // when nothing matches, with -1 for no selection.
    picker_->setCurrentIndex(at == universes_.end() ? -1 : int(at - universes_.begin()));
}

void DMXMonitorView::updateOwners() { grid_->setOwners(DMXMonitorModel::slotOwners(show_, universe_)); }

void DMXMonitorView::updateHeader() {
    if (hover_) {
        // The value as it stood when the pointer arrived, not at every refresh.
        const Bytes values = source_ ? source_(universe_) : Bytes(DMXMonitorModel::kSlots, 0);
        // Hover counts slots from 1 and the lists from 0: slot 33 reads index 32. An index past
        // the end gives value 0 and no owner.
        const int i = *hover_ - 1;
        const int v = i < int(values.size()) ? values[size_t(i)] : 0;
        const auto& owners = grid_->owners();
        const std::optional<DMXMonitorModel::SlotOwner> owner =
            i < int(owners.size()) ? owners[size_t(i)] : std::nullopt;
        state_->setText(DMXMonitorModel::hoverText(*hover_, v, owner));
        state_->setFont(Fonts::monospacedDigits(13.75));
        state_->setStyleSheet(QStringLiteral("color: %1").arg(Color::textPrimary().name()));
    } else {
        const bool on = show_.output.enabled;
        state_->setText(DMXMonitorModel::outputStateText(on));
        state_->setFont(Fonts::system(12.5));
        state_->setStyleSheet(
            QStringLiteral("color: %1").arg(monitorColor(DMXMonitorModel::outputStateColor(on)).name()));
    }
}

DMXMonitorGrid::DMXMonitorGrid(int columns, QWidget* parent)
    : QWidget(parent), columns_(std::max(columns, 1)), values_(DMXMonitorModel::kSlots, 0) {
    // Without tracking, Qt sends move events only while a button is held, and hovering would
    // report nothing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(columns_ * 8, 64);
}

void DMXMonitorGrid::setOwners(std::vector<std::optional<DMXMonitorModel::SlotOwner>> owners) {
    owners_ = std::move(owners);
    update();
}

void DMXMonitorGrid::setValues(Bytes values) {
    // The view hands over values up to 20 times a second; equal ones must not cost a repaint.
    if (values == values_) return;
    values_ = std::move(values);
    update();
}

void DMXMonitorGrid::setHover(std::optional<int> slot) {
    if (slot == hover_) return;
    hover_ = slot;
    update();
}

const QStaticText& DMXMonitorGrid::valueText(int v) {
    if (valueTexts_.empty()) {
        valueTexts_.resize(256);
        for (int i = 0; i < 256; ++i) {
            valueTexts_[size_t(i)].setText(QString::number(i));
            valueTexts_[size_t(i)].setTextFormat(Qt::PlainText);
            // Prepared with the same font that paintEvent sets. Another font there would make Qt
            // lay the text out again and lose the gain.
            valueTexts_[size_t(i)].prepare(QTransform(), Fonts::monospacedDigits(9, QFont::Medium));
        }
    }
    return valueTexts_[size_t(std::clamp(v, 0, 255))];
}

const QStaticText& DMXMonitorGrid::slotNumberText(int slot) {
    if (slotTexts_.empty()) {
        slotTexts_.resize(DMXMonitorModel::kSlots);
        for (int i = 0; i < DMXMonitorModel::kSlots; ++i) {
            slotTexts_[size_t(i)].setText(QString::number(i + 1));
            slotTexts_[size_t(i)].setTextFormat(Qt::PlainText);
            slotTexts_[size_t(i)].prepare(QTransform(), Fonts::system(7));
        }
    }
    return slotTexts_[size_t(std::clamp(slot, 1, DMXMonitorModel::kSlots) - 1)];
}

void DMXMonitorGrid::paintEvent(QPaintEvent*) {
    const int n = DMXMonitorModel::kSlots;
    // The loop below indexes both lists up to kSlots, so a shorter one draws nothing at all.
    if (int(values_.size()) < n || int(owners_.size()) < n) return;
    QPainter p(this);
    const double w = width();
    const double h = height();
    // With 32 columns, 512 slots make 16 rows: a grid 400 high has cells of 25 and shows slot
    // numbers, one 320 high has cells of 20 and leaves them out. The lower limit of 1 avoids a
    // division by zero when there are more columns than slots.
    const double cellHeight = h / std::max(n / columns_, 1);
    const bool numbered = cellHeight > 22;
    const QFont numberFont = Fonts::system(7);
    const QFont valueFont = Fonts::monospacedDigits(9, QFont::Medium);
    const QColor gray(142, 142, 147);
    const QColor numberColor = Color::withOpacity(Color::textSecondary(), 0.6);
    const QColor zeroColor = Color::withOpacity(Color::textSecondary(), 0.5);
    for (int i = 0; i < n; ++i) {
        const auto r = DMXMonitorModel::cellRect(i, w, h, columns_);
        const QRectF rect(r.x, r.y, r.width, r.height);
        const auto& owner = owners_[size_t(i)];
        const int v = values_[size_t(i)];
        const QColor color = owner ? monitorColor(DMXMonitorModel::cellColor(owner->number)) : gray;
        p.fillRect(rect, owner ? Color::withOpacity(color, 0.12) : Color::withOpacity(Qt::white, 0.025));
        if (v > 0) {
            // The bar grows from the bottom edge: value 51 in a cell 24 high gives 24 × 51 / 255 =
            // 4.8.
            const double bar = rect.height() * v / 255.0;
            p.fillRect(QRectF(rect.left(), rect.bottom() - bar, rect.width(), bar), Color::withOpacity(color, 0.55));
        }
        if (numbered) {
            p.setFont(numberFont);
            p.setPen(numberColor);
            p.drawStaticText(QPointF(rect.left() + 2, rect.top() + 1), slotNumberText(i + 1));
        }
        // A zero is written, dimmed, only where a fixture owns the slot, so patched slots stand
        // out from free ones.
        if (v > 0 || owner) {
            const QStaticText& text = valueText(v);
            const QSizeF size = text.size();
            p.setFont(valueFont);
            p.setPen(v > 0 ? Color::textPrimary() : zeroColor);
            p.drawStaticText(rect.center() + QPointF(-size.width() / 2, -size.height() / 2 + (numbered ? 3 : 0)), text);
        }
    }
    // Drawn after all the cells, so that a neighbour's fill can't cover the outline.
    if (hover_ && *hover_ >= 1 && *hover_ <= n) {
        const auto r = DMXMonitorModel::cellRect(*hover_ - 1, w, h, columns_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Color::accent(), 1.5));
        p.drawRect(QRectF(r.x, r.y, r.width, r.height));
    }
}

void DMXMonitorGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    emit hoverChanged(DMXMonitorModel::slotAt(at.x(), at.y(), width(), height(), columns_));
}

void DMXMonitorGrid::leaveEvent(QEvent*) { emit hoverChanged(std::nullopt); }

DMXMonitorRows::DMXMonitorRows(int columns, QWidget* parent) : QWidget(parent), columns_(std::max(columns, 1)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFont(Fonts::monospacedDigits(9));
    // Only full rows get a number, matching the whole-number division in the grid's paintEvent: 32
    // columns give 1, 33 and so on to 481, while 100 columns stop at 401, since a row from 501
    // would need slot 600.
    for (int first = 1; first + columns_ - 1 <= DMXMonitorModel::kSlots; first += columns_) labels_ << QString::number(first);
}

QRectF DMXMonitorRows::labelRect(int row) const {
    // The grid's rows, cells one point lower than their row (the gap below).
    const double rowHeight = double(height()) / std::max<qsizetype>(labels_.size(), 1);
    return {0, row * rowHeight, double(width()), std::max(rowHeight - 1, 0.0)};
}

QSize DMXMonitorRows::sizeHint() const {
    return {fontMetrics().horizontalAdvance(QString::number(DMXMonitorModel::kSlots)) + 2, 64};
}

void DMXMonitorRows::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(Color::withOpacity(Color::textSecondary(), 0.8));
    for (int row = 0; row < int(labels_.size()); ++row)
        p.drawText(labelRect(row), Qt::AlignRight | Qt::AlignVCenter, labels_[row]);
}

}  // namespace lumora
