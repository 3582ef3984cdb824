/*
 * Averages, normalizes and compares float vectors, and converts them to raw bytes and back. For
 * two vectors of equal length that went through unitVector, dotProduct is their cosine similarity.
 */
#include "media/index/MediaVectors.h"

#include <cmath>
#include <cstring>

namespace lumora {

std::optional<MediaVector> meanVector(const std::vector<MediaVector>& vectors) {
    if (vectors.empty() || vectors.front().empty()) return std::nullopt;
    const size_t n = vectors.front().size();
    MediaVector sum(n, 0.0f);
    for (const MediaVector& v : vectors) {
        // Tested before the addition, which would otherwise read past the end of a shorter vector.
        if (v.size() != n) return std::nullopt;
        for (size_t i = 0; i < n; ++i) sum[i] += v[i];
    }
    for (float& x : sum) x /= float(vectors.size());
    return sum;
}

std::optional<MediaVector> unitVector(const MediaVector& vector) {
    if (vector.empty()) return std::nullopt;
    double squares = 0;
    // Squared as doubles: 1e20 squared is 1e40, beyond the range of a float.
    for (const float x : vector) squares += double(x) * double(x);
    const double length = std::sqrt(squares);
    if (!std::isfinite(length) || !(length > 1e-9)) return std::nullopt;
    MediaVector out(vector.size());
    for (size_t i = 0; i < vector.size(); ++i) out[i] = float(double(vector[i]) / length);
    return out;
}

MediaVector floatsFromData(const QByteArray& bytes) {
    MediaVector out(size_t(bytes.size()) / sizeof(float));
    // Copied, as the bytes need not be aligned for floats.
    if (!out.empty()) std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(float));
    return out;
}

QByteArray dataFromFloats(const MediaVector& vector) {
    return QByteArray(reinterpret_cast<const char*>(vector.data()), qsizetype(vector.size() * sizeof(float)));
}

double dotProduct(const MediaVector& a, const MediaVector& b) {
    double sum = 0;
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) sum += double(a[i]) * double(b[i]);
    return sum;
}

}  // namespace lumora
