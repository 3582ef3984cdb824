/*
 * Runs the drawing of a room in three steps: the room's outline, the stage's outline, then the
 * sizes. One RoomDrawing holds the outlines and sizes, and the canvas, buttons and size fields
 * change it and then call refresh, which sets the widgets again from that state. The traced
 * picture lives in the store instead: edits replace it there, and the store's signal leads back to
 * refresh. Files and dropped pictures are read through the trace reader, whose answer arrives in a
 * callback. The show's stage stays as it is until Done installs the result.
 */
#include "ui/room/RoomDrawingView.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include <QBuffer>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeData>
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
#include "ui/kit/CompactLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "model/show/SettingsStore.h"
#include "ui/room/PlanPreview.h"
#include "ui/room/RoomDrawingFinish.h"
#include "ui/room/TraceBar.h"
#include "ui/room/TraceReader.h"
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

// The outline drawn round the drawing while a file or picture is dragged over it.
class DropOutline : public QWidget {
public:
    explicit DropOutline(QWidget* parent) : QWidget(parent) {
        // The outline lies over the canvas, so it has to let the mouse through.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(roomViewAccent, 2));
        p.setBrush(Qt::NoBrush);
        // Inset by 4 so that the 2-wide pen stays inside the widget instead of being cut at its
        // edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 6, 6);
    }
};

// The file chooser's one filter: every picture this build reads, and PDFs.
QString traceFileFilter() {
    // Builds text such as "Pictures and PDFs (*.png *.jpg *.pdf)", the form QFileDialog splits
    // into patterns.
    QStringList patterns;
    for (const QByteArray& suffix : QImageReader::supportedImageFormats()) patterns << QStringLiteral("*.") + QString::fromLatin1(suffix);
    patterns << QStringLiteral("*.pdf");
    return QStringLiteral("Pictures and PDFs (%1)").arg(patterns.join(u' '));
}

}  // namespace

// Without a registrar of its own, the view registers its undo step in the store's history. In the
// initialisers and the body, `store`, `undo` and `unit` are the parameters, while the lambdas that
// capture `this` reach the members.
RoomDrawingView::RoomDrawingView(ShowStore* store, std::shared_ptr<UndoRegistrar> undo, LengthUnit unit,
                                 RoomDrawing::Step firstStep, std::optional<PlanShape> startingDeck, QWidget* parent)
    : QWidget(parent), store(store), undo(undo ? std::move(undo) : store->history()), unit(unit),
      drawing_(firstStep, std::move(startingDeck)) {
    setObjectName(QStringLiteral("roomDrawingView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, roomViewBackground);
    setPalette(pal);
    // The canvas is given a raw pointer to these keys, so this member has to keep them alive and
    // must not be replaced once the canvas is built. The fallback is built from the catalog alone,
    // with no settings behind it.
    keys = std::dynamic_pointer_cast<const KeyShortcutStore>(store->keys());
    if (!keys) keys = std::make_shared<KeyShortcutStore>(lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts"));
    // Comes before the canvas and the first refresh, which both work from the loaded drawing.
    drawing_.load(store->show().stage);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 12, 18, 12);
    header->setSpacing(14);
    // The order has to follow the enum's values: refresh finds the current step by comparing a
    // label's index with int(step).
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
    traceButton_ = new CompactLabel({QStringLiteral("Trace a picture…"), QStringLiteral("Trace…")},
                                    QStringLiteral("photo.on.rectangle"), this);
    traceButton_->setObjectName(QStringLiteral("roomTrace"));
    traceButton_->setBordered(true);
    traceButton_->setToolTip(QStringLiteral("A plan to draw over: a picture, or a page of a PDF (a permit set). Or drop one on "
                                            "the drawing. Shown only here, and only until Lumora quits."));
    // chooseTrace is looked up at the click, so it can be replaced after construction, for example
    // to give a path without opening a dialog. An empty path means the choice was cancelled.
    connect(traceButton_, &CompactLabel::clicked, this, [this] {
        const QString path = chooseTrace ? chooseTrace() : QString();
        if (!path.isEmpty()) loadTrace(path);
    });
    chooseTrace = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Trace a picture"), QString(), traceFileFilter());
    };
    header->addWidget(traceButton_);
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
    // This takes back steps of the drawing, not of the show. The button is hidden on the size
    // step, and Qt doesn't fire the shortcut of a hidden button.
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
    traceBar_ = new TraceBar(this, this);
    column->addWidget(traceBar_);
    traceBarLine = roomViewLine(this);
    column->addWidget(traceBarLine);
    traceReader_ = new TraceReader(this);

    area = new QStackedWidget(this);
    // The canvas edits this view's drawing_ in place and calls refresh through the callback, so
    // buttons and help follow each change.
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
    // A complaint about a size is cleared on leaving, or it would still stand there on the next
    // visit to the size step.
    connect(backButton, &QPushButton::clicked, this, [this] {
        showSizeProblem(QString());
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
        // Asked again here although refresh disables the button, so the step can't advance on an
        // outline that isn't ready.
        if (!drawing_.canGoNext()) return;
        drawing_.next();
        // The trace and its bar are out of sight on the size step, so moving it must not stay
        // switched on.
        if (drawing_.step() == RoomDrawing::Step::size) drawing_.setMovingTrace(false);
        refresh();
    });
    footer->addWidget(cancel);
    footer->addWidget(backButton);
    footer->addWidget(nextButton);
    column->addLayout(footer);
    // The aids live in the settings: a toggle here or on the stage changes the help and the canvas.
    connect(&store->settings(), &SettingsStore::changed, this, [this](const QString&) { refresh(); });
    // Trace edits write to the store without calling refresh themselves; this connection is what
    // brings them to the bar and the canvas.
    connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::drawingTrace) refresh();
    });
    setAcceptDrops(true);
    dropOutline = new DropOutline(this);
    // Gives the Clear and Next buttons, created without text, their first labels and sets which
    // widgets show.
    refresh();
}

