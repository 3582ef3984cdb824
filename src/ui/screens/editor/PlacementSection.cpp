/*
 * Lets the user put one canvas into the room and edit where it stands: middle, width, facing, and
 * how its edge columns and separately placed areas behave. The free functions turn typed numbers
 * and the stage's size into a placement, without touching the store. The widget is laid out once,
 * in its constructor, from a copy of the canvas, and a canvas that isn't placed gets little more
 * than the checkbox. Position, width and facing edits copy the current placement, change one part
 * and go through place(), which writes to the store by canvas id. The two carry settings are read
 * from the store's settings at the moment of each edit.
 */
#include "ui/screens/editor/PlacementSection.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/Palette.h"
#include "ui/screens/editor/AngleColumnsForm.h"
#include "ui/screens/editor/EditorParts.h"

namespace lumora {

namespace {

namespace P = PlacementRules;

double placementCentreY(double width, const ScreenSize& size) {
    if (size.width <= 0) return 0.6;
    return 0.6 + width * (double(size.height) / double(size.width)) / 2;
}

double placementHeight(double width, const ScreenSize& size) {
    // The canvas's shape first: a huge width times the height would overflow before the division.
    return size.width <= 0 ? 0.0 : width * (double(size.height) / double(size.width));
}

// A setting that was never stored counts as on; only a stored value that reads as false turns it
// off.
bool placementSetting(const SettingsStore& settings, const QString& key) {
    const QVariant v = settings.value(key);
    return !v.isValid() || v.toBool();
}

QFrame* placementDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(14);
    return line;
}

}  // namespace

ScreenPlacement P::defaultPlacement(const ScreenSize& size, const Stage& stage) {
    const double width = std::min(0.6 * stage.width, 9.0);
    return backOfStage(width, size, stage);
}

// z grows toward the audience from the middle of the stage, so the back edge lies at minus half
// the depth. On an 8 m deep stage z becomes 0.15 - 4 = -3.85.
ScreenPlacement P::backOfStage(double width, const ScreenSize& size, const Stage& stage) {
    ScreenPlacement p;
    p.width = width;
    p.center = Vec3{0, placementCentreY(width, size), 0.15 - stage.depth / 2};
    p.yaw = 0;
    return p;
}

// Whole turns drop out and the sign stays: 450 becomes 90, -450 becomes -90, and 360 becomes 0.
// Infinity and NaN are refused first, because fmod would turn them into NaN.
std::optional<double> P::yaw(double typed) {
    if (!std::isfinite(typed)) return std::nullopt;
    return std::fmod(typed, 360.0);
}

std::optional<double> P::centreValue(double typed) {
    if (!std::isfinite(typed)) return std::nullopt;
    return std::clamp(typed, -1000.0, 1000.0);
}

QString P::heightText(double meters, LengthUnit unit) {
    return unit == LengthUnit::imperial ? feetAndInches(meters) : lengthNumber(meters, 1) + QStringLiteral(" m");
}

// The sentence about guesses is added only while the placement still counts as the guessed spot
// for this canvas and stage. The 0.6 m in it goes through heightText, so it reads in the user's
// own unit.
QString P::explanation(const ScreenPlacement& placement, const ScreenSize& size, const Stage& stage, LengthUnit unit) {
    QString text = (unit == LengthUnit::imperial ? QStringLiteral("Feet") : QStringLiteral("Meters")) +
                   QStringLiteral(" from center stage on the deck: x to the audience\u2019s right, y up, z toward the "
                                  "audience.");
    if (placement.isGuessedSpot(size, stage))
        text += QStringLiteral(" Its height (its bottom ") + heightText(0.6, unit) +
                QStringLiteral(" above the deck) and how far upstage it is (against the back of the stage) are guesses "
                               "until they\u2019re measured.");
    return text;
}

// Decides which controls the last row offers, each on its own. Angling is offered for a canvas
// that has an edge column layout or is at least twice as wide as high: 3840 by 1080 qualifies,
// 1920 by 1080 doesn't by its shape alone. Flattening needs at least one edge column piece with a
// placement of its own, and carrying needs any placed area.
P::ColumnsRow P::columnsRow(const ScreenCanvas& canvas) {
    ColumnsRow row;
    const bool wide = canvas.size.width >= 2 * canvas.size.height;
    row.angle = canvas.edgeColumnLayout().has_value() || wide;
    for (const ScreenArea& a : canvas.edgeColumnPieces())
        if (a.placement) row.flat = true;
    row.carry = canvas.hasPlacedAreas();
    return row;
}

