#pragma once

#include <benchmark/benchmark.h>

// An area's benches, profile and run programs are one executable, bench_<area>, compiled as one unit
// (bench/CMakeLists.txt writes it): each program's main is renamed and listed here, and it runs the
// program whose name it is called by (a link named after it, or its first argument).

namespace benchmark::internal {
// Each program's benchmarks are kept aside as they are defined, and only those of the program that
// runs join Google Benchmark's list, so that a program runs what it ran as an executable of its own.
// In this namespace because the unit defines RegisterBenchmarkInternal(bench) as a call to it.
Benchmark* keepForProgram(const char* program, Benchmark* bench);
}  // namespace benchmark::internal

namespace lumora::bench {

struct Program {
    Program(const char* name, int (*main)(int, char**));
    Program(const char* name, int (*main)());
};

}  // namespace lumora::bench
