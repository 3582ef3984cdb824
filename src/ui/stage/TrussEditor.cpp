/*
 * Lists the show's rigging members in a dialog and writes each edit straight to the store. A
 * change of the show queues rebuild, which compares ids and kinds with the rows on screen, then
 * either refreshes the rider counts or lays down new rows. Filling a row with fields is separate
 * work: fillNearView does those around the scroll position at once, and fillBatch takes the rest
 * from zero timers. rows_, filled_ and shown run in step, so one index means the same member in
 * all three.
 */
#include "ui/stage/TrussEditor.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/stage/TrussFields.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/stage/TrussEdits.h"

namespace lumora {

namespace {

// Built on the first call and shared by the rows, in the order of the kind box. fillRow looks a
// member's kind up by its number, so a kind without an entry here would leave its box blank.
const std::vector<std::pair<Truss::Kind, QString>>& trussKindChoices() {
    static const std::vector<std::pair<Truss::Kind, QString>> choices{{Truss::Kind::truss, QStringLiteral("Truss")},
                                                                      {Truss::Kind::beam, QStringLiteral("Wooden beam")},
                                                                      {Truss::Kind::pipe, QStringLiteral("Pipe")},
                                                                      {Truss::Kind::unistrut, QStringLiteral("Unistrut")}};
    return choices;
}

QString ridersCount(size_t n) { return QStringLiteral("%1 on it").arg(n); }

}  // namespace

// The three ways of typing shown for feet are one length: 6 inches is half a foot, and 150 / 12 is
// 12.5.
QString trussEditorNote(LengthUnit units) {
    const bool imperial = units == LengthUnit::imperial;
    return (imperial ? QStringLiteral("Feet") : QStringLiteral("Meters")) +
           QStringLiteral(" from center stage on the floor: x to the audience’s right, y up, z toward the audience.") +
           (imperial ? QStringLiteral(" Type 12' 6\", 12.5 or 150\".") : QString()) +
           QStringLiteral(" Drag them on the stage in Edit Layout, too.");
}

TrussEditor::TrussEditor(ShowStore& store, std::shared_ptr<UndoRegistrar> undo, QWidget* parent)
    : QDialog(parent), store(store), undo(std::move(undo)), units(currentLengthUnit(store.settings())) {
    setObjectName(QStringLiteral("trussEditor"));
    setWindowTitle(QStringLiteral("Trusses & Beams"));
    setFixedSize(760, 460);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Color::appBackground());
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Trusses & Beams"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(Fonts::system(18.75, QFont::DemiBold));
    column->addWidget(title);
    auto* note = new QLabel(trussEditorNote(units), this);
    note->setObjectName(QStringLiteral("trussNote"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setFont(Fonts::system(13.75));
    note->setStyleSheet(QStringLiteral("color: #98A6B3;"));
    column->addWidget(note);

    scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget(scroll);
    // One sheet for all the rows: a style sheet of each row's own costs a style pass per row.
    holder->setStyleSheet(QStringLiteral("#trussRow { background: rgba(31, 43, 54, 128); border-radius: 8px; }"));
    list = new QVBoxLayout(holder);
    list->setContentsMargins(0, 0, 6, 0);
    list->setSpacing(10);
    // Keeps a short list at the top. It must stay the last item, as rebuild inserts each row just
    // before it.
    list->addStretch(1);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    done_ = new QPushButton(QStringLiteral("Done"), this);
    done_->setObjectName(QStringLiteral("trussDone"));
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(done_);
    column->addLayout(footer);

    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &TrussEditor::fillNearView);
    // Several changes in one turn queue several rebuilds; after the first, the others find the
    // same members and only refresh the counts.
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        // After the field that wrote has finished its own work, which may be this very signal.
        if (f == ShowStore::Field::show) QTimer::singleShot(0, this, &TrussEditor::rebuild);
    });
    // Last, as it needs the list and the scroll area. The dialog is still hidden, so only rows
    // near the top are filled here, and showEvent starts the batches.
    rebuild();
}

