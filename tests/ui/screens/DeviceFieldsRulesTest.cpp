#include <gtest/gtest.h>

#include "ui/screens/editor/DeviceFields.h"

using namespace lumora;
namespace D = DeviceFieldsRules;
using K = ScreenDevice::Kind;

TEST(DeviceFieldsRules, OnlyInputsMayLeaveThePortNotSet) {
    const auto forInput = D::portItems(true);
    ASSERT_EQ(forInput.size(), 9u);
    EXPECT_EQ(forInput[0].title, "Not set");
    EXPECT_EQ(forInput[0].value, 0);
    EXPECT_EQ(forInput[3].title, "SDI 3");
    const auto forOutput = D::portItems(false);
    ASSERT_EQ(forOutput.size(), 8u);
    EXPECT_EQ(forOutput[0].title, "SDI 1");
    EXPECT_EQ(forOutput[7].title, "SDI 8");

    struct Case {
        std::optional<qint64> port;
        bool input;
        std::optional<int> index;
    };
    const Case cases[] = {{std::nullopt, true, 0}, {std::nullopt, false, std::nullopt}, {3, true, 3},
                          {3, false, 2},           {9, false, std::nullopt},           {9, true, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port.value_or(-1));
        EXPECT_EQ(D::portIndex(ScreenDevice{K::deckLink, std::nullopt, c.port}, c.input), c.index);
    }
}

TEST(DeviceFieldsRules, NamesAndPortsChangeOneAtATime) {
    const ScreenDevice d{K::deckLink, QString("Duo"), 2};
    EXPECT_EQ(D::named(d, ""), (ScreenDevice{K::deckLink, std::nullopt, 2}));
    EXPECT_EQ(D::named(d, "Quad"), (ScreenDevice{K::deckLink, QString("Quad"), 2}));
    EXPECT_EQ(D::ported(d, 0), (ScreenDevice{K::deckLink, QString("Duo"), std::nullopt}));
    EXPECT_EQ(D::ported(d, 5), (ScreenDevice{K::deckLink, QString("Duo"), 5}));
}
