// One read of a show shaped like the benchmark show at a tenth of its size (200 fixtures, 200 full scenes)
// inside readOnce(), for callgrind's --toggle-collect. Argument: "document" reads through a whole
// document first (the reference reader); by default, as the store reads. Prints the text's size
// in bytes first.
#include <cstdio>
#include <cstring>

#include "support/SampleShow.h"

using namespace lumora;

__attribute__((noinline)) size_t readOnce(const QByteArray& bytes, bool throughDocument) {
    return (throughDocument ? readShowThroughDocument(bytes) : readShow(bytes)).show.scenes.size();
}

int main(int argc, char** argv) {
    const bool throughDocument = argc > 1 && std::strcmp(argv[1], "document") == 0;
    const QByteArray written = writeShow(test::sampleShow(200, 200));
    std::printf("%lld bytes, %zu scenes\n", (long long)written.size(), readOnce(written, throughDocument));
}
