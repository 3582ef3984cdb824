#include <sys/mman.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "Check.h"
#include "media/show/BlackBars.h"
#include "media/show/MediaImport.h"

using namespace lumora;

// Arbitrary bytes probed as a picture and as a video, read by FFmpeg from memory: each probe
// gives a size it would show, or refuses in a sentence that names the file, never an FFmpeg code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = ::memfd_create("probe", 0);
    static QTemporaryDir thumbnails;
    FUZZ_CHECK(fd >= 0 && thumbnails.isValid());
    FUZZ_CHECK(::ftruncate(fd, 0) == 0);
    FUZZ_CHECK(::pwrite(fd, data, size, 0) == ssize_t(size));
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    const QString thumbnail = thumbnails.filePath(QStringLiteral("t.jpg"));
    for (const auto kind : {MediaItem::Kind::image, MediaItem::Kind::video}) {
        try {
            const MediaImport::Probe p = MediaImport::probe(path, kind, thumbnail, QStringLiteral("fuzzed"));
            FUZZ_CHECK(p.width >= 0 && p.width <= 16384 && p.height >= 0 && p.height <= 16384);
            if (p.duration) FUZZ_CHECK(std::isfinite(*p.duration));
        } catch (const MediaImport::Failure& f) {
            FUZZ_CHECK(f.message.startsWith(QStringLiteral("“fuzzed”")));
        }
    }
    if (const auto bars = BlackBars::findInVideo(path)) {
        FUZZ_CHECK(bars->left + bars->right <= 0.9 + 1e-9 && bars->top + bars->bottom <= 0.9 + 1e-9);
    }
    return 0;
}
