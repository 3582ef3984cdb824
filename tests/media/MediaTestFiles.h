#pragma once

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

// Runs ffmpeg quietly; true when it made the file.
inline bool ffmpeg(const QStringList& arguments) {
    return runProgram(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments, 120000)
               .status == 0;
}

}  // namespace lumora::mediatest
