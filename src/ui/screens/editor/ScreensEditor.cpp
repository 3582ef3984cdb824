/*
 * Shows the show's canvases, outputs and inputs in a modal-style sheet, with a list on the left,
 * the selected record's detail on the right and the problems found along the bottom. The outer
 * frame is built once; rebuild() replaces the middle and the footer from the store's current
 * layout. Edits are written to the store, whose change signal for the show leads back to
 * rebuild(), so the widgets hold no layout of their own. What must outlast a rebuild lives in
 * members: the selection, the selected area and whether the user has started. Return is handled
 * apart, so that committing a typed value doesn't also close the sheet.
 */
#include "ui/screens/editor/ScreensEditor.h"

#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/screens/editor/CanvasDetail.h"
#include "ui/screens/editor/EditorParts.h"
#include "ui/screens/editor/InputDetail.h"
#include "ui/screens/editor/OutputDetail.h"
#include "ui/screens/editor/StartPicker.h"

namespace lumora {

namespace {

namespace R = ScreensEditorRules;

// The line is a plain widget filled with the hairline colour, not a drawn frame, which makes it
// exactly one pixel thick in the chosen direction. The other dimension is left to the layout.
QFrame* editorDivider(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, Color::hairline());
    line->setPalette(p);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

// The palette colour alone paints nothing on a plain widget; the background fill has to be
// switched on with it.
void fillWith(QWidget* w, const QColor& color) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
}

// Wraps content so that it scrolls vertically only and follows the available width. The scroll
// area takes ownership of content, which is why callers may create it without a parent.
QScrollArea* editorScroll(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // Viewport and content stay unpainted so that the colour behind them shows, such as the panel
    // colour given to the sidebar's scroll area. This has to follow setWidget, which switches the
    // content's background fill on.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

// Blocks until the user answers, and returns true only for a click on the replace button. Cancel
// is both the default and the escape button, so Return right after opening, Escape or closing the
// box all keep the current screens.
bool askToReplace(QWidget* parent, ScreenTemplate which) {
    QMessageBox box(QMessageBox::Question, R::kConfirmTitle, R::kConfirmTitle, QMessageBox::NoButton, parent);
    box.setInformativeText(R::kConfirmMessage);
    box.setTextFormat(Qt::PlainText);
    QPushButton* replace = box.addButton(R::startFromButton(which), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == replace;
}

// What one sidebar row shows. Canvases, outputs and inputs are reduced to this so that a single
// loop can build the rows of all three.
struct RowFace {
    QString symbol;
    QString name;
    QString detail;
};

}  // namespace

// Builds the parts that stay for the sheet's lifetime and leaves two empty holders, one for the
// middle and one for the footer, which rebuild() fills. The selection handed in is shown by the
// first rebuild at the end.
ScreensEditor::ScreensEditor(ShowStore& store, std::optional<ScreensItem> selection, QWidget* parent, VistrelLink* link)
    : QDialog(parent), store(store), link_(link), selection_(std::move(selection)) {
    // The question is asked through a callable member instead of a direct call, so the menu below
    // works with whatever is set there. An empty one counts as a refusal.
    confirmReplacing = [this](ScreenTemplate which) { return askToReplace(this, which); };
    setWindowTitle(R::kTitle);
    // Sees each key before its field does (see keyPressEvent); ends with the sheet.
    qApp->installEventFilter(this);
    setFixedSize(1040, 720);
    fillWith(this, Color::appBackground());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(18, 12, 18, 12);
    headerRow->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(EditorParts::text(R::kTitle, 18.75, QFont::DemiBold, Color::textPrimary(), header));
    auto* explanation = EditorParts::text(R::kExplanation, 13.75, QFont::Normal, Color::textSecondary(), header);
    explanation->setWordWrap(true);
    titles->addWidget(explanation);
    headerRow->addLayout(titles, 1);
    startOver_ = new QToolButton(header);
    startOver_->setText(R::kStartOver);
    startOver_->setToolTip(R::kStartOverTip);
    startOver_->setAutoRaise(true);
    startOver_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    startOver_->setIcon(QIcon(Icons::pixmap(QStringLiteral("arrow.counterclockwise"), Color::textPrimary(), 32)));
    // The button has no action of its own: pressing it opens the menu of templates at once.
    startOver_->setPopupMode(QToolButton::InstantPopup);
    auto* templatesMenu = new QMenu(startOver_);
    for (ScreenTemplate t : R::templates()) {
        // The template is captured by value because the loop variable is gone when the menu is
        // used. Replacing from here asks first, unlike the start picker, which goes through
        // startFrom without a question.
        templatesMenu->addAction(R::templateTitle(t), this, [this, t] {
            if (confirmReplacing && confirmReplacing(t)) replaceWith(t);
        });
    }
    startOver_->setMenu(templatesMenu);
    headerRow->addWidget(startOver_, 0, Qt::AlignVCenter);
    column->addWidget(header);
    column->addWidget(editorDivider(Qt::Horizontal, this));

    // This layout stays while the widget inside it is exchanged, which keeps the middle between
    // the two dividers on every rebuild.
    middleHolder = new QVBoxLayout;
    middleHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(middleHolder, 1);
    column->addWidget(editorDivider(Qt::Horizontal, this));

    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(18, 10, 18, 10);
    footerRow->setSpacing(12);
    footerHolder = new QVBoxLayout;
    footerHolder->setContentsMargins(0, 0, 0, 0);
    footerRow->addLayout(footerHolder);
    footerRow->addStretch(1);
    footerRow->addWidget(EditorParts::text(R::kSaved, 12.5, QFont::Normal, Color::textSecondary(), this), 0,
                         Qt::AlignTop);
    done_ = new QPushButton(R::kDone, this);
    // Makes Return press Done wherever the dialog gets to handle the key; keyPressEvent holds it
    // back for typed fields.
    done_->setDefault(true);
    done_->setAutoDefault(true);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    footerRow->addWidget(done_, 0, Qt::AlignTop);
    column->addLayout(footerRow);

    // Other fields of the store don't affect this sheet, so only a change of the show redraws it.
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field field) {
        if (field == ShowStore::Field::show) rebuild();
    });
    rebuild();
}

