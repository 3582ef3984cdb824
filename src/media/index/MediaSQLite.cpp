/*
 * Runs SQL over one SQLite connection and turns its result codes into MediaIndexError. A statement
 * is found or compiled and bound in prepare, then stepped by run or by mediaReadRows. Cached
 * statements are shared by SQL text, so one must be reset before the same text is prepared again,
 * and two reads of one text can't overlap. The connection's error state is overwritten by later
 * calls, so failure has to be called straight after the call that failed.
 */
#include "media/index/MediaSQLite.h"

#include <cerrno>
#include <cstring>

#include <sqlite3.h>

#include <QFile>

#include "model/media/IndexedMedia.h"

namespace lumora {

MediaSQLite::MediaSQLite(const QString& path) {
    const QByteArray file = path.toUtf8();
    const int code = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                     nullptr);
    if (code != SQLITE_OK) {
        // A failed open usually still gives a handle, which holds the message and must be closed.
        // The text is copied before that, and the closing is done here because a throwing
        // constructor runs no destructor.
        const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("can't open ") + path;
        sqlite3_close_v2(db);
        db = nullptr;
        throw MediaIndexError::database(why);
    }
    sqlite3_busy_timeout(db, 5000);
}

MediaSQLite::~MediaSQLite() {
    // Finalised before the close: sqlite3_close_v2 keeps a connection alive for as long as it has
    // unfinalised statements.
    for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
    statements.clear();
    sqlite3_close_v2(db);
}

QString MediaSQLite::message() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("closed"); }

MediaIndexError MediaSQLite::failure(int code) {
    if (!db) return MediaIndexError::database(QStringLiteral("closed"));
    if (code == SQLITE_OK) code = sqlite3_extended_errcode(db);
    // Extended codes carry the primary one in their low byte: SQLITE_IOERR_WRITE, 778, gives 10,
    // SQLITE_IOERR.
    const int primary = code & 0xff;
    const int system = sqlite3_system_errno(db);
    if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && (system == ENOSPC || system == EDQUOT)))
        return MediaIndexError::unwritable(QString::fromLocal8Bit(std::strerror(system == EDQUOT ? EDQUOT : ENOSPC)));
    const QString why = message();
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        // The first message is kept, and it is stored before the flag is set, so a caller that
        // sees damaged() as true finds the text in place.
        std::lock_guard guard(damageMutex);
        if (!damage) damageWhy = why;
        damage = true;
    }
    return MediaIndexError::database(why);
}

QString MediaSQLite::damageMessage() const {
    std::lock_guard guard(damageMutex);
    return damageWhy;
}

void MediaSQLite::execute(const QString& sql) {
    if (!db) throw MediaIndexError::database(QStringLiteral("closed"));
    char* error = nullptr;
    const int code = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        const QString why = error ? QString::fromUtf8(error) : message();
        sqlite3_free(error);
        // Called even where its error is then dropped for the text of sqlite3_exec, since it also
        // notes damage.
        MediaIndexError classified = failure(code);
        if (classified.kind() == MediaIndexError::Case::unwritable) throw classified;
        throw MediaIndexError::database(why);
    }
}

sqlite3_stmt* MediaSQLite::prepare(const QString& sql, const std::vector<MediaSQLValue>& values, bool cached) {
    sqlite3_stmt* statement = nullptr;
    if (cached) {
        if (const auto found = statements.find(sql); found != statements.end()) statement = found->second;
    }
    if (!statement) {
        if (!db) throw MediaIndexError::database(QStringLiteral("closed"));
        const int code = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
        // Empty SQL, or only a comment, gives SQLITE_OK with no statement; that counts as a
        // failure too.
        if (code != SQLITE_OK || !statement) {
            sqlite3_finalize(statement);
            throw failure(code);
        }
        if (cached) statements.emplace(sql, statement);
    }
    // A reset keeps old bindings, so without this a parameter left out of `values` would reuse the
    // last call's value.
    sqlite3_clear_bindings(statement);
    int index = 1;
    for (const MediaSQLValue& value : values) {
        if (const auto* i = std::get_if<qint64>(&value)) {
            sqlite3_bind_int64(statement, index, *i);
        } else if (const auto* d = std::get_if<double>(&value)) {
            sqlite3_bind_double(statement, index, *d);
        } else if (const auto* t = std::get_if<QString>(&value)) {
            // Up to the first NUL, as a C string is.
            sqlite3_bind_text(statement, index, t->toUtf8().constData(), -1, SQLITE_TRANSIENT);
        } else if (const auto* b = std::get_if<QByteArray>(&value)) {
            // An empty value is a zero-length blob, not NULL.
            static const char none = 0;
            // A null pointer would bind NULL whatever the size, hence the static byte.
            // SQLITE_TRANSIENT has SQLite copy the bytes during the call, so the value need not
            // outlive it.
            sqlite3_bind_blob(statement, index, b->isEmpty() ? &none : b->constData(), int(b->size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(statement, index);
        }
        ++index;
    }
    return statement;
}

void MediaSQLite::run(const QString& sql, const std::vector<MediaSQLValue>& values) {
    sqlite3_stmt* statement = prepare(sql, values, true);
    const int code = sqlite3_step(statement);
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
        // Read before the reset, while the connection still reports this step.
        MediaIndexError why = failure(code);
        sqlite3_reset(statement);
        throw why;
    }
    // A statement left on a row would keep its read open and refuse new bindings at the next use.
    sqlite3_reset(statement);
}

QString mediaColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    // Asked after the text, so the count is that of the UTF-8 form.
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// To be asked before the column is read as another type: after a conversion SQLite leaves the type
// undefined.
bool mediaColumnIsNull(sqlite3_stmt* statement, int column) { return sqlite3_column_type(statement, column) == SQLITE_NULL; }

QByteArray mediaColumnBlob(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    const int bytes = sqlite3_column_bytes(statement, column);
    if (!data || bytes <= 0) return {};
    // A copy, as SQLite's pointer lasts only until the next step, reset or finalise.
    return QByteArray(static_cast<const char*>(data), bytes);
}

namespace detail {
// Lets the header's template step a statement without including sqlite3.h.
int mediaStep(sqlite3_stmt* statement) { return sqlite3_step(statement); }
void mediaEndRead(sqlite3_stmt* statement, bool cached) {
    if (cached) sqlite3_reset(statement);
    else sqlite3_finalize(statement);
}
}  // namespace detail

}  // namespace lumora
