// Writes a media index of the search benchmarks' kind into a folder, for measuring the real
// program's start with one in place (scripts/large-show --media-index, scripts/first-frame
// --media-index): the folder becomes the data folder's MediaIndex.
//
//   run_WriteMediaIndex [--items N] FOLDER
//
// N items (20,000 unless told), each with its swatches, label, name, embedding of the console's
// own embedder and feature print, under a folder source the console does not know: its first
// indexing run removes them on the indexer's own threads, as after a folder was taken away.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QDir>

#include "media/MediaSearchCorpus.h"
#include "media/index/WordNetEmbedder.h"

using namespace lumora;

namespace {

[[noreturn]] void usageOfIndex(const char* why) {
    std::fprintf(stderr, "%s\nusage: run_WriteMediaIndex [--items N] FOLDER\n", why);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    int items = bench::searchCorpusItems;
    QString folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--items") {
            if (i + 1 >= argc) usageOfIndex("--items takes a value");
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end || n < 0 || n > 1000000) usageOfIndex("--items is a whole number from 0 to 1000000");
            items = int(n);
        } else if (arg.starts_with("-") || !folder.isEmpty()) {
            usageOfIndex("unknown option");
        } else {
            folder = QString::fromLocal8Bit(argv[i]);
        }
    }
    if (folder.isEmpty()) usageOfIndex("no folder named");
    if (QDir(folder).exists() && !QDir(folder).isEmpty()) usageOfIndex("the folder must be new or empty");
    std::shared_ptr<const MediaEmbedder> embedder = WordNetEmbedder::english();
    if (!embedder) embedder = std::make_shared<NoMediaEmbedder>();
    try {
        bench::writeSearchCorpus(folder, *embedder, items);
    } catch (const MediaIndexError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    std::printf("%d\n", items);
    return 0;
}
