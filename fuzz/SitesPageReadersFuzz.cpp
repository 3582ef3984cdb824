#include <QByteArray>

#include "Check.h"
#include "media/sites/MotionWorship.h"
#include "media/ziveredida/ZivEredidaPage.h"

using namespace lumora;

// Answers of the two built-in sites from anywhere: a ZivEredida page object (as JSON and inside an
// HTML page) and Motion Worship posts and term names read as nothing found rather than failing, and
// what they read keeps its promises.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const auto& page : {ZivEredida::pageFromJsonData(bytes), ZivEredida::pageFromHtml(QString::fromUtf8(bytes))}) {
        if (!page) continue;
        FUZZ_CHECK(!page->component.isEmpty());
        if (page->asset) {
            FUZZ_CHECK(!page->asset->uuid.isEmpty() && !page->asset->name.isEmpty());
            for (const auto& version : page->asset->fileVersions) FUZZ_CHECK(!version.uuid.isEmpty());
            (void)page->asset->plainDescription();
            (void)page->asset->category();
        }
    }
    for (const MotionWorshipPost& post : MotionWorship::posts(bytes)) {
        if (post.excerpt) FUZZ_CHECK(!post.excerpt->isEmpty());
        FUZZ_CHECK(!post.title.contains(QLatin1Char('\n')));
    }
    (void)MotionWorship::termNames(bytes);
    return 0;
}
