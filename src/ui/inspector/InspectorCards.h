#pragma once

#include <vector>

#include "model/rig/PatchedFixture.h"
#include "model/rig/Truss.h"

class QWidget;

namespace lumora {

class InspectorContext;
struct CardPlan;

// The cards of the inspector's column, each built afresh from the store.
namespace InspectorCards {
QWidget* selectionHeader(InspectorContext& context, const std::vector<PatchedFixture>& selected, QWidget* parent);
QWidget* haze(InspectorContext& context, const std::vector<const PatchedFixture*>& hazers, QWidget* parent);
// `counts`: each fixture's cells, worked out once a mode by the plan.
QWidget* pixels(InspectorContext& context, const std::vector<const PatchedFixture*>& fixtures, const std::vector<int>& counts,
                QWidget* parent);
QWidget* intensity(InspectorContext& context, const CardPlan& plan, QWidget* parent);
QWidget* color(InspectorContext& context, const CardPlan& plan, QWidget* parent);
QWidget* position(InspectorContext& context, const CardPlan& plan, QWidget* parent);
QWidget* beam(InspectorContext& context, const CardPlan& plan, QWidget* parent);
// One card per profile among the lights that has wheel channels; none for the others.
std::vector<QWidget*> picks(InspectorContext& context, const std::vector<const PatchedFixture*>& lights, QWidget* parent);
QWidget* effects(InspectorContext& context, QWidget* parent);
// While the layout is edited: the picked member, and how the selected fixtures are mounted.
QWidget* truss(InspectorContext& context, const Truss& truss, QWidget* parent);
QWidget* mounting(InspectorContext& context, const std::vector<PatchedFixture>& selected, QWidget* parent);
// How the stage draws the beams of the selected fixed lights; null when none is covered.
QWidget* stageBeam(InspectorContext& context, const std::vector<PatchedFixture>& selected, QWidget* parent);
// The note of the header for disabled fixtures among the selection; null when there are none.
QWidget* disabledNotice(InspectorContext& context, const std::vector<PatchedFixture>& selected, QWidget* parent);
}  // namespace InspectorCards

}  // namespace lumora