// A size field that has the keyboard as the window goes commits on losing it, after this view's
// state is gone.
RoomDrawingView::~RoomDrawingView() {
    for (LengthField* f : sizeFields) f->blockSignals(true);
}

// Builds the size page: a fixed column of fields on the left, and the preview taking the rest of
// the width. It fills sizeFields, sizeProblem and preview_, which refresh uses, so it has to run
// before the first refresh.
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
        // The setter is called even for a size that is too small, and refresh then writes the
        // drawing's own values back into the fields. The sentence only tells the user why: 0.1 m
        // or less shows it, 0.5 m clears an earlier one.
        auto* field = new LengthField(0, 1, unit, [this, set = std::move(set)](double metres) {
            if (metres > 0.1) showSizeProblem(QString());
            else showSizeProblem(QStringLiteral("A size is more than 10 cm, so it stays as it was."));
            set(metres);
            refresh();
        }, line);
        // Text that can't be read as a length reaches neither the setter nor refresh; the sentence
        // is the only effect here.
        field->setOnUnreadable([this](const QString& typed) {
            showSizeProblem(QStringLiteral("“%1” isn’t a length, so the size stays as it was.").arg(typed));
        });
        field->setObjectName(name);
        field->setFixedWidth(120);
        // The order in which the rows are made is the order of the values in refresh, so a new or
        // moved row needs the same change there.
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
    sizeProblem = new QLabel(form);
    sizeProblem->setObjectName(QStringLiteral("roomSizeProblem"));
    sizeProblem->setWordWrap(true);
    sizeProblem->setFont(Fonts::system(13.75));
    sizeProblem->setStyleSheet(QStringLiteral("color: %1;").arg(Color::warning().name()));
    sizeProblem->hide();
    formColumn->addWidget(sizeProblem);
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

// An empty sentence hides the label, so callers use it to clear an earlier problem.
void RoomDrawingView::showSizeProblem(const QString& sentence) {
    sizeProblem->setText(sentence.isEmpty() ? QString() : QStringLiteral("\u26A0 ") + sentence);
    sizeProblem->setVisible(!sentence.isEmpty());
}

