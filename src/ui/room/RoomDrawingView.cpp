#include "ui/room/RoomDrawingView.h"

#include <variant>

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "keys/KeyCombo.h"
#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "keys/StoreShortcuts.h"
#include "store/ShowStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/Fonts.h"
#include "model/show/SettingsStore.h"
#include "ui/room/PlanPreview.h"
#include "ui/room/RoomDrawingFinish.h"
#include "ui/stage/DrawingAidsControls.h"
#include "ui/stage/view/DrawingAids.h"

namespace lumora {

namespace {

const QColor roomViewBackground(0x08, 0x12, 0x1A);
const QColor roomViewDivider(0x2A, 0x38, 0x46);
const QColor roomViewDim(0x98, 0xA6, 0xB3);
const QColor roomViewBright(0xE8, 0xEE, 0xF3);
const QColor roomViewAccent(0x22, 0xD3, 0xEE);

QFrame* roomViewLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(roomViewDivider.name()));
    return line;
}

}  // namespace

RoomDrawingView::RoomDrawingView(ShowStore* store, std::shared_ptr<UndoRegistrar> undo, LengthUnit unit,
                                 RoomDrawing::Step firstStep, std::optional<PlanShape> startingDeck, QWidget* parent)
    : QWidget(parent), store(store), undo(undo ? std::move(undo) : store->history()), unit(unit),
      drawing_(firstStep, std::move(startingDeck)) {
    setObjectName(QStringLiteral("roomDrawingView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, roomViewBackground);
    setPalette(pal);
    keys = std::dynamic_pointer_cast<const KeyShortcutStore>(store->keys());
    if (!keys) keys = std::make_shared<KeyShortcutStore>(lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts"));
    drawing_.load(store->show().stage);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 12, 18, 12);
    header->setSpacing(14);
    for (RoomDrawing::Step step : {RoomDrawing::Step::room, RoomDrawing::Step::stage, RoomDrawing::Step::size}) {
        auto* item = new QHBoxLayout;
        item->setSpacing(6);
        auto* number = new QLabel(QString::number(int(step) + 1), this);
        number->setFixedSize(20, 20);
        number->setAlignment(Qt::AlignCenter);
        number->setFont(Fonts::system(13.75, QFont::Bold));
        auto* title = new QLabel(RoomDrawing::title(step), this);
        item->addWidget(number);
        item->addWidget(title);
        stepNumbers.append(number);
        stepTitles.append(title);
        if (step != RoomDrawing::Step::size) {
            auto* chevron = new QLabel(QStringLiteral("›"), this);
            chevron->setStyleSheet(QStringLiteral("color: %1;").arg(roomViewDim.name()));
            item->addWidget(chevron);
        }
        header->addLayout(item);
    }
    header->addStretch(1);
    aids_ = new DrawingAidsControls(store->settings(), true, false, this);
    aids_->setObjectName(QStringLiteral("roomAids"));
    header->addWidget(aids_);
    aidsDivider = new QFrame(this);
    auto* divider = aidsDivider;
    divider->setFixedSize(1, 16);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(roomViewDivider.name()));
    header->addWidget(divider);
    undoButton = new QPushButton(QStringLiteral("Undo"), this);
    undoButton->setObjectName(QStringLiteral("roomUndo"));
    undoButton->setShortcut(QKeySequence::Undo);
    connect(undoButton, &QPushButton::clicked, this, [this] {
        drawing_.undo();
        refresh();
    });
    clearButton = new QPushButton(this);
    clearButton->setObjectName(QStringLiteral("roomClear"));
    connect(clearButton, &QPushButton::clicked, this, [this] {
        drawing_.clear();
        refresh();
    });
    header->addWidget(undoButton);
    header->addWidget(clearButton);
    column->addLayout(header);
    column->addWidget(roomViewLine(this));

    area = new QStackedWidget(this);
    canvas_ = new PlanCanvas(&drawing_, store, keys.get(), unit, [this] { refresh(); }, area);
    area->addWidget(canvas_);
    sizeStep = makeSizeStep();
    area->addWidget(sizeStep);
    column->addWidget(area, 1);
    column->addWidget(roomViewLine(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(18, 12, 18, 12);
    footer->setSpacing(12);
    help = new QLabel(this);
    help->setObjectName(QStringLiteral("roomHelp"));
    help->setWordWrap(true);
    help->setFont(Fonts::system(13.75));
    help->setStyleSheet(QStringLiteral("color: %1;").arg(roomViewDim.name()));
    help->setMinimumWidth(320);
    help->setMaximumWidth(640);
    footer->addWidget(help, 1);
    footer->addSpacing(12);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("roomCancel"));
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QPushButton::clicked, this, [this] { window()->close(); });
    backButton = new QPushButton(QStringLiteral("Back"), this);
    backButton->setObjectName(QStringLiteral("roomBack"));
    connect(backButton, &QPushButton::clicked, this, [this] {
        drawing_.back();
        refresh();
    });
    nextButton = new QPushButton(this);
    nextButton->setObjectName(QStringLiteral("roomNext"));
    nextButton->setDefault(true);
    connect(nextButton, &QPushButton::clicked, this, [this] {
        if (drawing_.step() == RoomDrawing::Step::size) {
            done();
            return;
        }
        if (!drawing_.canGoNext()) return;
        drawing_.next();
        if (drawing_.step() == RoomDrawing::Step::size) drawing_.setMovingTrace(false);
        refresh();
    });
    footer->addWidget(cancel);
    footer->addWidget(backButton);
    footer->addWidget(nextButton);
    column->addLayout(footer);
    // The aids live in the settings: a toggle here or on the stage changes the help and the canvas.
    connect(&store->settings(), &SettingsStore::changed, this, [this](const QString&) { refresh(); });
    refresh();
}

QWidget* RoomDrawingView::makeSizeStep() {
    auto* page = new QWidget(area);
    page->setObjectName(QStringLiteral("roomSizeStep"));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(24);
    auto* form = new QWidget(page);
    form->setFixedWidth(280);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(14);
    const auto heading = [form](const QString& text) {
        auto* l = new QLabel(text, form);
        l->setFont(Fonts::system(13.75, QFont::DemiBold));
        l->setStyleSheet(QStringLiteral("color: %1;").arg(roomViewDim.name()));
        return l;
    };
    const auto sizeRow = [this, form](const QString& name, const QString& label, const QString& tip,
                                      std::function<void(double)> set) {
        auto* line = new QWidget(form);
        line->setToolTip(tip);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        auto* l = new QLabel(label, line);
        l->setFont(Fonts::system(15));
        l->setFixedWidth(70);
        auto* field = new LengthField(0, 1, unit, [this, set = std::move(set)](double metres) {
            set(metres);
            refresh();
        }, line);
        field->setObjectName(name);
        field->setFixedWidth(120);
        sizeFields.append(field);
        h->addWidget(l);
        h->addWidget(field);
        h->addStretch(1);
        return line;
    };
    auto* room = new QVBoxLayout;
    room->setSpacing(6);
    room->addWidget(heading(QStringLiteral("Room")));
    room->addWidget(sizeRow(QStringLiteral("roomWidth"), QStringLiteral("Width"), QStringLiteral("Wall to wall, where the room is widest"),
                            [this](double v) { drawing_.setRoomWidth(v); }));
    room->addWidget(sizeRow(QStringLiteral("roomLength"), QStringLiteral("Length"),
                            QStringLiteral("Front wall to back wall, where the room is longest"),
                            [this](double v) { drawing_.setRoomLength(v); }));
    room->addWidget(sizeRow(QStringLiteral("roomHeight"), QStringLiteral("Height"), QStringLiteral("Floor to ceiling"),
                            [this](double v) { drawing_.setHeight(v); }));
    auto* stage = new QVBoxLayout;
    stage->setSpacing(6);
    stage->addWidget(heading(QStringLiteral("Stage")));
    stage->addWidget(sizeRow(QStringLiteral("stageWidth"), QStringLiteral("Width"), QStringLiteral("Across the stage, where it's widest"),
                             [this](double v) { drawing_.setStageWidth(v); }));
    stage->addWidget(sizeRow(QStringLiteral("stageDepth"), QStringLiteral("Depth"), QStringLiteral("Back to front, where it's deepest"),
                             [this](double v) { drawing_.setStageDepth(v); }));
    formColumn->addLayout(room);
    formColumn->addLayout(stage);
    auto* note = new QLabel(QStringLiteral("Until a size is typed it follows the drawing, at the room’s scale."), form);
    note->setWordWrap(true);
    note->setFont(Fonts::system(12.5));
    note->setStyleSheet(QStringLiteral("color: %1;").arg(roomViewDim.name()));
    formColumn->addWidget(note);
    formColumn->addStretch(1);
    row->addWidget(form, 0, Qt::AlignTop);
    preview_ = new PlanPreview(page);
    row->addWidget(preview_, 1);
    return page;
}

void RoomDrawingView::refresh() {
    const RoomDrawing::Step step = drawing_.step();
    for (int i = 0; i < stepNumbers.size(); ++i) {
        const bool current = i == int(step);
        stepNumbers[i]->setStyleSheet(current ? QStringLiteral("color: black; background: %1; border-radius: 10px;").arg(roomViewAccent.name())
                                              : QStringLiteral("color: %1; background: #1F2B36; border-radius: 10px;").arg(roomViewDim.name()));
        stepTitles[i]->setFont(Fonts::system(16.25, current ? QFont::DemiBold : QFont::Normal));
        stepTitles[i]->setStyleSheet(QStringLiteral("color: %1;").arg((current ? roomViewBright : roomViewDim).name()));
    }
    const bool drawingStep = step != RoomDrawing::Step::size;
    undoButton->setVisible(drawingStep);
    aids_->setVisible(drawingStep);
    aidsDivider->setVisible(drawingStep);
    undoButton->setEnabled(drawing_.canUndo());
    clearButton->setVisible(drawingStep);
    clearButton->setText(step == RoomDrawing::Step::stage ? QStringLiteral("Clear the stage") : QStringLiteral("Clear the room"));
    clearButton->setEnabled(!drawing_.current().points.empty());
    area->setCurrentWidget(drawingStep ? static_cast<QWidget*>(canvas_) : sizeStep);
    if (!drawingStep) {
        const PlanSizes::Resolved r = drawing_.sizes().resolved(drawing_.room(), drawing_.deck());
        const double values[] = {r.roomWidth, r.roomLength, drawing_.height(), r.stageWidth, r.stageDepth};
        for (int i = 0; i < sizeFields.size(); ++i) sizeFields[i]->setMeters(values[i]);
        preview_->setStage(drawing_.previewStage(store->show().stage), unit);
    }
    RoomDrawing::HelpContext context;
    const DrawingSettings aidsNow = canvas_->aids();
    context.mirrors = aidsNow.mirrors;
    context.axis = aidsNow.line.axis;
    context.closeKey = keys->keyLabel(QStringLiteral("roomDrawing.close"));
    context.removeLastKey = keys->keyLabel(QStringLiteral("roomDrawing.removeLast"));
    help->setText(drawing_.helpText(context));
    backButton->setVisible(drawing_.canGoBack());
    nextButton->setText(drawingStep ? QStringLiteral("Next") : QStringLiteral("Done"));
    nextButton->setEnabled(drawingStep ? drawing_.canGoNext() : drawing_.canFinish());
    canvas_->update();
}

void RoomDrawingView::setMovingTrace(bool on) {
    drawing_.setMovingTrace(on && drawing_.step() != RoomDrawing::Step::size);
    refresh();
}

void RoomDrawingView::done() {
    if (!finishRoomDrawing(*store, undo, drawing_)) return;
    window()->close();
}

}  // namespace lumora
