/*
 * Starts a Python screens app as a child process and lets a test talk to it over real HTTP. The
 * app prints its two ports as one JSON line; `url()` leads to the first, and `control()` sends
 * commands to the second. What the app was asked is read back from a log file in a temporary
 * directory. `await` turns a client call with a callback into one that blocks until the result is
 * there.
 */
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "screens/ScreensClient.h"

namespace lumora::test {

// The project's own screens app (fake_vistrel.py), started for one test on loopback; it ends
// itself after `lifetime` seconds should the test not stop it.
class FakeVistrel {
public:
    // Blocks until the app has printed its ports, up to 5 s for the start and 10 s for the output.
    // If either wait fails, both ports stay 0 and `started()` is false, so a test should check
    // that first.
    explicit FakeVistrel(QStringList extra = {}, int lifetime = 60) {
        process.setProgram(QStringLiteral("/usr/bin/python3"));
        process.setArguments(QStringList{QStringLiteral(LUMORA_FAKE_VISTREL), QStringLiteral("--log"), logPath(),
                                         QStringLiteral("--lifetime"), QString::number(lifetime)} +
                             extra);
        // Errors of the app appear in the test's own error output, which leaves standard output
        // for the line with the ports.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForStarted(5000) || !process.waitForReadyRead(10000)) return;
        const auto ready = QJsonDocument::fromJson(process.readLine()).object();
        port = ready.value(QStringLiteral("port")).toInt();
        controlPort = ready.value(QStringLiteral("control")).toInt();
    }
    ~FakeVistrel() {
        process.kill();
        // Waits for the end so that the app is gone before its log directory is removed.
        process.waitForFinished(3000);
    }

    // Tells that the ports were received, and stays true after the app ends; `alive()` tells
    // whether it still runs.
    bool started() const { return port > 0; }
    bool alive() const { return process.state() == QProcess::Running; }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)); }
    QString logPath() const { return dir.filePath(QStringLiteral("requests.jsonl")); }

    // Sends a command to the control port and waits for its answer.
    QJsonObject control(const QJsonObject& command) {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(controlPort)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = network.post(request, QJsonDocument(command).toJson(QJsonDocument::Compact));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Ends the wait after 5 s if no reply comes. An empty or unreadable reply gives an empty
        // object.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        const auto answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }

    // Every logged line, oldest first.
    std::vector<QJsonObject> log() const {
        std::vector<QJsonObject> out;
        QFile f(logPath());
        // The file is read anew on each call, and one that cannot be opened counts as an empty
        // log.
        if (!f.open(QIODevice::ReadOnly)) return out;
        while (!f.atEnd()) out.push_back(QJsonDocument::fromJson(f.readLine()).object());
        return out;
    }
    std::vector<QJsonObject> requests() const {
        std::vector<QJsonObject> out;
        // Lines without a "method" are other log entries and are skipped.
        for (auto& line : log())
            if (line.contains(QStringLiteral("method"))) out.push_back(line);
        return out;
    }

private:
    QTemporaryDir dir;
    QProcess process;
    int port = 0;
    int controlPort = 0;
};

// Runs the event loop until the request ends, within `seconds`.
template <class T>
std::optional<ScreensOutcome<T>> await(const std::function<void(ScreensClient::Done<T>)>& start, int seconds = 10) {
    std::optional<ScreensOutcome<T>> out;
    QEventLoop loop;
    start([&](ScreensOutcome<T> r) {
        out.emplace(std::move(r));
        loop.quit();
    });
    // The callback may already have run inside `start`. Its quit would then have come before the
    // loop began, and waiting would last the full time. On a timeout the result stays empty.
    if (!out) {
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return out;
}

}  // namespace lumora::test