// Builds the controls in order and stops early where the rest has no meaning: after the header
// when the canvas isn't placed, and after the explanation when no column control applies. Members
// for controls not reached stay null, so callers of the accessors must expect null.
PlacementSection::PlacementSection(ShowStore& store, const ScreenCanvas& canvas, QWidget* parent)
    : QFrame(parent), store(store), canvas(canvas) {
    setObjectName(QStringLiteral("placementPanel"));
    setStyleSheet(QStringLiteral("QFrame#placementPanel { border: 1px solid #2A3846; border-radius: 8px; }"));
    const LengthUnit unit = currentLengthUnit(store.settings());
    const Stage& stage = store.show().stage;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    const auto dim = [this](const QString& t, double size = 13.75) {
        return EditorParts::text(t, size, QFont::Normal, Color::textSecondary(), this);
    };

    auto* header = new QHBoxLayout;
    inRoom_ = new QCheckBox(QStringLiteral("In the room"), this);
    inRoom_->setFont(EditorParts::text(QString(), 15, QFont::DemiBold, Color::textPrimary(), this)->font());
    // Set before the signal is connected, so that showing the current state doesn't run setInRoom
    // and write a placement.
    inRoom_->setChecked(canvas.placement.has_value());
    inRoom_->setToolTip(QStringLiteral("Show it on the stage views, and let the lights set into it take its colour"));
    connect(inRoom_, &QCheckBox::toggled, this, [this](bool on) { setInRoom(on); });
    header->addWidget(inRoom_);
    if (canvas.placement) {
        header->addWidget(dim(QStringLiteral("Drag it on the stage in Edit Layout too.")));
        header->addStretch(1);
        back_ = new QPushButton(QStringLiteral("Back of the Stage"), this);
        // Push buttons inside a dialog are auto-default unless told otherwise, and could then take
        // the Return key from the dialog's own default button.
        back_->setAutoDefault(false);
        back_->setToolTip(QStringLiteral("Centered against the back of the stage, its bottom 0.6 m above the deck"));
        connect(back_, &QPushButton::clicked, this, [this] { toBackOfStage(); });
        header->addWidget(back_);
    } else {
        header->addStretch(1);
    }
    column->addLayout(header);
    if (!canvas.placement) return;
    const ScreenPlacement& placed = *canvas.placement;

    auto* fields = new QHBoxLayout;
    fields->setSpacing(6);
    fields->addWidget(dim(QStringLiteral("Middle")));
    const double centre[] = {placed.center.x, placed.center.y, placed.center.z};
    const char* letters[] = {"x", "y", "z"};
    // The axis is captured by value, so each field keeps reporting its own number to setCentre: 0
    // for x, 1 for y, 2 for z. The same number indexes centre_.
    for (int axis = 0; axis < 3; ++axis) {
        fields->addWidget(dim(QString::fromLatin1(letters[axis]), 12.5));
        auto* f = new LengthField(centre[axis], 2, unit, [this, axis](double m) { setCentre(axis, m); }, this);
        f->setShowsUnit(false);
        f->setFixedWidth(unit == LengthUnit::imperial ? 62 : 56);
        fields->addWidget(f);
        centre_[axis] = f;
    }
    fields->addWidget(placementDivider(this));
    fields->addWidget(dim(QStringLiteral("Width")));
    width_ = new LengthField(placed.width, 2, unit, [this](double m) { setWidth(m); }, this);
    width_->setFixedWidth(unit == LengthUnit::imperial ? 70 : 72);
    fields->addWidget(width_);
    // The height is text, not a field, because it follows from the width and the canvas's pixel
    // shape: 6 m wide at 1920 by 1080 is 3.375 m high.
    fields->addWidget(dim(QStringLiteral("\u00D7 ") + P::heightText(placementHeight(placed.width, canvas.size), unit) +
                          QStringLiteral(" high")));
    fields->addWidget(placementDivider(this));
    fields->addWidget(dim(QStringLiteral("Faces")));
    faces_ = new NumberField(placed.yaw, QStringLiteral("\u00B0"), 0, [this](double d) { setFaces(d); }, this);
    faces_->setFixedWidth(60);
    faces_->setToolTip(QStringLiteral(
        "Degrees about the vertical: 0 faces the audience, 180 faces the stage (a confidence monitor)"));
    fields->addWidget(faces_);
    fields->addStretch(1);
    column->addLayout(fields);

    QLabel* explained = dim(P::explanation(placed, canvas.size, stage, unit), 12.5);
    explained->setWordWrap(true);
    column->addWidget(explained);

    const P::ColumnsRow shown = P::columnsRow(canvas);
    if (!shown.shown()) return;
    auto* columns = new QHBoxLayout;
    columns->setSpacing(10);
    if (shown.angle) {
        angle_ = new QPushButton(QStringLiteral("Angle the Edge Columns\u2026"), this);
        angle_->setAutoDefault(false);
        angle_->setToolTip(
            QStringLiteral("Stand the columns in a line beside the main screen, each turned in or out by an angle"));
        connect(angle_, &QPushButton::clicked, this, [this] { openAngling(); });
        columns->addWidget(angle_);
    }
    if (shown.flat) {
        flat_ = new QPushButton(QStringLiteral("Flat Again"), this);
        flat_->setAutoDefault(false);
        // The wording follows the setting that flatAgain() passes on, as it stands when the
        // section is built.
        flat_->setToolTip(carriesVazari()
                              ? QStringLiteral("Put every column back on the canvas\u2019s plane, and the lights set into "
                                               "them with them")
                              : QStringLiteral("Put every column back on the canvas\u2019s plane"));
        connect(flat_, &QPushButton::clicked, this, [this] { flatAgain(); });
        columns->addWidget(flat_);
    }
    columns->addStretch(1);
    if (shown.carry) {
        carry_ = new QCheckBox(QStringLiteral("Move placed areas with it"), this);
        // Checked before connecting, so building the section doesn't store a setting the user
        // never chose.
        carry_->setChecked(carries());
        carry_->setToolTip(QStringLiteral("Moving or turning the canvas carries the areas placed on their own along, so "
                                          "the whole wall moves as one. Off, they stay where they are."));
        // Only the setting is written here. The next move or turn picks it up, since the edits ask
        // carries() each time. The member is named through this because the constructor's
        // parameter of the same name hides it and isn't captured.
        connect(carry_, &QCheckBox::toggled, this,
                [this](bool on) { this->store.settings().setValue(P::kCarryKey, on); });
        columns->addWidget(carry_);
    }
    column->addLayout(columns);
}

