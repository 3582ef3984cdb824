#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>

#include "Check.h"
#include "media/index/MediaAnalysis.h"

using namespace lumora;

// Arbitrary bytes as a picture, a video and a sound: each analysis measures them or refuses them
// with a sentence, within its time per file, and never gives a size it would not decode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = ::memfd_create("media", 0);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::ftruncate(fd, 0) == 0);
    FUZZ_CHECK(::pwrite(fd, data, size, 0) == ssize_t(size));
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    MediaAnalysisControl control;
    control.secondsPerFile = 2;
    for (const auto kind : {IndexedMedia::Kind::still, IndexedMedia::Kind::video, IndexedMedia::Kind::audio}) {
        try {
            const MediaAnalysis a = MediaAnalysis::analyze(path, kind, {}, control);
            if (a.width) FUZZ_CHECK(*a.width >= 1 && *a.width <= MediaAnalysis::largestSide);
            if (a.height) FUZZ_CHECK(*a.height >= 1 && *a.height <= MediaAnalysis::largestSide);
            if (a.thumbnail) FUZZ_CHECK(std::max(a.thumbnail->width(), a.thumbnail->height()) <= 320);
            FUZZ_CHECK(a.colors.size() <= 5);
        } catch (const MediaIndexError& e) {
            FUZZ_CHECK(!e.description().isEmpty());
        }
    }
    return 0;
}
