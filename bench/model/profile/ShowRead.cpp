// One read of a show shaped like the benchmark show at a tenth of its size (200 fixtures, 200 full scenes)
// inside readOnce(), for callgrind's --toggle-collect (which counts the calling thread's work only).
// Argument: "document" reads through a whole document first (the reference reader); "alone" as the
// store reads, with every state read ahead on the calling thread (all the work of a read); by
// default, as the store reads (the calling thread's share). Prints the text's size in bytes first.
#include <cstdio>
#include <cstring>

#include "support/SampleShow.h"

using namespace lumora;

__attribute__((noinline)) size_t readOnce(const QByteArray& bytes, const char* mode) {
    if (std::strcmp(mode, "document") == 0) return readShowThroughDocument(bytes).show.scenes.size();
    if (std::strcmp(mode, "alone") == 0) return readShow(bytes, {qsizetype(1) << 20, 1, 0}).show.scenes.size();
    return readShow(bytes).show.scenes.size();
}

int main(int argc, char** argv) {
    const QByteArray written = writeShow(test::sampleShow(200, 200));
    std::printf("%lld bytes, %zu scenes\n", (long long)written.size(), readOnce(written, argc > 1 ? argv[1] : "store"));
    return 0;
}