// Looks at the mark as well as the focus, because committing a field can rebuild the sheet and
// hide that field before the key arrives here. The focus is then no longer in a line edit, and
// without the mark the same Return would press Done.
void ScreensEditor::keyPressEvent(QKeyEvent* event) {
    // Return in a typed field commits that field; only elsewhere does it press Done.
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Reads and clears the mark in one step, so it can affect one key press at most, whichever key
    // this is.
    const bool fromField = std::exchange(returnFromField_, false);
    if (isReturn && (fromField || qobject_cast<QLineEdit*>(focusWidget()))) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Only watches: the event always goes on to the base class. Being installed on the application, it
// sees events of every object, so the mark is limited to line edits that are descendants of this
// sheet in the same window. A field in a popup, which is a window of its own, doesn't set it.
bool ScreensEditor::eventFilter(QObject* watched, QEvent* event) {
    // A key that a child leaves passes through here again for each parent on its way up, so only the
    // field's own delivery sets the mark; the key's release ends it whoever took the key.
    if (event->type() == QEvent::KeyRelease) {
        returnFromField_ = false;
    } else if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched) &&
               isAncestorOf(static_cast<QWidget*>(watched))) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) returnFromField_ = true;
    }
    return QDialog::eventFilter(watched, event);
}

// The selected area belongs to the selected canvas, so it is dropped when the item changes and
// kept when the same item is chosen again. The comparison has to come before the move, which
// empties the argument. The sheet is redrawn in both cases.
void ScreensEditor::setSelection(std::optional<ScreensItem> item) {
    if (item != selection_) selectedArea_.reset();
    selection_ = std::move(item);
    rebuild();
}

// Called by the start picker. started_ is set first because rebuild() passes it on when deciding
// whether to show the picker again.
void ScreensEditor::startFrom(ScreenTemplate which) {
    started_ = true;
    // Starting empty writes nothing to the store, so no change signal would redraw the sheet; it
    // is done here directly.
    if (which == ScreenTemplate::empty) {
        rebuild();
        return;
    }
    replaceWith(which);
}

