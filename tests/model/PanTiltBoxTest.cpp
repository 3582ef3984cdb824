/*
 * Checks that a pan/tilt box survives a trip through JSON and that a box built around an aim point
 * stays inside the head's travel. The tests compare whole boxes by equality, so one wrong limit
 * fails a case.
 */
#include "model/geometry/PanTiltBox.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include "support/Expect.h"

using namespace lumora;

namespace {
}  // namespace

TEST(PanTiltBoxJson, FourRequiredKeys) {
    const PanTiltBox box{-10, 20.5, 0, 45};
    const QJsonValue written = toJson(box);
    EXPECT_EQ(written, test::jsonObject(R"({"panMin": -10, "panMax": 20.5, "tiltMin": 0, "tiltMax": 45})"));
    EXPECT_EQ(panTiltBoxFromJson(written), box);
    EXPECT_THROW(panTiltBoxFromJson(test::jsonObject(R"({"panMin": -10, "panMax": 20.5, "tiltMin": 0})")), JsonError);
    EXPECT_THROW(panTiltBoxFromJson(test::jsonObject(R"({"panMin": -10, "panMax": 20.5, "tiltMin": 0, "tiltMax": null})")), JsonError);
    EXPECT_THROW(panTiltBoxFromJson(test::jsonObject(R"({"panMin": "-10", "panMax": 20.5, "tiltMin": 0, "tiltMax": 1})")), JsonError);
}

TEST(PanTiltBoxCentered, KeepsInsideTheTravel) {
    const std::optional<PanTiltTravel> head = PanTiltTravel{540, 270};
    // The travel is centred on zero, so 540 allows pan from -270 to 270. The centre is clamped
    // before the half widths are applied: pan 300 becomes 270, which gives 240 to 300, and the
    // upper edge is then cut to 270.
    struct Case { double pan, tilt, halfPan, halfTilt; std::optional<PanTiltTravel> travel; PanTiltBox expected; } cases[] = {
        {300, 0, 30, 20, head, {240, 270, -20, 20}},
        {0, 130, 30, 20, head, {-30, 30, 110, 135}},
        {-500, -500, 10, 10, head, {-270, -260, -135, -125}},
        {300, 200, 30, 20, std::nullopt, {270, 330, 180, 220}},
        {10, 10, 5, 5, PanTiltTravel{0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pan << "," << c.tilt);
        EXPECT_EQ(PanTiltBox::centered(c.pan, c.tilt, c.halfPan, c.halfTilt, c.travel), c.expected);
    }
}
