/*
 * Chooses a fixture reader by file name, turns the file into a profile and prints it as text
 * lines. PDFs take a path of their own, with a separate size limit and an event loop for the
 * reader, and end with the draft's warnings; the other two formats are parsed directly from the
 * bytes. The paths meet in `importListing`, which builds the lines without printing them, and
 * `runImport` passes each one through `terminalSafe`. Failures print one line and give false.
 */
#include "app/ImportMode.h"

#include <charconv>

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "app/TerminalText.h"
#include "engine/DMXRenderer.h"
#include "fixtures/import/ImportLimits.h"
#include "fixtures/import/OFLImporter.h"
#include "fixtures/import/QLCImporter.h"
#include "model/look/FixtureState.h"
#include "model/rig/FixtureProfile.h"

namespace lumora::CLI {

namespace {

// There is no `default`, so a compiler can warn when a new source is not handled; the last return
// covers a value outside the enum.
QString importSourceText(FixtureProfile::Source source) {
    switch (source) {
    case FixtureProfile::Source::builtIn: return QStringLiteral("Built in");
    case FixtureProfile::Source::openFixtureLibrary: return QStringLiteral("Open Fixture Library");
    case FixtureProfile::Source::qlcPlus: return QStringLiteral("QLC+");
    case FixtureProfile::Source::custom: return QStringLiteral("Custom");
    case FixtureProfile::Source::chart: return QStringLiteral("From a DMX chart");
    }
    return {};
}

// Full, orange, pan 45 tilt −30: every kind of channel shows something.
FixtureState importTestLook() {
    // Red at full and green at half make the orange, and the half values put zoom and focus
    // mid-range, so those channels can be told from ones resting at either end.
    FixtureState s;
    s.intensity = 1;
    s.color = RGB{1, 0.5, 0};
    s.pan = 45;
    s.tilt = -30;
    s.zoom = 0.5;
    s.focus = 0.5;
    s.iris = 1;
    return s;
}

// Keeps a channel with a long list of choices on one readable line.
constexpr int maxListedPicks = 6;

}  // namespace

// Goes by the name alone and never opens the file. The end of the name decides: "spot.pdf.qxf"
// goes to QLC+, and a name without an extension to the Open Fixture Library.
ImportReader importReaderFor(const QString& path) {
    const QFileInfo info(path);
    if (info.suffix().toLower() == QLatin1String("pdf")) return ImportReader::chart;
    if (info.fileName().toLower().endsWith(QLatin1String(".qxf"))) return ImportReader::qlcPlus;
    return ImportReader::openFixtureLibrary;
}

// `to_chars` without a precision gives the shortest text that reads back the same, whatever the
// locale. 540 comes out as "540" and gets ".0"; "12.5" and "1e+20" hold a character other than a
// digit or minus and stay as they are. A failed conversion gives empty text, which is not extended
// either.
QString shortestDecimal(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, ec == std::errc() ? end - buffer : 0);
    bool plain = !text.isEmpty();
    for (QChar c : text) plain = plain && (c.isDigit() || c == u'-');
    if (plain) text += QStringLiteral(".0");
    return text;
}

