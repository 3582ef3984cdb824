#pragma once

#include <optional>

#include <QByteArray>

#include "model/core/LargeText.h"
#include "model/show/ShowFile.h"

namespace lumora {

// readShow for bytes it may take: they are parsed where they lie, so a large show's text is in
// memory once rather than twice. None when the text is one only Qt's reader answers for as Qt
// does, or its root is no object (the bytes are then gone: read them again for readShow).
// Throws JsonError as readShow does for a strict key that does not read.
std::optional<ShowRead> readShowInPlace(QByteArray&& bytes, const ShowReadSplit& split = {});
// The same for a text of our own, given back to the system behind the parse as it goes (a large
// show's text and its records are then never in memory whole together); the text is gone
// afterwards, so the caller reads the file again where this gives none.
std::optional<ShowRead> readShowInPlace(LargeText&& text, const ShowReadSplit& split = {});

}  // namespace lumora
