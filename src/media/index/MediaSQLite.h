#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace lumora {

class MediaIndexError;

// The value of one statement parameter.
struct MediaSQLNull {
    bool operator==(const MediaSQLNull&) const = default;
};
using MediaSQLValue = std::variant<qint64, double, QString, QByteArray, MediaSQLNull>;

// The one thin wrapper over the index's SQLite connection: prepared statements cached by their SQL
// text, parameters always bound, every failure a MediaIndexError::database. Not thread-safe: its
// owner serialises every use under its lock.
class MediaSQLite {
public:
    // Opens (or creates) the file, serialised mode, 5 s busy timeout.
    explicit MediaSQLite(const QString& path);
    ~MediaSQLite();
    MediaSQLite(const MediaSQLite&) = delete;
    MediaSQLite& operator=(const MediaSQLite&) = delete;

    // One or more statements that return no rows.
    void execute(const QString& sql);
    // The statement with the values bound, ready to step. A cached one stays the connection's;
    // an uncached one is the caller's to finalise.
    sqlite3_stmt* prepare(const QString& sql, const std::vector<MediaSQLValue>& values, bool cached);
    // Prepare (cached), one step that must give a row or done, reset.
    void run(const QString& sql, const std::vector<MediaSQLValue>& values);

    // The connection's current message, or "closed".
    QString message() const;
    sqlite3* handle() const { return db; }

    // The error of the connection's last failure (`code` its result, 0 for the connection's own
    // code). A full disk is told as such, not as SQLite's "database or disk is full"; a file that
    // SQLite finds corrupt, or no database at all, is noted as damaged.
    MediaIndexError failure(int code = 0);
    // For reads that give what they could: notes what the last failure says of the file.
    void noteFailure() { (void)failure(); }
    // Once any statement has found the file damaged, for as long as this connection lives.
    bool damaged() const { return damage; }
    QString damageMessage() const;

private:
    sqlite3* db = nullptr;
    std::unordered_map<QString, sqlite3_stmt*> statements;
    std::atomic<bool> damage{false};
    mutable std::mutex damageMutex;
    QString damageWhy;
};

// Reads the rows of a statement by the index's row conventions: `row` for each row; true when the
// read ended with SQLITE_DONE, false when a step failed (the statement is then reset). A cached
// statement is reset afterwards, an uncached one finalised.
template <class Row>
bool mediaReadRows(sqlite3_stmt* statement, bool cached, Row&& row);

// Column readers: NULL text reads as "", an optional column tested for NULL first.
QString mediaColumnText(sqlite3_stmt* statement, int column);
bool mediaColumnIsNull(sqlite3_stmt* statement, int column);
QByteArray mediaColumnBlob(sqlite3_stmt* statement, int column);

namespace detail {
int mediaStep(sqlite3_stmt* statement);
void mediaEndRead(sqlite3_stmt* statement, bool cached);
constexpr int mediaRowCode = 100;
constexpr int mediaDoneCode = 101;
}  // namespace detail

template <class Row>
bool mediaReadRows(sqlite3_stmt* statement, bool cached, Row&& row) {
    int code;
    while ((code = detail::mediaStep(statement)) == detail::mediaRowCode) row(statement);
    detail::mediaEndRead(statement, cached);
    return code == detail::mediaDoneCode;
}

}  // namespace lumora
