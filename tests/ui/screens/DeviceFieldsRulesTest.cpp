/*
 * Checks the rules behind a device's port menu and its name and port edits. Menu entries and the
 * selected index must agree for inputs and outputs, whose lists differ by one leading entry, and
 * an edit returns a device with just the named field changed.
 */
#include <gtest/gtest.h>

#include "ui/screens/editor/DeviceFields.h"

using namespace lumora;
namespace DeviceRules = DeviceFieldsRules;
using DeviceKind = ScreenDevice::Kind;

TEST(DeviceFieldsRules, OnlyInputsMayLeaveThePortNotSet) {
    const auto forInput = DeviceRules::portItems(true);
    ASSERT_EQ(forInput.size(), 9u);
    EXPECT_EQ(forInput[0].title, "Not set");
    EXPECT_EQ(forInput[0].value, 0);
    EXPECT_EQ(forInput[3].title, "SDI 3");
    const auto forOutput = DeviceRules::portItems(false);
    ASSERT_EQ(forOutput.size(), 8u);
    EXPECT_EQ(forOutput[0].title, "SDI 1");
    EXPECT_EQ(forOutput[7].title, "SDI 8");

    struct Case {
        std::optional<qint64> port;
        bool input;
        std::optional<int> index;
    };
    // For an input the index equals the port, because "Not set" takes index 0; for an output it is
    // one less, so port 3 gives 3 or 2. A port of 9 is in neither list and selects nothing.
    const Case cases[] = {{std::nullopt, true, 0}, {std::nullopt, false, std::nullopt}, {3, true, 3},
                          {3, false, 2},           {9, false, std::nullopt},           {9, true, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port.value_or(-1));
        EXPECT_EQ(DeviceRules::portIndex(ScreenDevice{DeviceKind::deckLink, std::nullopt, c.port}, c.input), c.index);
    }
}

TEST(DeviceFieldsRules, NamesAndPortsChangeOneAtATime) {
    const ScreenDevice d{DeviceKind::deckLink, QString("Duo"), 2};
    EXPECT_EQ(DeviceRules::named(d, ""), (ScreenDevice{DeviceKind::deckLink, std::nullopt, 2}));
    EXPECT_EQ(DeviceRules::named(d, "Quad"), (ScreenDevice{DeviceKind::deckLink, QString("Quad"), 2}));
    // 0 is the value of the "Not set" entry, so it clears the port instead of being stored.
    EXPECT_EQ(DeviceRules::ported(d, 0), (ScreenDevice{DeviceKind::deckLink, QString("Duo"), std::nullopt}));
    EXPECT_EQ(DeviceRules::ported(d, 5), (ScreenDevice{DeviceKind::deckLink, QString("Duo"), 5}));
}
