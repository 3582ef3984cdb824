/*
 * Checks the settings stores: where the file lives, that values outlast the object that wrote
 * them, and that both the in-memory and the file store announce changes through their common base.
 * The files are written in the tests' sandbox folder.
 */
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include "model/show/SettingsStore.h"
#include "support/TestMain.h"

using namespace lumora;

TEST(QSettingsStore, LivesUnderTheConfigFolder) {
    EXPECT_EQ(QSettingsStore::defaultPath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + "/com.orvane.lumora/settings.ini");
}

TEST(QSettingsStore, KeepsValuesAcrossInstances) {
    const QString path = test::sandboxFolder() + "/settings-test/nested/settings.ini";
    {
        // This store is destroyed at the end of the block, before the second one opens the same
        // path, so the values read later come from the file.
        QSettingsStore store(path);
        // Holds only if no earlier file lies at this path.
        EXPECT_FALSE(store.contains("lengthUnit"));
        store.setValue("lengthUnit", "imperial");
        store.setValue("liveFadeSeconds", 2.5);
        store.setValue("locked", true);
        store.setValue("gone", 1);
        store.remove("gone");
    }
    EXPECT_TRUE(QFileInfo::exists(path));
    QSettingsStore again(path);
    EXPECT_EQ(again.value("lengthUnit").toString(), "imperial");
    EXPECT_EQ(again.value("liveFadeSeconds").toDouble(), 2.5);
    EXPECT_TRUE(again.value("locked").toBool());
    EXPECT_FALSE(again.contains("gone"));
    // A key that was never set gives an invalid variant, which tells it apart from an empty value.
    EXPECT_FALSE(again.value("never").isValid());
}

TEST(SettingsStore, TellsListenersWhichKeyChanged) {
    InMemorySettingsStore memory;
    QSettingsStore file(test::sandboxFolder() + "/settings-test/signals.ini");
    for (SettingsStore* store : {static_cast<SettingsStore*>(&memory), static_cast<SettingsStore*>(&file)}) {
        QStringList told;
        // The listener writes to a list that lives for one pass of the loop. Each store is changed
        // in its own pass only, so the reference is not used after that.
        QObject::connect(store, &SettingsStore::changed, [&](const QString& key) { told << key; });
        store->setValue("locked", true);
        store->remove("locked");
        // Setting and removing each announce the key once.
        EXPECT_EQ(told, QStringList({"locked", "locked"}));
        EXPECT_FALSE(store->contains("locked"));
    }
}
