/*
 * Builds the card that edits one area of a canvas and sends its edits to the store. The
 * constructor lays out the fields from the canvas and area it is given, with fit and uses controls
 * for an allowed area and a notice for one kept out. Field edits go through replace(), which
 * changes a copy of the area and swaps it in by id. Changing the id also rewrites backdrops,
 * removal registers an undo step, and the placement row writes for itself. The card's own copies
 * are never refreshed, so it stands for the state it was built from.
 */
#include "ui/screens/editor/AreaRow.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/screens/editor/AreaPlacementRow.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/screens/editor/EditorParts.h"
#include "ui/screens/editor/SliceRow.h"

namespace lumora {

namespace {

namespace AR = AreaRowRules;

// Gives the menu its order and also turns a picked index back into a fit, so item i of the menu
// must stay entry i here.
constexpr ScreenFit kAreaFits[] = {ScreenFit::fit, ScreenFit::fill, ScreenFit::stretch, ScreenFit::none};

}  // namespace

QString AR::newID(const QString& typed, const ScreenCanvas& canvas, const QString& ownID) {
    // The area's own id is left out, so typing it again is no clash. With areas left and right,
    // editing left counts just right as taken.
    QSet<QString> others;
    for (const ScreenArea& a : canvas.areas)
        if (a.id != ownID) others.insert(a.id);
    return ScreenLayout::uniqueID(typed, others);
}

QStringList AR::offeredUses(const QStringList& uses) {
    QStringList offered;
    for (const auto& choice : ScreenArea::contentChoices)
        if (!uses.contains(QString::fromLatin1(choice.use))) offered << QString::fromLatin1(choice.use);
    return offered;
}

QStringList AR::withOwnUse(QStringList uses, const QString& typed) {
    // Spaces and tabs only, as the field's Return hands them over.
    qsizetype from = 0, to = typed.size();
    while (from < to && (typed[from] == u' ' || typed[from] == u'\t')) ++from;
    while (to > from && (typed[to - 1] == u' ' || typed[to - 1] == u'\t')) --to;
    // Two spaces, band and a tab give band. A text of blanks alone leaves both ends at the same
    // index, so the use is empty and the list comes back unchanged. The comparison minds case:
    // Band and band are two uses.
    const QString use = typed.mid(from, to - from);
    if (!use.isEmpty() && !uses.contains(use)) uses << use;
    return uses;
}

QString AR::fitTip(ScreenFit fit) {
    return QStringLiteral("How Kestrune fits its pictures here. ") + SliceRowRules::fitTip(fit) + u'.';
}

// The parameters hide the members of the same names in this body, while the callbacks run later
// and reach the members through this. For a kept-out area fit_, uses_ and own_ are never made, so
// their accessors return null.
AreaRow::AreaRow(ShowStore& store, const ScreenCanvas& canvas, const ScreenArea& area, bool selected,
                 std::vector<ScreenProblem> problems, std::function<void()> select, QWidget* parent)
    : CardFrame(parent), store(store), canvas(canvas), area(area), selected_(selected), select(std::move(select)) {
    setObjectName(QStringLiteral("areaCard"));
    setCard(Color::fromHex(0x1F2B36, selected ? 0.9 : 0.45),
            selected ? std::optional(Color::withOpacity(Color::accent(), 0.7)) : std::nullopt);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);

    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    name_ = new CommitField(area.name, 150, false, QString(), [this](const QString& n) { rename(n); }, this);
    first->addWidget(name_);
    id_ = new CommitField(area.id, 110, true, QString(), [this](const QString& t) { changeID(t); }, this);
    id_->setToolTip(QStringLiteral("Kestrune names it by this"));
    first->addWidget(id_);
    auto* content = new QWidget(this);
    content->setFixedWidth(200);
    content->setToolTip(QStringLiteral("Whether Kestrune may put words and pictures here"));
    auto* contentRow = new QHBoxLayout(content);
    contentRow->setContentsMargins(0, 0, 0, 0);
    contentRow->setSpacing(0);
    for (const auto& [kind, title] : {std::pair{ScreenArea::Content::allowed, "Content allowed"},
                                      std::pair{ScreenArea::Content::excluded, "Kept out"}}) {
        auto* b = new SegmentButton(QString(), content);
        b->setText(QString::fromLatin1(title));
        b->setCheckable(true);
        b->setChecked(area.content == kind);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A click emits clicked and setChecked doesn't, so marking the current choice writes
        // nothing. A click on the segment already chosen still calls setContent with its own kind.
        connect(b, &QAbstractButton::clicked, this, [this, k = kind] { setContent(k); });
        contentRow->addWidget(b);
        content_.emplace_back(kind, b);
    }
    first->addWidget(content);
    const bool allowed = area.content == ScreenArea::Content::allowed;
    if (allowed) {
        fit_ = new QComboBox(this);
        fit_->setFixedWidth(84);
        fit_->setAccessibleName(QStringLiteral("Fit"));
        for (ScreenFit f : kAreaFits) fit_->addItem(SliceRowRules::fitTitle(f), int(f));
        // A fit that isn't in the menu gives index -1, which leaves the box with no choice shown.
        fit_->setCurrentIndex(fit_->findData(int(area.fit)));
        fit_->setToolTip(AR::fitTip(area.fit));
        // activated comes from a person's pick, not from setCurrentIndex, so filling the box never
        // writes to the store.
        connect(fit_, &QComboBox::activated, this, [this](int i) { setFit(kAreaFits[i]); });
        first->addWidget(fit_);
    }
    first->addStretch(1);
    auto* trash = EditorParts::removeButton(QStringLiteral("Remove Area"), 14, this);
    connect(trash, &QToolButton::clicked, this, [this] { remove(); });
    remove_ = trash;
    first->addWidget(trash);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    // The index in this list is the number setCoordinate takes, so values and letters must both
    // stay in the order x, y, width, height.
    const double values[] = {area.rect.x, area.rect.y, area.rect.width, area.rect.height};
    const char* letters[] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i) {
        second->addWidget(
            EditorParts::text(QString::fromLatin1(letters[i]), 12.5, QFont::Normal, Color::textSecondary(), this));
        auto* field = new NumberField(values[i], QString(), 0, [this, i](double v) { setCoordinate(i, v); }, this);
        field->setFixedWidth(58);
        second->addWidget(field);
        rect_.push_back(field);
    }
    second->addWidget(EditorParts::text(QStringLiteral("px"), 12.5, QFont::Normal, Color::textSecondary(), this));
    if (!allowed) {
        QLabel* keptOut = EditorParts::text(AR::kKeptOut, 12.5, QFont::Normal, Color::textSecondary(), this);
        // Wraps rather than widen the card past the sheet.
        keptOut->setWordWrap(true);
        // A wrapping label could otherwise be squeezed into a very narrow column.
        keptOut->setMinimumWidth(120);
        second->addWidget(keptOut, 1);
    } else {
        // The uses take a line of their own, so chips never widen the card past the sheet.
        second->addStretch(1);
        column->addLayout(second);
        // The rectangle's line is already in the column, so the pointer moves on to a new layout.
        // The stretch and addLayout after this branch then finish whichever line came last.
        second = new QHBoxLayout;
        second->setSpacing(6);
        second->addWidget(EditorParts::text(QStringLiteral("For"), 12.5, QFont::Normal, Color::textSecondary(), this));
        if (area.uses.isEmpty())
            second->addWidget(
                EditorParts::text(QStringLiteral("anything"), 13.75, QFont::Normal, Color::textSecondary(), this));
        for (const QString& use : area.uses) {
            auto* chip = new CardFrame(this);
            chip->setCard(Color::withOpacity(Color::accent(), 0.18));
            auto* chipRow = new QHBoxLayout(chip);
            chipRow->setContentsMargins(7, 2, 7, 2);
            chipRow->setSpacing(3);
            chipRow->addWidget(EditorParts::text(ScreenArea::title(use), 12.5, QFont::Medium, Color::textPrimary(), chip));
            auto* x = new QToolButton(chip);
            x->setAutoRaise(true);
            x->setIcon(QIcon(Icons::pixmap(QStringLiteral("xmark"), Color::textPrimary(), 16)));
            x->setIconSize(QSize(8, 8));
            x->setAccessibleName(QStringLiteral("Remove ") + ScreenArea::title(use));
            // The use is captured by value, since the loop's reference is gone by the time of a
            // click.
            connect(x, &QToolButton::clicked, this, [this, use] { removeUse(use); });
            chipRow->addWidget(x);
            second->addWidget(chip);
        }
        uses_ = new QToolButton(this);
        uses_->setAutoRaise(true);
        uses_->setIcon(QIcon(Icons::pixmap(QStringLiteral("plus.circle"), Color::textPrimary(), 32)));
        uses_->setIconSize(QSize(14, 14));
        uses_->setToolTip(QStringLiteral("What Kestrune should put here. None: anything."));
        uses_->setPopupMode(QToolButton::InstantPopup);
        uses_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        auto* menu = new QMenu(uses_);
        // Holds just the choices the area lacks, which is what lets addUse append without a check.
        for (const QString& use : AR::offeredUses(area.uses))
            menu->addAction(ScreenArea::title(use), this, [this, use] { addUse(use); });
        uses_->setMenu(menu);
        second->addWidget(uses_);
        own_ = new QLineEdit(this);
        own_->setPlaceholderText(QStringLiteral("other"));
        own_->setFixedWidth(80);
        own_->setToolTip(QStringLiteral("A use of your own, as Kestrune will look for it"));
        // Return alone adds the use. Text left in the field when focus moves on is not taken.
        connect(own_, &QLineEdit::returnPressed, this, [this] { addOwnUse(); });
        second->addWidget(own_);
    }
    second->addStretch(1);
    column->addLayout(second);
    // Added for allowed and kept-out areas alike.
    placement_ = new AreaPlacementRow(store, canvas, area, this);
    column->addWidget(placement_);
    for (const ScreenProblem& p : problems) column->addWidget(EditorParts::problemLine(p, 12.5, this));
}

