/*
 * Builds the controls that edit an area's own middle, size and angles in the room, and turns what
 * is typed into store changes. The constructor lays them out once from the area it is given, with
 * fewer controls when that area has no placement. A field's callback runs a setter, which asks a
 * pure rule for a changed copy of the placement. A returned copy is written through place(), while
 * nullopt writes nothing. The setters start from the area kept at construction, so a row stands
 * for the state it was built from.
 */
#include "ui/screens/editor/AreaPlacementRow.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "model/geometry/LengthUnit.h"
#include "store/ShowStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/screens/editor/EditorParts.h"
#include "ui/screens/editor/PlacementSection.h"

namespace lumora {

namespace {

namespace APR = AreaPlacementRules;

// Sizes beyond a kilometre are no screen in any room; held there before they reach the layout.
constexpr double kLongestSide = 1000;

QFrame* areaPlacementDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(14);
    return line;
}

}  // namespace

std::optional<ScreenAreaPlacement> APR::withCentre(ScreenAreaPlacement placement, int axis, double typed) {
    // What gets stored is this rule's result, not the raw number.
    const std::optional<double> v = PlacementRules::centreValue(typed);
    // An axis outside 0 to 2 is refused here, or the choice below would fall through to z.
    if (!v || axis < 0 || axis > 2) return std::nullopt;
    (axis == 0 ? placement.center.x : axis == 1 ? placement.center.y : placement.center.z) = *v;
    return placement;
}

std::optional<ScreenAreaPlacement> APR::withSize(ScreenAreaPlacement placement, Size which, double typed) {
    // Infinity would pass the second test and be cut to 1000 by std::min, so finiteness is tested
    // on its own. Exactly 0.01 is refused, and 2500 is kept as 1000.
    if (!std::isfinite(typed) || !(typed > 0.01)) return std::nullopt;
    (which == Size::width ? placement.width : placement.height) = std::min(typed, kLongestSide);
    return placement;
}

std::optional<ScreenAreaPlacement> APR::withAngle(ScreenAreaPlacement placement, Angle which, double typed) {
    if (!std::isfinite(typed)) return std::nullopt;
    // fmod keeps the sign of what was typed: 450 becomes 90, -450 becomes -90 and 360 becomes 0.
    const double kept = std::fmod(typed, 360.0);
    (which == Angle::yaw ? placement.yaw : which == Angle::pitch ? placement.pitch : placement.roll) = kept;
    return placement;
}

QString APR::angleHelp(Angle which) {
    switch (which) {
    case Angle::yaw: return QStringLiteral("Degrees about the vertical: 0 faces the audience, 90 faces their right");
    case Angle::pitch:
        return QStringLiteral("Degrees its face tips up. Below 0 tips its top toward the audience, facing down.");
    case Angle::roll: return QStringLiteral("Degrees turned about the way it faces, clockwise as seen from in front");
    }
    return {};
}

