// The words of a chart as the reader process hands them over, one a line: "page x width y text".
// Whatever the words, the reader returns a profile within the console's bounds or refuses with a
// sentence.
#include <cstdint>

#include <QByteArray>
#include <QList>
#include <QString>

#include "Check.h"
#include "ImportedProfile.h"
#include "fixtures/chart/ChartReader.h"

using namespace lumora;

namespace {

std::vector<ChartImporter::Token> chartWords(const QByteArray& bytes) {
    std::vector<ChartImporter::Token> tokens;
    for (const QByteArray& line : bytes.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5) continue;
        ChartImporter::Token t;
        t.page = fields[0].toInt();
        t.x = fields[1].toDouble();
        t.x2 = t.x + fields[2].toDouble();
        t.y = fields[3].toDouble();
        t.text = QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + fields[2].size() + fields[3].size() + 4));
        tokens.push_back(t);
    }
    return tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const ChartImporter::Draft d = ChartImporter::readChart(chartWords(bytes), QStringLiteral("Hint"), 612);
        checkImportedProfile(d.profile);
        FUZZ_CHECK(d.profile.source == FixtureProfile::Source::chart && !d.profile.modes.empty());
        for (const QString& w : d.warnings) FUZZ_CHECK(keptNameIsClean(w));
    } catch (const ChartImporter::ChartError& e) {
        FUZZ_CHECK(!e.description().isEmpty());
    }
    return 0;
}