// Swaps all three lists in one call to the store, using a template fitted to the current stage. It
// doesn't ask, so a caller that could overwrite the user's work has to confirm beforehand.
void ScreensEditor::replaceWith(ScreenTemplate which) {
    ScreenLayout fresh = R::templateLayout(which, store.show().stage);
    store.setScreens(std::move(fresh.canvases), std::move(fresh.outputs), std::move(fresh.inputs));
    // The lists of fresh have been moved away by now, so the new selection is worked out from what
    // the store holds.
    setSelection(R::selectionAfterReplacing(store.show().screens));
}

// Adds to the store first and selects by the id of the returned record, so the rebuild in
// setSelection finds the new canvas in the layout. The other two add methods work in the same
// order.
void ScreensEditor::addCanvas() {
    const ScreenCanvas added = store.addCanvas(QStringLiteral("Screen"), 1920, 1080);
    setSelection(ScreensItem::ofCanvas(added.id));
}

// The new output starts as a display with both further device values unset, so it isn't tied to a
// particular one yet.
void ScreensEditor::addOutput() {
    const ScreenDevice display{ScreenDevice::Kind::display, std::nullopt, std::nullopt};
    const ScreenOutput added = store.addOutput(QStringLiteral("Output"), display, 1920, 1080);
    setSelection(ScreensItem::ofOutput(added.id));
}

void ScreensEditor::addInput() {
    const ScreenDevice deckLink{ScreenDevice::Kind::deckLink, std::nullopt, std::nullopt};
    const ScreenInput added = store.addInput(QStringLiteral("Input"), deckLink);
    setSelection(ScreensItem::ofInput(added.id));
}

// Returns null while the start picker is shown, since the sidebar and its buttons don't exist
// then. The pointer is good only until the next rebuild.
QAbstractButton* ScreensEditor::addButton(ScreensItem::Kind kind) const {
    for (const auto& [k, b] : addButtons_)
        if (k == kind) return b;
    return nullptr;
}

// Finds the sidebar row by the item it stands for; null when the item isn't listed. Like the add
// buttons, rows are replaced on every rebuild, so the result shouldn't be kept.
QAbstractButton* ScreensEditor::row(const ScreensItem& item) const {
    for (const auto& [i, b] : rows_)
        if (i == item) return b;
    return nullptr;
}

// Throws away the middle and the footer and builds both anew from the store. The problems are
// worked out once and shared by sidebar, detail and footer, so the three agree. Layout and
// problems live only for this call or until the store changes, so the click handlers made from
// here must copy what they need and not hold references into them.
void ScreensEditor::rebuild() {
    const ScreenLayout& layout = store.show().screens;
    const std::vector<ScreenProblem> problems = layout.problems(&store.show().stage);
    startOver_->setVisible(!R::nothingSetUp(layout));

    // A commit field may be mid-signal when its edit redraws the sheet: old pieces go later.
    if (middle) {
        // Hidden at once because deleteLater waits for the event loop; until then the old piece
        // would be visible beside the new one.
        middle->hide();
        middle->deleteLater();
    }
    if (footer) {
        footer->hide();
        footer->deleteLater();
    }
    // These members point into the widgets just given up. They are cleared before building so that
    // the accessors can't return a button of the previous round, and so that rows don't pile up.
    addButtons_.clear();
    rows_.clear();
    problemRows_.clear();
    startPicker_ = nullptr;
    detail_ = nullptr;

    middle = new QWidget(this);
    auto* middleRow = new QHBoxLayout(middle);
    middleRow->setContentsMargins(0, 0, 0, 0);
    middleRow->setSpacing(0);
    // Either the picker or the sidebar with its detail fills the middle, never both. With the
    // picker, detail_ and the row lists stay empty.
    if (R::showsStartPicker(layout, started_)) {
        startPicker_ = new StartPicker([this](ScreenTemplate t) { startFrom(t); }, middle);
        middleRow->addWidget(startPicker_);
    } else {
        // Created without a parent because the scroll area adopts it a few lines further down.
        auto* sidebar = new QWidget;
        buildSidebar(sidebar, layout, problems);
        auto* sidebarScroll = editorScroll(sidebar, middle);
        sidebarScroll->setFixedWidth(230);
        // The colour goes on the scroll area itself, since editorScroll leaves everything inside
        // it transparent.
        fillWith(sidebarScroll, Color::panel());
        middleRow->addWidget(sidebarScroll);
        middleRow->addWidget(editorDivider(Qt::Vertical, middle));
        middleRow->addWidget(buildDetail(layout, problems), 1);
    }
    middleHolder->addWidget(middle);

    footer = new QWidget(this);
    buildFooter(footer, layout, problems);
    footerHolder->addWidget(footer);
}

