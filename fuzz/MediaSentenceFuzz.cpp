#include <QByteArray>

#include "Check.h"
#include "media/search/NaturalMediaQuery.h"

using namespace lumora;

// Whatever sentence arrives (typed, or from the control API), reading it ends, keeps the sentence
// as the query's text, and asks only for what its rules can give: bounds in order, known sources.
// The first line of the input names a source, so names of any text meet sentences of any text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf('\n');
    const QString name = QString::fromUtf8(cut < 0 ? QByteArray() : bytes.left(cut));
    const QString sentence = QString::fromUtf8(cut < 0 ? bytes : bytes.mid(cut + 1));
    const NaturalMediaQuery q = NaturalMediaQuery::parse(sentence, {{"folder-x", name}, {"library", "This show"}});
    FUZZ_CHECK(q.query.text == sentence);
    FUZZ_CHECK(q.query.limit == 50);
    FUZZ_CHECK(q.understood.size() <= 11);
    const MediaSearchFilters& f = q.query.filters;
    for (const auto& range : {f.aspect, f.duration, f.motion, f.brightness})
        if (range && range->min && range->max) FUZZ_CHECK(*range->min <= *range->max);
    if (f.aspect && f.aspect->max) FUZZ_CHECK(*f.aspect->max <= 10.8 && *f.aspect->min >= 0.184);
    if (f.sources)
        for (const QString& key : *f.sources) FUZZ_CHECK(key == "folder-x" || key == "library");
    if (f.color) FUZZ_CHECK(!f.color->names.empty() && f.color->minShare == 0.2);
    if (f.loopsOnly) FUZZ_CHECK(f.kinds && f.kinds->contains(IndexedMedia::Kind::video));
    return 0;
}
