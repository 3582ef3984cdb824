#include <gtest/gtest.h>

#include "ui/screens/editor/InputDetail.h"

namespace lumora::inputidtest {

TEST(InputDetailRules, NewIDsAreUniqueAmongTheOtherInputsOnly) {
    ScreenLayout layout;
    for (const char* id : {"camera-1", "pulpit"}) {
        ScreenInput input;
        input.id = id;
        layout.inputs.push_back(input);
    }
    ScreenOutput output;
    output.id = "wide";
    layout.outputs.push_back(output);
    ScreenCanvas canvas;
    canvas.id = "stage";
    layout.canvases.push_back(canvas);
    struct Case {
        const char* typed;
        const char* own;
        const char* id;
    };
    const Case cases[] = {
        {"Pulpit", "camera-1", "pulpit-2"},      // another input has it
        {"Camera 1", "camera-1", "camera-1"},    // its own id is free to keep
        {"Wide", "camera-1", "wide"},            // an output may share it
        {"Stage", "camera-1", "stage"},          // so may a canvas
        {"  ", "camera-1", "screen"},
        {"Caméra #2", "pulpit", "caméra-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(InputDetail::newID(c.typed, layout, c.own), QString::fromUtf8(c.id));
    }
}

}  // namespace lumora::inputidtest
