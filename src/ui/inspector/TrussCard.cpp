/*
 * Builds the card for one truss: name, kind, length, section, angle, ends, the fixtures mounted on
 * it, and removal. The fields are filled from a copy of the truss taken when the card is built,
 * while edits go to the store by id and so act on the truss as it is then. Changing the kind reads
 * the current truss, edits a copy and stores it whole; renaming and turning have store calls of
 * their own. Removal goes through the history so that it can be undone.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorCards.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/stage/TrussFields.h"
#include "ui/stage/TrussRules.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/stage/StageToolbar.h"
#include "ui/stage/TrussEdits.h"
#include "ui/stage/view/DrawingAids.h"

namespace lumora {

namespace {

void addTrussTurn(QVBoxLayout* body, InspectorContext& context, const Truss& truss) {
    // A truss without an angle in plan view gets no turn row at all.
    const std::optional<double> angle = truss.planAngle();
    if (!angle) return;
    ShowStore* store = &context.store;
    // The step and the mirror line are read once here. The field and the buttons keep those values
    // until the card is built again.
    const DrawingAidsSettings drawing(store->settings());
    const double step = trusscard::turnStep(drawing.angleStep());
    // Empty when mirroring is off. The angle field and all the turn buttons pass the same value,
    // so they agree on whether a mirrored partner is involved.
    const std::optional<MirrorLine> mirror =
        drawing.mirrors() ? std::optional(MirrorLine{drawing.mirrorAxis(), 0}) : std::nullopt;
    const QUuid id = truss.id;
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(trussCaption(QStringLiteral("Angle")));
    // The field sets an absolute angle, while the buttons below turn by an amount from where the
    // truss is.
    auto* field = new NumberField(*angle, QStringLiteral("°"), 0, [store, id, mirror](double v) { store->setTrussAngle(id, v, mirror); });
    field->setObjectName(QStringLiteral("trussAngle"));
    field->setFixedWidth(60);
    field->setToolTip(QStringLiteral("Which way it runs, seen from above: 0° across the stage, 90° up and down it"));
    row->addWidget(field);
    // This helper captures by reference because it is called only within this function. The click
    // handler inside it copies its values, since the helper and its arguments are gone by the time
    // of a click.
    const auto turn = [&](const QString& name, const QString& symbol, double degrees, const QString& tip) {
        auto* b = trussSymbolButton(symbol, tip);
        b->setObjectName(name);
        QObject::connect(b, &QToolButton::clicked, b, [store, id, degrees, mirror] { store->turnTruss(id, degrees, mirror); });
        row->addWidget(b);
    };
    // Left is the positive direction and right the negative: with a step of 15, the two buttons
    // pass 15 and -15. The tooltip's flag has to match the sign.
    turn(QStringLiteral("turnLeft"), QStringLiteral("rotate.left"), step,
         Kit::titleWithKeys(context.keys, trusscard::turnTip(step, false, mirror.has_value()), QStringLiteral("stage.turnTrussLeft")));
    turn(QStringLiteral("turnRight"), QStringLiteral("rotate.right"), -step,
         Kit::titleWithKeys(context.keys, trusscard::turnTip(step, true, mirror.has_value()), QStringLiteral("stage.turnTrussRight")));
    auto* quarter = new QPushButton(QStringLiteral("90°"));
    quarter->setObjectName(QStringLiteral("quarterTurn"));
    quarter->setFont(Fonts::system(12.5));
    quarter->setToolTip(QStringLiteral("A quarter turn: across the stage becomes up and down it, and back"));
    quarter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QObject::connect(quarter, &QPushButton::clicked, quarter, [store, id, mirror] { store->turnTruss(id, 90, mirror); });
    row->addWidget(quarter);
    row->addStretch(1);
    body->addLayout(row);
}

}  // namespace

QWidget* InspectorCards::truss(InspectorContext& context, const Truss& truss, QWidget* parent) {
    InspectorCard::Spec spec{trusscard::cardTitle(truss.kind), QStringLiteral("square.split.diagonal.2x2"), std::nullopt, QString()};
    // The truss is captured by value, so the body does not lean on the caller's reference. The
    // handlers inside keep only its id.
    auto* card = new InspectorCard(context, spec, [&context, truss](QVBoxLayout* body) {
        ShowStore* store = &context.store;
        const QUuid id = truss.id;
        const LengthUnit unit = currentLengthUnit(store->settings());

        auto* name = new QLineEdit(truss.name);
        name->setObjectName(QStringLiteral("trussName"));
        name->setPlaceholderText(label(truss.kind));
        name->setToolTip(QStringLiteral("What it’s called: on the stage, in the patch, and where fixtures are mounted"));
        // textEdited fires for typing and not for text set by code, so filling the field does not
        // rename anything. Each keystroke is stored at once, which leaves Return with nothing to
        // do but give up the focus.
        QObject::connect(name, &QLineEdit::textEdited, name, [store, id](const QString& text) { store->renameTruss(id, text); });
        QObject::connect(name, &QLineEdit::returnPressed, name, [name] { name->clearFocus(); });
        // A member just added asks for its name: the field takes the keyboard once it is on screen.
        if (store->namingTruss() == id)
            QTimer::singleShot(0, name, [name, store] {
                name->setFocus(Qt::OtherFocusReason);
                name->selectAll();
                // The request is cleared only when the focus has really been given. The field is
                // the timer's context, so if this card is deleted first, the timer does not fire
                // and the next card for the truss still sees the request.
                store->setNamingTruss(std::nullopt);
            });
        body->addWidget(name);

        // The order has to match the picker's labels, because positions are translated both ways:
        // a pipe selects segment 2, and choosing segment 2 sets a pipe.
        const std::vector<Truss::Kind> kinds{Truss::Kind::truss, Truss::Kind::beam, Truss::Kind::pipe, Truss::Kind::unistrut};
        auto* kind = new SegmentedPicker({QStringLiteral("Truss"), QStringLiteral("Beam"), QStringLiteral("Pipe"), QStringLiteral("Unistrut")},
                                         300, nullptr);
        kind->setObjectName(QStringLiteral("trussKind"));
        kind->setToolTip(QStringLiteral("What it is: box truss, a wooden beam, round pipe or strut channel. Changing it sets that "
                                        "kind’s usual size."));
        kind->setCurrent(int(std::find(kinds.begin(), kinds.end(), truss.kind) - kinds.begin()));
        QObject::connect(kind, &SegmentedPicker::chosen, kind, [store, id, kinds](int i) {
            // The truss is read again at the click, so a name or length changed since the card was
            // built is not overwritten by the old copy. If it has been removed in the meantime,
            // nothing happens.
            const Truss* now = store->truss(id);
            if (!now) return;
            Truss edited = *now;
            edited.setKind(kinds[size_t(i)]);
            store->storeTruss(edited);
        });
        body->addWidget(kind);

        body->addLayout(trussLengthRow(store, truss, unit));

        body->addLayout(trussSectionRow(store, truss, unit));
        addTrussTurn(body, context, truss);
        // The same row is built twice, and the flag tells which end it edits.
        body->addWidget(trussEndRow(store, truss, true, unit));
        body->addWidget(trussEndRow(store, truss, false, unit));

        const std::vector<PatchedFixture> riders = store->fixturesOn(id);
        auto* ridersRow = new QHBoxLayout;
        auto* text = trussCaption(trusscard::ridersText(int(riders.size())), 12.5);
        text->setObjectName(QStringLiteral("riders"));
        text->setWordWrap(true);
        ridersRow->addWidget(text, 1);
        if (!riders.empty()) {
            // The button selects the fixtures that were on the truss when the card was built.
            std::set<QUuid> ids;
            for (const PatchedFixture& f : riders) ids.insert(f.id);
            auto* select = new QPushButton(QStringLiteral("Select"));
            select->setObjectName(QStringLiteral("selectRiders"));
            select->setFont(Fonts::system(12.5));
            select->setToolTip(QStringLiteral("Select the fixtures on it"));
            QObject::connect(select, &QPushButton::clicked, select, [store, ids] {
                store->setSelection(ids);
                // The picked truss is let go as well, which leaves the fixtures alone as the
                // selection.
                store->setPickedTruss(std::nullopt);
            });
            ridersRow->addWidget(select);
        }
        auto* remove = trussSymbolButton(QStringLiteral("trash"), QStringLiteral("Remove it; the fixtures on it stay where they are"));
        remove->setObjectName(QStringLiteral("removeTruss"));
        // Replaces the icon the helper gave the button with the same symbol in the warning colour.
        remove->setIcon(QIcon(Icons::pixmap(QStringLiteral("trash"), Color::warning(), 32)));
        QObject::connect(remove, &QToolButton::clicked, remove, [store, id] { removeTrussUndoably(*store, store->history(), id); });
        ridersRow->addWidget(remove);
        body->addLayout(ridersRow);
    }, parent);
    card->setObjectName(QStringLiteral("card:truss"));
    return card;
}

}  // namespace lumora
