/*
 * Turns a JSON value into a point on the stage: an object gives its coordinates, a text is
 * searched for place words. The tests run in turn and each sets its own axis, so "downstage left"
 * matches both "downstage" and "stage left" and gives a third of the depth and of the width.
 */
#include "control/LumoraAPI.h"
#include "model/geometry/Stage.h"

namespace lumora::LumoraAPI {

std::optional<Vec3> place(const QJsonValue& v, const Stage& stage) {
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        const auto x = number(o.value(QStringLiteral("x")));
        const auto z = number(o.value(QStringLiteral("z")));
        // x and z are required; a missing y counts as 0.
        if (!x || !z) return std::nullopt;
        return Vec3{*x, number(o.value(QStringLiteral("y"))).value_or(0), *z};
    }
    if (!v.isString()) return std::nullopt;

    const QString text = v.toString().toLower();
    const auto has = [&](const char* word) { return text.contains(QLatin1String(word)); };
    Vec3 p;
    bool found = false;
    if (has("center") || has("centre")) found = true;
    if (has("audience") || has("house") || has("crowd")) {
        p.z = stage.depth * 0.5 + 4;
        p.y = 1.5;
        found = true;
    }
    if (has("downstage")) {
        p.z = stage.depth / 3;
        found = true;
    }
    if (has("upstage")) {
        p.z = -stage.depth / 3;
        found = true;
    }
    if (has("stage left")) {
        p.x = stage.width / 3;
        found = true;
    }
    if (has("stage right")) {
        p.x = -stage.width / 3;
        found = true;
    }
    // Keeps only x from the words before it.
    if (has("back wall")) return Vec3{p.x, stage.height * 0.5, -stage.depth * 0.5};
    if (!found) return std::nullopt;
    return p;
}

}  // namespace lumora::LumoraAPI
