/*
 * Makes a fixed set of synthetic backdrops on disk, some moving and some still. write() goes
 * through the pieces in order, hands each to the video or picture writer, then adds a JSON file of
 * tags where there are any. frameCount(), columnLevel() and levelByte() are the arithmetic for a
 * clip's length, brightness and bytes.
 */
#include "media/DemoMedia.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lumora::DemoMedia {

const std::vector<Piece>& pieces() {
    static const std::vector<Piece> list = {
        {"Blue Waves Loop", 192, 64, {{0.1, 0.35, 1.0}}, 2.0, true, {"water", "calm"}},
        {"Ember Drift", 192, 64, {{1.0, 0.45, 0.08}}, 2.0, false, {"fire", "warm"}},
        {"Gold Particles Loop", 192, 64, {{1.0, 0.8, 0.15}}, 3.0, true, {}},
        {"Purple Haze Wide", 300, 100, {{0.45, 0.15, 0.8}, {0.15, 0.05, 0.35}}, std::nullopt, false, {}},
        {"Red Sky Wide", 300, 100, {{0.95, 0.1, 0.12}, {0.4, 0.02, 0.05}}, std::nullopt, false, {}},
        {"Ocean Photo", 320, 180, {{0.15, 0.45, 0.95}, {0.02, 0.12, 0.4}}, std::nullopt, false, {"sea"}},
        {"Green Field", 320, 180, {{0.5, 0.85, 1.0}, {0.15, 0.6, 0.2}}, std::nullopt, false, {}},
        {"Starfield", 320, 180, {{0.05, 0.05, 0.15}, {0.01, 0.01, 0.03}}, std::nullopt, false, {}},
        {"Column Glow", 40, 240, {{0.1, 0.8, 0.8}, {0.02, 0.25, 0.3}}, std::nullopt, false, {}},
    };
    return list;
}

// Two frames is the floor: 10 fps for 2 seconds gives 20, while 0.1 seconds rounds to 1 and
// becomes 2.
int frameCount(int fps, double seconds) {
    const double n = std::round(fps * seconds);
    return n < 3 ? 2 : int(n);
}

double columnLevel(int x, int width, double t, bool loops) {
    // The fade is the same for every column. As t stays below 1, the last of 20 frames has t =
    // 0.95 and a level of 0.9625.
    if (!loops) return 0.25 + 0.75 * t;
    // Two wave periods across the width, travelling one period over the clip.
    return 0.8 + 0.12 * std::sin(2 * M_PI * (x / (width / 2.0) + t));
}

// Clamping comes first so the result fits a byte; 0.45 at level 1 is 114.75 and becomes 114.
int levelByte(double component, double level) {
    return int(std::clamp(component * level, 0.0, 1.0) * 255);
}

namespace {

// Only the last suffix is dropped, so "a.b.mp4" gets "a.b.json". A short write counts as a
// failure.
void writeSidecar(const QString& media, const QStringList& tags) {
    const QFileInfo info(media);
    const QString path = info.dir().filePath(info.completeBaseName() + ".json");
    const QByteArray body =
        QJsonDocument(QJsonObject{{"tags", QJsonArray::fromStringList(tags)}}).toJson(QJsonDocument::Compact);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(body) != body.size()) {
        throw std::runtime_error(QStringLiteral("Couldn't write %1: %2").arg(path, file.errorString()).toStdString());
    }
}

}  // namespace

QStringList write(const std::vector<Piece>& list, const QString& folder) {
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error(QStringLiteral("Couldn't create the folder %1.").arg(folder).toStdString());
    }
    const QDir dir(folder);
    QStringList written;
    for (const Piece& piece : list) {
        QString target;
        // Having a length is what makes a piece a video; `loops` has no effect on a picture.
        if (piece.seconds) {
            target = dir.filePath(piece.name + ".mp4");
            writeVideo(target, piece.width, piece.height, 10, piece.loops, *piece.seconds,
                       piece.colors.empty() ? RGB{} : piece.colors.front());
        } else {
            target = dir.filePath(piece.name + ".png");
            writePicture(target, piece.width, piece.height, piece.colors);
        }
        // Comes before the path is listed, so a sidecar failure leaves the media file on disk but
        // returns no list.
        if (!piece.tags.isEmpty()) writeSidecar(target, piece.tags);
        written << target;
    }
    return written;
}

}  // namespace lumora::DemoMedia
