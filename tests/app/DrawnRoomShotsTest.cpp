// The drawn-room step of the full picture run: what it leaves in the show and what it hands on.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include "app/DemoShow.h"
#include "app/DrawnRoomShots.h"
#include "app/SnapshotStore.h"
#include "store/ShowStore.h"

namespace lumora::drawnroomshots {

TEST(DrawnRoomShots, DrawsTheRoomKeepsItAndHandsBackTheStageFromBefore) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SnapshotStore run;
    ShowStore& store = *run.store;
    makeDemoShow(store);
    // A copy, not a reference: the run replaces the stage in the store, and the old one is needed
    // for comparison.
    const Stage before = store.show().stage;
    ASSERT_EQ(before.room, Stage::Room::box);
    ASSERT_FALSE(store.show().trusses.empty());
    const QUuid first = store.show().trusses.front().id;

    QStringList prefixes;
    std::optional<Stage> pictured;
    // The callback notes the stage as it stands during the call, which shows that the drawn room
    // is already in the show by then and isn't put there afterwards.
    const Stage kept = shootDrawnRoom(store, folder.path(), [&](const QString& prefix) {
        prefixes << prefix;
        pictured = store.show().stage;
    });

    EXPECT_EQ(kept, before);
    EXPECT_EQ(prefixes, QStringList{QStringLiteral("drawn-stage-")});
    ASSERT_TRUE(pictured);
    // The stage seen by the callback and the one left in the store must pass the same checks; the
    // old stage comes back as the return value and isn't restored.
    for (const Stage& s : {*pictured, store.show().stage}) {
        EXPECT_TRUE(s.usesDrawnRoom());
        EXPECT_EQ(s.roomDrawing.size(), 6u);
        EXPECT_EQ(s.deckDrawing.size(), 6u);
        EXPECT_DOUBLE_EQ(s.roomWidth, 30);
        EXPECT_DOUBLE_EQ(s.roomLength, 26);
        EXPECT_DOUBLE_EQ(s.roomHeight, 9);
        EXPECT_DOUBLE_EQ(s.rake, 9);
        EXPECT_DOUBLE_EQ(s.pitDepth, 3);
        // Unlike the fixed values above, this one is carried over from the stage before.
        EXPECT_DOUBLE_EQ(s.height, before.height);
    }
    const Truss* truss = store.truss(first);
    ASSERT_NE(truss, nullptr);
    EXPECT_NEAR(truss->size, 0.4064, 1e-9);

    for (const char* name : {"draw-room-room.png", "draw-room-stage.png", "draw-room-size.png", "room-and-stage.png", "trusses.png"}) {
        SCOPED_TRACE(name);
        // A missing or unreadable file loads as a null image, so this covers both.
        const QImage picture(QDir(folder.path()).filePath(QString::fromUtf8(name)));
        EXPECT_FALSE(picture.isNull());
    }
    EXPECT_EQ(QImage(QDir(folder.path()).filePath(QStringLiteral("draw-room-size.png"))).size(), QSize(980, 720));
    EXPECT_EQ(QImage(QDir(folder.path()).filePath(QStringLiteral("room-and-stage.png"))).size(), QSize(380, 640));
}

}  // namespace lumora::drawnroomshots
