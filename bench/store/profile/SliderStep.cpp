// Twenty steps of the intensity slider over a selection of 500 pars, each inside slide() for
// callgrind's --toggle-collect: the setter, the live look stored, the engine's hand-over under its
// lock, and what the store sends on after.
#include <set>

#include <QCoreApplication>

#include "support/QuietStore.h"
#include "support/SampleShow.h"

using namespace lumora;

__attribute__((noinline)) void slide(ShowStore& store, double level) { store.setSelectionIntensity(std::nullopt, level); }

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    test::QuietStore rig;
    rig.store->setShow(test::sampleShow(500, 0));
    rig.store->pushRig();
    rig.store->setLiveFadeSeconds(0.5);
    std::set<QUuid> all;
    for (const PatchedFixture& f : rig.store->show().fixtures) all.insert(f.id);
    rig.store->setSelection(all);
    for (int i = 1; i <= 20; ++i) {
        rig.clock.advance(0.016);
        slide(*rig.store, i / 100.0);
    }
    return 0;
}
