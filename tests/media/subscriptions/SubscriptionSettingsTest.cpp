/*
 * Checks how the subscription settings record turns into JSON and back, and that the stores in the
 * defaults, in a file and in memory behave alike. Reading forgives at two levels: anything but a
 * JSON object gives the default record, while inside an object an unusable key loses only its own
 * value. The stores build on that, so a damaged or absent stored value loads as
 * SubscriptionSettings{} and raises no error.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "media/subscriptions/SubscriptionSettings.h"
#include "model/show/SettingsStore.h"

namespace lumora {
namespace {

SubscriptionSettings settingsOf(const char* text) { return subscriptionSettingsFromBytes(QByteArray(text)); }

// None of these values equals its default, so a field lost on the way makes a round trip fail.
SubscriptionSettings fullSettings() {
    SubscriptionSettings s;
    s.customSites = {MediaSite::custom(QUrl("https://www.loops.example/"), QStringLiteral("Loops"))};
    s.destinationPath = QStringLiteral("/srv/media/Downloads");
    s.selectedSiteID = QStringLiteral("custom-loops.example");
    s.addedFolders = {QStringLiteral("/srv/media/Downloads/Loops")};
    return s;
}

// Null, a wrong type and an absent key all end as no value. In the third row destinationPath is 7
// and is dropped, while both folders still arrive.
TEST(SubscriptionSettings, ReadsEachKeyOnItsOwn) {
    struct Case {
        const char* text;
        std::optional<QString> destination;
        std::optional<QString> selected;
        QStringList folders;
    } cases[] = {
        {R"({"selectedSiteID":"ziveredida"})", std::nullopt, QStringLiteral("ziveredida"), {}},
        {R"({"destinationPath":null,"selectedSiteID":"a","addedFolders":["/x"]})", std::nullopt, QStringLiteral("a"), {"/x"}},
        {R"({"destinationPath":7,"addedFolders":["/x","/y"]})", std::nullopt, std::nullopt, {"/x", "/y"}},
        {R"({"destinationPath":"/d","addedFolders":"/x"})", QStringLiteral("/d"), std::nullopt, {}},
        {R"({"destinationPath":"/d","selectedSiteID":false,"other":1})", QStringLiteral("/d"), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SubscriptionSettings s = settingsOf(c.text);
        EXPECT_TRUE(s.customSites.empty());
        EXPECT_EQ(s.destinationPath, c.destination);
        EXPECT_EQ(s.selectedSiteID, c.selected);
        EXPECT_EQ(s.addedFolders, c.folders);
    }
}

TEST(SubscriptionSettings, AnythingButAnObjectGivesTheDefaultRecord) {
    // The last text breaks off after its key: nothing of a half-written object is salvaged.
    for (const char* text : {"", "not json", "[1,2]", "\"text\"", "42", "{\"selectedSiteID\":"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(settingsOf(text), SubscriptionSettings{});
    }
}

TEST(SubscriptionSettings, OneUnreadableSiteEmptiesTheSiteListOnly) {
    QJsonObject o = toJson(fullSettings()).toObject();
    QJsonArray sites = o.value("customSites").toArray();
    QJsonObject broken = sites.at(0).toObject();
    // The list now holds one good site and a copy without startURL. The good one isn't kept
    // either: the list is read as a whole or emptied, while the other keys are untouched.
    broken.remove("startURL");
    sites.append(broken);
    o.insert("customSites", sites);
    const SubscriptionSettings s = subscriptionSettingsFromJson(o);
    EXPECT_TRUE(s.customSites.empty());
    EXPECT_EQ(s.destinationPath, fullSettings().destinationPath);
    EXPECT_EQ(s.selectedSiteID, fullSettings().selectedSiteID);
    EXPECT_EQ(s.addedFolders, fullSettings().addedFolders);
}

TEST(SubscriptionSettings, AbsentTextsAreLeftOutAndListsAlwaysWritten) {
    const QJsonObject o = toJson(SubscriptionSettings{}).toObject();
    // Empty lists are still written as arrays, so only the two unset texts have no key.
    EXPECT_EQ(o.keys(), (QStringList{"addedFolders", "customSites"}));
    EXPECT_EQ(subscriptionSettingsFromJson(o), SubscriptionSettings{});
    EXPECT_EQ(subscriptionSettingsFromJson(toJson(fullSettings())), fullSettings());
}

TEST(SubscriptionSettingsStores, EachGivesBackWhatItSaved) {
    QTemporaryDir dir;
    // Declared before the store that works on it, so it is also destroyed after it.
    InMemorySettingsStore defaults;
    UserDefaultsSubscriptionSettings inDefaults(UserDefaultsSubscriptionSettings::defaultKey(), defaults);
    FileSubscriptionSettings inFile(dir.filePath("subscriptions.json"));
    MemorySubscriptionSettings inMemory;
    for (SubscriptionSettingsStore* store : std::initializer_list<SubscriptionSettingsStore*>{&inDefaults, &inFile, &inMemory}) {
        // Loading before the first save has to work: the file doesn't exist at this point.
        EXPECT_EQ(store->load(), SubscriptionSettings{});
        store->save(fullSettings());
        EXPECT_EQ(store->load(), fullSettings());
    }
    // Ties defaultKey() to its literal text; with another key, settings already saved under this
    // one would no longer be found.
    EXPECT_TRUE(defaults.contains("subscriptionBrowser"));
    // Compact: one line, the way the defaults keep it.
    EXPECT_FALSE(defaults.value("subscriptionBrowser").toByteArray().contains('\n'));
}

TEST(SubscriptionSettingsStores, UnreadableStoredValuesGiveTheDefaultRecord) {
    QTemporaryDir dir;
    InMemorySettingsStore defaults;
    defaults.setValue("subscriptionBrowser", QByteArray("{broken"));
    EXPECT_EQ(UserDefaultsSubscriptionSettings("subscriptionBrowser", defaults).load(), SubscriptionSettings{});
    QFile file(dir.filePath("s.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This is valid JSON, so parsing succeeds and it is the check for an object that has to refuse
    // it.
    file.write("[\"an array\"]");
    file.close();
    EXPECT_EQ(FileSubscriptionSettings(file.fileName()).load(), SubscriptionSettings{});
    EXPECT_EQ(FileSubscriptionSettings(dir.filePath("missing.json")).load(), SubscriptionSettings{});
}

TEST(SubscriptionSettingsStores, TheFileIsStableAndSorted) {
    const QByteArray once = FileSubscriptionSettings::encode(fullSettings());
    EXPECT_EQ(once, FileSubscriptionSettings::encode(fullSettings()));
    EXPECT_LT(once.indexOf("\"addedFolders\""), once.indexOf("\"customSites\""));
    EXPECT_LT(once.indexOf("\"destinationPath\""), once.indexOf("\"selectedSiteID\""));
    // A line break and four spaces before a key show the indented form, unlike the one line kept
    // in the defaults.
    EXPECT_TRUE(once.contains("\n    \""));
}

TEST(SubscriptionSettingsStores, AFileThatCannotBeWrittenKeepsTheOldOne) {
    QTemporaryDir dir;
    // The parent folder doesn't exist and save doesn't create it. The failed save throws nothing,
    // and the load after it finds no file and gives the defaults.
    FileSubscriptionSettings store(dir.filePath("missing-folder/s.json"));
    store.save(fullSettings());
    EXPECT_EQ(store.load(), SubscriptionSettings{});
}

}  // namespace
}  // namespace lumora
