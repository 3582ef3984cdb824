/*
 * Checks how the list of media folders is read from and written to the settings as JSON bytes
 * under the key "mediaFolders". The tests put stored values into an in-memory store, load them
 * through UserDefaultsMediaFolderSettings or parse the JSON directly, and compare the folders that
 * result. Others save a list and load it again, the last through a settings file on disk. Reading
 * is expected to drop a bad element and keep its neighbours, and to fill in ids and names that are
 * missing.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "media/search/MediaFolders.h"
#include "model/show/SettingsStore.h"

namespace lumora {
namespace {

// "folder-" has 7 characters, which leaves 36, the length of a UUID written without braces. The
// comparison with toLower() refuses capitals.
bool isFreshID(const QString& id) {
    return id.size() == 43 && id.startsWith("folder-") && id == id.toLower();
}

TEST(MediaFolderSettings, ReadingIsLenientElementByElement) {
    struct Case {
        const char* name;
        QVariant stored;
        QStringList paths;  // of the folders read, in order
    };
    // The list is expected as binary data: the same JSON stored as a QString reads as no folders
    // in the case below.
    const auto bytes = [](const char* json) { return QVariant(QByteArray(json)); };
    const std::vector<Case> cases{
        {"nothing stored", QVariant(), {}},
        {"not JSON", bytes("{folders"), {}},
        {"JSON that is not an object", bytes(R"([{"path":"/a"}])"), {}},
        {"no folders key", bytes(R"({"other":1})"), {}},
        {"folders null", bytes(R"({"folders":null})"), {}},
        {"folders not a list", bytes(R"({"folders":{"path":"/a"}})"), {}},
        {"text, not binary data", QVariant(QString(R"({"folders":[{"path":"/a"}]})")), {}},
        {"the second of three lacks a path", bytes(R"({"folders":[{"path":"/a"},{"id":"folder-x"},{"path":"/c"}]})"), {"/a", "/c"}},
        {"a path that is no text", bytes(R"({"folders":[{"path":7},{"path":"/b"}]})"), {"/b"}},
        {"elements that are not objects", bytes(R"({"folders":[1,"x",null,{"path":"/d"}]})"), {"/d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InMemorySettingsStore defaults;
        // For "nothing stored" the key is left out altogether instead of being set to an invalid
        // value.
        if (c.stored.isValid()) defaults.setValue("mediaFolders", c.stored);
        QStringList paths;
        for (const MediaFolder& f : UserDefaultsMediaFolderSettings(defaults).load().folders) paths << f.path;
        EXPECT_EQ(paths, c.paths);
    }
}

TEST(MediaFolderSettings, MissingIdsAndNamesAreMade) {
    // The second folder's name is a number, so it is taken from the last part of its path,
    // "Worship". The third has a null id and gets a fresh one, but keeps its own name.
    const MediaFolderSettings s = mediaFolderSettingsFromJson(QJsonDocument::fromJson(R"({"folders":[
        {"path":"/Users/a/Media/Loops"},
        {"id":"folder-1","path":"/m/Worship","name":5},
        {"id":null,"path":"/m/x/","name":"Mine"}]})").object());
    ASSERT_EQ(s.folders.size(), 3u);
    EXPECT_TRUE(isFreshID(s.folders[0].id));
    EXPECT_EQ(s.folders[0].name, "Loops");
    EXPECT_EQ(s.folders[1], (MediaFolder{"folder-1", "/m/Worship", "Worship"}));
    EXPECT_TRUE(isFreshID(s.folders[2].id));
    EXPECT_EQ(s.folders[2].name, "Mine");
    EXPECT_NE(s.folders[0].id, s.folders[2].id);
}

TEST(MediaFolderSettings, SavingAndLoadingGivesAnEqualList) {
    InMemorySettingsStore defaults;
    UserDefaultsMediaFolderSettings store(defaults);
    // Quotation marks and letters outside ASCII in path and name would show a fault in JSON
    // escaping or in the text encoding.
    const MediaFolderSettings list{{MediaFolder::at("/m/Loops"), {"folder-2", "/m/a \"b\"/ç", "Ünïcode, “quoted”"}}};
    store.save(list);
    EXPECT_EQ(defaults.value("mediaFolders").typeId(), QMetaType::QByteArray);
    EXPECT_EQ(store.load(), list);
    EXPECT_EQ(QJsonDocument::fromJson(defaults.value("mediaFolders").toByteArray()).object().value("folders").toArray().size(), 2);

    MemoryMediaFolderSettings memory;
    EXPECT_TRUE(memory.load().folders.empty());
    memory.save(list);
    EXPECT_EQ(memory.load(), list);
}

TEST(MediaFolderSettings, AMountPointIsRememberedAndOlderListsReadAsPlainFolders) {
    InMemorySettingsStore defaults;
    UserDefaultsMediaFolderSettings store(defaults);
    MediaFolder usb{"folder-1", "/media/usb", "usb"};
    usb.mountPoint = true;
    const MediaFolderSettings list{{usb, {"folder-2", "/m/Loops", "Loops"}}};
    store.save(list);
    EXPECT_EQ(store.load(), list);
    // Written only where it is true: a list without a mount point reads as it always did.
    const QJsonArray written = QJsonDocument::fromJson(defaults.value("mediaFolders").toByteArray()).object().value("folders").toArray();
    EXPECT_EQ(written[0].toObject().value("mountPoint"), QJsonValue(true));
    // QJsonObject gives its keys in sorted order, so this comparison also proves that no
    // "mountPoint": false was written.
    EXPECT_EQ(written[1].toObject().keys(), (QStringList{"id", "name", "path"}));
    // The first folder has no mountPoint key and the second has text in its place; both must read
    // as false, since "yes" is not a JSON true.
    const MediaFolderSettings older = mediaFolderSettingsFromJson(
        QJsonDocument::fromJson(R"({"folders":[{"id":"folder-1","path":"/media/usb","name":"usb"},
                                              {"id":"folder-2","path":"/m/x","name":"x","mountPoint":"yes"}]})")
            .object());
    ASSERT_EQ(older.folders.size(), 2u);
    EXPECT_FALSE(older.folders[0].mountPoint);
    EXPECT_FALSE(older.folders[1].mountPoint);
}

TEST(MediaFolderSettings, TheRealSettingsFileKeepsTheList) {
    // The process number keeps test runs that go on at the same time out of each other's file.
    const QString path = QDir::tempPath() + "/lumora-media-folders-" + QString::number(getpid()) + ".ini";
    const MediaFolderSettings list{{MediaFolder::at("/srv/media/Backgrounds")}};
    {
        // This store ends with its block before the second one opens the file, so the list below
        // comes from disk and not from shared memory.
        QSettingsStore defaults(path);
        UserDefaultsMediaFolderSettings(defaults).save(list);
    }
    QSettingsStore again(path);
    EXPECT_EQ(UserDefaultsMediaFolderSettings(again).load(), list);
    QFile::remove(path);
}

}  // namespace
}  // namespace lumora
