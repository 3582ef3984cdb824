/*
 * Joins a fixed file name to the path appSupportFolder() returns, without looking whether the file
 * exists.
 */
#include "app/AppFolders.h"

#include "store/AppSupportFolder.h"

namespace lumora {

QString showFilePath() { return appSupportFolder() + "/show.json"; }

}  // namespace lumora
