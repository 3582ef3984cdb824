/*
 * Lets the user choose how a canvas's edge columns stand beside the main screen, and hands the
 * choice to the store on request. Each field calls a setter, which passes the typed number through
 * the rules, keeps the result in angling_ and writes the held value back to the field. refresh()
 * brings the turn buttons, light count, problem line and apply button into step with angling_.
 * angleThem() gives the store the canvas id and angling_, and calls done when the store returns
 * nothing.
 */
#include "ui/screens/editor/AngleColumnsForm.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/rig/PatchedFixture.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/Palette.h"
#include "ui/screens/editor/EditorParts.h"
#include "ui/screens/editor/PlacementSection.h"

namespace lumora {

namespace {

namespace AC = AngleColumnsRules;

// The first column has no number: "left-column", then "left-column-2". lightsInColumns() compares
// these with the canvas's area ids, so the two must keep the same form.
QString angleColumnID(const char* side, int k) {
    return QString::fromLatin1(side) + (k == 1 ? QStringLiteral("-column") : QStringLiteral("-column-%1").arg(k));
}

}  // namespace

EdgeColumnAngling AC::initial(const ScreenCanvas& canvas) {
    EdgeColumnAngling a;
    const std::optional<EdgeColumnLayout> layout = canvas.edgeColumnLayout();
    // A layout that reports fewer than 1 a side still starts the form at 1, the lowest count
    // perSide() accepts.
    a.perSide = layout ? std::max(1, layout->perSide) : 3;
    a.gap = 1.22;
    a.spacing = 1.22;
    a.angle = 30;
    a.turn = EdgeColumnAngling::Turn::inward;
    return a;
}

// Clamping comes before the conversion to int, which is undefined for a double out of int's range:
// 1e300 becomes 12, 0 becomes 1 and 2.5 becomes 3. NaN and infinity give none, and the setter then
// keeps its earlier value.
std::optional<int> AC::perSide(double typed) {
    if (!std::isfinite(typed)) return std::nullopt;
    return int(std::round(std::clamp(typed, 1.0, 12.0)));
}

std::optional<double> AC::angle(double typed) {
    if (!std::isfinite(typed)) return std::nullopt;
    return std::clamp(typed, 0.0, 90.0);
}

// Held to 0-1000, so -3 becomes 0. As with the other rules, a number that is not finite gives
// none.
std::optional<double> AC::metres(double typed) {
    if (!std::isfinite(typed)) return std::nullopt;
    return std::clamp(typed, 0.0, 1000.0);
}

// Builds the ids of both sides, four of them for 2 a side, then counts the fixtures whose area has
// one of these ids. A fixture counts once at most, and one with no area is passed over.
int AC::lightsInColumns(const ScreenCanvas& canvas, const std::vector<PatchedFixture>& fixtures, int perSide) {
    QStringList ids;
    for (int k = 1; k <= std::max(1, perSide); ++k) ids << angleColumnID("left", k) << angleColumnID("right", k);
    int n = 0;
    for (const PatchedFixture& f : fixtures)
        if (const ScreenArea* a = canvas.area(f.position, 0.5); a && ids.contains(a->id)) ++n;
    return n;
}

QString AC::carryLabel(int lights) {
    if (lights == 0) return QStringLiteral("Move the lights set into each column with it");
    if (lights == 1) return QStringLiteral("Move the light set into the columns with them");
    return QStringLiteral("Move the %1 lights set into the columns with them").arg(lights);
}

// The canvas parameter is moved from here, so the rules read this->canvas. That works because
// canvas is declared before angling_ in the class and is thus initialised first.
AngleColumnsForm::AngleColumnsForm(ShowStore& store, ScreenCanvas canvas, std::function<void()> done, QWidget* parent)
    : QWidget(parent), store(store), canvas(std::move(canvas)), done(std::move(done)), angling_(AC::initial(this->canvas)) {
    // Read once, so the length fields keep this unit while the form is open.
    const LengthUnit unit = currentLengthUnit(store.settings());
    setFixedWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    const auto dim = [this](const QString& t, double size = 13.75) {
        return EditorParts::text(t, size, QFont::Normal, Color::textSecondary(), this);
    };
    column->addWidget(EditorParts::text(AC::kTitle, 16.25, QFont::DemiBold, Color::textPrimary(), this));
    QLabel* intro = dim(QStringLiteral("The columns stand in a line beside the main screen, their middles on its line, and "
                                       "each turns about its own middle."));
    intro->setWordWrap(true);
    column->addWidget(intro);
    const auto settingRow = [&](const QString& label) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        QLabel* l = EditorParts::text(label, 15, QFont::Normal, Color::textPrimary(), this);
        l->setFixedWidth(64);
        row->addWidget(l);
        column->addLayout(row);
        return row;
    };
    QHBoxLayout* row = settingRow(QStringLiteral("Columns"));
    columns_ = new NumberField(angling_.perSide, QString(), 0, [this](double v) { setPerSide(v); }, this);
    columns_->setFixedWidth(48);
    row->addWidget(columns_);
    row->addWidget(dim(QStringLiteral("a side")));
    row->addStretch(1);
    row = settingRow(QStringLiteral("Gap"));
    gap_ = new LengthField(angling_.gap, 2, unit, [this](double m) { setGap(m); }, this);
    gap_->setFixedWidth(unit == LengthUnit::imperial ? 80 : 76);
    row->addWidget(gap_);
    QLabel* toFirst = dim(QStringLiteral("from the main screen to the first"));
    toFirst->setWordWrap(true);
    row->addWidget(toFirst, 1);
    row = settingRow(QStringLiteral("Spacing"));
    spacing_ = new LengthField(angling_.spacing, 2, unit, [this](double m) { setSpacing(m); }, this);
    spacing_->setFixedWidth(unit == LengthUnit::imperial ? 80 : 76);
    row->addWidget(spacing_);
    row->addWidget(dim(QStringLiteral("between columns")));
    row->addStretch(1);
    row = settingRow(QStringLiteral("Turned"));
    angle_ = new NumberField(angling_.angle, QStringLiteral("\u00B0"), 0, [this](double v) { setAngle(v); }, this);
    angle_->setFixedWidth(58);
    row->addWidget(angle_);
    auto* which = new QWidget(this);
    which->setAccessibleName(QStringLiteral("Which way"));
    which->setToolTip(QStringLiteral(
        "In: each column faces the middle of the room, its outer edge toward the audience. Out: the other way."));
    auto* whichRow = new QHBoxLayout(which);
    whichRow->setContentsMargins(0, 0, 0, 0);
    whichRow->setSpacing(0);
    for (const auto& [turn, title] : {std::pair{EdgeColumnAngling::Turn::inward, "In"},
                                      std::pair{EdgeColumnAngling::Turn::outward, "Out"}}) {
        auto* b = new SegmentButton(QString(), which);
        b->setText(QString::fromLatin1(title));
        b->setCheckable(true);
        // A structured binding cannot be captured directly before C++20, so its value is copied
        // into t.
        connect(b, &QAbstractButton::clicked, this, [this, t = turn] { setTurn(t); });
        whichRow->addWidget(b);
        turns_.emplace_back(turn, b);
    }
    row->addWidget(which);
    row->addStretch(1);
    carry_ = new QCheckBox(this);
    {
        const QVariant v = store.settings().value(PlacementRules::kCarryVazariKey);
        // A setting not yet stored counts as ticked. The toggled connection is made after this, so
        // loading the value does not write it back.
        carry_->setChecked(!v.isValid() || v.toBool());
    }
    carry_->setToolTip(QStringLiteral(
        "Each light on a column\u2019s face stays on the same part of the picture, as far in front of it, and turns with it"));
    connect(carry_, &QCheckBox::toggled, this,
            [this](bool on) { this->store.settings().setValue(PlacementRules::kCarryVazariKey, on); });
    column->addWidget(carry_);
    QLabel* note = dim(QStringLiteral("Each column keeps its own size if it has one, else its size at the main "
                                      "screen\u2019s scale. The picture still flows across the canvas by pixels."),
                       12.5);
    note->setWordWrap(true);
    column->addWidget(note);
    problem_ = EditorParts::text(QString(), 13.75, QFont::Normal, Color::warning(), this);
    problem_->setWordWrap(true);
    column->addWidget(problem_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Inside the constructor a bare done would name the moved-from parameter, so the member is
        // reached through this.
        if (this->done) this->done();
    });
    buttons->addWidget(cancel_);
    apply_ = new QPushButton(QStringLiteral("Angle Them"), this);
    apply_->setDefault(true);
    connect(apply_, &QPushButton::clicked, this, [this] { angleThem(); });
    buttons->addWidget(apply_);
    column->addLayout(buttons);
    // Fills in the carry box's words and the problem line, made without text above, and checks the
    // starting turn.
    refresh();
}

