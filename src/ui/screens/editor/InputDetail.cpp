/*
 * Builds the form for one live input and writes its edits to the store. The controls call
 * rename(), changeID(), setKind() and setDevice(), and all but changeID() go through update(),
 * which changes a copy of the input and stores the whole record. That copy starts from the input
 * the form was built with, which the edits here do not alter. Changing the id and removing the
 * input also report a new selection through the callback, if one was given.
 */
#include "ui/screens/editor/InputDetail.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/screens/editor/DeviceFields.h"
#include "ui/screens/editor/EditorParts.h"

namespace lumora {

namespace {

// The returned layout has no parent yet: the caller must add it to another layout or set it on a
// widget. The given parent is for the caption label.
QVBoxLayout* inputCaptioned(const QString& caption, QWidget* control, QWidget* parent) {
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(EditorParts::text(caption, 12.5, QFont::Normal, Color::textSecondary(), parent));
    column->addWidget(control);
    return column;
}

// The order here is the order of the menu, and the chosen menu index is looked up in this list.
const std::vector<std::pair<ScreenDevice::Kind, QString>>& inputSources() {
    static const std::vector<std::pair<ScreenDevice::Kind, QString>> all{
        {ScreenDevice::Kind::deckLink, QStringLiteral("DeckLink SDI in")},
        {ScreenDevice::Kind::ndi, QStringLiteral("NDI")},
    };
    return all;
}

}  // namespace

InputDetail::InputDetail(ShowStore& store, const ScreenInput& input, std::vector<ScreenProblem> problems,
                         Select select, QWidget* parent)
    : QWidget(parent), store(store), input(input), select(std::move(select)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The list is null when there are no problems, so no empty gap is left at the top.
    if (QWidget* list = EditorParts::problemList(problems, this)) column->addWidget(list);

    auto* identity = new QHBoxLayout;
    identity->setSpacing(10);
    name_ = new CommitField(input.name, 200, false, QString(), [this](const QString& n) { rename(n); }, this);
    identity->addLayout(inputCaptioned(QStringLiteral("Name"), name_, this));
    // The caption and field share one box so that the tooltip answers over both.
    auto* idBox = new QWidget(this);
    idBox->setToolTip(QStringLiteral("Looks name it by this to show it"));
    id_ = new CommitField(input.id, 140, true, QString(), [this](const QString& t) { changeID(t); }, idBox);
    auto* idColumn = inputCaptioned(QStringLiteral("ID"), id_, idBox);
    idColumn->setContentsMargins(0, 0, 0, 0);
    idBox->setLayout(idColumn);
    identity->addWidget(idBox);
    identity->addStretch(1);
    auto* trash = EditorParts::removeButton(QStringLiteral("Remove"), 16, this);
    connect(trash, &QToolButton::clicked, this, [this] { remove(); });
    remove_ = trash;
    identity->addWidget(trash);
    column->addLayout(identity);

    auto* sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(10);
    source_ = new QComboBox(this);
    source_->setFixedWidth(150);
    source_->setAccessibleName(QStringLiteral("Comes from"));
    source_->setCurrentIndex(-1);
    for (const auto& [kind, title] : inputSources()) {
        source_->addItem(title);
        if (kind == input.device.kind) source_->setCurrentIndex(source_->count() - 1);
    }
    // QComboBox selects the first item added to an empty menu by itself. A device of a kind not
    // listed would therefore show as DeckLink, so the choice is cleared again after the loop.
    if (input.device.kind != ScreenDevice::Kind::deckLink && input.device.kind != ScreenDevice::Kind::ndi)
        source_->setCurrentIndex(-1);
    // activated fires on the user's choice and not on setCurrentIndex, so filling the menu writes
    // nothing to the store.
    connect(source_, &QComboBox::activated, this, [this](int i) { setKind(inputSources().at(size_t(i)).first); });
    sourceRow->addLayout(inputCaptioned(QStringLiteral("Comes from"), source_, this));
    device_ = new DeviceFields(input.device, true, [this](const ScreenDevice& d) { setDevice(d); }, this);
    sourceRow->addWidget(device_, 0, Qt::AlignBottom);
    sourceRow->addStretch(1);
    column->addLayout(sourceRow);

    auto* note = EditorParts::text(
        QStringLiteral("A live picture a look can put on a canvas, like the cameras on the wall at baptisms."), 13.75,
        QFont::Normal, Color::textSecondary(), this);
    note->setWordWrap(true);
    column->addWidget(note);
}

// The input's own id is left out of the taken ones, so committing it unchanged is no clash. With
// inputs cam1 and cam2, typing cam2 into the second is checked against cam1 alone.
QString InputDetail::newID(const QString& typed, const ScreenLayout& layout, const QString& ownID) {
    QSet<QString> existing;
    for (const ScreenInput& i : layout.inputs)
        if (i.id != ownID) existing.insert(i.id);
    return ScreenLayout::uniqueID(typed, existing);
}

// No former id is passed, as the id stays the same; changeID() is the one that passes it.
void InputDetail::update(const std::function<void(ScreenInput&)>& change) {
    ScreenInput changed = input;
    change(changed);
    store.updateInput(std::nullopt, changed);
}

void InputDetail::rename(const QString& name) {
    update([&](ScreenInput& i) { i.name = name; });
}

// The former id is kept because it is what the store needs to find the record being replaced. The
// selection comes last, when the input already stands under its new id.
void InputDetail::changeID(const QString& typed) {
    const QString former = input.id;
    const QString fresh = newID(typed, store.show().screens, former);
    ScreenInput changed = input;
    changed.id = fresh;
    store.rewriteRenamedInputBackdrops(former, fresh);
    store.updateInput(former, changed);
    if (select) select(ScreensItem::ofInput(fresh));
}

// The rest of the device is emptied, so a port chosen for DeckLink is not carried over to NDI.
void InputDetail::setKind(ScreenDevice::Kind kind) {
    update([&](ScreenInput& i) { i.device = ScreenDevice{kind, std::nullopt, std::nullopt}; });
}

void InputDetail::setDevice(const ScreenDevice& device) {
    update([&](ScreenInput& i) { i.device = device; });
}

void InputDetail::remove() {
    // A copy rather than a reference, since the removal changes the store's layout and undo needs
    // the one from before.
    const ScreenLayout before = store.show().screens;
    // An input already gone leaves no undo step behind.
    if (!before.input(input.id)) return;
    store.removeInput(input.id);
    EditorParts::registerLayoutBack(store, before, QStringLiteral("Remove Input"));
    if (select) select(std::nullopt);
}

}  // namespace lumora
