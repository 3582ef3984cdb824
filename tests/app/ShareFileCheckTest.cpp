/*
 * Checks that media kept on a share is offered for sending only after its bytes have been hashed
 * and found to match the item's sha256. The lookup finds nothing at first, the hashing finishes
 * later, and the same lookup is then asked again.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include "app/AppController.h"
#include "media/show/MediaFileCheck.h"
#include "support/Eventually.h"
#include "support/QuietStore.h"

namespace lumora::test {
namespace {

// Returns void because ASSERT_TRUE needs it. The file closes on return, so its bytes are written
// out before anything hashes them.
void writeShareFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

MediaItem itemFromShare(const QString& sha256, const QString& sharePath) {
    MediaItem m;
    m.sha256 = sha256;
    m.name = "Walk";
    m.kind = MediaItem::Kind::video;
    m.fileName = sha256 + ".mov";
    m.origin = QStringList{sharePath};
    return m;
}

}  // namespace

TEST(ScreensMediaLookup, AShareFileGoesOnlyWhenItsBytesHashToItsName) {
    QuietStore h;
    QTemporaryDir share;
    const QByteArray bytes(4096, 'w');
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    const QString matching = share.filePath("Walk.mov"), other = share.filePath("Other.mov");
    writeShareFile(matching, bytes);
    writeShareFile(other, QByteArray(4096, 'x'));
    const QString otherSha = QString(64, u'e');
    h.store->changeShow([&](ShowFile& show) { show.media = {itemFromShare(sha, matching), itemFromShare(otherSha, other)}; });
    // Declared before the check, whose callback holds a reference to it.
    int hashed = 0;
    const auto check = MediaFileCheck::create([&] { ++hashed; });
    const VistrelLink::MediaLookup lookup = AppController::screensMedia(*h.store, check);

    // Nothing leaves before its bytes are known.
    EXPECT_FALSE(lookup(sha));
    EXPECT_FALSE(lookup(otherSha));
    // The count covers finished hashes, matching or not, so both files are settled before the
    // second lookups. Events are processed by hand because no event loop runs here.
    ASSERT_TRUE(eventually([&] {
        QCoreApplication::processEvents();
        return hashed == 2;
    }));
    const auto found = lookup(sha);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, matching);
    EXPECT_EQ(found->name, "Walk");
    EXPECT_FALSE(lookup(otherSha)) << "a show file naming a file with other bytes sends nothing";
}

}  // namespace lumora::test
