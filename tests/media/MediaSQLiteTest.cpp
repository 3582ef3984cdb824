/*
 * Checks the SQLite wrapper against throwaway databases, with a fresh temporary folder for each
 * test: opening, statement caching, value binding and running several statements in one call.
 * Statements come from prepare, whose last argument chooses between one the wrapper caches and one
 * the caller owns. Where mediaReadRows takes over a statement, it is passed the same flag.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QTemporaryDir>

#include "media/index/MediaSQLite.h"
#include "model/media/IndexedMedia.h"

namespace lumora {
namespace {

TEST(MediaSQLite, OpensCreatesAndFailsWithSQLitesMessage) {
    QTemporaryDir dir;
    EXPECT_THROW(MediaSQLite(dir.path() + "/missing/folder/db.sqlite"), MediaIndexError);
    try {
        MediaSQLite db(dir.path() + "/missing/folder/db.sqlite");
    } catch (const MediaIndexError& e) {
        EXPECT_EQ(e.kind(), MediaIndexError::Case::database);
        EXPECT_EQ(e.text(), "unable to open database file");
    }
    MediaSQLite db(dir.path() + "/new.sqlite");
    db.execute("CREATE TABLE t(x); INSERT INTO t VALUES(1); INSERT INTO t VALUES(2)");
    int rows = 0;
    EXPECT_TRUE(mediaReadRows(db.prepare("SELECT x FROM t", {}, true), true, [&](sqlite3_stmt*) { ++rows; }));
    EXPECT_EQ(rows, 2);
}

TEST(MediaSQLite, CachesStatementsByTheirText) {
    QTemporaryDir dir;
    MediaSQLite db(dir.path() + "/a.sqlite");
    db.execute("CREATE TABLE t(x)");
    sqlite3_stmt* first = db.prepare("SELECT x FROM t", {}, true);
    sqlite3_reset(first);
    // The same text must give back the same pointer, so each use resets the statement before the
    // next one asks for it.
    EXPECT_EQ(db.prepare("SELECT x FROM t", {}, true), first);
    sqlite3_reset(first);
    sqlite3_stmt* own = db.prepare("SELECT x FROM t", {}, false);
    EXPECT_NE(own, first);
    sqlite3_finalize(own);
    try {
        // SQLite compiles a text holding only a comment to a null statement without reporting an
        // error, so the wrapper has to raise this one itself.
        db.prepare("-- only a comment", {}, true);
        ADD_FAILURE() << "a comment is no statement";
    } catch (const MediaIndexError& e) {
        EXPECT_EQ(e.kind(), MediaIndexError::Case::database);
    }
}

TEST(MediaSQLite, BindsEveryValueKind) {
    QTemporaryDir dir;
    MediaSQLite db(dir.path() + "/a.sqlite");
    db.execute("CREATE TABLE t(i, d, s, b, n)");
    // 2^40 shows a value cut to 32 bits, and 0.5 is exact in binary, so it can be compared with
    // EXPECT_EQ. The empty QByteArray must arrive as a blob of length 0, distinct from NULL.
    db.run("INSERT INTO t VALUES(?, ?, ?, ?, ?)",
           {qint64(1) << 40, 0.5, QStringLiteral("ab") + QChar(0) + "cd", QByteArray(), MediaSQLNull{}});
    bool read = false;
    mediaReadRows(db.prepare("SELECT i, d, s, length(b), b IS NOT NULL, n IS NULL FROM t", {}, false), false,
                  [&](sqlite3_stmt* s) {
                      read = true;
                      EXPECT_EQ(sqlite3_column_int64(s, 0), qint64(1) << 40);
                      EXPECT_EQ(sqlite3_column_double(s, 1), 0.5);
                      EXPECT_EQ(mediaColumnText(s, 2), "ab");  // up to the NUL
                      EXPECT_EQ(sqlite3_column_int(s, 3), 0);
                      EXPECT_EQ(sqlite3_column_int(s, 4), 1);
                      EXPECT_EQ(sqlite3_column_int(s, 5), 1);
                  });
    // Without this flag an empty result would skip every expectation above and still pass.
    EXPECT_TRUE(read);
}

TEST(MediaSQLite, ExecuteStopsAtTheFirstError) {
    QTemporaryDir dir;
    MediaSQLite db(dir.path() + "/a.sqlite");
    // The second statement fails because table a already exists. The first one's table stays and b
    // is never created, hence one table below.
    EXPECT_THROW(db.execute("CREATE TABLE a(x); CREATE TABLE a(x); CREATE TABLE b(x)"), MediaIndexError);
    int tables = 0;
    mediaReadRows(db.prepare("SELECT name FROM sqlite_master", {}, false), false, [&](sqlite3_stmt*) { ++tables; });
    EXPECT_EQ(tables, 1);
    EXPECT_THROW(db.run("INSERT INTO nothing VALUES(1)", {}), MediaIndexError);
}

}  // namespace
}  // namespace lumora
