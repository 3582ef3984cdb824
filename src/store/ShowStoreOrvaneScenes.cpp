/*
 * This adoption step has an empty body: the scene stays unchanged.
 */
#include "store/ShowStore.h"

namespace lumora {

void ShowStore::adoptOrvaneScene(VazarIcene&) const {}

}  // namespace lumora
