/*
 * Shows one universe route as editable controls and reports real changes through a callback. The
 * row works on its own copy, route_: setRoute replaces it from outside and fills the controls
 * without reporting back, while user edits pass through change, which edits a copy, compares it
 * and only then calls set_. Typed targets go through commitTarget first, so text that does not
 * read as an address stays in its field and leaves the route alone. Dimming is updated in setRoute
 * alone, so after a toggle the owner has to hand the route back for the row to look different.
 */
#include "ui/settings/UniverseRow.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/settings/OutputTexts.h"
#include "ui/settings/SettingsForm.h"

namespace lumora {

namespace {

// Both ends of the range are included. QSpinBox clamps a value set from code to this range, so the
// box can show another number than the route holds.
QSpinBox* routeStepper(const QString& prefix, int lo, int hi, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setPrefix(prefix);
    box->setRange(lo, hi);
    // A typed number counts once, on Return or when the field is left; the arrows count each step.
    box->setKeyboardTracking(false);
    return box;
}

// The prompt doubles as the accessible name, because the placeholder is gone once the field has
// text.
QLineEdit* targetField(const QString& prompt, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(prompt);
    field->setAccessibleName(prompt);
    field->setFixedWidth(120);
    return field;
}

// The effect is made on the first call, belongs to the row and is reused by later calls.
void dimWhenOff(QWidget* row, bool on) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(row);
        row->setGraphicsEffect(effect);
    }
    effect->setOpacity(on ? 1.0 : 0.6);
    // A disabled effect is skipped when painting, so a row that is on is drawn directly instead of
    // through the effect.
    effect->setEnabled(!on);
}

}  // namespace

// Controls are built empty, then connected, and filled by setRoute at the very end. Both callbacks
// may be empty; each is tested before it is called.
UniverseRow::UniverseRow(const UniverseRoute& route, std::function<void(const UniverseRoute&)> set,
                         std::function<void()> remove, QWidget* parent)
    : QWidget(parent), route_(route), set_(std::move(set)), remove_(std::move(remove)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);

    auto* top = new QHBoxLayout;
    heading = new QLabel(this);
    heading->setFont(Fonts::system(15, QFont::DemiBold));
    top->addWidget(heading);
    top->addStretch(1);
    trash = new QToolButton(this);
    trash->setAutoRaise(true);
    trash->setIcon(QIcon(Icons::pixmap(QStringLiteral("trash"), Color::alert(), 16)));
    trash->setToolTip(QStringLiteral("Remove this universe"));
    trash->setAccessibleName(QStringLiteral("Remove"));
    // Only asks the owner; the row does not hide or delete itself.
    connect(trash, &QToolButton::clicked, this, [this] {
        if (remove_) remove_();
    });
    top->addWidget(trash);
    column->addLayout(top);

    // Each protocol half has a widget of its own so that it can be dimmed without the other.
    artNetRow = new QWidget(this);
    auto* art = new QHBoxLayout(artNetRow);
    art->setContentsMargins(0, 0, 0, 0);
    art->setSpacing(10);
    artNet = new QCheckBox(QStringLiteral("Art-Net"), artNetRow);
    artNet->setFixedWidth(80);
    // The ranges follow the 15 bits of an Art-Net address: 7 for net, 4 for sub and 4 for uni,
    // which gives 128 x 16 x 16 = 32768 addresses.
    net = routeStepper(QStringLiteral("Net "), 0, 127, artNetRow);
    sub = routeStepper(QStringLiteral("Sub "), 0, 15, artNetRow);
    uni = routeStepper(QStringLiteral("Uni "), 0, 15, artNetRow);
    broadcast = targetField(QStringLiteral("Broadcast"), artNetRow);
    broadcast->setToolTip(output_texts::broadcastTip);
    for (QWidget* w : {static_cast<QWidget*>(artNet), static_cast<QWidget*>(net), static_cast<QWidget*>(sub),
                       static_cast<QWidget*>(uni), static_cast<QWidget*>(broadcast)})
        art->addWidget(w);
    art->addStretch(1);
    column->addWidget(artNetRow);

    sacnRow = new QWidget(this);
    auto* sa = new QHBoxLayout(sacnRow);
    sa->setContentsMargins(0, 0, 0, 0);
    sa->setSpacing(10);
    sacn = new QCheckBox(QStringLiteral("sACN"), sacnRow);
    sacn->setFixedWidth(80);
    sacnUniverse = routeStepper(QStringLiteral("Universe "), UniverseRoute::minSacnUniverse, UniverseRoute::maxSacnUniverse, sacnRow);
    priority = routeStepper(QStringLiteral("Priority "), UniverseRoute::minSacnPriority, UniverseRoute::maxSacnPriority, sacnRow);
    multicast = targetField(QStringLiteral("Multicast"), sacnRow);
    for (QWidget* w : {static_cast<QWidget*>(sacn), static_cast<QWidget*>(sacnUniverse), static_cast<QWidget*>(priority),
                       static_cast<QWidget*>(multicast)})
        sa->addWidget(w);
    sa->addStretch(1);
    column->addWidget(sacnRow);

    // One label serves both target fields; showTargetProblem decides when it may go.
    problem = settings_form::noteText(QString(), Color::alert(), this);
    problem->hide();
    column->addWidget(problem);

    connect(artNet, &QCheckBox::toggled, this, [this](bool on) { change([on](UniverseRoute& r) { r.artNet = on; }); });
    // Each stepper replaces its own part of the current address, so the other two parts survive
    // the edit.
    connect(net, &QSpinBox::valueChanged, this, [this](int v) {
        change([v](UniverseRoute& r) { r.artNetAddress = ArtNetAddressParts::withNet(r.artNetAddress, v); });
    });
    connect(sub, &QSpinBox::valueChanged, this, [this](int v) {
        change([v](UniverseRoute& r) { r.artNetAddress = ArtNetAddressParts::withSub(r.artNetAddress, v); });
    });
    connect(uni, &QSpinBox::valueChanged, this, [this](int v) {
        change([v](UniverseRoute& r) { r.artNetAddress = ArtNetAddressParts::withUni(r.artNetAddress, v); });
    });
    connect(sacn, &QCheckBox::toggled, this, [this](bool on) { change([on](UniverseRoute& r) { r.sacn = on; }); });
    connect(sacnUniverse, &QSpinBox::valueChanged, this, [this](int v) { change([v](UniverseRoute& r) { r.sacnUniverse = v; }); });
    connect(priority, &QSpinBox::valueChanged, this, [this](int v) { change([v](UniverseRoute& r) { r.sacnPriority = v; }); });
    // Leaving the field after Return may emit this again; the second pass finds the route
    // unchanged and ends in change.
    connect(broadcast, &QLineEdit::editingFinished, this, [this] { commitTarget(broadcast, true); });
    connect(multicast, &QLineEdit::editingFinished, this, [this] { commitTarget(multicast, false); });
    setRoute(route);
}

