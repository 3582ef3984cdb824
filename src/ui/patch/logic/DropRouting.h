#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "fixtures/chart/ChartReading.h"

class QMimeData;
class QObject;

namespace lumora {

struct FixtureProfile;

// Files dropped on the main window: which reader each goes to, and the bytes it is given.
namespace DropRouting {

enum class Route { chart, oflFixture, qlcFixture, media, ignored };

// The local files a drop carries, in the order they were dropped; whatever else it carries (text,
// addresses on the web) is passed over. Every window that takes dropped files reads them with this.
QStringList droppedFiles(const QMimeData& data);
// The fixture-file chooser's name filters: PDF charts, Open Fixture Library JSON and QLC+ .qxf all
// at once, then each alone.
const QStringList& fixtureImportTypes();

// By the lower-cased extension: "pdf" a chart, "json" or "qxf" a fixture definition (".qxf" to the
// QLC+ reader), a picture or a video the media import, anything else nothing.
Route route(const QString& path);
bool isMediaFile(const QString& path);

// Charts and fixture definitions are read whole: anything larger is refused before it is read.
inline constexpr qint64 kMaxFileBytes = ChartImporter::kMaxPdfBytes;
// Fixture definitions are a few hundred kilobytes at most: they take the importers' own, smaller cap.
qint64 maxBytes(Route route);
// The bytes, or the reason in the operator's words ("too large", or the read error).
std::variant<QByteArray, QString> readFile(const QString& path, qint64 maxBytes = kMaxFileBytes);

// "notes.json: not an OFL fixture (expected a JSON object)".
QString problem(const QString& path, const QString& reason);
// The OFL reader's keys: the folder that holds the file, and its name without the extension.
QString manufacturerKey(const QString& path);
QString fixtureKey(const QString& path);

}  // namespace DropRouting

// The readers a drop hands its files to. The fixture-import readers and the media import are
// their own parts of the console; until they are given, each refuses in its own words.
struct DropImporters {
    // Throws std::exception whose what() is the reader's sentence.
    std::function<FixtureProfile(const QByteArray&, const QString& manufacturerKey, const QString& fixtureKey)> ofl;
    std::function<FixtureProfile(const QByteArray&)> qlc;
    // Reads a chart away from the windows: `done` gets the draft or the reader's sentence later, on
    // the main thread, unless `context` is gone by then.
    using ChartDone = std::function<void(ChartImporter::DraftRead)>;
    std::function<void(const QByteArray&, const QString& name, QObject* context, ChartDone done)> chart;

    static DropImporters unavailable();
    // The Open Fixture Library and QLC+ importers and the chart reader's process. Pictures and videos
    // go to the store's own import.
    static DropImporters standard();
};

}  // namespace lumora
