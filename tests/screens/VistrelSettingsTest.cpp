/*
 * Checks what the link keeps between runs: the settings with the address typed by the user, and
 * the pairing tokens. Typed text is turned into a base URL or refused, stored JSON is read field
 * by field with defaults for what cannot be used, and a token is handed out just for the name and
 * address it was saved with. The settings tests use a store in memory. The token test also writes
 * a real file in a temporary directory.
 */
#include "screens/VistrelSettings.h"
#include "screens/VistrelTokens.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include "model/show/SettingsStore.h"

using namespace lumora;

TEST(VistrelSettings, TypedAddressesBecomeBaseUrls) {
    struct Case {
        const char* typed;
        const char* want;  // nullptr: no URL
    };
    // A missing scheme becomes http and a missing port 51771, also for https. Path, query and
    // fragment are cut off, and the scheme is written in lower case. Refused are an empty host,
    // schemes other than http and https, a user name in the address, and a port above 65535 such
    // as 99999.
    const Case cases[] = {
        {"stage-mac.local", "http://stage-mac.local:51771"},
        {"  10.0.0.5 \n", "http://10.0.0.5:51771"},
        {"10.0.0.5:8080/some/path?x=1", "http://10.0.0.5:8080"},
        {"https://screens.example", "https://screens.example:51771"},
        {"HTTP://h:1", "http://h:1"},
        {"[fe80::1]:51771", "http://[fe80::1]:51771"},
        {"http://h#frag", "http://h:51771"},
        {" \t\n", nullptr},
        {"http://", nullptr},
        {":8080", nullptr},
        {"ftp://h", nullptr},
        {"file:///etc/passwd", nullptr},
        {"http://u:p@h", nullptr},
        {"u@h", nullptr},
        {"http://h:99999", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto url = VistrelSettings::urlForAddress(QString::fromUtf8(c.typed));
        if (!c.want) {
            // The streamed text is evaluated just when the expectation fails, so `url` holds a
            // value whenever it is read here.
            EXPECT_FALSE(url.has_value()) << url->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toString(), QString::fromUtf8(c.want));
    }
}

TEST(VistrelSettings, StoredSettingsReadKeyByKey) {
    struct Case {
        const char* stored;
        VistrelSettings::Place place;
        bool startWithLumora;
        bool keepsID;  // the stored clientID, else a new one
    };
    // One bad field does not spoil the others: an unknown place becomes thisMac and the text "no"
    // leaves startWithLumora at true. An empty clientID is still a string and is kept, while the
    // number 5 is replaced by a new id.
    const Case cases[] = {
        {R"({"place":"otherMac","address":"h","startWithLumora":false,"clientID":"ABC"})", VistrelSettings::Place::otherMac, false, true},
        {R"({"place":"elsewhere","startWithLumora":"no"})", VistrelSettings::Place::thisMac, true, false},
        {R"({"place":"off","clientID":""})", VistrelSettings::Place::off, true, true},
        {R"({"clientID":5})", VistrelSettings::Place::thisMac, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        InMemorySettingsStore defaults;
        defaults.setValue(QStringLiteral("vistrel"), QString::fromUtf8(c.stored));
        DefaultsVistrelSettings store(defaults);
        const VistrelSettings s = store.load();
        EXPECT_EQ(s.place, c.place);
        EXPECT_EQ(s.startWithLumora, c.startWithLumora);
        const QString storedID = QJsonDocument::fromJson(c.stored).object().value("clientID").toString();
        // A new id is random, so the test can check just that it parses as a UUID.
        if (c.keepsID) EXPECT_EQ(s.clientID, storedID);
        else EXPECT_EQ(QUuid::fromString(s.clientID).isNull(), false);
        // Loading a readable value writes nothing back.
        EXPECT_EQ(defaults.value(QStringLiteral("vistrel")).toString(), QString::fromUtf8(c.stored));
    }
}

TEST(VistrelSettings, MissingOrUnreadableSettingsAreTheDefaultsWrittenBack) {
    // "[1]" is valid JSON but not an object, so it counts as unreadable too. The cast gives the
    // null the same type as the texts, without which the list's type could not be deduced.
    for (const char* stored : {static_cast<const char*>(nullptr), "not json", "[1]"}) {
        SCOPED_TRACE(stored ? stored : "nothing");
        InMemorySettingsStore defaults;
        if (stored) defaults.setValue(QStringLiteral("vistrel"), QString::fromUtf8(stored));
        DefaultsVistrelSettings store(defaults);
        const VistrelSettings first = store.load();
        EXPECT_EQ(first.place, VistrelSettings::Place::thisMac);
        EXPECT_EQ(first.address, QString());
        EXPECT_FALSE(first.serviceName.has_value());
        EXPECT_TRUE(first.startWithLumora);
        EXPECT_TRUE(first.preloadMedia);
        EXPECT_EQ(first.clientID, first.clientID.toUpper());
        // The client id is made at random, so an equal second load shows that the first one stored
        // it.
        EXPECT_EQ(store.load(), first);
    }
    VistrelSettings s = VistrelSettings::defaults();
    s.serviceName = QStringLiteral("Stage");
    // An optional that is set survives the round trip; an unset one leaves no key behind, as the
    // next line checks.
    EXPECT_EQ(vistrelSettingsFromJson(toJson(s)), s);
    EXPECT_FALSE(toJson(VistrelSettings::defaults()).toObject().contains(QStringLiteral("serviceName")));
}

TEST(VistrelTokens, ATokenIsGivenOnlyForTheAddressItWasPairedAt) {
    QTemporaryDir dir;
    // No Secret Service here: the owner-only file stands in.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    // The "support" folder does not exist yet, so saving has to create it.
    const QString file = dir.filePath(QStringLiteral("support/vistrel-tokens.json"));
    SystemVistrelTokens system(QStringLiteral("com.orvane.lumora.test"), file);
    MemoryVistrelTokens memory;
    const QUrl stage(QStringLiteral("http://10.0.0.5:51771"));
    const QUrl other(QStringLiteral("http://10.0.0.6:51771"));
    // Both stores must follow the same rules. The second save under one name replaces the first, a
    // trailing slash still means the same address, and another address or another name gets
    // nothing.
    for (VistrelTokenStore* store : {static_cast<VistrelTokenStore*>(&system), static_cast<VistrelTokenStore*>(&memory)}) {
        store->save(QStringLiteral("first"), QStringLiteral("Stage"), stage);
        store->save(QStringLiteral("second"), QStringLiteral("Stage"), stage);
        EXPECT_EQ(store->token(QStringLiteral("Stage"), stage), QStringLiteral("second"));
        EXPECT_EQ(store->token(QStringLiteral("Stage"), QUrl(QStringLiteral("http://10.0.0.5:51771/"))), QStringLiteral("second"));
        EXPECT_FALSE(store->token(QStringLiteral("Stage"), other).has_value());
        EXPECT_FALSE(store->token(QStringLiteral("Side"), stage).has_value());
    }
    // Qt reports the owner's rights a second time as those of the current user, so both pairs are
    // expected. The comparison is exact, and any right for group or others would fail it.
    EXPECT_EQ(QFileInfo(file).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    system.remove(QStringLiteral("Stage"));
    EXPECT_FALSE(system.token(QStringLiteral("Stage"), stage).has_value());

    // Kept nowhere: the token lives on in memory for this run.
    SystemVistrelTokens nowhere(QStringLiteral("com.orvane.lumora.test"), QStringLiteral("/proc/no/such/file.json"));
    nowhere.save(QStringLiteral("kept"), QStringLiteral("Stage"), stage);
    EXPECT_EQ(nowhere.token(QStringLiteral("Stage"), stage), QStringLiteral("kept"));
    // The variable belongs to the whole process and would otherwise reach tests that run later.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}
