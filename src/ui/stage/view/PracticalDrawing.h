#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QRectF>

#include "engine/DMXRenderer.h"
#include "model/rig/FixtureProfile.h"
#include "model/rig/PatchedFixture.h"
#include "model/rig/Practical.h"
#include "ui/stage/view/StageCamera.h"
#include "ui/stage/view/StageScene.h"

namespace lumora {

// A fixture drawn as a set piece (tree, wreath, lamp, bulb) that glows with what it is sent.
struct PracticalDrawing {
    PatchedFixture fixture;
    Practical practical = Practical::tableLamp;
    std::optional<FixtureProfile::Physical> physical;
    std::optional<DMXRenderer::Emission> emission;
    StageCamera camera;
    double ceiling = 6;

    double sizeFactor() const;
    Vec3 rightAxis() const;
    // White sent glows like a filament, 1800 K dark to 2700 K at full; colours glow as sent.
    RGB glowColor() const;
    bool isLegible() const;
    bool hitTest(QPointF at) const;
    // The set piece into `scene`; the rectangle of its outline, or none when it cannot be drawn.
    std::optional<QRectF> draw(StageScene& scene, bool selected, bool hovered) const;

    std::vector<QPointF> ringPoints(int count, const Vec3& centre, double radius) const;
    double dotRadius(double length, const Vec3& at) const;
    Vec3 wreathPoint(double radius, double angle, const Vec3& centre) const;
};

// Overall height and halo height of each set piece, in metres before the size factor.
double practicalHeight(Practical practical);
double practicalHaloHeight(Practical practical);

}  // namespace lumora
