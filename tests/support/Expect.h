#pragma once

#include <limits>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

#include "model/look/RGB.h"
#include "model/geometry/Vec3.h"

namespace lumora::test {

inline constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The object written in a JSON text (empty when the text holds none).
inline QJsonObject jsonObject(const char* text) { return QJsonDocument::fromJson(text).object(); }

// The keys of a written record, in order (an object keeps them sorted).
inline QStringList keysOf(const QJsonValue& v) { return v.toObject().keys(); }

inline void expectNear(const Vec3& actual, const Vec3& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void expectNear(const RGB& actual, const RGB& expected, double tolerance) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

}  // namespace lumora::test
