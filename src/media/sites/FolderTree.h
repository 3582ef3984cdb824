#pragma once

#include <cstdint>

#include <QString>

namespace lumora {

// A folder's whole tree walked through directory descriptors, one level at a time, so that no
// length of the paths below it (a hostile pack's can pass the system's limit) stops the walk.
// Links are never followed.
namespace FolderTree {

// Removes the folder and everything below it (a link or file there is removed itself); false when
// anything stayed.
bool remove(const QString& folder);

// The total size of the regular files below the folder; 0 when it cannot be walked.
uint64_t regularFileBytes(const QString& folder);

}  // namespace FolderTree

}  // namespace lumora
