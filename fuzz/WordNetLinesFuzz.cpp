#include <QByteArray>

#include "Check.h"
#include "media/index/WordNetEmbedder.h"

using namespace lumora;

// A line of WordNet's files, damaged any way: it reads or is refused, and what reads holds what its
// counts said.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView line(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto index = WordNetData::readIndexLine(line, 'n')) {
        FUZZ_CHECK(!index->lemma.isEmpty());
        FUZZ_CHECK(!index->senses.empty());
        for (const auto s : index->senses) FUZZ_CHECK((s >> 32) == quint64('n'));
    }
    if (const auto entry = WordNetData::readDataLine(line, 'v')) {
        FUZZ_CHECK((entry->synset >> 32) == quint64('v'));
        for (const auto s : entry->hypernyms) FUZZ_CHECK((s & 0xffffffffull) <= 99999999ull);
    }
    if (const auto exception = WordNetData::readExceptionLine(line)) FUZZ_CHECK(!exception->bases.empty());
    return 0;
}
