#include "app/DemoShow.h"

#include "store/ShowStore.h"

namespace lumora {

void makeDemoShow(ShowStore&) {}

}  // namespace lumora
