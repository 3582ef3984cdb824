/*
 * Edits one mapping of the show in place, without a save button. The widget remembers the
 * mapping's id and a working draft of its action; a change to the draft goes through
 * `draftEdited`, which turns it into an action and stores it if the message can carry it. The
 * store then announces the change and `refresh` brings title, refusal, target and buttons into
 * line with what is stored. Target and message bypass the draft and go to the store directly. Once
 * the mapping is gone, the editor disables itself.
 */
#include "ui/busking/MappingEditor.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/busking/BuskPaint.h"
#include "store/ShowStore.h"
#include "ui/busking/BuskWidgets.h"
#include "ui/busking/BuskingTexts.h"
#include "ui/busking/DraftOptions.h"
#include "ui/busking/MessageEditor.h"
#include "ui/busking/TargetPicker.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {

// The pointer leads into the show's own list, so it is good only until that list changes; callers
// copy the mapping before they update the store. An unknown id gives null.
const BuskMapping* editorStoredMapping(const ShowStore& store, const QUuid& id) {
    for (const BuskMapping& m : store.show().buskMappings)
        if (m.id == id) return &m;
    return nullptr;
}

}  // namespace

MappingEditor::MappingEditor(ShowStore* store, const QUuid& mapping, QWidget* parent) : QWidget(parent), store(store), id(mapping) {
    const BuskMapping* m = editorStoredMapping(*store, id);
    // With an unknown id the controls are built from a default mapping, and the `refresh` at the
    // end of the constructor then disables them.
    const BuskMapping start = m ? *m : BuskMapping{};
    // Has to be filled before the pickers are made: KindPicker takes its kind, and DraftOptions
    // reads it through the pointer while it is being constructed.
    draft_ = BuskDraft::from(start.action);
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    titleLabel = buskview::label(start.message.label(), 16.25, Color::textPrimary(), this, false, QFont::DemiBold);
    column->addWidget(titleLabel);
    kinds = new KindPicker(draft_.kind, this);
    kinds->setFixedWidth(260);
    kinds->chosen = [this](DraftKind k) { chooseKind(k); };
    column->addWidget(kinds);
    options_ = new DraftOptions(store, &draft_, [this] { draftEdited(); }, this);
    column->addWidget(options_);
    targets = new TargetPicker(store, start.target, draft_.kind != DraftKind::select, false, this);
    targets->setFixedWidth(260);
    targets->chosen = [this](const BuskTarget& t) {
        // Fetches the mapping afresh, because its action or message may have changed since the
        // editor opened; copying the one from construction would undo those changes.
        if (const BuskMapping* now = editorStoredMapping(*this->store, id)) {
            BuskMapping copy = *now;
            copy.target = t;
            this->store->updateBuskMapping(copy);
        }
    };
    column->addWidget(targets);
    refusal = buskview::label({}, 12.5, Color::warning(), this, true);
    column->addWidget(refusal);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Color::hairline().name()));
    column->addWidget(divider);
    message = new MessageEditor(store, start.message, start.action, id, QStringLiteral("Move Here"), this);
    message->set = [this] { this->store->setMessage(message->message(), id); };
    column->addWidget(message);
    // Created after the other controls, so a non-null `tryIt` tells `refresh` that everything it
    // touches exists.
    tryIt = new QPushButton(QStringLiteral("Try It"), this);
    tryIt->setToolTip(QStringLiteral("Shows it on its fixtures now, as a key would"));
    connect(tryIt, &QPushButton::clicked, this, [this] { tryItNow(); });
    column->addWidget(tryIt, 0, Qt::AlignLeft);
    column->addStretch(1);
    connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show) refresh();
    });
    refresh();
}

std::optional<BuskMapping> MappingEditor::stored() const {
    const BuskMapping* m = editorStoredMapping(*store, id);
    return m ? std::optional<BuskMapping>(*m) : std::nullopt;
}

// `isHidden` reports whether the label itself was hidden, so the text can be read even while the
// editor is not on screen.
QString MappingEditor::refusalText() const { return refusal->isHidden() ? QString() : refusal->text(); }
QString MappingEditor::title() const { return titleLabel->text(); }