// Lists the profile's modes with their channels, then renders one mode with the test look. A null
// `modeName` means the first mode.
QStringList importListing(const FixtureProfile& p, const std::optional<QString>& modeName) {
    QStringList lines;
    lines << p.manufacturer + u' ' + p.model + QStringLiteral(" \u2014 ") + label(p.kind) + QStringLiteral(" (") +
                 importSourceText(p.source) + u')';
    // The first `arg` fills %1 to %4 in one pass, which leaves %5 as the lowest marker for the
    // cell count.
    lines << QStringLiteral("  pan %1°, tilt %2°, beam %3\u2013%4°, cells %5")
                 .arg(shortestDecimal(p.physical.panRange), shortestDecimal(p.physical.tiltRange),
                      shortestDecimal(p.physical.beamMin), shortestDecimal(p.physical.beamMax))
                 .arg(p.physical.cells);
    for (const auto& mode : p.modes) {
        lines << QStringLiteral("  mode %1 (%2 ch)").arg(mode.name).arg(mode.channels.size());
        for (size_t i = 0; i < mode.channels.size(); ++i) {
            const ChannelDef* def = p.channel(mode.channels[i]);
            // A slot that leads to no channel still gets its numbered line, so the numbers match
            // the DMX offsets, counted from 1.
            if (!def) {
                lines << QStringLiteral("    %1. \u2014").arg(i + 1);
                continue;
            }
            // Name and function go in together, so a "%3" inside a channel name is not taken for a
            // marker.
            QString line = QStringLiteral("    %1. %2: %3").arg(i + 1).arg(def->name, label(def->function));
            if (def->fineOf) line += QStringLiteral(" (fine of ") + *def->fineOf + u')';
            QStringList picks;
            for (const Capability& c : def->pickable()) {
                if (picks.size() == maxListedPicks) break;
                picks << c.label;
            }
            if (!picks.isEmpty()) line += QStringLiteral(" \u2014 ") + picks.join(QStringLiteral(", "));
            lines << line;
        }
    }

    const FixtureProfile::ModeDef* mode = p.mode(modeName.value_or(p.modes.empty() ? QString() : p.modes.front().name));
    // Without a mode to render, because the profile has none or the name was not found, the
    // listing ends here and is still a valid result.
    if (!mode) return lines;
    const FixtureState look = importTestLook();
    DMXRenderer::Patch patch;
    patch.mode = mode->name;
    patch.restTilt = 30;
    const DMXRenderer::Rendered rendered = DMXRenderer::render(look, p, patch, std::nullopt);
    lines << QStringLiteral("render '%1' at full, orange, pan 45 tilt \u221230:").arg(mode->name);
    QStringList values;
    // Numbered from 1 like the channel lines above, so a value can be matched to its channel.
    for (size_t i = 0; i < rendered.values.size(); ++i) values << QStringLiteral("%1=%2").arg(i + 1).arg(rendered.values[i]);
    lines << QStringLiteral("  ") + values.join(u' ');
    // The cast cuts off rather than rounds: a level of 0.5 gives 50, and 0.999 gives 99.
    lines << QStringLiteral("  emits %1 at %2%").arg(rendered.emission.color.hex()).arg(int(rendered.emission.level * 100));
    return lines;
}

namespace {

// The chart's draft, read in the reader process; a terminal tool has no application object of its
// own, and the reading needs one for its event loop.
ChartImporter::DraftRead readChartFile(const QByteArray& pdf, const QString& nameHint, const ChartImporter::ReaderLimits& limits) {
    // QCoreApplication keeps referring to these, hence static; the object itself lives only for
    // this one read.
    static int argc = 1;
    static char name[] = "lumora";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    return ChartImporter::readChartDraft(pdf, nameHint, limits);
}

}  // namespace

bool runImport(const QString& path, const std::optional<QString>& mode, const std::function<void(const QString&)>& print,
               const ChartImporter::ReaderLimits& chartLimits) {
    // Gives false itself, so a failing step can report and leave in one `return fail(...)`.
    const auto fail = [&](const QString& reason) {
        print(QStringLiteral("import failed: ") + terminalSafe(reason));
        return false;
    };
    const ImportReader reader = importReaderFor(path);
    if (reader == ImportReader::chart) {
        // The limit and its message are passed in because a chart's differ from the defaults used
        // for the other formats below.
        const FixtureImport::FileRead read =
            FixtureImport::readImportFile(path, ChartImporter::kMaxPdfBytes, ChartImporter::tooLargeFileSentence());
        if (!read.bytes) return fail(read.problem);
        // The base name serves as a hint and loses only the last extension: "spot.v2.pdf" gives
        // "spot.v2".
        const ChartImporter::DraftRead draft = readChartFile(*read.bytes, QFileInfo(path).completeBaseName(), chartLimits);
        // The read gives either the reason it failed or a draft, so after this test the `std::get`
        // below cannot throw.
        if (const QString* problem = std::get_if<QString>(&draft)) return fail(*problem);
        const ChartImporter::Draft& d = std::get<ChartImporter::Draft>(draft);
        for (const QString& line : importListing(d.profile, mode)) print(terminalSafe(line));
        for (const QString& warning : d.warnings) print(QStringLiteral("  ! ") + terminalSafe(warning));
        return true;
    }

    const FixtureImport::FileRead read = FixtureImport::readImportFile(path);
    if (!read.bytes) return fail(read.problem);
    FixtureProfile profile;
    try {
        if (reader == ImportReader::qlcPlus) {
            profile = QLCImporter::parse(*read.bytes);
        } else {
            const QFileInfo info(path);
            // The importer gets the folder's name and the file's name besides the bytes:
            // "acme/spot.json" passes "acme" and "spot". Taking the absolute directory gives a
            // folder name even when the path is a bare file name.
            profile = OFLImporter::parse(*read.bytes, info.absoluteDir().dirName(), info.completeBaseName());
        }
    } catch (const FixtureImportError& e) {
        return fail(e.description());
    }
    // The importers keep clean names; the file's words pass the terminal's rule all the same.
    for (const QString& line : importListing(profile, mode)) print(terminalSafe(line));
    // True means the file was imported, even if the requested mode was not found and no render was
    // printed.
    return true;
}

}  // namespace lumora::CLI
