/*
 * Reads a request to trim or crop a media item into a ClipChange without touching the store, so a
 * refusal, thrown as Failure, leaves nothing half done. readClipChange starts from the item's
 * present trim and crop and lays the request's keys over them, which keeps whatever the request
 * doesn't mention. Trim times go through seconds, which refuses wrong types, and crop sides
 * through edge, which reads them as 0.
 */
#include <cmath>

#include "control/LumoraAPI.h"

namespace lumora::LumoraAPI {

namespace {

const QString cropExpected = QStringLiteral(
    "crop is {\"left\", \"top\", \"right\", \"bottom\"} (shares of the picture, 0 to 0.5), \"bars\" or \"none\"");

QString clipQuoted(const QString& name) { return QStringLiteral("“") + name + QStringLiteral("”"); }

// The crop the request asks for, from the item's own; throws the bars or crop sentence.
std::optional<CropEdges> askedCrop(const QJsonObject& body, const MediaItem& item) {
    // No crop key keeps the present crop, while "none" removes it. An explicit null is neither
    // text nor object and is refused below.
    if (!body.contains(QLatin1String("crop"))) return item.crop;
    const QJsonValue crop = body.value(QLatin1String("crop"));
    if (crop.isString()) {
        const QString word = crop.toString();
        if (word.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return std::nullopt;
        if (word.compare(QLatin1String("bars"), Qt::CaseInsensitive) == 0) {
            if (!clipBarsOffered(item))
                throw Failure(QStringLiteral("No black bars were found in ") + clipQuoted(item.name) + QStringLiteral(" to crop."));
            return item.bars->edges;
        }
        throw Failure(cropExpected);
    }
    if (!crop.isObject()) throw Failure(cropExpected);
    const QJsonObject edges = crop.toObject();
    // An object replaces the crop as a whole: a side it leaves out becomes 0 and doesn't keep its
    // earlier value.
    CropEdges asked{edge(QStringLiteral("left"), edges), edge(QStringLiteral("top"), edges), edge(QStringLiteral("right"), edges),
                    edge(QStringLiteral("bottom"), edges)};
    asked.clamp();
    return asked;
}

}  // namespace

// Missing and null both mean "not given". Text is refused even when it holds a number, unlike in
// number().
std::optional<double> seconds(const QString& key, const QJsonObject& body) {
    const QJsonValue v = body.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (v.isDouble() && std::isfinite(v.toDouble())) return v.toDouble();
    throw Failure(key + QStringLiteral(" is seconds: a number"));
}

// A boolean is no number here, as with every other number of the API: `true` would otherwise cut
// half the picture away.
double edge(const QString& key, const QJsonObject& edges) {
    const QJsonValue v = edges.value(key);
    return v.isDouble() ? v.toDouble() : 0;
}

// The bars must carry the item's own hash, so bars found for different content are never offered.
bool clipBarsOffered(const MediaItem& item) {
    return item.bars && item.bars->sha256 == item.sha256 && item.bars->shouldOffer(item.crop);
}

ClipChange readClipChange(const QJsonObject& body, const MediaItem& item) {
    const bool video = item.kind == MediaItem::Kind::video;
    for (const char* key : {"start", "end", "fade_in", "fade_out", "whole"})
        if (body.contains(QLatin1String(key)) && !video)
            throw Failure(clipQuoted(item.name) + QStringLiteral(" is a picture: only its crop can be set."));
    ScreenVideoTrim trim = item.trim.value_or(ScreenVideoTrim{});
    // Runs before start and end are read, so a request with whole and a start of 5 plays from 5 to
    // the end.
    if (body.value(QLatin1String("whole")) == QJsonValue(true)) {
        trim.start = 0;
        trim.end.reset();
    }
    if (const auto start = seconds(QStringLiteral("start"), body)) trim.start = *start;
    // An explicit null clears the end. A missing key yields Undefined, for which isNull is false,
    // so the present end stays.
    if (body.value(QLatin1String("end")).isNull()) trim.end.reset();
    if (const auto end = seconds(QStringLiteral("end"), body)) trim.end = *end;
    if (const auto fadeIn = seconds(QStringLiteral("fade_in"), body)) trim.fadeIn = *fadeIn;
    if (const auto fadeOut = seconds(QStringLiteral("fade_out"), body)) trim.fadeOut = *fadeOut;
    // Clamped once after all the keys are in, because the limits have to hold for the combination
    // and not for each value alone.
    trim.clamp();
    ClipChange change;
    change.crop = askedCrop(body, item);
    if (video) change.trim = trim;
    change.setBarsAside = body.value(QLatin1String("bars_set_aside")) == QJsonValue(true);
    return change;
}

}  // namespace lumora::LumoraAPI
