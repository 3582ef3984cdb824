#include <QHBoxLayout>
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
#include "ui/inspector/rules/TrussRules.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/stage/StageToolbar.h"
#include "ui/stage/view/DrawingAids.h"

namespace lumora {

namespace {

QLabel* trussCaption(const QString& text, double size = 13.75) {
    return Kit::text(text, Fonts::system(size), Color::textSecondary(), nullptr);
}

QToolButton* trussSymbolButton(const QString& symbol, const QString& tip) {
    auto* b = new QToolButton;
    b->setIcon(QIcon(Icons::pixmap(symbol, Color::textPrimary(), 32)));
    b->setIconSize(QSize(14, 14));
    b->setToolTip(tip);
    return b;
}

// A chevron that opens a menu of stock sizes or lengths.
QToolButton* trussPullDown(const QString& tip) {
    auto* b = trussSymbolButton(QStringLiteral("chevron.down"), tip);
    b->setAutoRaise(true);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    b->setMenu(new QMenu(b));
    return b;
}

// One section size typed in inches or centimetres.
class SectionField : public QLineEdit {
public:
    SectionField(double meters, LengthUnit unit, std::function<void(double)> set)
        : meters(meters), unit(unit), set(std::move(set)) {
        setFont(Fonts::monospacedDigits(12.5));
        setFixedWidth(52);
        setText(trusscard::sectionText(meters, unit));
        connect(this, &QLineEdit::editingFinished, this, [this] {
            const std::optional<double> typed = trusscard::sectionParse(text(), this->unit);
            if (typed && std::abs(*typed - this->meters) > 1e-9) {
                this->meters = *typed;
                this->set(*typed);
            }
            setText(trusscard::sectionText(this->meters, this->unit));
        });
    }

private:
    double meters;
    LengthUnit unit;
    std::function<void(double)> set;
};

void addTrussSection(QVBoxLayout* body, ShowStore* store, const Truss& truss, LengthUnit unit) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(trussCaption(QStringLiteral("Size")));
    const QUuid id = truss.id;
    auto* size = new SectionField(truss.size, unit, [store, id](double v) { store->setTrussSection(id, std::nullopt, v); });
    size->setObjectName(QStringLiteral("trussSize"));
    size->setToolTip(trusscard::sizeTip(truss.kind));
    row->addWidget(size);
    row->addWidget(trussCaption(trusscard::sectionUnit(unit), 12.5));
    if (hasHeight(truss.kind)) {
        row->addWidget(trussCaption(QStringLiteral("×")));
        auto* height = new SectionField(truss.height.value_or(truss.size), unit, [store, id](double v) {
            if (const Truss* now = store->truss(id)) store->setTrussSection(id, v, now->size);
        });
        height->setObjectName(QStringLiteral("trussHeight"));
        height->setToolTip(trusscard::heightTip(truss.isVertical()));
        row->addWidget(height);
        row->addWidget(trussCaption(trusscard::sectionUnit(unit), 12.5));
    }
    auto* sizes = trussPullDown(trusscard::sizesMenuTip(truss.kind));
    sizes->setObjectName(QStringLiteral("trussSizes"));
    for (const trusscard::SectionChoice& c : trusscard::sectionChoices(truss.kind, unit))
        sizes->menu()->addAction(c.title, sizes, [store, id, c] { store->setTrussSection(id, c.height, c.size); });
    row->addWidget(sizes);
    row->addStretch(1);
    body->addLayout(row);
}

void addTrussTurn(QVBoxLayout* body, InspectorContext& context, const Truss& truss) {
    const std::optional<double> angle = truss.planAngle();
    if (!angle) return;
    ShowStore* store = &context.store;
    const DrawingAidsSettings drawing(store->settings());
    const double step = trusscard::turnStep(drawing.angleStep());
    const std::optional<MirrorLine> mirror =
        drawing.mirrors() ? std::optional(MirrorLine{drawing.mirrorAxis(), 0}) : std::nullopt;
    const QUuid id = truss.id;
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(trussCaption(QStringLiteral("Angle")));
    auto* field = new NumberField(*angle, QStringLiteral("°"), 0, [store, id, mirror](double v) { store->setTrussAngle(id, v, mirror); });
    field->setObjectName(QStringLiteral("trussAngle"));
    field->setFixedWidth(60);
    field->setToolTip(QStringLiteral("Which way it runs, seen from above: 0° across the stage, 90° up and down it"));
    row->addWidget(field);
    const auto turn = [&](const QString& name, const QString& symbol, double degrees, const QString& tip) {
        auto* b = trussSymbolButton(symbol, tip);
        b->setObjectName(name);
        QObject::connect(b, &QToolButton::clicked, b, [store, id, degrees, mirror] { store->turnTruss(id, degrees, mirror); });
        row->addWidget(b);
    };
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

void addTrussEnd(QVBoxLayout* body, ShowStore* store, const Truss& truss, bool start, LengthUnit unit) {
    auto* box = new QWidget;
    box->setObjectName(start ? QStringLiteral("trussFrom") : QStringLiteral("trussTo"));
    box->setToolTip((unit == LengthUnit::imperial ? QStringLiteral("Feet") : QStringLiteral("Meters")) +
                    QStringLiteral(" from center stage on the deck: x to the audience’s right, y up, z toward the audience"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* label = trussCaption(start ? QStringLiteral("From") : QStringLiteral("To"));
    label->setFixedWidth(38);
    row->addWidget(label);
    const Vec3 point = start ? truss.start : truss.end;
    const QUuid id = truss.id;
    for (int axis = 0; axis < 3; ++axis) {
        row->addWidget(trussCaption(QString(QChar(u'x' + axis)), 12.5));
        const double value = axis == 0 ? point.x : axis == 1 ? point.y : point.z;
        auto* field = new LengthField(value, 2, unit, [store, id, start, axis](double v) {
            const Truss* now = store->truss(id);
            if (!now) return;
            Truss edited = *now;
            Vec3& p = start ? edited.start : edited.end;
            (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
            store->storeTruss(edited);
        }, box);
        field->setObjectName(QStringLiteral("xyz").mid(axis, 1));
        field->setShowsUnit(false);
        field->setFixedWidth(unit == LengthUnit::imperial ? 62 : 56);
        row->addWidget(field);
    }
    row->addStretch(1);
    body->addWidget(box);
}

}  // namespace

QWidget* InspectorCards::truss(InspectorContext& context, const Truss& truss, QWidget* parent) {
    InspectorCard::Spec spec{trusscard::cardTitle(truss.kind), QStringLiteral("square.split.diagonal.2x2"), std::nullopt, QString()};
    auto* card = new InspectorCard(context, spec, [&context, truss](QVBoxLayout* body) {
        ShowStore* store = &context.store;
        const QUuid id = truss.id;
        const LengthUnit unit = currentLengthUnit(store->settings());

        auto* name = new QLineEdit(truss.name);
        name->setObjectName(QStringLiteral("trussName"));
        name->setPlaceholderText(label(truss.kind));
        name->setToolTip(QStringLiteral("What it’s called: on the stage, in the patch, and where fixtures are mounted"));
        QObject::connect(name, &QLineEdit::textEdited, name, [store, id](const QString& text) { store->renameTruss(id, text); });
        QObject::connect(name, &QLineEdit::returnPressed, name, [name] { name->clearFocus(); });
        // A member just added asks for its name: the field takes the keyboard once it is on screen.
        if (store->namingTruss() == id)
            QTimer::singleShot(0, name, [name, store] {
                name->setFocus(Qt::OtherFocusReason);
                name->selectAll();
                store->setNamingTruss(std::nullopt);
            });
        body->addWidget(name);

        const std::vector<Truss::Kind> kinds{Truss::Kind::truss, Truss::Kind::beam, Truss::Kind::pipe, Truss::Kind::unistrut};
        auto* kind = new SegmentedPicker({QStringLiteral("Truss"), QStringLiteral("Beam"), QStringLiteral("Pipe"), QStringLiteral("Unistrut")},
                                         300, nullptr);
        kind->setObjectName(QStringLiteral("trussKind"));
        kind->setToolTip(QStringLiteral("What it is: box truss, a wooden beam, round pipe or strut channel. Changing it sets that "
                                        "kind’s usual size."));
        kind->setCurrent(int(std::find(kinds.begin(), kinds.end(), truss.kind) - kinds.begin()));
        QObject::connect(kind, &SegmentedPicker::chosen, kind, [store, id, kinds](int i) {
            const Truss* now = store->truss(id);
            if (!now) return;
            Truss edited = *now;
            edited.setKind(kinds[size_t(i)]);
            store->storeTruss(edited);
        });
        body->addWidget(kind);

        auto* lengthRow = new QHBoxLayout;
        lengthRow->setSpacing(6);
        lengthRow->addWidget(trussCaption(QStringLiteral("Length")));
        auto* length = new LengthField(truss.length(), 2, unit, [store, id](double v) { store->setTrussLength(id, v); });
        length->setObjectName(QStringLiteral("trussLength"));
        length->setFixedWidth(unit == LengthUnit::imperial ? 62 : 68);
        length->setToolTip(QStringLiteral("Stretches or shortens it about its middle, so a centered one stays centered"));
        lengthRow->addWidget(length);
        if (const std::vector<Truss::StockLength> stock = truss.strutLengths(); !stock.empty()) {
            auto* lengths = trussPullDown(QStringLiteral("The lengths strut is sold in (10' and 20' sticks) and usually cut to, about its middle"));
            lengths->setObjectName(QStringLiteral("strutLengths"));
            for (const Truss::StockLength& s : stock)
                lengths->menu()->addAction(trusscard::stockLengthTitle(s, unit), lengths,
                                           [store, id, s] { store->setTrussLength(id, s.meters); });
            lengthRow->addWidget(lengths);
        }
        lengthRow->addStretch(1);
        body->addLayout(lengthRow);

        addTrussSection(body, store, truss, unit);
        addTrussTurn(body, context, truss);
        addTrussEnd(body, store, truss, true, unit);
        addTrussEnd(body, store, truss, false, unit);

        const std::vector<PatchedFixture> riders = store->fixturesOn(id);
        auto* ridersRow = new QHBoxLayout;
        auto* text = trussCaption(trusscard::ridersText(int(riders.size())), 12.5);
        text->setObjectName(QStringLiteral("riders"));
        text->setWordWrap(true);
        ridersRow->addWidget(text, 1);
        if (!riders.empty()) {
            std::set<QUuid> ids;
            for (const PatchedFixture& f : riders) ids.insert(f.id);
            auto* select = new QPushButton(QStringLiteral("Select"));
            select->setObjectName(QStringLiteral("selectRiders"));
            select->setFont(Fonts::system(12.5));
            select->setToolTip(QStringLiteral("Select the fixtures on it"));
            QObject::connect(select, &QPushButton::clicked, select, [store, ids] {
                store->setSelection(ids);
                store->setPickedTruss(std::nullopt);
            });
            ridersRow->addWidget(select);
        }
        auto* remove = trussSymbolButton(QStringLiteral("trash"), QStringLiteral("Remove it; the fixtures on it stay where they are"));
        remove->setObjectName(QStringLiteral("removeTruss"));
        remove->setIcon(QIcon(Icons::pixmap(QStringLiteral("trash"), Color::warning(), 32)));
        QObject::connect(remove, &QToolButton::clicked, remove, [store, id] { store->removeTruss(id); });
        ridersRow->addWidget(remove);
        body->addLayout(ridersRow);
    }, parent);
    card->setObjectName(QStringLiteral("card:truss"));
    return card;
}

}  // namespace lumora
