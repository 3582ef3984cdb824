#pragma once

// The show file as Qt's documents wrote and read it before the streaming writer and the fast
// reader: the reference they are held to, by the tests and the fuzzer.
#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "model/show/ShowFile.h"
#include "model/show/ShowReadInPlace.h"

namespace lumora::test {

// The writer as it was: a Qt document, refusing numbers that JSON cannot hold.
inline void requireFiniteReference(const QJsonValue& v) {
    if (v.isDouble()) {
        if (!std::isfinite(v.toDouble())) json::fail(QStringLiteral("is not a finite number"));
    } else if (v.isArray()) {
        const QJsonArray a = v.toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            json::KeyScope scope(i);
            requireFiniteReference(a.at(i));
        }
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            json::KeyScope scope(it.key());
            requireFiniteReference(it.value());
        }
    }
}

inline QByteArray referenceWrite(const ShowFile& show) {
    const QJsonValue root = toJson(show);
    requireFiniteReference(root);
    return QJsonDocument(root.toObject()).toJson(QJsonDocument::Indented);
}

// What a read gave: a show and its losses, or the error's text.
struct Outcome {
    std::optional<ShowFile> show;
    std::vector<json::Dropped> dropped;
    QString error;
    bool operator==(const Outcome&) const = default;
};

inline void PrintTo(const Outcome& o, std::ostream* os) {
    *os << (o.show ? "a show" : "no show") << ", error “" << o.error.toStdString() << "”, dropped:";
    for (const auto& d : o.dropped) *os << " [" << d.path.toStdString() << ": " << d.reason.toStdString() << "]";
}

// The reader as it was: Qt's parser and the readers of Qt values.
inline Outcome referenceRead(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return {std::nullopt, {}, QStringLiteral("The show file is not valid JSON (%1 at byte %2).").arg(error.errorString()).arg(error.offset)};
    if (!doc.isObject()) return {std::nullopt, {}, QStringLiteral("The show file does not hold a show.")};
    try {
        json::ReadReport report;
        ShowFile show = showFileFromJson(doc.object());
        return {std::move(show), report.take(), {}};
    } catch (const JsonError& e) {
        return {std::nullopt, {}, QString::fromUtf8(e.what())};
    }
}

inline Outcome fastRead(const QByteArray& bytes, const ShowReadSplit& split = {}) {
    try {
        ShowRead read = readShow(bytes, split);
        return {std::move(read.show), std::move(read.dropped), {}};
    } catch (const JsonError& e) {
        return {std::nullopt, {}, QString::fromUtf8(e.what())};
    }
}

// As the store reads its file: parsed where the bytes lie (a copy of them of its own, as a file's
// are), and a text the in-place reader refuses read again by readShow. `inPlace` says which ran.
inline Outcome inPlaceRead(const QByteArray& bytes, const ShowReadSplit& split = {}, bool* inPlace = nullptr) {
    try {
        QByteArray own(bytes.constData(), bytes.size());
        if (std::optional<ShowRead> read = readShowInPlace(std::move(own), split)) {
            if (inPlace) *inPlace = true;
            return {std::move(read->show), std::move(read->dropped), {}};
        }
        if (inPlace) *inPlace = false;
        ShowRead read = readShow(bytes, split);
        return {std::move(read.show), std::move(read.dropped), {}};
    } catch (const JsonError& e) {
        return {std::nullopt, {}, QString::fromUtf8(e.what())};
    }
}

// Reading ahead of the parse as the tests and the fuzzer do it, on texts of any size: in chunks
// far smaller than a state (so that states start and end anywhere in them) on several threads,
// and in larger ones on the caller's thread alone.
inline constexpr ShowReadSplit smallChunkSplits[] = {{7, 3, 0}, {1000, 1, 0}};

// Ids made afresh on every read where the text has none are set aside.
inline Outcome withoutFreshIds(Outcome o) {
    if (!o.show) return o;
    o.show->output.cid = QUuid();
    for (auto& scene : o.show->scenes) scene.id = QUuid();
    for (auto& preset : o.show->presets) preset.id = QUuid();
    for (auto& preset : o.show->housePresets) preset.id = QUuid();
    return o;
}

}  // namespace lumora::test