// Puts the fields into one empty row. A filled row is left alone, so scrolling, the batches and
// fillAll may ask for the same row. A member the store no longer has leaves its row empty.
void TrussEditor::fillRow(size_t index) {
    if (index >= rows_.size() || filled_[index]) return;
    const Truss* member = store.truss(shown[index].first);
    if (!member) return;
    const Truss truss = *member;
    filled_[index] = true;
    // It keeps the height it stood at while empty: its fields show a moment after the sheet is.
    QWidget* row = rows_[index];
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    ShowStore* s = &store;
    // The handlers keep the id and go to the store when they run; the copy above only gives the
    // fields their first values.
    const QUuid id = truss.id;

    auto* top = new QHBoxLayout;
    auto* name = new QLineEdit(truss.name);
    name->setObjectName(QStringLiteral("trussName"));
    name->setPlaceholderText(label(truss.kind));
    name->setFixedWidth(150);
    name->setToolTip(QStringLiteral("What it’s called: on the stage, in the patch, and where fixtures are mounted"));
    connect(name, &QLineEdit::textEdited, name, [s, id](const QString& text) { s->renameTruss(id, text); });
    top->addWidget(name);
    auto* kind = new QComboBox;
    kind->setObjectName(QStringLiteral("trussKind"));
    kind->setAccessibleName(QStringLiteral("Kind"));
    kind->setFixedWidth(120);
    for (const auto& [k, title] : trussKindChoices()) kind->addItem(title, int(k));
    kind->setCurrentIndex(kind->findData(int(truss.kind)));
    // Answers only a choice made by the user. The kind is part of what rebuild compares, so a new
    // one ends in fresh rows with the fields that kind has.
    connect(kind, &QComboBox::activated, kind, [s, id, kind](int i) {
        const Truss* now = s->truss(id);
        if (!now) return;
        const Truss::Kind chosen = Truss::Kind(kind->itemData(i).toInt());
        if (chosen == now->kind) return;
        Truss edited = *now;
        edited.setKind(chosen);
        s->storeTruss(edited);
    });
    top->addWidget(kind);
    top->setSpacing(6);
    // The card's rows lead with a caption and end in room to spare; across a row of 760 points the
    // units say what the fields are, and the row's own spacer takes the room.
    const auto tight = [](QHBoxLayout* fields) {
        // takeAt hands the spacer over, so it is deleted here. The leading caption is only hidden
        // and stays in the layout, which gives a hidden widget no room.
        if (fields->count() > 0 && fields->itemAt(fields->count() - 1)->spacerItem()) delete fields->takeAt(fields->count() - 1);
        if (fields->count() > 0 && qobject_cast<QLabel*>(fields->itemAt(0)->widget())) fields->itemAt(0)->widget()->hide();
        return fields;
    };
    top->addLayout(tight(trussLengthRow(s, truss, units)));
    top->addLayout(tight(trussSectionRow(s, truss, units)));
    auto* riders = trussCaption(ridersCount(store.fixturesOn(id).size()));
    riders->setObjectName(QStringLiteral("trussRiders"));
    // refreshCounts reaches the label through this list, so the list must be emptied whenever the
    // rows go.
    counts.emplace_back(id, riders);
    top->addWidget(riders);
    top->addStretch(1);
    auto* remove = trussSymbolButton(QStringLiteral("trash"), QStringLiteral("Remove it; the fixtures on it stay where they are"));
    remove->setObjectName(QStringLiteral("removeTruss"));
    remove->setAutoRaise(true);
    remove->setIcon(QIcon(Icons::pixmap(QStringLiteral("trash"), Color::alert(), 32)));
    connect(remove, &QToolButton::clicked, this, [this, id] { removeTrussUndoably(store, undo, id); });
    top->addWidget(remove);
    column->addLayout(top);

    auto* ends = new QHBoxLayout;
    ends->setSpacing(14);
    ends->addWidget(trussEndRow(s, truss, true, units));
    ends->addWidget(trussEndRow(s, truss, false, units));
    ends->addStretch(1);
    column->addLayout(ends);
    if (rowHeight == 0) {
        // Polished, as it will be shown: the fields' fonts and frames set its height.
        row->ensurePolished();
        rowHeight = row->sizeHint().height();
    }
}