QAbstractButton* AngleColumnsForm::turnButton(EdgeColumnAngling::Turn turn) const {
    for (const auto& [t, b] : turns_)
        if (t == turn) return b;
    return nullptr;
}

void AngleColumnsForm::refresh() {
    // A click can change a checkable button by itself, even the one already chosen; setting both
    // from angling_ leaves just the held turn checked.
    for (const auto& [t, b] : turns_) b->setChecked(t == angling_.turn);
    carry_->setText(AC::carryLabel(AC::lightsInColumns(canvas, store.show().fixtures, angling_.perSide)));
    // The problem depends on the count a side, so setPerSide() must come through here. Gap,
    // spacing and angle change nothing refresh() shows, and their setters skip it.
    const std::optional<QString> problem = canvas.edgeColumnProblem(angling_.perSide);
    problem_->setText(problem ? QStringLiteral("\u26A0 ") + *problem : QString());
    problem_->setVisible(problem.has_value());
    apply_->setEnabled(!problem);
}

void AngleColumnsForm::setPerSide(double typed) {
    if (const std::optional<int> n = AC::perSide(typed)) angling_.perSide = *n;
    // Written back even when the entry was refused or held: typing 20 shows 12, and a number that
    // is not finite shows the earlier count again.
    columns_->setValue(angling_.perSide);
    refresh();
}

void AngleColumnsForm::setGap(double metres) {
    if (const std::optional<double> m = AC::metres(metres)) angling_.gap = *m;
    gap_->setMeters(angling_.gap);
}

void AngleColumnsForm::setSpacing(double metres) {
    if (const std::optional<double> m = AC::metres(metres)) angling_.spacing = *m;
    spacing_->setMeters(angling_.spacing);
}

void AngleColumnsForm::setAngle(double degrees) {
    // 120 is held to 90, and the field then shows 90.
    if (const std::optional<double> a = AC::angle(degrees)) angling_.angle = *a;
    angle_->setValue(angling_.angle);
}

void AngleColumnsForm::setTurn(EdgeColumnAngling::Turn turn) {
    angling_.turn = turn;
    refresh();
}

void AngleColumnsForm::angleThem() {
    // Checked again because this method is public and can be called without the button that
    // refresh() disables.
    if (canvas.edgeColumnProblem(angling_.perSide)) return;
    // When the store returns a value the form stays as it is, with its edits kept, and done is not
    // called.
    if (store.placeEdgeColumns(canvas.id, angling_, carry_->isChecked())) return;
    if (done) done();
}

}  // namespace lumora
