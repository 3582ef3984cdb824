#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "fixtures/BuiltInProfiles.h"
#include "store/FileStamp.h"
#include "store/ShowStore.h"
#include "StoreHarness.h"
#include "support/SampleShow.h"

using namespace lumora;
using lumora::test::StoreHarness;
using lumora::test::fileBytes;
using lumora::test::putFile;

namespace {

// A store over a show.json that was there before it opened, as after an earlier run's save.
struct QuitStore : StoreHarness {
    explicit QuitStore(const std::function<void(QByteArray&)>& spoil = {}) {
        QByteArray bytes = writeShow(test::sampleShow(3, 1));
        if (spoil) spoil(bytes);
        putFile(file(), bytes);
        open(file());
    }
    QString file() const { return path("show.json"); }
    void edit(const QString& name) {
        Truss t;
        t.name = name;
        store->setTrusses({t});
        store->scheduleSave();
    }
    void step(double seconds) {
        tasks.advance(seconds);
        store->waitForSaves();
    }
    // The file at quit holds the show in memory, whole, and nothing else lies beside it.
    void expectSavedWhole() const {
        EXPECT_EQ(readShow(fileBytes(file())).show, store->show());
        const QStringList others = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(others.filter(QStringLiteral(".show.json")).isEmpty()) << others.join(' ').toStdString();
    }
};

}  // namespace

// What the file already holds is not written again: neither a show read as it is nor one whose
// last autosave landed; the file is neither touched nor replaced.
TEST(ShowStoreQuitSave, AShowTheFileAlreadyHoldsIsNotWrittenAgain) {
    for (const bool autosaved : {false, true}) {
        SCOPED_TRACE(autosaved ? "after an autosave" : "as read");
        QuitStore h;
        if (autosaved) {
            h.edit("Upstage");
            h.step(0.4);
            ASSERT_EQ(h.store->savesWritten(), 1);
        }
        const QByteArray before = fileBytes(h.file());
        const auto stamp = fileStampOf(h.file());
        ASSERT_TRUE(stamp);
        EXPECT_EQ(h.store->saveAtQuit(), std::nullopt);
        EXPECT_EQ(h.store->savesWritten(), autosaved ? 1 : 0);
        EXPECT_EQ(fileStampOf(h.file()), stamp) << "the file was replaced or written";
        EXPECT_EQ(fileBytes(h.file()), before);
    }
}

TEST(ShowStoreQuitSave, AChangeNotYetOnDiskIsSavedWhole) {
    struct Case {
        const char* name;
        std::function<void(QuitStore&)> change;
    };
    const Case cases[] = {
        {"changed just before quit, its autosave still to come",
         [](QuitStore& h) {
             h.edit("Downstage");
             h.step(0.1);
         }},
        {"changed after an autosave had landed",
         [](QuitStore& h) {
             h.edit("Upstage");
             h.step(0.4);
             h.edit("Downstage");
         }},
        {"changed while its autosave was being written",
         [](QuitStore& h) {
             h.edit("Upstage");
             h.store->save();
             h.edit("Downstage");
         }},
        {"replaced whole", [](QuitStore& h) { h.store->setShow(test::sampleShow(5, 2)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuitStore h;
        c.change(h);
        const int written = h.store->savesWritten();
        EXPECT_EQ(h.store->saveAtQuit(), std::nullopt);
        EXPECT_GT(h.store->savesWritten(), written);
        h.expectSavedWhole();
    }
}

// The autosave of the very show being quit is under way: quit waits for it and writes no second time.
TEST(ShowStoreQuitSave, ASaveOfThisShowUnderWayIsWaitedForNotRepeated) {
    QuitStore h;
    h.edit("Downstage");
    h.store->save();
    EXPECT_EQ(h.store->saveAtQuit(), std::nullopt);
    EXPECT_EQ(h.store->savesWritten(), 1);
    h.expectSavedWhole();
}

TEST(ShowStoreQuitSave, AFailedSaveIsTriedAgainAtQuit) {
    QuitStore h;
    // The folder goes away under the running store, so the autosave fails.
    QDir(h.folder.path()).removeRecursively();
    h.edit("Downstage");
    h.step(0.4);
    ASSERT_TRUE(h.store->fileProblem());
    EXPECT_EQ(h.store->saveAtQuit(), h.store->fileProblem()) << "still failing: quit says so";

    QDir().mkpath(h.folder.path());
    EXPECT_EQ(h.store->saveAtQuit(), std::nullopt);
    EXPECT_EQ(h.store->savesWritten(), 1);
    h.expectSavedWhole();
}

// Whatever leaves a doubt that the file holds the show in memory writes it at quit.
TEST(ShowStoreQuitSave, AnyDoubtAboutTheFileSavesAtQuit) {
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> spoil;  // the file as the store finds it
        std::function<void(QuitStore&)> after;   // what happens while it runs
        int expectedFiles;                       // in the folder afterwards
    };
    const FixtureProfile builtIn = builtInProfiles().front();
    const Case cases[] = {
        {"a repaired read", [](QByteArray& b) { b.replace("\"houseZones\": [\n    ]", "\"houseZones\": 7"); }, {}, 2},
        {"a stale copy of a built-in profile refreshed on reading",
         [&](QByteArray& b) {
             ShowFile show = readShow(b).show;
             FixtureProfile stale = builtIn;
             stale.model += QStringLiteral(" (old)");
             show.profiles[stale.id] = stale;
             b = writeShow(show);
         },
         {}, 1},
        {"no file to read", {}, [](QuitStore& h) { QFile::remove(h.file()); h.open(h.file()); }, 1},
        {"the file written by someone else since it was read", {},
         [](QuitStore& h) {
             QFile f(h.file());
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write(" ");
         },
         1},
        {"the file removed since it was read", {}, [](QuitStore& h) { QFile::remove(h.file()); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuitStore h(c.spoil);
        if (c.after) c.after(h);
        EXPECT_EQ(h.store->saveAtQuit(), std::nullopt);
        EXPECT_EQ(h.store->savesWritten(), 1);
        h.expectSavedWhole();
        EXPECT_EQ(QDir(h.folder.path()).entryList(QDir::Files | QDir::Hidden).size(), c.expectedFiles);
    }
}
