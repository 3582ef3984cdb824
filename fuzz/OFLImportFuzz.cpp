// An Open Fixture Library definition, as dropped or given to --import: whatever the bytes, the import
// returns a profile within the console's bounds or refuses with a sentence.
#include <cstdint>

#include <QByteArray>

#include "Check.h"
#include "ImportedProfile.h"
#include "fixtures/import/OFLImporter.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        checkImportedProfile(OFLImporter::parse(bytes, QStringLiteral("maker"), QStringLiteral("fixture")));
    } catch (const OFLImporter::ImportError& e) {
        FUZZ_CHECK(!e.description().isEmpty());
    }
    return 0;
}
