#include <QByteArray>
#include <QStringList>

#include "Check.h"
#include "media/sites/MediaZipArchive.h"

using namespace lumora;

// A pack's tail and directory from anywhere: it reads or names its problem, never more entries
// than its directory bytes can hold, and every name judged safe stays inside its folder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const MediaZipArchive archive = MediaZipArchive::fromBytes(bytes, 1 << 20);
        FUZZ_CHECK(archive.entries.size() * 46 <= size);
        for (const auto& entry : archive.entries) {
            if (MediaZipArchive::isUnsafeName(entry.name)) continue;
            FUZZ_CHECK(!entry.name.startsWith(QLatin1Char('/')));
            FUZZ_CHECK(!entry.name.contains(QChar(0)));
            for (const QString& piece : QString(entry.name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/')))
                FUZZ_CHECK(piece != QLatin1String(".."));
        }
    } catch (const MediaZipArchive::Problem&) {
    }
    return 0;
}