// The one place where the widgets are set from the drawing, the store and the aids. It can run at
// any time and more than once per change, so it should go on setting state outright rather than
// toggling it.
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
    traceButton_->setVisible(drawingStep);
    const std::optional<TracingImage>& trace = store->drawingTrace();
    // The bar needs both a step that is drawn on and a trace; its divider goes with it, or a stray
    // line would be left under the header.
    traceBar_->setVisible(drawingStep && trace);
    traceBarLine->setVisible(drawingStep && trace);
    traceBar_->refresh(trace, drawing_.movingTrace() && trace);
    undoButton->setVisible(drawingStep);
    aids_->setVisible(drawingStep);
    aidsDivider->setVisible(drawingStep);
    undoButton->setEnabled(drawing_.canUndo());
    clearButton->setVisible(drawingStep);
    clearButton->setText(step == RoomDrawing::Step::stage ? QStringLiteral("Clear the stage") : QStringLiteral("Clear the room"));
    clearButton->setEnabled(!drawing_.current().points.empty());
    area->setCurrentWidget(drawingStep ? static_cast<QWidget*>(canvas_) : sizeStep);
    if (!drawingStep) {
        // A size that was typed counts as typed, and the others follow the outlines. The height
        // has no outline to come from, so it is taken from the drawing itself.
        const PlanSizes::Resolved r = drawing_.sizes().resolved(drawing_.room(), drawing_.deck());
        const double values[] = {r.roomWidth, r.roomLength, drawing_.height(), r.stageWidth, r.stageDepth};
        for (int i = 0; i < sizeFields.size(); ++i) sizeFields[i]->setMeters(values[i]);
        // The preview gets the stage that the drawing would make out of the show's current one;
        // nothing is written to the store here.
        preview_->setStage(drawing_.previewStage(store->show().stage), unit);
    }
    RoomDrawing::HelpContext context;
    // The aids are read from the canvas at each refresh, so the help text names the mirror state
    // and axis now in force.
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

// Switching on is refused on the size step, where there is no canvas to drag the trace on;
// switching off works on any step.
void RoomDrawingView::setMovingTrace(bool on) {
    drawing_.setMovingTrace(on && drawing_.step() != RoomDrawing::Step::size);
    refresh();
}

// Reads the first page, numbered 0, and installs it when the answer comes. The current trace stays
// in place until then, and also if the answer is a problem.
void RoomDrawingView::loadTrace(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    traceReader_->read(path, 0, [this, path, name](TraceReader::Answer answer) {
        // An answer is either a sentence to show or a page, so this test has to come before the
        // page is taken out.
        if (const QString* problem = std::get_if<QString>(&answer)) return showTraceProblem(*problem);
        TraceReader::Page& page = std::get<TraceReader::Page>(answer);
        // The path is kept for a PDF alone, because turnPage reads the file again for each page.
        // It is made absolute so that a later change of working directory doesn't lose it.
        const std::optional<QString> pdf = page.isPDF ? std::optional<QString>(QFileInfo(path).absoluteFilePath()) : std::nullopt;
        installRead(name, pdf, {std::move(page.image), page.pageCount, page.isPDF}, std::move(page.negative));
    });
}

