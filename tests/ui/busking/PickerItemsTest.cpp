#include <gtest/gtest.h>

#include "BuskingRig.h"
#include "ui/busking/PickerItems.h"

// A namespace of its own: its using-directive must not reach the other tests of a unity batch.
namespace lumora::busk_picker_items_test {

using namespace buskview;
using buskingtest::BuskingRig;

template <class T>
std::vector<QString> itemTexts(const std::vector<PickerItem<T>>& items) {
    std::vector<QString> out;
    for (const auto& i : items) out.push_back(i.value ? i.text : QStringLiteral("—"));
    return out;
}

TEST(BuskPickerItems, Targets) {
    BuskingRig rig;
    ShowStore& store = rig.store();
    const BuskTarget sel{BuskTarget::Selection{}};
    const BuskTarget all{BuskTarget::All{}};
    const BuskTarget gone{BuskTarget::Fixture{QUuid::createUuid()}};
    const BuskTarget goneGroup{BuskTarget::Group{QUuid::createUuid()}};
    const std::vector<QString> rigItems{"Everything", "—", "Washes", "Spots", "—", "1 · Spot 1", "2 · Par 2", "10 · Spot 10"};
    const auto with = [](std::vector<QString> head, const std::vector<QString>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    struct Case {
        BuskTarget current;
        bool allowSelection;
        std::vector<QString> texts;
    };
    const std::vector<Case> cases{
        {sel, true, with({"Selected fixtures"}, rigItems)},
        {all, false, rigItems},
        {sel, false, with(rigItems, {"—", "Selected"})},           // a select mapping's own target
        {gone, true, with(with({"Selected fixtures"}, rigItems), {"—", "A deleted fixture"})},
        {goneGroup, false, with(rigItems, {"—", "A deleted group"})},
        {rig.group("Spots"), false, rigItems},
        {BuskTarget{BuskTarget::Fixture{rig.fixture(10).id}}, false, rigItems},
    };
    for (const Case& c : cases) EXPECT_EQ(itemTexts(targetItems(store, c.current, c.allowSelection)), c.texts);
    // The extra item carries the target itself, so the pop-up shows it chosen.
    EXPECT_EQ(targetItems(store, gone, true).back().value, gone);

    // Without groups or fixtures: no dividers at all.
    store.setShow(ShowFile{});
    EXPECT_EQ(itemTexts(targetItems(store, all, true)), (std::vector<QString>{"Selected fixtures", "Everything"}));
}

TEST(BuskPickerItems, WheelsSettleOnTheFirstGoboWheel) {
    BuskingRig rig;
    ShowStore& store = rig.store();
    EXPECT_EQ(defaultWheelChannel(store, "spot"), "Gobo");  // listed after the colour wheel
    EXPECT_EQ(defaultWheelChannel(store, "par"), "");
    EXPECT_EQ(itemTexts(wheelProfileItems(store, "")), (std::vector<QString>{"Choose…", "Spot 300"}));
    EXPECT_EQ(itemTexts(wheelProfileItems(store, "spot")), (std::vector<QString>{"Spot 300"}));
    // A profile of the show that has no wheel keeps its choice, without "Choose…".
    EXPECT_EQ(itemTexts(wheelProfileItems(store, "par")), (std::vector<QString>{"Spot 300"}));
    EXPECT_EQ(itemTexts(wheelChannelItems(store, "spot", "")), (std::vector<QString>{"Choose…", "Color", "Gobo"}));

    struct Case {
        QString profile, channel, settledProfile, settledChannel;
    };
    const std::vector<Case> cases{
        {"", "", "spot", "Gobo"},
        {"spot", "Color", "spot", "Color"},
        {"spot", "Prism", "spot", "Gobo"},
        {"par", "Dimmer", "par", ""},  // in the show: only its channel is corrected
        {"gone", "Gobo", "spot", "Gobo"},
    };
    for (const Case& c : cases) {
        QString profile = c.profile, channel = c.channel;
        settleWheelChoice(store, profile, channel);
        EXPECT_EQ(std::pair(profile, channel), std::pair(c.settledProfile, c.settledChannel)) << c.profile.toStdString();
    }
    // A rig without any wheel: nothing to settle on.
    ShowFile bare = store.show();
    bare.fixtures.erase(std::remove_if(bare.fixtures.begin(), bare.fixtures.end(),
                                       [](const PatchedFixture& f) { return f.profileID == "spot"; }),
                        bare.fixtures.end());
    store.setShow(bare);
    QString profile, channel = "Gobo";
    settleWheelChoice(store, profile, channel);
    EXPECT_EQ(std::pair(profile, channel), std::pair(QString(), QString()));
    EXPECT_EQ(itemTexts(wheelProfileItems(store, "")), (std::vector<QString>{"Choose…"}));
    EXPECT_EQ(itemTexts(wheelChannelItems(store, "", "")), (std::vector<QString>{"Choose…"}));
}

TEST(BuskPickerItems, SlotsByTheirFirstValue) {
    BuskingRig rig;
    const auto items = slotItems(rig.store(), "spot", "Gobo", 20);
    EXPECT_EQ(itemTexts(items), (std::vector<QString>{"Open", "Stars", "Dots", "Stars shake"}));
    EXPECT_EQ(items[2].value, 20);
    // A stored value that starts no slot keeps its value under "Choose…".
    const auto stale = slotItems(rig.store(), "spot", "Gobo", 15);
    EXPECT_EQ(stale.front().text, "Choose…");
    EXPECT_EQ(stale.front().value, 15);
    EXPECT_EQ(itemTexts(slotItems(rig.store(), "gone", "Gobo", -1)), (std::vector<QString>{"Choose…"}));
}

}  // namespace lumora::busk_picker_items_test
