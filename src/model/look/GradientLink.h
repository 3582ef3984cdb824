#pragma once

#include <QJsonValue>
#include <QUuid>

#include "model/look/GradientFill.h"

namespace lumora {

// A gradient shared by several fixtures or cells; every state carrying the same id is a member,
// whatever its fill.
struct GradientLink {
    QUuid id;
    GradientFill fill;

    bool operator==(const GradientLink&) const = default;
};

size_t qHash(const GradientLink& link, size_t seed = 0);

QJsonValue toJson(const GradientLink& link);
// Both keys are required.
GradientLink gradientLinkFromJson(const QJsonValue& v);

}  // namespace lumora
