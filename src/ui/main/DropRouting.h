#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumora {

struct FixtureProfile;

// Files dropped on the main window: which reader each goes to, and the bytes it is given.
namespace DropRouting {

enum class Route { chart, oflFixture, qlcFixture, media, ignored };

// By the lower-cased extension: "pdf" a chart, "json" or "qxf" a fixture definition (".qxf" to the
// QLC+ reader), a picture or a video the media import, anything else nothing.
Route route(const QString& path);
bool isMediaFile(const QString& path);

// Charts and fixture definitions are read whole: anything larger is refused before it is read.
inline constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;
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
    // The chart's proposed profile and its warnings.
    struct Draft {
        std::shared_ptr<FixtureProfile> profile;
        QStringList warnings;
    };
    std::function<Draft(const QByteArray&, const QString& name)> chart;
    // Problem texts of one import; empty when it went in.
    std::function<QStringList(const QString& path)> media;

    static DropImporters unavailable();
    // The Open Fixture Library and QLC+ importers; charts and media still refuse in their own words.
    static DropImporters standard();
};

}  // namespace lumora