// Builds one block per section: a heading with its plus button, then a row for each record of that
// kind in the layout's order. A section without records still gets its heading, so the first one
// can be added.
void ScreensEditor::buildSidebar(QWidget* sidebar, const ScreenLayout& layout,
                                 const std::vector<ScreenProblem>& problems) {
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(14);
    for (const R::Section& section : R::sections()) {
        auto* sectionColumn = new QVBoxLayout;
        sectionColumn->setSpacing(4);
        auto* heading = new QWidget(sidebar);
        heading->setToolTip(section.tooltip);
        auto* headingRow = new QHBoxLayout(heading);
        headingRow->setContentsMargins(0, 0, 0, 0);
        headingRow->addWidget(EditorParts::text(section.title, 13.75, QFont::DemiBold, Color::textSecondary(), heading));
        headingRow->addStretch(1);
        auto* plus = new QToolButton(heading);
        plus->setAutoRaise(true);
        plus->setIcon(QIcon(Icons::pixmap(QStringLiteral("plus"), Color::textSecondary(), 32)));
        plus->setIconSize(QSize(14, 14));
        plus->setToolTip(R::kAddOne);
        plus->setAccessibleName(R::kAddOne);
        // The kind is copied into the handler because section refers to an element of a list that
        // is gone by the time of the click. The click leads to a rebuild that retires this very
        // button, which the delayed deletion there allows.
        connect(plus, &QToolButton::clicked, this, [this, kind = section.kind] {
            switch (kind) {
            case ScreensItem::Kind::canvas: addCanvas(); break;
            case ScreensItem::Kind::output: addOutput(); break;
            case ScreensItem::Kind::input: addInput(); break;
            }
        });
        headingRow->addWidget(plus);
        addButtons_.emplace_back(section.kind, plus);
        sectionColumn->addWidget(heading);

        // Gathers the rows of this section first, so that selection, warning mark and click are
        // handled in one place below whatever the kind.
        std::vector<std::pair<ScreensItem, RowFace>> records;
        switch (section.kind) {
        case ScreensItem::Kind::canvas:
            for (const ScreenCanvas& c : layout.canvases)
                records.push_back({ScreensItem::ofCanvas(c.id), {R::canvasSymbol(c), c.name, R::canvasDetail(c)}});
            break;
        case ScreensItem::Kind::output:
            for (const ScreenOutput& o : layout.outputs)
                records.push_back({ScreensItem::ofOutput(o.id), {R::outputSymbol(o), o.name, o.device.summary()}});
            break;
        case ScreensItem::Kind::input:
            for (const ScreenInput& i : layout.inputs)
                records.push_back({ScreensItem::ofInput(i.id), {R::kInputSymbol, i.name, i.device.summary()}});
            break;
        }
        for (const auto& [item, face] : records) {
            // Compared with the stored selection, so with nothing selected no row is highlighted.
            const bool selected = selection_ && *selection_ == item;
            auto* rowButton = new FaceButton(6, selected ? std::optional(Color::raised()) : std::nullopt,
                                             std::nullopt, sidebar);
            rowButton->setCheckable(false);
            rowButton->setAccessibleName(face.name);
            auto* rowLayout = new QHBoxLayout(rowButton);
            rowLayout->setContentsMargins(8, 5, 8, 5);
            rowLayout->setSpacing(8);
            rowLayout->addWidget(
                EditorParts::symbol(face.symbol, selected ? Color::accent() : Color::textSecondary(), 16, rowButton));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(1);
            texts->addWidget(EditorParts::text(face.name, 15, QFont::Medium, Color::textPrimary(), rowButton));
            texts->addWidget(EditorParts::text(face.detail, 12.5, QFont::Normal, Color::textSecondary(), rowButton));
            rowLayout->addLayout(texts);
            rowLayout->addStretch(1);
            // The warning triangle sits behind the stretch, at the row's right edge, and appears
            // only for items named by one of the current problems.
            if (R::isFlagged(problems, item))
                rowLayout->addWidget(EditorParts::symbol(QStringLiteral("exclamationmark.triangle.fill"),
                                                         Color::warning(), 12.5, rowButton));
            // The item is copied into the handler under its own name, as records ends with this
            // section while the button lives on.
            connect(rowButton, &QAbstractButton::clicked, this, [this, item = item] { setSelection(item); });
            sectionColumn->addWidget(rowButton);
            rows_.emplace_back(item, rowButton);
        }
        column->addLayout(sectionColumn);
    }
    // Takes up the spare height, so the sections stay together at the top of a tall sidebar.
    column->addStretch(1);
}