void TrussEditor::fillNearView() {
    if (rows_.empty()) return;
    if (!filled_[0]) fillRow(0);
    // Before the sheet is laid out the view's height is unknown: the sheet's own stands in for it.
    const int view = std::max(scroll->viewport()->height(), height());
    const int from = scroll->verticalScrollBar()->value();
    // With rows 80 high and a spacing of 10 the pitch is 90. Scrolled to 450 in a view of 460, the
    // first row is 450 / 90 = 5 and the last is (450 + 920) / 90 = 15, so rows 5 to 15 are filled.
    // The floor of 1 keeps the divisor above zero.
    const int pitch = std::max(1, rowHeight + list->spacing());
    const size_t first = size_t(std::max(0, from / pitch));
    const size_t last = size_t(std::max(0, (from + 2 * view) / pitch));
    for (size_t i = first; i <= last && i < rows_.size(); ++i) fillRow(i);
}

void TrussEditor::fillBatch() {
    // Cleared first, so that a new batch can be queued from here on.
    batchQueued = false;
    int left = 8;  // about a frame's worth
    // Starts from the top each time, and rows already filled do not count against the eight. With
    // 29 left it takes four turns: 8, 8, 8 and 5.
    for (size_t i = 0; i < rows_.size() && left > 0; ++i) {
        if (filled_[i]) continue;
        fillRow(i);
        --left;
    }
    // Hiding the dialog ends the chain; showEvent starts it again.
    if (std::find(filled_.begin(), filled_.end(), false) != filled_.end() && isVisible()) {
        batchQueued = true;
        QTimer::singleShot(0, this, &TrussEditor::fillBatch);
    }
}

void TrussEditor::fillAll() {
    for (size_t i = 0; i < rows_.size(); ++i) fillRow(i);
}

void TrussEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fillNearView();
    if (!batchQueued) {
        batchQueued = true;
        QTimer::singleShot(0, this, &TrussEditor::fillBatch);
    }
}

void TrussEditor::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fillNearView();
}

// Only label text changes, so a field with the focus is left alone. Rows still empty have no entry
// here and read their count when they are filled.
void TrussEditor::refreshCounts() {
    for (auto& [id, count] : counts) count->setText(ridersCount(store.fixturesOn(id).size()));
}

void TrussEditor::rebuild() {
    const std::vector<Truss>& trusses = store.show().trusses;
    std::vector<std::pair<QUuid, Truss::Kind>> now;
    // Names, lengths, sections and ends stay out of the comparison: writing one of them must not
    // replace the field it came from.
    for (const Truss& t : trusses) now.emplace_back(t.id, t.kind);
    // A field being typed in keeps its place; only members coming, going or changing kind rebuild.
    if (now == shown && !rows_.empty()) {
        refreshCounts();
        return;
    }
    if (now == shown && now.empty()) return;
    // The rows leave the layout now but are deleted later from the event loop. The labels in
    // counts belong to them, so that list is cleared as well.
    for (QWidget* r : rows_) {
        list->removeWidget(r);
        r->deleteLater();
    }
    rows_.clear();
    counts.clear();
    shown = std::move(now);
    for (size_t i = 0; i < trusses.size(); ++i) {
        auto* r = new QWidget;
        r->setObjectName(QStringLiteral("trussRow"));
        r->setAttribute(Qt::WA_StyledBackground);
        list->insertWidget(list->count() - 1, r);
        rows_.push_back(r);
    }
    // fillRow reads both shown and filled_, so both must match the new rows before any filling
    // starts.
    filled_.assign(rows_.size(), false);
    fillNearView();
    // The first row filled has told how tall a row is; the empty ones below take its height.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!filled_[i]) rows_[i]->setMinimumHeight(rowHeight);
    if (isVisible() && !batchQueued) {
        batchQueued = true;
        QTimer::singleShot(0, this, &TrussEditor::fillBatch);
    }
}

}  // namespace lumora
