/*
 * Checks what makes two busking paints or two learnings equal. A paint is taken from an action
 * with its value left out, and a learning is compared by its case and everything it carries, since
 * code that watches an optional learning relies on != to notice a change.
 */
#include "model/busking/BuskLearning.h"

#include <optional>

#include <gtest/gtest.h>

#include "model/busking/BuskPaint.h"

using namespace lumora;
using BuskAct = BuskAction;

// The value is dropped, so the same red on level or mix is one paint. Actions without a colour,
// such as intensity and flash, have no paint.
TEST(BuskPaint, IsTheColourWhiteOrGradientOfAnActionWithoutItsValue) {
    const GradientFill fill;
    struct Case {
        BuskAct action;
        std::optional<BuskPaint> paint;
    } cases[] = {
        {{BuskAct::Color{{1, 0, 0}, "Red", BuskValue::mix}}, BuskPaint{BuskPaint::Color{{1, 0, 0}, "Red"}}},
        {{BuskAct::White{3200, std::nullopt}}, BuskPaint{BuskPaint::White{3200}}},
        {{BuskAct::Gradient{fill, BuskValue::sweep}}, BuskPaint{BuskPaint::Gradient{fill}}},
        {{BuskAct::Intensity{0.5}}, std::nullopt},
        {{BuskAct::Flash{}}, std::nullopt},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(BuskPaint::of(cases[i].action), cases[i].paint);
    }
    // The name is part of the paint: the same RGB under another name is different.
    EXPECT_NE((BuskPaint{BuskPaint::Color{{1, 0, 0}, "Red"}}), (BuskPaint{BuskPaint::Color{{1, 0, 0}, "Crimson"}}));
}

TEST(BuskLearning, OptionalLearningsDifferByCaseAndPayload) {
    const BuskPalette warm{"Warm", {{"Amber", {1, 0.75, 0}}, {"Red", {1, 0, 0}}}};
    BuskPalette changed = warm;
    // Only the green of the second colour changes, so equality has to reach into each colour.
    changed.colors[1].rgb.g = 0.1;
    const BuskTarget all{BuskTarget::All{}};

    const std::optional<BuskLearning> none;
    EXPECT_FALSE(none != std::optional<BuskLearning>{});
    EXPECT_TRUE(none != std::optional<BuskLearning>(BuskLearning{BuskLearning::Colors{warm, all}}));
    EXPECT_EQ((BuskLearning{BuskLearning::Colors{warm, all}}), (BuskLearning{BuskLearning::Colors{warm, all}}));
    EXPECT_NE((BuskLearning{BuskLearning::Colors{warm, all}}), (BuskLearning{BuskLearning::Colors{changed, all}}));
    // Different values may share a hash in general; this only shows that the colours take part in
    // it.
    EXPECT_NE(qHash(warm), qHash(changed));

    const BuskLearning one{BuskLearning::One{{BuskAct::Flash{}}, all, std::nullopt}};
    EXPECT_NE(one, (BuskLearning{BuskLearning::One{{BuskAct::Flash{}}, all, QUuid::createUuid()}}));
    EXPECT_NE((BuskLearning{BuskLearning::Rgb{BuskSpread::channels, true, all}}),
              (BuskLearning{BuskLearning::Rgb{BuskSpread::controllers, true, all}}));
}