AreaPlacementRow::AreaPlacementRow(ShowStore& store, const ScreenCanvas& canvas, const ScreenArea& area, QWidget* parent)
    : QWidget(parent), store(store), canvasID(canvas.id), area(area) {
    const LengthUnit unit = currentLengthUnit(store.settings());
    const bool imperial = unit == LengthUnit::imperial;
    const auto dim = [this](const QString& t) {
        return EditorParts::text(t, 12.5, QFont::Normal, Color::textSecondary(), this);
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    placed_ = new QCheckBox(QStringLiteral("Placed on its own"), this);
    placed_->setFont(Fonts::system(13.75, QFont::Normal));
    placed_->setChecked(area.placement.has_value());
    placed_->setToolTip(APR::kOwnHelp);
    // Connected after setChecked, so showing the initial state doesn't reach setPlaced and write
    // to the store.
    connect(placed_, &QCheckBox::toggled, this, [this](bool on) { setPlaced(on); });
    first->addWidget(placed_);
    if (area.placement) {
        const ScreenAreaPlacement& p = *area.placement;
        const auto length = [&](double meters, bool withUnit, int metricWidth, int imperialWidth, auto set) {
            auto* f = new LengthField(meters, 2, unit, std::move(set), this);
            f->setShowsUnit(withUnit);
            f->setFixedWidth(imperial ? imperialWidth : metricWidth);
            return f;
        };
        first->addWidget(areaPlacementDivider(this));
        first->addWidget(dim(QStringLiteral("Middle")));
        const double centre[] = {p.center.x, p.center.y, p.center.z};
        const char* letters[] = {"x", "y", "z"};
        for (int axis = 0; axis < 3; ++axis) {
            first->addWidget(dim(QString::fromLatin1(letters[axis])));
            centre_[axis] = length(centre[axis], false, 54, 62, [this, axis](double m) { setCentre(axis, m); });
            first->addWidget(centre_[axis]);
        }
        first->addWidget(areaPlacementDivider(this));
        first->addWidget(dim(QStringLiteral("Size")));
        // A reference into size_, so the assignment below also keeps the pointer setSize needs to
        // put a refused value back.
        LengthField*& width = size_[int(APR::Size::width)];
        width = length(p.width, false, 54, 62, [this](double m) { setSize(APR::Size::width, m); });
        width->setToolTip(APR::kWidthHelp);
        first->addWidget(width);
        first->addWidget(dim(QStringLiteral("\u00D7")));
        LengthField*& height = size_[int(APR::Size::height)];
        // Of the lengths only the height shows its unit, and it gets more width for it: 66 against
        // 54, or 70 against 62 in imperial.
        height = length(p.height, true, 66, 70, [this](double m) { setSize(APR::Size::height, m); });
        first->addWidget(height);
    } else if (!canvas.placement) {
        // Shown when neither the area nor its canvas is placed. An unplaced area on a placed
        // canvas gets the checkbox alone.
        first->addWidget(dim(APR::kNotInRoom));
    }
    first->addStretch(1);
    column->addLayout(first);
    // The angles need a placement to read. Without one the centre, size and angle pointers stay
    // null, and the field accessors return null.
    if (!area.placement) return;

    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    const ScreenAreaPlacement& p = *area.placement;
    const std::pair<APR::Angle, const char*> angles[] = {
        {APR::Angle::yaw, "Yaw"}, {APR::Angle::pitch, "Pitch"}, {APR::Angle::roll, "Roll"}};
    // Indexed by the number of the Angle, as angle_ is, so the order must stay yaw, pitch, roll.
    const double values[] = {p.yaw, p.pitch, p.roll};
    for (const auto& [which, label] : angles) {
        auto* group = new QHBoxLayout;
        group->setSpacing(4);
        group->addWidget(dim(QString::fromLatin1(label)));
        // The angle is copied into w because C++17 doesn't let a lambda capture a structured
        // binding by name.
        auto* f = new NumberField(values[int(which)], QStringLiteral("\u00B0"), 0,
                                  [this, w = which](double d) { setAngle(w, d); }, this);
        f->setFixedWidth(56);
        f->setToolTip(APR::angleHelp(which));
        group->addWidget(f);
        angle_[int(which)] = f;
        second->addLayout(group);
    }
    second->addStretch(1);
    second->addWidget(dim(APR::kDragHint));
    column->addLayout(second);
}

void AreaPlacementRow::place(const std::optional<ScreenAreaPlacement>& placement) {
    const QString id = area.id;
    // The lambda holds the placement and the id by reference, so it has to run before place()
    // returns.
    store.updateCanvas(canvasID, [&](ScreenCanvas& c) { c.setAreaPlacement(placement, id); });
}

// The row has no starting placement to offer for an unplaced area, so the store is told just on or
// off instead of going through place().
void AreaPlacementRow::setPlaced(bool on) { store.setAreaPlaced(area.id, canvasID, on); }

void AreaPlacementRow::setCentre(int axis, double meters) {
    // The setter is public and may be called on an unplaced area, where there is nothing to
    // change.
    if (!area.placement) return;
    if (const auto p = APR::withCentre(*area.placement, axis, meters)) place(*p);
}

void AreaPlacementRow::setSize(APR::Size which, double meters) {
    if (!area.placement) return;
    if (const auto p = APR::withSize(*area.placement, which, meters)) {
        place(*p);
    } else if (LengthField* f = size_[int(which)]) {
        // Too small: the field shows the stored size again.
        f->setMeters(which == APR::Size::width ? area.placement->width : area.placement->height);
    }
}

void AreaPlacementRow::setAngle(APR::Angle which, double degrees) {
    if (!area.placement) return;
    if (const auto p = APR::withAngle(*area.placement, which, degrees)) place(*p);
}

}  // namespace lumora
