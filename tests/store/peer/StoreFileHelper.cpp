// Runs a show store on a show file for the file tests, and prints what it sees, one line each.
//   store_file_helper open FILE            open, print the state, edit once and save
//   store_file_helper crash-loop FILE      edit and save for ever (the test kills it)
//   store_file_helper full-disk FILE BALLAST   save into a full disk, then with room again
#include <cstdio>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "support/QuietStore.h"

using namespace lumora;

namespace {

void say(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct Helper : test::QuietStore {
    explicit Helper(const QString& file) : QuietStore(file) {}
    void report() {
        say(store->savingEnabled() ? "saving on" : "saving off");
        if (store->fileProblem()) say("problem: " + *store->fileProblem());
        for (const QString& l : store->lossReport()) say("loss: " + l);
    }
    // The version an edit gives: the first fixture's name says which.
    void setVersion(qint64 n) {
        store->changeShow([&](ShowFile& s) {
            if (s.fixtures.empty()) s.fixtures.emplace_back();
            s.fixtures.front().name = QStringLiteral("Version %1").arg(n);
        });
    }
    qint64 version() const {
        if (store->show().fixtures.empty()) return 0;
        return store->show().fixtures.front().name.section(' ', 1).toLongLong();
    }
};

int open(const QString& file) {
    Helper h(file);
    h.report();
    h.setVersion(h.version() + 1);
    const auto failed = h.store->saveAndWait();
    say(failed ? "save failed: " + *failed : QStringLiteral("saved"));
    return 0;
}

int crashLoop(const QString& file) {
    Helper h(file);
    say(QStringLiteral("opened %1").arg(h.version()));
    for (qint64 n = h.version() + 1;; ++n) {
        h.setVersion(n);
        h.store->save();
        say(QStringLiteral("submitted %1").arg(n));
        if (n % 3 == 0) h.store->waitForSaves();
    }
}

int fullDisk(const QString& file, const QString& ballast) {
    Helper h(file);
    h.setVersion(1);
    say(h.store->saveAndWait() ? "first save failed" : "first save written");
    const QByteArray good = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        // Fill the file system to the last byte.
        QFile fill(ballast);
        fill.open(QIODevice::WriteOnly);
        const QByteArray block(1 << 16, 'x');
        while (fill.write(block) > 0 && fill.flush()) {
        }
        QByteArray byte(1, 'x');
        while (fill.write(byte) > 0 && fill.flush()) {
        }
    }
    h.setVersion(2);
    const ShowFile inMemory = h.store->show();
    const auto failed = h.store->saveAndWait();
    say(failed ? "full: " + *failed : QStringLiteral("full: saved"));
    say(h.store->show() == inMemory ? "show kept" : "show changed");
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    say(f.readAll() == good ? "file is the last good one" : "file changed");
    QFile::remove(ballast);
    h.setVersion(3);
    const auto again = h.store->saveAndWait();
    say(again ? "room: " + *again : QStringLiteral("room: saved"));
    say(h.store->fileProblem() ? "problem stays" : "problem cleared");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "open") == 0) return open(QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "crash-loop") == 0) return crashLoop(QString::fromLocal8Bit(argv[2]));
    if (argc >= 4 && std::strcmp(argv[1], "full-disk") == 0)
        return fullDisk(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    std::fputs("usage: store_file_helper open|crash-loop FILE | full-disk FILE BALLAST\n", stderr);
    return 2;
}
