/*
 * Parses arbitrary text as a media search, with and without typing ahead, and runs the resulting
 * MATCH expression against a small in-memory FTS5 table. SQLite itself thus judges whether the
 * expression is valid; which rows it finds does not matter.
 */
#include <sqlite3.h>

#include <QByteArray>

#include "Check.h"
#include "media/index/MediaTokens.h"

using namespace lumora;

namespace {

// An FTS5 table like the index's, in memory.
sqlite3* fullText() {
    // Opened on the first call and shared by later ones, since the initializer of a static local
    // runs once.
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        sqlite3_exec(d,
                     "CREATE VIRTUAL TABLE items_fts USING fts5(sha256 UNINDEXED, names, tags, body, labels, "
                     "tokenize = 'porter unicode61 remove_diacritics 2');"
                     "INSERT INTO items_fts VALUES('a', 'sunrise loop', 'easter', 'hills', 'sky');",
                     nullptr, nullptr, nullptr);
        return d;
    }();
    return db;
}

}  // namespace

// Whatever is typed, the MATCH text is one FTS5 accepts: every term is quoted, so nothing typed is
// read as FTS5's own syntax.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool typingAhead : {false, true}) {
        const MediaQueryText query = MediaQueryText::parse(text, typingAhead);
        for (const QString& w : query.words) FUZZ_CHECK(!w.isEmpty());
        for (const QStringList& p : query.phrases) FUZZ_CHECK(p.size() >= 2);
        const auto match = mediaMatchExpression(query);
        // No expression comes back exactly when words, prefixes and phrases are all empty, and
        // then there is nothing to run.
        FUZZ_CHECK(match.has_value() == !(query.words.isEmpty() && query.prefixes.isEmpty() && query.phrases.isEmpty()));
        if (!match) continue;
        sqlite3_stmt* statement = nullptr;
        FUZZ_CHECK(sqlite3_prepare_v2(fullText(), "SELECT sha256 FROM items_fts WHERE items_fts MATCH ?", -1, &statement,
                                      nullptr) == SQLITE_OK);
        const QByteArray utf8 = match->toUtf8();
        sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        int code;
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        // FTS5 parses the bound text while stepping, not while preparing, so a syntax error ends
        // the loop with a code other than SQLITE_DONE.
        FUZZ_CHECK(code == SQLITE_DONE);
        sqlite3_finalize(statement);
    }
    return 0;
}
