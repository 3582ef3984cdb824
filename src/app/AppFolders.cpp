#include "app/AppFolders.h"

#include <QStandardPaths>

namespace lumora {

namespace {
constexpr auto folderName = "com.orvane.lumora";
}

QString appSupportFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + '/' + folderName;
}

QString showFilePath() { return appSupportFolder() + "/show.json"; }

}  // namespace lumora