void RoomDrawingView::installRead(const QString& name, std::optional<QString> pdf, TracingImage::Loaded page,
                                  std::optional<QImage> negative) {
    // A new trace starts in the middle of the drawing's extent and is fitted to it: an extent from
    // 0 to 10 and 0 to 6 puts its centre at (5, 3).
    TracingImage t = TracingImage::made(std::move(page.image), name, std::move(pdf), page.pageCount, std::move(negative));
    const PlanBounds box = drawing_.extent();
    t.center = {(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
    t.fit(box.minX, box.maxX, box.minY, box.maxY);
    useTrace(std::move(t));
}

bool RoomDrawingView::takesDrops() const { return drawing_.step() != RoomDrawing::Step::size; }

// Tries the forms a drop can carry in turn: a local file, encoded picture bytes, then a decoded
// image. True means the drop was dealt with, either by starting a read or by showing the alert,
// and not that a trace was installed. False comes back on the size step or without data.
bool RoomDrawingView::dropTrace(const QMimeData* data) {
    if (!takesDrops() || !data) return false;
    // The first local file is taken and the rest are left. A web address is passed over, so a
    // picture dragged from a browser can still be used through its bytes below.
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        loadTrace(url.toLocalFile());
        return true;
    }
    // Picture bytes of any type this build reads, as a browser or a picture viewer hands them over.
    for (const QString& format : data->formats()) {
        if (!format.startsWith(QLatin1String("image/"))) continue;
        const QByteArray bytes = data->data(format);
        // A format can be announced without delivering bytes; the next one may still do so.
        if (bytes.isEmpty()) continue;
        traceReader_->readData(bytes, [this](TraceReader::Answer answer) {
            if (const QString* problem = std::get_if<QString>(&answer)) return showTraceProblem(*problem);
            TraceReader::Page& page = std::get<TraceReader::Page>(answer);
            // With no PDF path and one page, turnPage has nothing to turn.
            installRead(QStringLiteral("Dropped picture"), std::nullopt, {std::move(page.image), 1, false}, std::move(page.negative));
        });
        return true;
    }
    // A picture handed over in this process's own form, already decoded.
    if (data->hasImage()) {
        QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) {
            // Encoded as PNG, which loses nothing of ordinary pixels, so that this form too goes
            // through the reader and gets the same answer, negative included.
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            traceReader_->readData(bytes, [this](TraceReader::Answer answer) {
                if (const QString* problem = std::get_if<QString>(&answer)) return showTraceProblem(*problem);
                TraceReader::Page& page = std::get<TraceReader::Page>(answer);
                installRead(QStringLiteral("Dropped picture"), std::nullopt, {std::move(page.image), 1, false},
                            std::move(page.negative));
            });
            return true;
        }
    }
    showTraceProblem(QStringLiteral("Only a picture or a PDF can be traced."));
    return true;
}

// Moving is switched off before the store changes, so a refresh set off by the store's signal
// already shows the new trace at rest.
void RoomDrawingView::useTrace(TracingImage trace) {
    drawing_.setMovingTrace(false);
    store->setDrawingTrace(std::move(trace));
    refresh();
}

void RoomDrawingView::turnPage(int by) {
    const std::optional<TracingImage>& trace = store->drawingTrace();
    if (!trace || !trace->pdf) return;
    // Added in 64 bits so that a large `by` can't overflow. Pages count from 0: with 3 pages,
    // going on from page 2 gives 3 and going back from page 0 gives -1, and both are left alone.
    const qint64 n = qint64(trace->page) + by;
    if (n < 0 || n >= trace->pageCount) return;
    // A copy, because `trace` refers into the store and may stand for something else by the time
    // the answer arrives.
    const QString file = *trace->pdf;
    traceReader_->read(file, int(n), [this, file, n](TraceReader::Answer answer) {
        if (const QString* problem = std::get_if<QString>(&answer)) return showTraceProblem(*problem);
        const std::optional<TracingImage>& now = store->drawingTrace();
        // Taken away or replaced by another file meanwhile: the page is dropped.
        if (!now || now->pdf != file) return;
        TraceReader::Page& page = std::get<TraceReader::Page>(answer);
        // Starts from the trace as it is now, not as it was when the read began, so moves, turns
        // and opacity changes made meanwhile survive. The page number changes together with the
        // picture it belongs to.
        TracingImage t = *now;
        t.page = int(n);
        t.image = std::move(page.image);
        // The old page's negative must not stay with the new picture, so one is worked out when
        // the reader brings none.
        t.negative = page.negative ? std::move(page.negative) : TracingImage::negativeOf(t.image);
        store->setDrawingTrace(std::move(t));
    });
}

// Changes a copy and hands it back whole, so the store sees one finished change and can announce
// it. Without a trace, `edit` isn't called.
void RoomDrawingView::editTrace(const std::function<void(TracingImage&)>& edit) {
    std::optional<TracingImage> t = store->drawingTrace();
    if (!t) return;
    edit(*t);
    store->setDrawingTrace(std::move(t));
}

void RoomDrawingView::zoomTrace(double factor) {
    // Zooms about the trace's own centre, so it grows or shrinks in place.
    editTrace([factor](TracingImage& t) { t.zoom(factor, t.center.x, t.center.y); });
}

