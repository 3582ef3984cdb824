#pragma once

#include <optional>
#include <vector>

#include <QByteArray>

namespace lumora {

// Look and meaning vectors: lists of 32-bit floats, stored as their bytes in the machine's order.
using MediaVector = std::vector<float>;

// The element-wise mean; none without vectors, when the first is empty or any length differs.
std::optional<MediaVector> meanVector(const std::vector<MediaVector>& vectors);
// Divided by its Euclidean length; none when empty, or the length is not above 1e-9 or not finite.
std::optional<MediaVector> unitVector(const MediaVector& vector);
// As many whole floats as the bytes hold; a trailing part of a float is ignored.
MediaVector floatsFromData(const QByteArray& bytes);
QByteArray dataFromFloats(const MediaVector& vector);
// The dot product over the shorter length.
double dotProduct(const MediaVector& a, const MediaVector& b);

}  // namespace lumora
