#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "media/index/MediaVectors.h"

namespace lumora {

enum class MediaEmbeddingKind { sentence, wordAverage, none, custom };

QString rawText(MediaEmbeddingKind kind);
std::optional<MediaEmbeddingKind> mediaEmbeddingKindFromText(const QString& text);

// Turns a text into a meaning vector; equal versions give comparable vectors.
class MediaEmbedder {
public:
    virtual ~MediaEmbedder() = default;
    virtual MediaEmbeddingKind kind() const = 0;
    virtual QString version() const = 0;
    // None when the text gives none. Not scaled to unit length.
    virtual std::optional<MediaVector> vector(const QString& text) const = 0;
    // Waits until `vector` answers without waiting for a model that is still loading; false when
    // `stop` said to give up first (checked every few milliseconds).
    virtual bool ready(const std::function<bool()>& stop) const {
        (void)stop;
        return true;
    }
};

// No model: no vectors.
class NoMediaEmbedder : public MediaEmbedder {
public:
    MediaEmbeddingKind kind() const override { return MediaEmbeddingKind::none; }
    QString version() const override { return QStringLiteral("none"); }
    std::optional<MediaVector> vector(const QString&) const override { return std::nullopt; }
};

}  // namespace lumora