void RoomDrawingView::turnTrace() {
    // Wraps round after a full turn: 3 goes to 0.
    editTrace([](TracingImage& t) { t.quarterTurns = (t.quarterTurns + 1) % 4; });
}

void RoomDrawingView::fitTrace() {
    const PlanBounds box = drawing_.extent();
    // Capturing the box by reference is enough, as editTrace calls the edit before it returns.
    editTrace([&box](TracingImage& t) { t.fit(box.minX, box.maxX, box.minY, box.maxY); });
}

void RoomDrawingView::setTraceInverted(bool on) {
    editTrace([on](TracingImage& t) { t.inverted = on; });
}

void RoomDrawingView::setTraceOpacity(double opacity) {
    // NaN has to be turned away first, since clamp would pass it through. The lower bound keeps
    // the trace visible: 0.02 becomes 0.1.
    if (!std::isfinite(opacity)) return;
    editTrace([opacity](TracingImage& t) { t.opacity = std::clamp(opacity, 0.1, 1.0); });
}

void RoomDrawingView::takeTraceAway() {
    drawing_.setMovingTrace(false);
    store->setDrawingTrace(std::nullopt);
    refresh();
}

// One alert is made on first need and reused, so a second problem replaces the sentence instead of
// stacking another window. open() returns at once, which lets the reader's callback finish;
// traceProblem_ stays set until the alert is dismissed.
void RoomDrawingView::showTraceProblem(const QString& sentence) {
    traceProblem_ = sentence;
    if (!traceAlert_) {
        traceAlert_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Can’t trace that"), QStringLiteral("Can’t trace that"),
                                      QMessageBox::Ok, this);
        traceAlert_->setObjectName(QStringLiteral("traceAlert"));
        traceAlert_->setWindowModality(Qt::WindowModal);
        // OK, Esc or closing the alert all clear the problem.
        connect(traceAlert_, &QMessageBox::finished, this, [this] { traceProblem_.reset(); });
    }
    traceAlert_->setInformativeText(sentence);
    traceAlert_->open();
}

void RoomDrawingView::setTargeted(bool on) {
    traceTargeted = on;
    if (on) {
        // Taken anew each time, because the area moves and changes height as the trace bar comes
        // and goes. Both widgets are children of this view, so the geometry fits without mapping.
        dropOutline->setGeometry(area->geometry());
        dropOutline->raise();
    }
    dropOutline->setVisible(on);
}

void RoomDrawingView::dragEnterEvent(QDragEnterEvent* e) {
    const QMimeData* data = e->mimeData();
    // What a URL points to isn't looked at yet; a file that can't be traced is answered with a
    // sentence after the drop.
    const bool carries = data && (data->hasUrls() || data->hasImage() || !data->formats().filter(QStringLiteral("image/")).isEmpty());
    if (!takesDrops() || !carries || !area->geometry().contains(e->position().toPoint())) return e->ignore();
    e->acceptProposedAction();
    setTargeted(true);
}

void RoomDrawingView::dragMoveEvent(QDragMoveEvent* e) {
    const bool over = takesDrops() && area->geometry().contains(e->position().toPoint());
    if (over) e->acceptProposedAction();
    else e->ignore();
    // The outline follows the pointer: it goes when the drag passes over the header or footer and
    // returns over the drawing.
    setTargeted(over);
}

void RoomDrawingView::dragLeaveEvent(QDragLeaveEvent*) { setTargeted(false); }

void RoomDrawingView::dropEvent(QDropEvent* e) {
    // Qt sends no leave event after a drop, so the outline has to be hidden here.
    setTargeted(false);
    // The position is tested first, so a drop on the header or footer doesn't start a read.
    if (!area->geometry().contains(e->position().toPoint()) || !dropTrace(e->mimeData())) return e->ignore();
    e->acceptProposedAction();
}

void RoomDrawingView::done() {
    // While the drawing can't be finished, the window stays open with the work in it.
    if (!finishRoomDrawing(*store, undo, drawing_)) return;
    window()->close();
}

}  // namespace lumora
