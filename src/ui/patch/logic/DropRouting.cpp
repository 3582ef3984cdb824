/*
 * Sorts dropped file paths by extension, reads their bytes under a size cap, and supplies the
 * reader functions that turn those bytes into fixtures or chart drafts. The route picks both the
 * cap and the reader. The OFL and QLC+ readers answer at once, by return value or exception, while
 * the chart reader answers later through a callback. Reading reports failure as a text in the
 * variant instead of throwing.
 */
#include "ui/patch/logic/DropRouting.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "fixtures/import/ImportLimits.h"
#include "fixtures/import/OFLImporter.h"
#include "fixtures/import/QLCImporter.h"
#include "model/rig/FixtureProfile.h"

namespace lumora {

QStringList DropRouting::droppedFiles(const QMimeData& data) {
    QStringList paths;
    if (!data.hasUrls()) return paths;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths << url.toLocalFile();
    return paths;
}

const QStringList& DropRouting::fixtureImportTypes() {
    // Each pattern is listed in both cases so that a case-sensitive match still finds "SPOT.PDF".
    // The list is static because callers get a reference to it.
    static const QStringList filters{
        QStringLiteral("Fixture files (*.pdf *.PDF *.json *.JSON *.qxf *.QXF)"),
        QStringLiteral("PDF DMX charts (*.pdf *.PDF)"),
        QStringLiteral("Open Fixture Library files (*.json *.JSON)"),
        QStringLiteral("QLC+ fixture definitions (*.qxf *.QXF)"),
    };
    return filters;
}

bool DropRouting::isMediaFile(const QString& path) {
    static const QStringList kinds{"png", "jpg", "jpeg", "gif", "heic", "heif", "tif", "tiff", "bmp", "webp",
                                   "mov", "mp4", "m4v", "avi", "mkv", "webm"};
    return kinds.contains(QFileInfo(path).suffix().toLower());
}

DropRouting::Route DropRouting::route(const QString& path) {
    // suffix() takes what follows the last dot, so "spot.v2.JSON" gives "json" and goes to the OFL
    // reader.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("pdf")) return Route::chart;
    if (ext == QLatin1String("json") || ext == QLatin1String("qxf"))
        return QFileInfo(path).fileName().toLower().endsWith(QLatin1String(".qxf")) ? Route::qlcFixture
                                                                                    : Route::oflFixture;
    if (isMediaFile(path)) return Route::media;
    return Route::ignored;
}

qint64 DropRouting::maxBytes(Route route) {
    // Charts, media and ignored files all fall to the general cap.
    return route == Route::oflFixture || route == Route::qlcFixture ? FixtureImport::maxFileBytes : kMaxFileBytes;
}

std::variant<QByteArray, QString> DropRouting::readFile(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    // A size the file system reports can still grow while it is read: read one byte past the cap.
    if (file.size() > maxBytes) return QStringLiteral("The file is too large to read (over %1 MB).").arg(maxBytes >> 20);
    // With a cap of 100 bytes this asks for 101: getting 101 proves the file is too large, while
    // 100 or fewer is the whole file.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return QStringLiteral("The file is too large to read (over %1 MB).").arg(maxBytes >> 20);
    // A failed read also comes back as short or empty bytes, so the error state has to be asked
    // for separately. An empty file without an error is returned as empty bytes, not as a failure.
    if (file.error() != QFileDevice::NoError) return file.errorString();
    return bytes;
}

QString DropRouting::problem(const QString& path, const QString& reason) {
    return QFileInfo(path).fileName() + QStringLiteral(": ") + reason;
}

QString DropRouting::manufacturerKey(const QString& path) { return QFileInfo(path).dir().dirName(); }
// For "acme/spot.v2.json" the manufacturer key is "acme" and this one "spot.v2": only the last
// extension is cut.
QString DropRouting::fixtureKey(const QString& path) { return QFileInfo(path).completeBaseName(); }

DropImporters DropImporters::unavailable() {
    DropImporters d;
    d.ofl = [](const QByteArray&, const QString&, const QString&) -> FixtureProfile {
        throw std::runtime_error("This build can't read Open Fixture Library files yet.");
    };
    d.qlc = [](const QByteArray&) -> FixtureProfile {
        throw std::runtime_error("This build can't read QLC+ fixture definitions yet.");
    };
    d.chart = [](const QByteArray&, const QString&, QObject* context, ChartDone done) {
        // The zero timer delivers the refusal from the event loop, so `done` never runs inside the
        // caller's own call, and Qt drops it if `context` is destroyed first.
        QTimer::singleShot(0, context, [done] { done(QStringLiteral("This build can't read DMX charts yet.")); });
    };
    return d;
}

DropImporters DropImporters::standard() {
    DropImporters d = unavailable();
    d.ofl = [](const QByteArray& bytes, const QString& manufacturerKey, const QString& fixtureKey) {
        return OFLImporter::parse(bytes, manufacturerKey, fixtureKey);
    };
    d.qlc = [](const QByteArray& bytes) { return QLCImporter::parse(bytes); };
    d.chart = [](const QByteArray& bytes, const QString& name, QObject* context, ChartDone done) {
        auto* reading = new ChartImporter::ChartReading(bytes, context);
        // Connected before start() so that an early finish isn't missed. `name` and `done` are
        // captured by copy because this call has returned by the time the signal normally arrives.
        QObject::connect(reading, &ChartImporter::ChartReading::done, reading, [reading, name, done] {
            const ChartImporter::DraftRead read = ChartImporter::draftFromWords(reading->result(), name);
            // Deletion is deferred because this runs inside the object's own signal. `read` is a
            // separate value, so `done` doesn't depend on the reading.
            reading->deleteLater();
            done(read);
        });
        reading->start();
    };
    return d;
}

}  // namespace lumora
