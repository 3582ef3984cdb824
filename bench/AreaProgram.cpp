/*
 * Static constructors and benchmark definitions fill two tables keyed by program name, one of
 * entry points and one of benchmarks held back. main picks one name, hands that name's benchmarks
 * to Google Benchmark and calls its entry point. Both tables must be given the same spelling of a
 * name, or the program runs without its benchmarks.
 */
#include "AreaProgram.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Entry {
    // Each Program constructor sets one of the two; main prefers this one if a name has both.
    int (*withArguments)(int, char**) = nullptr;
    int (*without)() = nullptr;
};

// Filled while the area's unit makes its statics, before main: made on first use.
std::map<std::string, Entry>& programs() {
    static std::map<std::string, Entry> table;
    return table;
}

// Owns the benchmarks until main releases the chosen program's.
std::map<std::string, std::vector<std::unique_ptr<benchmark::internal::Benchmark>>>& kept() {
    static std::map<std::string, std::vector<std::unique_ptr<benchmark::internal::Benchmark>>> table;
    return table;
}

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

benchmark::internal::Benchmark* benchmark::internal::keepForProgram(const char* program, Benchmark* bench) {
    kept()[program].emplace_back(bench);
    return bench;
}

lumora::bench::Program::Program(const char* name, int (*main)(int, char**)) { programs()[name].withArguments = main; }

lumora::bench::Program::Program(const char* name, int (*main)()) { programs()[name].without = main; }

int main(int argc, char** argv) {
    auto chosen = programs().find(baseName(argv[0]));
    // The called name wins: only when it matches no program is the first argument tried.
    if (chosen == programs().end() && argc > 1) {
        chosen = programs().find(argv[1]);
        if (chosen != programs().end()) {
            // The program sees the arguments it would have had as an executable of its own.
            ++argv;
            --argc;
        }
    }
    if (chosen == programs().end()) {
        // No arguments or a help flag prints usage to stdout and exits 0; an unknown name goes to
        // stderr with 2.
        const bool asked = argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
        std::FILE* out = argc == 1 || asked ? stdout : stderr;
        if (argc > 1 && !asked) std::fprintf(out, "%s: no program %s\n", baseName(argv[0]), argv[1]);
        std::fprintf(out, "usage: %s PROGRAM [ARGUMENTS...], or a link named after the program; programs:\n",
                     baseName(argv[0]));
        for (const auto& [name, entry] : programs()) std::fprintf(out, "  %s\n", name.c_str());
        return argc == 1 || asked ? 0 : 2;
    }
    // Must precede the entry point, which runs only what is registered by then.
    for (auto& bench : kept()[chosen->first]) benchmark::internal::RegisterBenchmarkInternal(bench.release());
    return chosen->second.withArguments ? chosen->second.withArguments(argc, argv) : chosen->second.without();
}
