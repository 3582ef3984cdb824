// Twenty pastes of a spot's whole look onto 500 washes, each inside pasteOnce() for callgrind's
// --toggle-collect: the rules, the mapping per fixture, the look stored, the engine's hand-over
// and the undo record. Counted with
//   valgrind --tool=callgrind --toggle-collect='pasteOnce*' build/bench/profile_PasteOnce
// (the total over twenty pastes).
#include <QCoreApplication>

#include "PasteBenchRig.h"

using namespace lumora;

__attribute__((noinline)) void pasteOnce(bench::PasteBenchRig& rig) { rig.store->paste(PastePart::everything, rig.targets); }

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::PasteBenchRig rig;
    for (int i = 1; i <= 20; ++i) {
        rig.copyNext(i);
        rig.clock.advance(0.016);
        pasteOnce(rig);
    }
    return 0;
}
