#include "app/AppFolders.h"

#include "fixtures/AppSupportFolder.h"

namespace lumora {

QString showFilePath() { return appSupportFolder() + "/show.json"; }

}  // namespace lumora
