// Writes the benchmark show to a file, for measuring the real program over it
// (scripts/large-show, scripts/first-frame --show, scripts/frame-timing --ours show).
//
//   run_WriteBenchShow [--fixtures N] [--scenes N] PATH
//
// The show of the show file benchmarks: N five-channel pars (2,000 unless told), 100 to a
// universe, every look holding every fixture's state, and N scenes (200 unless told; 2,000 and
// 200 make about 477 MB). Its output is on at 44 Hz, each universe sent as ArtDmx to 127.0.0.1,
// so the program's first frame can be seen on the loopback of a namespace of its own.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QFile>

#include "support/SampleShow.h"

using namespace lumora;

namespace {

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "%s\nusage: run_WriteBenchShow [--fixtures N] [--scenes N] PATH\n", why);
    std::exit(2);
}

int count(const char* value, int most) {
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    if (*end || n < 0 || n > most) usage("a count is a whole number from 0 to 100000");
    return int(n);
}

}  // namespace

int main(int argc, char** argv) {
    int fixtures = 2000, scenes = 200;
    QString path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--fixtures" || arg == "--scenes") {
            if (i + 1 >= argc) usage("each option takes a value");
            (arg == "--fixtures" ? fixtures : scenes) = count(argv[++i], 100000);
        } else if (arg.starts_with("-") || !path.isEmpty()) {
            usage("unknown option");
        } else {
            path = QString::fromLocal8Bit(argv[i]);
        }
    }
    if (path.isEmpty()) usage("no file named");

    ShowFile show = test::sampleShow(fixtures, scenes);
    show.output.enabled = true;
    show.output.frameRate = 44;
    show.output.universes.clear();
    for (int u = 1; u <= std::max(1, (fixtures + 99) / 100); ++u) {
        UniverseRoute route(u);
        route.artNetUnicast = QStringLiteral("127.0.0.1");
        show.output.universes.push_back(route);
    }
    const QByteArray bytes = writeShow(show);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr, "could not write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(bytes.size()));
    return 0;
}
