/*
 * Lists a menu for each output the store reports as filled by video, then a row with a Clear
 * button for each black setting it reports as stale. Control runs in a circle: a menu or button
 * writes to the store and touches no row itself, and a change of the show or blind field brings
 * refresh, which builds the rows anew from the current look. A row therefore has no state that
 * must be kept in step with the store.
 */
#include "ui/screens/OutputIdleRows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/ElidedComboBox.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {

QLabel* idleRowsText(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Fonts::system(13.75));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QHBoxLayout* idleRowFrame(QWidget* row) {
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 0, 6, 0);
    line->setSpacing(8);
    auto* symbol = new QLabel(row);
    symbol->setPixmap(Icons::pixmap(QStringLiteral("film.stack"), Color::textSecondary(), 20));
    // Both kinds of row start with this fixed width, which keeps their texts on one left edge.
    symbol->setFixedWidth(34);
    symbol->setAlignment(Qt::AlignCenter);
    line->addWidget(symbol);
    return line;
}

}  // namespace

OutputIdleRows::OutputIdleRows(ShowStore& store, QWidget* parent) : QWidget(parent), store(store) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(4);
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show || f == ShowStore::Field::blind) refresh();
    });
    refresh();
}

QString OutputIdleRows::idleTitle(ScreenIdle idle) {
    // Any value other than black reads as the backdrop.
    return (idle == ScreenIdle::black ? QStringLiteral("Black") : QStringLiteral("The backdrop")) +
           QStringLiteral(" between videos");
}

QString OutputIdleRows::rowTip(const QString& name) {
    return QStringLiteral("What ") + name +
           QStringLiteral(" shows while no video from Kestrune fills it: the backdrop, or black. Saved with the look.");
}

QString OutputIdleRows::leftOverText(const QString& name) { return name + QStringLiteral(": black between videos, unused"); }

QString OutputIdleRows::leftOverTip(const QString& name) {
    return QStringLiteral("Saved while a video filled ") + name +
           QStringLiteral(". No video fills it now, so it shows the backdrop; this black comes back if one does again, "
                          "unless it\u2019s cleared.");
}

void OutputIdleRows::refresh() {
    // A row's own menu or button may be what changed the store: its widget goes later.
    for (Row& row : rows_) {
        // Deletion waits for the event loop, so the old row leaves the layout and is hidden at
        // once; otherwise it would stand among the new rows until then.
        column_->removeWidget(row.widget);
        row.widget->hide();
        row.widget->deleteLater();
    }
    rows_.clear();
    const std::vector<Backdrop>& backdrops = store.currentLook().backdrops;
    for (const ScreenOutput& o : store.videoFilledOutputs()) {
        Row row{o.id, true};
        // The call also stores the menu in the row it is given. The copy into the list comes after
        // that, so it holds both the widget and the menu.
        row.widget = filledRow(o, ShowStore::blackBetweenVideos(o.id, backdrops), row);
        column_->addWidget(row.widget);
        rows_.push_back(row);
    }
    // Added after the loop above, so left-over rows stand below the filled ones.
    for (const ScreenOutput& o : store.staleBlackOutputs(backdrops)) {
        Row row{o.id, false};
        row.widget = leftOverRow(o, row);
        column_->addWidget(row.widget);
        rows_.push_back(row);
    }
    // The rows decide how tall this widget wants to be, so the layout around it has to ask again.
    updateGeometry();
}

QWidget* OutputIdleRows::filledRow(const ScreenOutput& output, bool black, Row& row) {
    auto* widget = new QWidget(this);
    widget->setToolTip(rowTip(output.name));
    QHBoxLayout* line = idleRowFrame(widget);
    line->addWidget(idleRowsText(output.name, Color::textPrimary(), widget));
    line->addSpacing(4);
    auto* menu = new ElidedComboBox(widget);
    menu->setAccessibleName(output.name);
    // The menu takes the room the row has and ends its text in "…" there: grown to its words, it made the
    // inspector's card wider than its column.
    menu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    menu->setMinimumContentsLength(12);
    menu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The order of the two items is relied on twice below: index 0 is the backdrop and 1 is black,
    // both when the current choice is set and when a new one is read.
    menu->addItem(idleTitle(ScreenIdle::backdrop));
    menu->addItem(idleTitle(ScreenIdle::black));
    menu->setCurrentIndex(black ? 1 : 0);
    // This signal comes from the user's choice and not from setCurrentIndex, so building a row
    // writes nothing to the store. The id is captured by value because the output reference need
    // not last until the user acts.
    connect(menu, &QComboBox::activated, this,
            [this, id = output.id](int i) { store.setBlackBetweenVideos(i == 1, id); });
    line->addWidget(menu);
    row.menu = menu;
    return widget;
}

QWidget* OutputIdleRows::leftOverRow(const ScreenOutput& output, Row& row) {
    auto* widget = new QWidget(this);
    widget->setToolTip(leftOverTip(output.name));
    QHBoxLayout* line = idleRowFrame(widget);
    line->addWidget(idleRowsText(leftOverText(output.name), Color::textSecondary(), widget));
    // The stretch takes up the spare width and pushes the button to the right end.
    line->addStretch(1);
    line->addSpacing(4);
    auto* clear = new QPushButton(QStringLiteral("Clear"), widget);
    clear->setFont(Fonts::system(11.5));
    // Makes the same store call as choosing the backdrop in a filled row's menu. The row is not
    // removed here; that is left to the refresh that follows a store change.
    connect(clear, &QPushButton::clicked, this,
            [this, id = output.id] { store.setBlackBetweenVideos(false, id); });
    line->addWidget(clear);
    row.clear = clear;
    return widget;
}

}  // namespace lumora
