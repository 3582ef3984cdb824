#pragma once

#include <optional>

#include <QByteArray>

#include "model/show/ShowFile.h"

namespace lumora {

// readShow for bytes it may take and alter: they are parsed where they lie, so a large show's text
// is in memory once rather than twice. None when the text is one only Qt's reader answers for as
// Qt does, or its root is no object (the bytes are then altered: read them again for readShow).
// Throws JsonError as readShow does for a strict key that does not read.
std::optional<ShowRead> readShowInPlace(QByteArray&& bytes, const ShowReadSplit& split = {});

}  // namespace lumora
