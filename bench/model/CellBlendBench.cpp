// Cell fades on a 512-cell matrix whose two looks set different cells: the target sets every
// other cell, the source all of them, so the blend adds half the cells to the target's state.
// Adding them must stay linear in the cells, as a walk of a tree would be.
#include <benchmark/benchmark.h>

#include "model/rig/FixtureAttribute.h"
#include "model/look/FixtureState.h"

using namespace lumora;

namespace {

void BlendIntoSparseCells(benchmark::State& run) {
    const int cells = int(run.range(0));
    FixtureState from, to;
    for (int cell = 1; cell <= cells; ++cell) {
        from.cells[cell] = CellState{0.2, RGB{1, 0, 0}};
        if (cell % 2 == 0) to.cells[cell] = CellState{0.8, RGB{0, 0, 1}};
    }
    FixtureState state = to;
    for (auto _ : run) {
        state = to;  // as the frame does: the target first, then the fade over it
        blend(FixtureAttribute::intensity, from, state, 0.5);
        blend(FixtureAttribute::color, from, state, 0.5);
        benchmark::DoNotOptimize(state);
    }
    run.SetComplexityN(cells);
}
BENCHMARK(BlendIntoSparseCells)->RangeMultiplier(4)->Range(8, 512)->Complexity();

}  // namespace

BENCHMARK_MAIN();
