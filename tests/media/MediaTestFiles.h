#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "model/media/IndexedMedia.h"

namespace lumora::mediatest {

// A made-up hash: `c` 64 times.
inline QString fakeSha(char c) { return QString(64, QChar(c)); }

// What a program prints, with its status; a program that cannot start gives status -1.
struct Ran {
    int status = -1;
    QString out;
};

inline Ran runProgram(const QString& program, const QStringList& arguments, int timeoutMs = 60000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) return {};
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()).trimmed()};
}

// The sqlite3 command-line program's answer, as an independent judge of the file.
inline QString sqliteAnswer(const QString& database, const QString& sql) {
    return runProgram(QStringLiteral("sqlite3"), {database, sql}).out;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Writes bytes that look like nothing SQLite wrote over part of a file, the same every run, as
// `dd if=/dev/urandom conv=notrunc` would.
inline bool scribble(const QString& path, qint64 offset, qint64 length) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset)) return false;
    QByteArray junk(length, '\0');
    quint32 x = 2463534242u;
    for (char& c : junk) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return f.write(junk) == length;
}

// Runs ffmpeg quietly; true when it made the file.
inline bool ffmpeg(const QStringList& arguments) {
    return runProgram(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments, 120000)
               .status == 0;
}

// The main thread's queue, run by the test: what the service's threads hand back waits here
// until the test takes it.
struct MainQueue {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> work;

    std::function<void(std::function<void()>)> poster() {
        return [this](std::function<void()> w) {
            std::lock_guard guard(mutex);
            work.push_back(std::move(w));
            posted.notify_all();
        };
    }
    // Runs what is posted until `done` holds; a bounded wait, so a hop that never comes fails.
    bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            std::function<void()> next;
            {
                std::unique_lock lock(mutex);
                if (!posted.wait_until(lock, deadline, [&] { return !work.empty(); })) return done();
                next = std::move(work.front());
                work.pop_front();
            }
            next();
        }
        return true;
    }
};

}  // namespace lumora::mediatest