bool PlacementSection::carries() const { return placementSetting(store.settings(), P::kCarryKey); }

bool PlacementSection::carriesVazari() const { return placementSetting(store.settings(), P::kCarryVazariKey); }

// Every placement edit of this section ends here. The store's canvas is looked up by id and
// changed in place; the section's own copy isn't updated by this call. An empty placement takes
// the canvas out of the room.
void PlacementSection::place(const std::optional<ScreenPlacement>& placement, bool carry) {
    store.updateCanvas(canvas.id, [&](ScreenCanvas& c) { c.setPlacement(placement, carry); });
}

// Switching on starts from the default spot, as the position held before switching off isn't kept
// here. Both directions pass true for carry, whatever the carry checkbox says.
void PlacementSection::setInRoom(bool on) {
    place(on ? std::optional(P::defaultPlacement(canvas.size, store.show().stage)) : std::nullopt, true);
}

// Keeps the width but resets the facing to 0 along with the middle.
void PlacementSection::toBackOfStage() {
    if (!canvas.placement) return;
    place(P::backOfStage(canvas.placement->width, canvas.size, store.show().stage), carries());
}

// Changes one coordinate and keeps the other two; an axis other than 0 or 1 means z. A typed 1500
// is stored as 1000, and a value that isn't finite changes nothing.
void PlacementSection::setCentre(int axis, double meters) {
    const std::optional<double> v = P::centreValue(meters);
    if (!canvas.placement || !v) return;
    ScreenPlacement p = *canvas.placement;
    (axis == 0 ? p.center.x : axis == 1 ? p.center.y : p.center.z) = *v;
    place(p, carries());
}

// Accepts widths above 5 cm and caps them at 1 km: 0.05 is refused, 1500 becomes 1000. A refused
// value leaves the store alone, so the field is set back by hand to the width the canvas still
// has.
void PlacementSection::setWidth(double meters) {
    if (!canvas.placement || !std::isfinite(meters) || !(meters > 0.05)) {
        if (width_ && canvas.placement) width_->setMeters(canvas.placement->width);
        return;
    }
    ScreenPlacement p = *canvas.placement;
    p.width = std::min(meters, 1000.0);
    place(p, carries());
}

// Stores the remainder within one turn, so 370 typed is kept as 10; a value that isn't finite is
// ignored.
void PlacementSection::setFaces(double degrees) {
    const std::optional<double> yaw = P::yaw(degrees);
    if (!canvas.placement || !yaw) return;
    ScreenPlacement p = *canvas.placement;
    p.yaw = *yaw;
    place(p, carries());
}

// Needs the angle button to exist, because the popup takes its position from it.
void PlacementSection::openAngling() {
    // A popup under its button; closing it from outside drops its edits.
    auto* popup = new QFrame(this, Qt::Popup);
    // Closing deletes the popup together with the form in it, whether the form's callback or a
    // click outside closes it. angling_ is a QPointer and so turns null by itself afterwards.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("anglePopup"));
    popup->setStyleSheet(QStringLiteral("QFrame#anglePopup { background: #15202A; border: 1px solid #2A3846; }"));
    auto* holder = new QVBoxLayout(popup);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(new AngleColumnsForm(store, canvas, [popup] { popup->close(); }, popup));
    popup->adjustSize();
    popup->move(angle_->mapToGlobal(QPoint(0, angle_->height())));
    popup->show();
    angling_ = popup;
}

// The carry setting used here is the one for the columns, separate from the checkbox that governs
// moving and turning.
void PlacementSection::flatAgain() {
    store.flattenEdgeColumns(canvas.id, carriesVazari());
}

}  // namespace lumora