QAbstractButton* AreaRow::contentButton(ScreenArea::Content content) const {
    for (const auto& [c, b] : content_)
        if (c == content) return b;
    return nullptr;
}

void AreaRow::mousePressEvent(QMouseEvent* event) {
    // Calling an empty std::function throws, so a card built without a select callback must skip
    // it.
    if (event->button() == Qt::LeftButton && select) select();
    CardFrame::mousePressEvent(event);
}

// Writes one change of the area. The whole copy goes in, so entries the change leaves alone are
// written as this card holds them.
void AreaRow::replace(const std::function<void(ScreenArea&)>& change) {
    ScreenArea copy = area;
    change(copy);
    // The area is looked up by the id it had before the change. When changeID turns left into
    // stage, the copy already says stage but the canvas still knows it as left.
    const QString present = area.id;
    store.updateCanvas(canvas.id, [&](ScreenCanvas& c) {
        // An area that has left the canvas meanwhile is not added back.
        if (c.area(present)) c.replaceArea(copy, present);
    });
}

void AreaRow::rename(const QString& name) {
    replace([&](ScreenArea& a) { a.name = name; });
}

void AreaRow::changeID(const QString& typed) {
    // The taken ids come from the store's present canvas, not from the card's copy, which may lack
    // areas added since. The pointer is used only before the first write.
    const ScreenCanvas* now = store.show().screens.canvas(canvas.id);
    if (!now || !now->area(area.id)) return;
    const QString fresh = AR::newID(typed, *now, area.id);
    // Runs while the area in the store still has its old id, and is skipped when the id comes out
    // the same. The replace below runs either way.
    if (fresh != area.id) store.rewriteRenamedAreaBackdrops(canvas.id, area.id, fresh);
    replace([&](ScreenArea& a) { a.id = fresh; });
}

