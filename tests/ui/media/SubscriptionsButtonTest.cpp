/*
 * Clicks the button in its compact and full forms and checks which action receives the window's
 * id: the one given to the constructor, or else the one set for the whole application.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/kit/Palette.h"
#include "ui/media/SubscriptionsButton.h"

namespace lumora {
namespace {

TEST(SubscriptionsButton, OpensTheWindowByItsID) {
    QStringList opened;
    SubscriptionsButton compact([&](const QString& id) { opened.append(id); }, "Subscriptions…", true);
    SubscriptionsButton full([&](const QString& id) { opened.append(id); }, "Subscriptions…", false);
    EXPECT_LT(compact.iconSize().width(), full.iconSize().width());
    EXPECT_TRUE(compact.toolTip().contains("Browse ZivEredida, Motion Worship or another site"));
    QTest::mouseClick(&compact, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"subscriptions"});

    // Without an action of its own, the application's.
    SubscriptionsButton deep("Subscriptions…", true);
    QTest::mouseClick(&deep, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1) << "nothing to open before the application sets its action";
    SubscriptionsButton::setApplicationAction([&](const QString& id) { opened.append(id + " (application)"); });
    QTest::mouseClick(&deep, Qt::LeftButton);
    // The action is shared by the class and holds `opened` by reference, so it must be cleared
    // before this test returns; a later click would otherwise write to a dead list.
    SubscriptionsButton::setApplicationAction({});
    // `value(1)` gives an empty string when the entry is absent, so a missed click fails here
    // without an out-of-range access.
    EXPECT_EQ(opened.value(1), "subscriptions (application)");

    // The console runs in the dark appearance.
    QTemporaryDir temp;
    full.setPalette(darkPalette());
    full.setAutoFillBackground(true);
    full.resize(full.sizeHint());
    EXPECT_TRUE(full.grab().save(uitest::keptPictures(temp) + "/subscriptions-button.png"));
}

}  // namespace
}  // namespace lumora