// Returns the widget for the right-hand side without a parent; adding it to the middle's layout
// gives it one. The item shown comes from R::shownItem, which gets both the selection and the
// layout, and each kind then looks its record up by id before building a view.
QWidget* ScreensEditor::buildDetail(const ScreenLayout& layout, const std::vector<ScreenProblem>& problems) {
    const std::optional<ScreensItem> shown = R::shownItem(selection_, layout);
    QString name;
    QString id;
    std::function<void(const QString&)> rename;
    if (shown) {
        switch (shown->kind) {
        case ScreensItem::Kind::canvas:
            if (const ScreenCanvas* c = layout.canvas(shown->id)) {
                name = c->name;
                rename = [this, canvasID = c->id](const QString& n) {
                    store.updateCanvas(canvasID, [&](ScreenCanvas& changed) { changed.name = n; });
                };
            }
            break;
        case ScreensItem::Kind::output:
            if (const ScreenOutput* o = layout.output(shown->id)) {
                name = o->name;
                rename = [this, output = *o](const QString& n) {
                    ScreenOutput changed = output;
                    changed.name = n;
                    store.updateOutput(output.id, changed);
                };
            }
            break;
        case ScreensItem::Kind::input:
            if (const ScreenInput* i = layout.input(shown->id)) {
                name = i->name;
                rename = [this, input = *i](const QString& n) {
                    ScreenInput changed = input;
                    changed.name = n;
                    store.updateInput(input.id, changed);
                };
            }
            break;
        }
        id = shown->id;
    }

    // Shared frame for the three kinds of detail: margins, the view at the top, spare height
    // below, all in a scroll area. makeDetail receives the content widget so that the view is
    // created as its child. detail_ points at the content, not at the scroll area around it.
    auto pane = [this](auto makeDetail) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(18, 18, 18, 18);
        column->addWidget(makeDetail(content));
        column->addStretch(1);
        detail_ = content;
        return editorScroll(content, nullptr);
    };
    // Given to the detail views so they can change what is selected; an empty item clears the
    // selection. It rebuilds the sheet, so the view that calls it is on its way out when the call
    // returns.
    auto select = [this](std::optional<ScreensItem> item) { setSelection(std::move(item)); };
    if (shown && shown->kind == ScreensItem::Kind::canvas) {
        if (const ScreenCanvas* c = layout.canvas(shown->id))
            return pane([&](QWidget* content) {
                // The selected area is kept by the sheet and handed back to each new view, because
                // the view itself doesn't survive a rebuild. The callback stores a new area every
                // time but redraws only when the view asks for it.
                return new CanvasDetail(store, *c, R::problemsFor(*shown, problems), select, content, selectedArea_,
                                        [this](const std::optional<QString>& area, bool redraw) {
                                            selectedArea_ = area;
                                            if (redraw) rebuild();
                                        });
            });
    }
    if (shown && shown->kind == ScreensItem::Kind::input) {
        if (const ScreenInput* i = layout.input(shown->id))
            return pane([&](QWidget* content) {
                return new InputDetail(store, *i, R::problemsFor(*shown, problems), select, content);
            });
    }
    if (shown && shown->kind == ScreensItem::Kind::output) {
        if (const ScreenOutput* o = layout.output(shown->id))
            return pane([&](QWidget* content) {
                // Outputs are the one kind whose view also gets link_, passed on as the
                // constructor received it.
                return new OutputDetail(store, link_, *o, R::problemsFor(*shown, problems), select, content);
            });
    }

    // Nothing to show: no item came back, or its id isn't in the layout. The pane then holds a
    // symbol and a hint, centred by equal stretches on either side.
    if (!rename) {
        auto* empty = new QWidget;
        auto* outer = new QVBoxLayout(empty);
        outer->addStretch(1);
        auto* symbolRow = new QHBoxLayout;
        symbolRow->addStretch(1);
        symbolRow->addWidget(
            EditorParts::symbol(QStringLiteral("rectangle.on.rectangle"), Color::textSecondary(), 30, empty));
        symbolRow->addStretch(1);
        outer->addLayout(symbolRow);
        outer->addSpacing(8);
        auto* text = EditorParts::text(R::kEmptyPane, 15, QFont::Normal, Color::textSecondary(), empty);
        text->setAlignment(Qt::AlignCenter);
        outer->addWidget(text);
        outer->addStretch(1);
        detail_ = empty;
        return empty;
    }

    // The record's own detail views fill this pane as they come; until then its name and problems.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    if (QWidget* list = EditorParts::problemList(R::problemsFor(*shown, problems), content)) column->addWidget(list);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(3);
    nameColumn->addWidget(EditorParts::text(QStringLiteral("Name"), 12.5, QFont::Normal, Color::textSecondary(), content));
    nameColumn->addWidget(new CommitField(name, 260, false, QStringLiteral("Name"), rename, content));
    nameRow->addLayout(nameColumn);
    auto* idColumn = new QVBoxLayout;
    idColumn->setSpacing(3);
    idColumn->addWidget(EditorParts::text(QStringLiteral("ID"), 12.5, QFont::Normal, Color::textSecondary(), content));
    auto* idLabel = EditorParts::text(id, 12, QFont::Normal, Color::textPrimary(), content);
    idLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    idColumn->addWidget(idLabel);
    nameRow->addLayout(idColumn);
    nameRow->addStretch(1);
    column->addLayout(nameRow);
    column->addStretch(1);
    detail_ = content;
    auto* scroll = editorScroll(content, nullptr);
    return scroll;
}