void UniverseRow::setRoute(const UniverseRoute& route) {
    route_ = route;
    heading->setText(output_texts::universeHeading(route.universe));
    const ArtNetAddressParts parts = ArtNetAddressParts::of(route.artNetAddress);
    // Without the blockers a number clamped by its box would come back through change and be
    // reported as a user's edit. The two text fields need none, since setText does not emit
    // editingFinished.
    const QSignalBlocker b1(artNet), b2(net), b3(sub), b4(uni), b5(sacn), b6(sacnUniverse), b7(priority);
    artNet->setChecked(route.artNet);
    net->setValue(parts.net);
    sub->setValue(parts.sub);
    uni->setValue(parts.uni);
    sacn->setChecked(route.sacn);
    sacnUniverse->setValue(route.sacnUniverse);
    priority->setValue(route.sacnPriority);
    // A field being typed in keeps what is typed; the rest show the route.
    if (!broadcast->hasFocus() && broadcast->property("invalid").toBool() == false)
        broadcast->setText(route.artNetUnicast.value_or(QString()));
    // A rejected text also stays when the focus is elsewhere, until a valid or blank entry clears
    // its mark. A field that was never marked has no such property, which reads as false.
    if (!multicast->hasFocus() && multicast->property("invalid").toBool() == false)
        multicast->setText(route.sacnUnicast.value_or(QString()));
    for (QWidget* w : {static_cast<QWidget*>(net), static_cast<QWidget*>(sub), static_cast<QWidget*>(uni),
                       static_cast<QWidget*>(broadcast)})
        w->setEnabled(route.artNet);
    dimWhenOff(artNetRow, route.artNet);
    dimWhenOff(sacnRow, route.sacn);
}

// All edits by the user end here. The edit runs on a copy, so the old route is still there to
// compare with.
void UniverseRow::change(const std::function<void(UniverseRoute&)>& edit) {
    UniverseRoute edited = route_;
    edit(edited);
    if (edited == route_) return;
    // Stored before the callback, so an owner that calls route() or setRoute from within set_
    // meets the new state. The callback gets the local copy, which setRoute cannot change under
    // it.
    route_ = edited;
    if (set_) set_(edited);
}

// The flag must match the field, as it alone picks the route member to write. An invalid entry
// returns early and the route keeps its last good target.
void UniverseRow::commitTarget(QLineEdit* field, bool artNetTarget) {
    const UnicastEntry entry = readUnicastTarget(field->text());
    if (entry.kind == UnicastEntry::Kind::invalid) {
        showTargetProblem(field, invalidTargetSentence(field->text()));
        return;
    }
    showTargetProblem(field, {});
    // A blank field is a valid entry: it stores no target at all, not an empty string.
    const std::optional<QString> target =
        entry.kind == UnicastEntry::Kind::blank ? std::nullopt : std::optional<QString>(entry.address);
    {
        // The field is rewritten to show what the route will hold; listeners to its text changes
        // are not told.
        const QSignalBlocker quiet(field);
        field->setText(target.value_or(QString()));
    }
    change([&](UniverseRoute& r) { (artNetTarget ? r.artNetUnicast : r.sacnUnicast) = target; });
}

// The "invalid" property is the lasting mark of a rejected entry, read by setRoute and by the
// check of the other field below. An empty sentence clears it.
void UniverseRow::showTargetProblem(QLineEdit* field, const QString& sentence) {
    field->setProperty("invalid", !sentence.isEmpty());
    field->setStyleSheet(sentence.isEmpty() ? QString()
                                            : QStringLiteral("QLineEdit { border: 1px solid %1; }").arg(Color::alert().name()));
    // Clearing one field must not hide the label while the other is still marked.
    const bool other = (field == broadcast ? multicast : broadcast)->property("invalid").toBool();
    if (!sentence.isEmpty()) {
        problem->setText(sentence);
        problem->show();
    } else if (!other) {
        problem->clear();
        problem->hide();
    }
}

// Asks for the label's own hidden flag, so the answer also holds while the row is not on screen.
QString UniverseRow::targetProblem() const { return problem->isHidden() ? QString() : problem->text(); }

}  // namespace lumora
