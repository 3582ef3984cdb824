#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "fixtures/chart/ChartReading.h"

namespace lumora {
struct FixtureProfile;
}

namespace lumora::CLI {

// The reader a fixture file goes to, by its name: ".pdf" (any case) a DMX chart, a name ending in
// ".qxf" (any case) QLC+, anything else the Open Fixture Library.
enum class ImportReader { chart, qlcPlus, openFixtureLibrary };
ImportReader importReaderFor(const QString& path);

// "540.0", "12.5": the shortest text that reads back as the same number, a whole one with ".0".
QString shortestDecimal(double value);

// The listing and test render of a profile, one line each.
QStringList importListing(const FixtureProfile& profile, const std::optional<QString>& mode);

// Reads one fixture file with its importer and prints what it became and one mode rendered with a
// test look; a chart's warnings come last. Writes nothing. False, after "import failed: " and the
// reason, when the file could not be read or imported. A PDF is read in the reader process, within
// `chartLimits`.
bool runImport(const QString& path, const std::optional<QString>& mode, const std::function<void(const QString&)>& print,
               const ChartImporter::ReaderLimits& chartLimits = {});

}  // namespace lumora::CLI