void MappingEditor::chooseKind(DraftKind kind) {
    // The kind it already has, chosen again, is no change: the options are not built afresh.
    if (kind == draft_.kind) return;
    // The kind must be in the draft before `rebuild`, which picks its controls by it, and the
    // rebuild must precede `draftEdited`, because a wheel picker may fill in the draft as it is
    // built.
    draft_.kind = kind;
    kinds->setKind(kind);
    options_->rebuild();
    draftEdited();
}

void MappingEditor::draftEdited() {
    const std::optional<BuskMapping> now = stored();
    if (!now) return;
    const std::optional<BuskAction> made = draft_.action(store->show().profiles);
    // When the draft makes no action, or one the message cannot carry, nothing is written and the
    // stored mapping keeps its previous action while the draft holds the new choice.
    if (const std::optional<BuskMapping> edited = buskview::editedMapping(*now, made)) store->updateBuskMapping(*edited);
    // Needed for the case where nothing was stored: the store then announces no change, and the
    // refusal would not appear.
    refresh();
}

// Works from the stored action and not the draft, so a refused choice is not what gets shown.
// Actions that are not a paint do nothing here.
void MappingEditor::tryItNow() {
    const std::optional<BuskMapping> now = stored();
    if (!now) return;
    const std::optional<BuskPaint> paint = BuskPaint::of(now->action);
    if (!paint) return;
    // Always the live look, Blind or not, as a key press would.
    const bool wasForced = store->forcedLive();
    // Must be set before the paint and stay set until the dark fixtures are brought up, so both
    // act on the same look; the previous value is put back afterwards in case it was already
    // forced.
    store->setForcedLive(true);
    const std::set<QUuid> fixtures = store->fixtureIDs(now->target);
    const auto painted = store->paint(*paint, fixtures);
    // Takes the fixtures that `paint` returned, which need not be all those of the target.
    std::set<QUuid> ids;
    for (const auto& [fixture, p] : painted) ids.insert(fixture);
    store->bringUpDarkMapped(ids, painted);
    store->setForcedLive(wasForced);
}

void MappingEditor::refresh() {
    if (!tryIt) return;  // still being built
    const std::optional<BuskMapping> now = stored();
    if (!now) {
        setEnabled(false);
        return;
    }
    // The wheel pick's row of three pickers is wider than the editor's usual width: the editor
    // takes the row's own width rather than squeezing the pickers over one another.
    const bool pick = draft_.kind == DraftKind::pick;
    // A minimum of 0 leaves the lower bound to the layout and QWIDGETSIZE_MAX lifts the upper one;
    // the other kinds stay between 420 and 470.
    setMinimumWidth(pick ? 0 : 420);
    setMaximumWidth(pick ? QWIDGETSIZE_MAX : 470);
    titleLabel->setText(now->message.label());
    // The refusal is worked out from the draft against the stored message, so it explains why the
    // choice on screen has not been stored.
    const std::optional<BuskAction> made = draft_.action(store->show().profiles);
    const std::optional<QString> why = buskview::editorRefusal(*now, made);
    refusal->setText(why.value_or(QString()));
    refusal->setVisible(why.has_value());
    targets->setVisible(buskview::actsOnFixtures(draft_.kind));
    targets->setAllowSelection(draft_.kind != DraftKind::select);
    targets->setTarget(now->target);
    message->setAction(now->action);
    // Depends on the stored action, the same one `tryItNow` uses, so the button can stay visible
    // while the draft shows a kind that was refused.
    tryIt->setVisible(buskview::paints(now->action));
}

// The caller owns the view, and the editor belongs to the view as its child. The search stops at
// the first gradient.
std::unique_ptr<QWidget> demoMappingEditor(ShowStore* store) {
    auto view = std::make_unique<QWidget>();
    view->setObjectName(QStringLiteral("demoMappingEditor"));
    view->setAutoFillBackground(true);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Window, Color::panel());
    view->setPalette(pal);
    for (const BuskMapping& m : store->show().buskMappings)
        if (std::holds_alternative<BuskAction::Gradient>(m.action.value)) {
            auto* column = new QVBoxLayout(view.get());
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(new MappingEditor(store, m.id, view.get()), 0, Qt::AlignTop | Qt::AlignLeft);
            break;
        }
    return view;
}

}  // namespace lumora
