/*
 * Sorts dropped files by extension, reads them under a size cap, and supplies the functions that
 * turn them into a profile, a chart draft or a media import. The route decides the cap: the
 * fixture routes take the importers' limit, the others kMaxFileBytes. readFile reports a failure
 * as the string in its variant, while the refusing fixture and chart readers throw and the media
 * one returns its problem texts.
 */
#include "ui/main/DropRouting.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "fixtures/import/ImportLimits.h"
#include "fixtures/import/OFLImporter.h"
#include "fixtures/import/QLCImporter.h"
#include "model/rig/FixtureProfile.h"

namespace lumora {

bool DropRouting::isMediaFile(const QString& path) {
    // Lower case and without the dot, to match the suffix as it is looked up: "Clip.MOV" is found
    // as "mov".
    static const QStringList kinds{"png", "jpg", "jpeg", "gif", "heic", "heif", "tif", "tiff", "bmp", "webp",
                                   "mov", "mp4", "m4v", "avi", "mkv", "webm"};
    return kinds.contains(QFileInfo(path).suffix().toLower());
}

DropRouting::Route DropRouting::route(const QString& path) {
    // Only what follows the last dot counts: "chart.pdf.json" goes to a fixture reader, and a name
    // without a dot is ignored.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("pdf")) return Route::chart;
    if (ext == QLatin1String("json") || ext == QLatin1String("qxf"))
        return QFileInfo(path).fileName().toLower().endsWith(QLatin1String(".qxf")) ? Route::qlcFixture
                                                                                    : Route::oflFixture;
    if (isMediaFile(path)) return Route::media;
    return Route::ignored;
}

qint64 DropRouting::maxBytes(Route route) {
    return route == Route::oflFixture || route == Route::qlcFixture ? FixtureImport::maxFileBytes : kMaxFileBytes;
}

std::variant<QByteArray, QString> DropRouting::readFile(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    // A size the file system reports can still grow while it is read: read one byte past the cap.
    if (file.size() > maxBytes) return QStringLiteral("The file is too large to read (over %1 MB).").arg(maxBytes >> 20);
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return QStringLiteral("The file is too large to read (over %1 MB).").arg(maxBytes >> 20);
    // A read that fails part way can still return some bytes, so the error is checked before they
    // are taken as the whole file.
    if (file.error() != QFileDevice::NoError) return file.errorString();
    return bytes;
}

QString DropRouting::problem(const QString& path, const QString& reason) {
    return QFileInfo(path).fileName() + QStringLiteral(": ") + reason;
}

// For "acme/spot.json" this gives "acme".
QString DropRouting::manufacturerKey(const QString& path) { return QFileInfo(path).dir().dirName(); }
// Drops the last extension alone: "par.v2.json" gives "par.v2".
QString DropRouting::fixtureKey(const QString& path) { return QFileInfo(path).completeBaseName(); }

DropImporters DropImporters::unavailable() {
    DropImporters d;
    // The return type is spelled out because a body that only throws would make the lambda return
    // void, which does not fit the function's type.
    d.ofl = [](const QByteArray&, const QString&, const QString&) -> FixtureProfile {
        throw std::runtime_error("This build can't read Open Fixture Library files yet.");
    };
    d.qlc = [](const QByteArray&) -> FixtureProfile {
        throw std::runtime_error("This build can't read QLC+ fixture definitions yet.");
    };
    d.chart = [](const QByteArray&, const QString&) -> Draft {
        throw std::runtime_error("This build can't read DMX charts yet.");
    };
    d.media = [](const QString&) {
        return QStringList{QStringLiteral("This build can't add pictures or videos to the show yet.")};
    };
    return d;
}

DropImporters DropImporters::standard() {
    // Starting from the refusing set leaves no reader empty; media keeps its refusal from there.
    DropImporters d = unavailable();
    d.ofl = [](const QByteArray& bytes, const QString& manufacturerKey, const QString& fixtureKey) {
        return OFLImporter::parse(bytes, manufacturerKey, fixtureKey);
    };
    d.qlc = [](const QByteArray& bytes) { return QLCImporter::parse(bytes); };
    d.chart = [](const QByteArray&, const QString&) -> Draft {
        throw std::runtime_error("Reading DMX charts is not available yet.");
    };
    return d;
}

}  // namespace lumora