void AreaRow::setContent(ScreenArea::Content content) {
    replace([&](ScreenArea& a) { a.content = content; });
}

void AreaRow::setFit(ScreenFit fit) {
    replace([&](ScreenArea& a) { a.fit = fit; });
}

void AreaRow::setCoordinate(int which, double typed) {
    // The number is cast straight to a Coordinate, so that enum must count in the order of the
    // fields. A refused value gives no rectangle and writes nothing.
    const std::optional<ScreenRect> rect =
        SliceRowRules::withCoordinate(area.rect, SliceRowRules::Coordinate(which), typed);
    if (rect) replace([&](ScreenArea& a) { a.rect = *rect; });
}

void AreaRow::addUse(const QString& use) {
    replace([&](ScreenArea& a) { a.uses << use; });
}

void AreaRow::removeUse(const QString& use) {
    // Takes out every copy of the use, should the list hold it more than once.
    replace([&](ScreenArea& a) { a.uses.removeAll(use); });
}

void AreaRow::addOwnUse() {
    // The text is read before the field is cleared, and the field is emptied even when the text
    // then adds nothing. A kept-out card has no such field and counts as blank.
    const QString typed = own_ ? own_->text() : QString();
    if (own_) own_->clear();
    const QStringList uses = AR::withOwnUse(area.uses, typed);
    // A blank or repeated use leaves the list equal, and then the store isn't touched.
    if (uses != area.uses) replace([&](ScreenArea& a) { a.uses = uses; });
}

void AreaRow::remove() {
    // The whole layout is copied before the change, because the undo step needs it with the area
    // still in.
    const ScreenLayout before = store.show().screens;
    const ScreenCanvas* now = before.canvas(canvas.id);
    // Leaving here when the area is already gone also avoids an undo step that would undo nothing.
    if (!now || !now->area(area.id)) return;
    store.updateCanvas(canvas.id, [&](ScreenCanvas& c) { c.removeArea(area.id); });
    EditorParts::registerLayoutBack(store, before, AR::kRemoveStep);
}

}  // namespace lumora
