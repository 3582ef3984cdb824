#pragma once

#include <QString>

namespace lumora::CLI {

// The text printed for --help: the options, then the show file's full path and a line feed.
QString usageText(const QString& showFilePath);

}  // namespace lumora::CLI
