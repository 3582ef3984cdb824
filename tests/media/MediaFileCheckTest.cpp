#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "media/show/MediaFileCheck.h"
#include "support/Eventually.h"

namespace lumora {
namespace {

QString bytesHash(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

}  // namespace

TEST(MediaFileCheck, AFileMatchesOnlyOnceHashedAndAgainAfterItChanges) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Walk.mov");
    const QByteArray first(5000, 'a'), second(6000, 'b');
    ASSERT_TRUE(mediatest::writeFile(path, first));
    int hashed = 0;
    const auto check = MediaFileCheck::create([&] { ++hashed; });
    using V = MediaFileCheck::Verdict;
    EXPECT_EQ(check->verdict(path, bytesHash(first)), V::unknown);
    // Asked again while the hash runs: no second hash (counted below). The worker may have ended
    // by now, so the answer is unknown or already matches.
    EXPECT_NE(check->verdict(path, bytesHash(first)), V::differs);
    ASSERT_TRUE(test::eventually([&] {
        QCoreApplication::processEvents();
        return hashed == 1;
    }));
    EXPECT_EQ(check->verdict(path, bytesHash(first)), V::matches);
    EXPECT_EQ(check->verdict(path, bytesHash(first).toUpper()), V::matches);
    EXPECT_EQ(check->verdict(path, bytesHash(second)), V::differs);

    // Other bytes under the same name: hashed again, and the old name no longer fits.
    ASSERT_TRUE(mediatest::writeFile(path, second));
    EXPECT_EQ(check->verdict(path, bytesHash(first)), V::unknown);
    ASSERT_TRUE(test::eventually([&] {
        QCoreApplication::processEvents();
        return hashed == 2;
    }));
    EXPECT_EQ(check->verdict(path, bytesHash(first)), V::differs);
    EXPECT_EQ(check->verdict(path, bytesHash(second)), V::matches);

    EXPECT_EQ(check->verdict(dir.filePath("gone.mov"), bytesHash(first)), V::differs);
    EXPECT_EQ(check->verdict(dir.path(), bytesHash(first)), V::differs) << "a folder is no file";
    EXPECT_EQ(hashed, 2);
}

}  // namespace lumora
