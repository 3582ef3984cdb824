/*
 * Maps embedding kinds to their text names and back. The reverse lookup goes through the forward
 * one, so each name is spelled in one place.
 */
#include "media/index/MediaEmbedder.h"

namespace lumora {

QString rawText(MediaEmbeddingKind kind) {
    switch (kind) {
    case MediaEmbeddingKind::sentence: return QStringLiteral("sentence");
    case MediaEmbeddingKind::wordAverage: return QStringLiteral("wordAverage");
    case MediaEmbeddingKind::none: return QStringLiteral("none");
    case MediaEmbeddingKind::custom: return QStringLiteral("custom");
    }
    return QStringLiteral("none");
}

std::optional<MediaEmbeddingKind> mediaEmbeddingKindFromText(const QString& text) {
    // A kind left out of this list would never be recognised. The match is exact: "Sentence" gives
    // none.
    for (const auto kind : {MediaEmbeddingKind::sentence, MediaEmbeddingKind::wordAverage, MediaEmbeddingKind::none,
                            MediaEmbeddingKind::custom})
        if (rawText(kind) == text) return kind;
    return std::nullopt;
}

}  // namespace lumora