// Fills the footer with either one calm line or the list of problems. The early return keeps the
// two apart, so problemRows_ stays empty when there is nothing to report.
void ScreensEditor::buildFooter(QWidget* box, const ScreenLayout& layout, const std::vector<ScreenProblem>& problems) {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    if (problems.empty()) {
        auto* calm = new QWidget(box);
        auto* row = new QHBoxLayout(calm);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        // No problems in an empty layout is no achievement, so that case gets the neutral colour
        // and only a layout with something in it gets the good one.
        const QColor tint = R::nothingSetUp(layout) ? Color::textSecondary() : Color::ok();
        row->addWidget(EditorParts::symbol(R::calmFooterSymbol(layout), tint, 13.75, calm));
        row->addWidget(EditorParts::text(R::calmFooter(layout), 13.75, QFont::Normal, tint, calm));
        column->addWidget(calm);
        return;
    }
    const auto count = static_cast<qint64>(problems.size());
    column->addWidget(EditorParts::text(R::problemCount(count), 13.75, QFont::DemiBold, Color::warning(), box));
    // Stops at the row limit or at the last problem, whichever comes first; the count above still
    // gives the full number.
    for (qsizetype i = 0; i < std::min<qsizetype>(count, R::kProblemRows); ++i) {
        const ScreenProblem& p = problems[static_cast<size_t>(i)];
        auto* line = new FaceButton(4, std::nullopt, std::nullopt, box);
        line->setToolTip(R::kShowIt);
        auto* lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(0, 0, 0, 0);
        lineRow->addWidget(EditorParts::text(p.message, 13.75, QFont::Normal, Color::textPrimary(), line));
        // The item is worked out now and copied, because the problem list belongs to the rebuild
        // in progress and is gone when the line is clicked. Clicking selects the item the problem
        // is about, which brings up its detail.
        connect(line, &QAbstractButton::clicked, this, [this, item = R::itemOf(p)] { setSelection(item); });
        column->addWidget(line);
        problemRows_.push_back(line);
    }
    // Gets the total, not the rows left over, and decides by itself whether a closing line is
    // needed; without a text none is added.
    if (const std::optional<QString> more = R::moreProblems(count))
        column->addWidget(EditorParts::text(*more, 12.5, QFont::Normal, Color::textSecondary(), box));
}

}  // namespace lumora
